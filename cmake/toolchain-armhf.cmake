# 32-bit ARM, hard float: Debian's armhf, the CPU of most boxes, run under
# qemu-user. Plain char is unsigned there, as the ABI says: no flag here or
# in the project may change that.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(UDOVOR_CROSS_ARCH armhf)
set(UDOVOR_CROSS_TRIPLET arm-linux-gnueabihf)
set(UDOVOR_CROSS_MULTIARCH arm-linux-gnueabihf)
set(UDOVOR_CROSS_LOADER lib/ld-linux-armhf.so.3)
include(${CMAKE_CURRENT_LIST_DIR}/cross-common.cmake)

find_program(UDOVOR_QEMU_ARM qemu-arm REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${UDOVOR_QEMU_ARM})

# GCC notes every std::vector iterator passed by value that GCC 7.1 passed
# differently: of concern only when linking objects of a GCC before 7.1.
string(APPEND CMAKE_CXX_FLAGS_INIT " -Wno-psabi")
