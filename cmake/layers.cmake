# Checks that the plug-in's folders depend one way:
#   common (no toolkit) <- epgfile <- capture, timers <- viewer <- plugin
#   host (toolkit interface) <- widgets <- viewer
# A file may include its own folder and the folders listed for it, nothing
# above. common/, epgfile/ and capture/ hold no toolkit code, so they may not
# include host/ or widgets/.
#   cmake -DROOT=<source tree> -P cmake/layers.cmake
if(NOT ROOT)
  message(FATAL_ERROR "layers: give -DROOT=<source tree>")
endif()
set(allowed_host    "host")
set(allowed_common  "common")
set(allowed_widgets "widgets;common;host")
set(allowed_epgfile "epgfile;common")
set(allowed_capture "capture;epgfile;common")
set(allowed_timers  "timers;common;host")
set(allowed_viewer  "viewer;timers;capture;epgfile;widgets;common;host")
set(allowed_plugin  "plugin;viewer;timers;capture;epgfile;widgets;common;host")
set(project_folders "host;common;widgets;epgfile;capture;timers;viewer;plugin;tools;tests;bench;fuzz;boxsim")

set(bad "")
foreach(folder host common widgets epgfile capture timers viewer plugin)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"/]+)/.*$" "\\1" target "${line}")
      list(FIND project_folders ${target} known)
      list(FIND allowed_${folder} ${target} ok)
      if(known GREATER -1 AND ok EQUAL -1)
        file(RELATIVE_PATH rel ${ROOT} ${f})
        list(APPEND bad "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "includes against the folder order (see DEVELOPERS.md):\n  ${text}")
endif()
message(STATUS "layers: every include follows the folder order")
