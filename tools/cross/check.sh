#!/bin/sh
# Builds the plug-in, the stand-in toolkit, boxsim, the tools and the tests
# for other machines and runs the whole test suite of each: s390x (64-bit
# big-endian) and armhf (32-bit ARM, unsigned plain char, the boxes' CPU)
# under qemu-user, i386 (32-bit little-endian) natively when the kernel runs
# 32-bit programs, else under qemu-user too.
#
# usage: check.sh [ARCH...]   (default: s390x i386 armhf)
# env:   JOBS (default: nproc), CROSS_BUILD_TYPE (default: Debug),
#        CROSS_BUILD_PREFIX (default: build-cross-), CROSS_ROOT (see deps.sh)
set -eu

cd "$(dirname "$0")/../.."
[ $# -gt 0 ] || set -- s390x i386 armhf
JOBS=${JOBS:-$(nproc)}
BUILD_TYPE=${CROSS_BUILD_TYPE:-Debug}
PREFIX=${CROSS_BUILD_PREFIX:-build-cross-}

sh tools/cross/deps.sh "$@"

failed=""
for arch in "$@"; do
  dir="$PREFIX$arch"
  mkdir -p "$dir"
  start=$(date +%s)
  echo "== $arch: configure and build in $dir"
  emulator=$(CROSS_BUILD_PREFIX=$PREFIX sh tools/cross/configure.sh "$arch" "$BUILD_TYPE")
  [ -z "$emulator" ] || echo "== $arch: programs run under $emulator"
  cmake --build "$dir" -j "$JOBS"
  echo "== $arch: tests"
  # Tests that start boxsim or other programs of the build start them through
  # the emulator too (tests/support/process.cpp).
  # GCONV_PATH: the target's character set modules; under the emulator the
  # target's programs alone get its locale files through QEMU_SET_ENV, as the
  # host's programs of the tests (tmux, xmllint) need the host's (deps.sh).
  root="${CROSS_ROOT:-/opt/udovor-cross}/$arch"
  if ( cd "$dir" && export UDOVOR_TEST_EMULATOR="$emulator" GCONV_PATH="$root/gconv" &&
       if [ -n "$emulator" ]; then export QEMU_SET_ENV="LOCPATH=$root/locale"; fi &&
       ctest --output-on-failure -j "$JOBS" ); then
    echo "== $arch: passed in $(( $(date +%s) - start )) s"
  else
    echo "== $arch: FAILED after $(( $(date +%s) - start )) s"
    failed="$failed $arch"
  fi
done

if [ -n "$failed" ]; then
  echo "check-cross failed for:$failed"
  exit 1
fi
echo "check-cross passed for: $*"
