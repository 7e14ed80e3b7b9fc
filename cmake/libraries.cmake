# The two libraries below every window, shared by the plug-in, the grabber,
# the benchmarks and the fuzz build (which includes this file with ROOT set
# to the source tree).
#   udovor_base     settings and labels, the box environment
#   udovor_epgfile  the EPG data file: tags, limits, readers, the event
#                   writer and the safe save (also used by the tools)
#   udovor_capture  the capture: demux layer, broadcast table readers, time
#                   offset, the capture's writer of the EPG data file
# None holds toolkit code. The capture's diagnostics (myerror, Log) are
# declared in common/diagnostics.h and come from the program that links it:
# the plug-in's boxes (widgets/diagnostics.cpp), the grabber's console lines.
if(NOT ROOT)
  set(ROOT ${CMAKE_SOURCE_DIR})
endif()
file(GLOB UDOVOR_BASE_SOURCES CONFIGURE_DEPENDS ${ROOT}/common/*.cpp)
add_library(udovor_base STATIC ${UDOVOR_BASE_SOURCES})
target_include_directories(udovor_base PUBLIC ${ROOT})

file(GLOB UDOVOR_EPGFILE_SOURCES CONFIGURE_DEPENDS ${ROOT}/epgfile/*.cpp)
add_library(udovor_epgfile STATIC ${UDOVOR_EPGFILE_SOURCES})
target_link_libraries(udovor_epgfile PUBLIC udovor_base)

file(GLOB UDOVOR_CAPTURE_SOURCES CONFIGURE_DEPENDS ${ROOT}/capture/*.cpp)
add_library(udovor_capture STATIC ${UDOVOR_CAPTURE_SOURCES})
target_link_libraries(udovor_capture PUBLIC udovor_epgfile udovor_base)
