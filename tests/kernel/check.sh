#!/usr/bin/env bash
# make check-kernel: the capture on the Linux kernel's own DVB demux.
# Debian's current kernel (downloaded and unpacked, never installed) boots
# under qemu (TCG) with dvb-core and our test adapter module; a feeder plays
# stream files into the adapter's dvr0 and the grabber and the plug-in in
# boxsim capture from demux0. Each case is compared with the same program
# of this machine's build run here on the stream file.
#   tests/kernel/check.sh BUILD_DIR                 amd64: 64-bit kernel and programs
#   tests/kernel/check.sh BUILD_DIR armhf ARM_BUILD  armhf: 32-bit ARM kernel, the
#       programs of ARM_BUILD (a cross build) in the machine; they are first
#       run on the stream files under qemu-user, and must give there what
#       BUILD_DIR's give.
#   UDOVOR_KERNEL_ONLY=stalled  only the busy reader's cases (stalled.sh)
#   UDOVOR_KERNEL_PROBE=1       and the stall each table survives
# Downloads are kept in ${UDOVOR_KERNEL_CACHE:-${XDG_CACHE_HOME:-~/.cache}/udovor-kernel}.
set -euo pipefail

KDIR=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$KDIR/../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
ARCH=${2:-amd64}
TBUILD=$BUILD
if [ "$ARCH" != amd64 ]; then
    [ -n "${3:-}" ] || { echo "check-kernel: $ARCH needs its build folder" >&2; exit 2; }
    TBUILD=$(cd "$3" && pwd)
fi
CACHE=${UDOVOR_KERNEL_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/udovor-kernel}
WORK=$TBUILD/kernel-check
# A whole run takes about three minutes; the cases are bounded by 900 s in
# all, and a machine that hangs ends here.
VM_BOUND=${UDOVOR_KERNEL_VM_BOUND:-1000}
# The box's clock and zone, the same here and in the machine. The zone is
# a POSIX rule, so that the machine needs no zone files.
# The middle of a five-minute slot: the demo's events begin and end on
# whole five minutes, so none ends while a case runs (an event that ends
# during the capture is rightly left out, and the guide would differ from
# the file's by chance).
T=${UDOVOR_KERNEL_TIME:-$(($(date +%s) / 300 * 300 + 150))}
TZ_RULE='CET-1CEST,M3.5.0,M10.5.0/3'

note() { echo "check-kernel ($ARCH): $*"; }
die() { echo "check-kernel: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

. "$KDIR/arch.sh"
. "$KDIR/kernel.sh"
. "$KDIR/verdict.sh"
arch_setup "$ARCH"
. "$KDIR/eit.sh"
. "$KDIR/stalled.sh"
ONLY=${UDOVOR_KERNEL_ONLY:-}
PROBE=${UDOVOR_KERNEL_PROBE:-0}
case "$ONLY" in "" | stalled) ;; *) die "UDOVOR_KERNEL_ONLY: only 'stalled' is known" ;; esac

GRAB=$BUILD/tools/grab/udovor-grab
BOXSIM=$BUILD/boxsim/boxsim
PLUGIN=$BUILD/udovor.so
STREAMGEN=$BUILD/tools/udovor-streamgen
FEEDER=$BUILD/tests/kernel/udovor-feeder
STALL=$BUILD/tests/kernel/udovor-stall
# The machine's programs.
VM_PROGRAMS=("$TBUILD/tools/grab/udovor-grab" "$TBUILD/boxsim/boxsim" "$TBUILD/udovor.so" "$TBUILD/tests/kernel/udovor-feeder" "$TBUILD/tests/kernel/udovor-stall")
for p in "$GRAB" "$BOXSIM" "$PLUGIN" "$STREAMGEN" "$FEEDER" "$STALL" "${VM_PROGRAMS[@]}"; do
    [ -f "$p" ] || die "no $p (build first)"
done

started=$(date +%s.%N)
rm -rf "$WORK"
mkdir -p "$WORK" "$CACHE"
kernel_prepare "$CACHE" "$WORK"
note "kernel $KREL, modules: $(for m in "${MODULES[@]}"; do basename "$m"; done | tr '\n' ' ')"

