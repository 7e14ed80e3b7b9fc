#!/bin/sh
# Configures the cross build of one architecture (deps.sh first), in
# ${CROSS_BUILD_PREFIX:-build-cross-}ARCH; prints the emulator its programs
# run under ("" when they run here). Used by check.sh and make check-kernel.
#
# usage: configure.sh ARCH [BUILD_TYPE]   (default: Debug)
set -eu

cd "$(dirname "$0")/../.."
arch=$1
dir=${CROSS_BUILD_PREFIX:-build-cross-}$arch
mkdir -p "$dir"
emulator=""
case "$arch" in
  s390x) emulator=$(command -v qemu-s390x) ;;
  armhf) emulator=$(command -v qemu-arm) ;;
  i386)
    # Can this kernel start a 32-bit program? Probe with the smallest one,
    # linked as the build links its programs.
    printf 'int main(void) { return 0; }\n' > "$dir/probe.c"
    i686-linux-gnu-gcc "$dir/probe.c" -o "$dir/probe" \
      -Wl,--dynamic-linker=/usr/i686-linux-gnu/lib/ld-linux.so.2
    "./$dir/probe" 2>/dev/null || emulator=$(command -v qemu-i386)
    rm -f "$dir/probe" "$dir/probe.c"
    ;;
esac
# The toolchain's flags are taken at the first configure only, and the
# libraries found then are kept: start afresh when either changed.
for f in cmake/cross-common.cmake "cmake/toolchain-$arch.cmake" "${CROSS_ROOT:-/opt/udovor-cross}/$arch/.unpacked"; do
  if [ -f "$dir/CMakeCache.txt" ] && [ "$f" -nt "$dir/CMakeCache.txt" ]; then
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
done
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-$arch.cmake" \
  -DCMAKE_BUILD_TYPE="${2:-Debug}" ${emulator:+-DCMAKE_CROSSCOMPILING_EMULATOR="$emulator"} >/dev/null
echo "$emulator"
