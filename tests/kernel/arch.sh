# Sourced by check.sh: what differs between the machines the kernel suite
# boots. arch_setup ARCH sets
#   KARCH KFLAVOUR     Debian's architecture and kernel flavour
#   KMAKE_ARGS KTOOLS  make arguments for the module, prefix of binutils
#   KEXTRA_MODULES     modules the machine needs before ours (by name)
#   RESULTS_DEV        where the machine writes its results
#   EMU KLOADER        how this machine runs the programs ("" natively),
#                      the target's loader
# and defines arch_busybox DEST, arch_libs PROGRAM... (the shared libraries
# the programs load, one path a line) and arch_boot INITRD CONSOLE RESULTS.

arch_setup() {
    KARCH=$1
    case "$KARCH" in
    amd64)
        KFLAVOUR=amd64 KMAKE_ARGS="" KTOOLS="" KEXTRA_MODULES="" EMU=""
        RESULTS_DEV=/dev/ttyS1
        ;;
    armhf)
        # 32-bit ARM, multiplatform: boots on qemu's virt board with the
        # device tree qemu makes. The results leave by a virtio serial port
        # (virt has one UART, the console).
        KFLAVOUR=armmp KTOOLS=arm-linux-gnueabihf-
        KMAKE_ARGS="ARCH=arm CROSS_COMPILE=arm-linux-gnueabihf-"
        KEXTRA_MODULES="virtio_mmio virtio_console"
        RESULTS_DEV=/dev/vport0p1
        KLOADER=/usr/arm-linux-gnueabihf/lib/ld-linux-armhf.so.3
        EMU=$(command -v qemu-arm) || die "no qemu-arm (qemu-user)"
        ;;
    *) die "unknown architecture '$KARCH' (amd64, armhf)" ;;
    esac
}

arch_busybox() {  # arch_busybox DEST: a static busybox of the machine's CPU
    if [ "$KARCH" = amd64 ]; then
        cp /bin/busybox "$1"
        ldd "$1" >/dev/null 2>&1 && die "/bin/busybox is not the static one (busybox-static)"
        return 0
    fi
    # Downloaded and unpacked beside the kernel, never installed.
    local d=$CACHE/busybox-$KARCH
    if [ ! -s "$d/bin/busybox" ]; then
        rm -rf "$d"
        mkdir -p "$d/deb"
        (cd "$d/deb" && apt-get download -q "busybox-static:$KARCH" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2) ||
            die "apt-get download busybox-static:$KARCH failed"
        dpkg-deb -x "$d/deb/"busybox-static_*.deb "$d" || die "cannot unpack busybox-static:$KARCH"
        rm -rf "$d/deb"
    fi
    cp "$d/bin/busybox" "$1"
}

arch_libs() {  # the libraries and the loader, at the paths the programs name
    local p
    for p in "$@"; do
        if [ -z "$EMU" ]; then
            ldd "$p"
        else
            # The target's loader lists them as ldd does; the cross build's
            # programs name it and their libraries by absolute path.
            echo "	$KLOADER (0x0)"
            "$EMU" "$KLOADER" --list "$p"
        fi | awk '/=> \// { print $3 } /^\t\/.* \(0x/ { print $1 }'
    done
}

arch_boot() {  # arch_boot INITRD CONSOLE RESULTS: the machine, bounded
    local cmd
    case "$KARCH" in
    amd64)
        cmd=(qemu-system-x86_64 -accel tcg -cpu max -smp 2 -m 768
             -kernel "$VMLINUX" -initrd "$1" -append "console=ttyS0 quiet panic=-1 loglevel=4"
             -serial "file:$2" -serial "file:$3")
        ;;
    armhf)
        # highmem=off: a kernel without LPAE reaches no device above 4 GiB.
        # One CPU: when this machine is busy, the feeder and the reader
        # stall together, as on a box, instead of the feeder running on
        # while the reader's CPU waits (a lost section the box would not see).
        cmd=(qemu-system-arm -M virt,highmem=off -accel tcg -cpu cortex-a15 -smp 1 -m 768
             -kernel "$VMLINUX" -initrd "$1" -append "console=ttyAMA0 quiet panic=-1 loglevel=4"
             -serial "file:$2"
             -device virtio-serial-device -chardev "file,id=results,path=$3"
             -device virtserialport,chardev=results,name=results)
        ;;
    esac
    timeout -s KILL "$VM_BOUND" "${cmd[@]}" -display none -monitor none -no-reboot </dev/null
}