# --- The streams, and each program on them as files: the references ---
S=$WORK/streams
R=$WORK/ref
mkdir -p "$S" "$R"
"$STREAMGEN" --demo --time "$T" -o "$S/demo.ts" >/dev/null
"$STREAMGEN" --describe "$KDIR/nosum.txt" --time "$T" -o "$S/nosum.ts" >/dev/null
"$FEEDER" --loops 1 --pause-us 0 --chunk 1000 --drop-pid 0x14 "$S/demo.ts" "$S/notot.ts" 2>/dev/null

settings() {  # settings DEVICE: the example settings with the demux device
    sed "s|^dvbDevice=.*|dvbDevice=$1|" "$SRC/examples/tivumo.conf.example"
}

ref_root() {  # ref_root NAME STREAM: a box root whose demux is the stream file
    local r=$R/$1
    mkdir -p "$r/root/hdd" "$r/root/var/korvadel" "$r/root/var/tuxbox/config/enigma" "$r/root/dev/dvb/card0"
    settings /dev/dvb/card0/demux0 >"$r/root/var/korvadel/tivumo.conf"
    cp "$SRC/demo/live/services" "$r/root/var/tuxbox/config/enigma/services"
    : >"$r/root/var/tuxbox/config/enigma/timer.epl"
    cp "$S/$2" "$r/root/dev/dvb/card0/demux0"
}

RUN=""  # the emulator for another CPU's programs

ref_grab() {  # ref_grab NAME STREAM
    mkdir -p "$R/$1"
    local st=0
    TZ=$TZ_RULE $RUN "$GRAB" --device "$S/$2" --clock "$T" --output "$R/$1/epg.dat" >"$R/$1/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/$1/status"
}

ref_plugin() {  # ref_plugin NAME STREAM KEYS [GUIDE]
    ref_root "$1" "$2"
    [ -z "${4:-}" ] || cp "$4" "$R/$1/root/hdd/epg.dat"
    local st=0
    TZ=$TZ_RULE $RUN "$BOXSIM" --root "$R/$1/root" --plugin "$PLUGIN" --clock "$T" --keys "$3" \
        --trace "$R/$1/trace.jsonl" >"$R/$1/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/$1/status"
    [ ! -f "$R/$1/root/hdd/epg.dat" ] || cp "$R/$1/root/hdd/epg.dat" "$R/$1/epg.dat"
}

references() {
    ref_grab grab-demo demo.ts
    ref_plugin plugin-demo demo.ts "blue red green"
    ref_grab grab-nosum nosum.ts
    ref_plugin plugin-nosum nosum.ts "blue red green"
    ref_plugin plugin-notot notot.ts "ok" "$R/grab-demo/epg.dat"
}
references
[ -s "$R/grab-demo/epg.dat" ] && [ "$(cat "$R/grab-demo/status")" = 0 ] ||
    die "the grabber failed on the demo stream file itself: $(cat "$R/grab-demo/out.txt")"
[ -s "$R/grab-nosum/epg.dat" ] || die "no guide from the stream without summaries"
if [ -n "$EMU" ]; then
    # The machine's programs on the same files, here under qemu-user: what
    # they give must be what this machine's give, so that a case that fails
    # in the machine points at the kernel path, not at the CPU.
    R=$WORK/ref-$ARCH RUN=$EMU GRAB=${VM_PROGRAMS[0]} BOXSIM=${VM_PROGRAMS[1]} PLUGIN=${VM_PROGRAMS[2]} references
    same_as_host "$WORK/ref" "$WORK/ref-$ARCH"
fi
eit_prepare

# --- The machine's initramfs ---
I=$WORK/initramfs
mkdir -p "$I"/{bin,lib/modules,opt/udovor,streams,prev,hdd,var/korvadel,var/tuxbox/config/enigma,proc,sys,dev,tmp,results}
arch_busybox "$I/bin/busybox"
for m in "${MODULES[@]}"; do
    cp "$m" "$I/lib/modules/"
    basename "$m"
