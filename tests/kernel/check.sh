#!/usr/bin/env bash
# make check-kernel: the capture on the Linux kernel's own DVB demux.
# Debian's current kernel (downloaded and unpacked, never installed) boots
# under qemu (TCG) with dvb-core and our test adapter module; a feeder plays
# stream files into the adapter's dvr0 and the grabber and the plug-in in
# boxsim capture from demux0. Each case is compared with the same program
# run here on the stream file.
#   tests/kernel/check.sh BUILD_DIR
#   UDOVOR_KERNEL_ONLY=stalled  only the busy reader's cases (stalled.sh)
#   UDOVOR_KERNEL_PROBE=1       and the stall each table survives
# Downloads are kept in ${UDOVOR_KERNEL_CACHE:-${XDG_CACHE_HOME:-~/.cache}/udovor-kernel}.
set -euo pipefail

KDIR=$(cd "$(dirname "$0")" && pwd)
SRC=$(cd "$KDIR/../.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
CACHE=${UDOVOR_KERNEL_CACHE:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/udovor-kernel}
WORK=$BUILD/kernel-check
# A whole run takes about three minutes; the cases are bounded by 900 s in
# all, and a machine that hangs ends here.
VM_BOUND=${UDOVOR_KERNEL_VM_BOUND:-1000}
# The box's clock and zone, the same here and in the machine. The zone is
# a POSIX rule, so that the machine needs no zone files.
T=${UDOVOR_KERNEL_TIME:-$(date +%s)}
TZ_RULE='CET-1CEST,M3.5.0,M10.5.0/3'

note() { echo "check-kernel: $*"; }
die() { echo "check-kernel: $*" >&2; exit 1; }
as_root() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

. "$KDIR/kernel.sh"
. "$KDIR/verdict.sh"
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
for p in "$GRAB" "$BOXSIM" "$PLUGIN" "$STREAMGEN" "$FEEDER" "$STALL"; do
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

ref_grab() {  # ref_grab NAME STREAM
    mkdir -p "$R/$1"
    local st=0
    TZ=$TZ_RULE "$GRAB" --device "$S/$2" --clock "$T" --output "$R/$1/epg.dat" >"$R/$1/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/$1/status"
}

ref_plugin() {  # ref_plugin NAME STREAM KEYS [GUIDE]
    ref_root "$1" "$2"
    [ -z "${4:-}" ] || cp "$4" "$R/$1/root/hdd/epg.dat"
    local st=0
    TZ=$TZ_RULE "$BOXSIM" --root "$R/$1/root" --plugin "$PLUGIN" --clock "$T" --keys "$3" \
        --trace "$R/$1/trace.jsonl" >"$R/$1/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/$1/status"
    [ ! -f "$R/$1/root/hdd/epg.dat" ] || cp "$R/$1/root/hdd/epg.dat" "$R/$1/epg.dat"
}

ref_grab grab-demo demo.ts
ref_plugin plugin-demo demo.ts "blue red green"
ref_grab grab-nosum nosum.ts
ref_plugin plugin-nosum nosum.ts "blue red green"
ref_plugin plugin-notot notot.ts "ok" "$R/grab-demo/epg.dat"
[ -s "$R/grab-demo/epg.dat" ] && [ "$(cat "$R/grab-demo/status")" = 0 ] ||
    die "the grabber failed on the demo stream file itself: $(cat "$R/grab-demo/out.txt")"
[ -s "$R/grab-nosum/epg.dat" ] || die "no guide from the stream without summaries"
eit_prepare

# --- The machine's initramfs ---
I=$WORK/initramfs
mkdir -p "$I"/{bin,lib/modules,opt/udovor,streams,prev,hdd,var/korvadel,var/tuxbox/config/enigma,proc,sys,dev,tmp,results}
cp /bin/busybox "$I/bin/busybox"
ldd "$I/bin/busybox" >/dev/null 2>&1 && die "/bin/busybox is not the static one (busybox-static)"
for m in "${MODULES[@]}"; do
    cp "$m" "$I/lib/modules/"
    basename "$m"
done >"$I/lib/modules/order"
for p in "$GRAB" "$BOXSIM" "$PLUGIN" "$FEEDER" "$STALL"; do
    strip -o "$I/opt/udovor/$(basename "$p")" "$p"
    ldd "$p" | awk '/=> \// { print $3 } /^\t\/lib/ { print $1 }'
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
printf 'T=%s\nTZ=%s\nONLY=%s\nPROBE=%s\n' "$T" "$TZ_RULE" "$ONLY" "$PROBE" >"$I/env"
cp "$KDIR/vm/init" "$I/init"
cp "$KDIR/vm/cases.sh" "$I/cases.sh"
eit_initramfs "$I"
cp "$KDIR/vm/stalled.sh" "$I/stalled.sh"
chmod +x "$I/init"
(cd "$I" && find . | cpio -o -H newc --quiet | gzip -1) >"$WORK/initramfs.cpio.gz"

# --- The machine: TCG (the hosts' KVM cannot run this kernel), the
# console on the first serial port, the results on the second ---
note "booting $KREL under qemu (TCG); console in $WORK/console.txt"
vm_start=$(date +%s.%N)
st=0
timeout -s KILL "$VM_BOUND" qemu-system-x86_64 -accel tcg -cpu max -smp 2 -m 768 \
    -display none -monitor none -no-reboot \
    -kernel "$VMLINUX" -initrd "$WORK/initramfs.cpio.gz" \
    -append "console=ttyS0 quiet panic=-1 loglevel=4" \
    -serial "file:$WORK/console.txt" -serial "file:$WORK/results.bin" </dev/null || st=$?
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
awk -v s="$started" -v v0="$vm_start" -v v1="$vm_end" -v e="$ended" \
    -v boot="$(cat "$WORK/vm/boot-seconds")" -v inside="$(cat "$WORK/vm/end-seconds")" 'BEGIN {
    printf "check-kernel: boot to init %.1f s, machine %.1f s (inside %.1f s), whole run %.1f s\n",
        boot, v1 - v0, inside, e - s }'
verdict_summary