done >"$I/lib/modules/order"
for p in "${VM_PROGRAMS[@]}"; do
    ${KTOOLS}strip -o "$I/opt/udovor/$(basename "$p")" "$p"
    arch_libs "$p"
done | sort -u | while read -r lib; do
    mkdir -p "$I$(dirname "$lib")"
    cp -L "$lib" "$I$lib"
done
cp "$S/demo.ts" "$S/nosum.ts" "$I/streams/"
cp "$R/grab-nosum/epg.dat" "$I/prev/guide.dat"
cp "$R/grab-demo/epg.dat" "$I/prev/listing.dat"
settings /dev/dvb/adapter0/demux0 >"$I/var/korvadel/tivumo.conf"
cp "$SRC/demo/live/services" "$I/var/tuxbox/config/enigma/services"
: >"$I/var/tuxbox/config/enigma/timer.epl"
# The busy reader at 20 Mbit/s asks more than one emulated 32-bit ARM CPU
# reads under TCG (it falls behind with or without stalls); there the
# stalls run at the demo's pace only.
STALL_SPEEDS="fast demo"
[ "$KARCH" = amd64 ] || STALL_SPEEDS=demo
printf 'T=%s\nTZ=%s\nRESULTS_DEV=%s\nONLY=%s\nPROBE=%s\nSTALL_SPEEDS="%s"\n' "$T" "$TZ_RULE" "$RESULTS_DEV" "$ONLY" "$PROBE" "$STALL_SPEEDS" >"$I/env"
cp "$KDIR/vm/init" "$I/init"
cp "$KDIR/vm/cases.sh" "$I/cases.sh"
eit_initramfs "$I"
cp "$KDIR/vm/stalled.sh" "$I/stalled.sh"
chmod +x "$I/init"
(cd "$I" && find . | cpio -o -H newc --quiet | gzip -1) >"$WORK/initramfs.cpio.gz"

# --- The machine: TCG (the hosts' KVM cannot run this kernel), the
# console on the first serial port, the results on a second port ---
note "booting $KREL under qemu (TCG); console in $WORK/console.txt"
vm_start=$(date +%s.%N)
st=0
arch_boot "$WORK/initramfs.cpio.gz" "$WORK/console.txt" "$WORK/results.bin" || st=$?
vm_end=$(date +%s.%N)
[ $st = 0 ] || { cat "$WORK/console.txt" >&2 || true; die "qemu ended with status $st (137: killed at the ${VM_BOUND} s bound)"; }
grep '^udovor-vm:' "$WORK/console.txt" || true
mkdir -p "$WORK/vm"
gzip -dc <"$WORK/results.bin" 2>/dev/null | tar -xf - -C "$WORK/vm" 2>/dev/null || true
[ -f "$WORK/vm/end-seconds" ] || { cat "$WORK/console.txt" >&2; die "no results came out of the machine"; }
[ ! -f "$WORK/vm/no-adapter" ] || { cat "$WORK/console.txt" >&2; die "the test adapter did not come up"; }

[ -n "$ONLY" ] || verdict "$WORK/vm" "$R"
verdict_stalled "$WORK/vm" "$R"
[ -n "$ONLY" ] || figures "$WORK/vm" $(($(stat -c %s "$S/demo.ts") / 188))
figures_stalled "$WORK/vm"
[ -n "$ONLY" ] || eit_verdict "$WORK/vm" "$R"
[ -n "$ONLY" ] || eit_figures "$WORK/vm"
ended=$(date +%s.%N)
awk -v arch="$ARCH" -v s="$started" -v v0="$vm_start" -v v1="$vm_end" -v e="$ended" \
    -v boot="$(cat "$WORK/vm/boot-seconds")" -v inside="$(cat "$WORK/vm/end-seconds")" 'BEGIN {
    printf "check-kernel (%s): boot to init %.1f s, machine %.1f s (inside %.1f s), whole run %.1f s\n", arch,
        boot, v1 - v0, inside, e - s }'
verdict_summary
