# Sourced by check.sh: Debian's current kernel, unpacked (never installed),
# our test adapter module built against its headers, and the bootable ELF.
#   kernel_prepare CACHE WORK  sets KROOT, KREL, VMLINUX and MODULES (the .ko
#                              files in load order)

# Installing the header packages would pull a newer linux-libc-dev, the
# package that holds the linux/dvb headers we compile against: unpack only.
kernel_prepare() {
    local cache=$1 work=$2 abi kbuild p deb
    abi=$(apt-cache depends linux-image-amd64 2>/dev/null |
          sed -n 's/^ *Depends: linux-image-\(.*\)-amd64$/\1/p' | head -n 1)
    if [ -z "$abi" ]; then
        as_root apt-get update -qq
        abi=$(apt-cache depends linux-image-amd64 |
              sed -n 's/^ *Depends: linux-image-\(.*\)-amd64$/\1/p' | head -n 1)
    fi
    [ -n "$abi" ] || die "no linux-image-amd64 in the package lists"
    KREL=$abi-amd64
    kbuild=$(apt-cache depends "linux-headers-$KREL" |
             sed -n 's/^ *Depends: \(linux-kbuild-[0-9.]*\)$/\1/p' | head -n 1)
    [ -n "$kbuild" ] || die "cannot tell the kbuild package of linux-headers-$KREL"

    local dir=$cache/$KREL
    # An older kernel's packages are not needed again.
    find "$cache" -mindepth 1 -maxdepth 1 -type d ! -name "$KREL" -exec rm -rf {} +
    mkdir -p "$dir/debs"
    KROOT=$dir/root
    if [ ! -f "$dir/unpacked" ]; then
        for p in "linux-image-$KREL" "linux-headers-$KREL" "linux-headers-$abi-common" "$kbuild"; do
            if ! ls "$dir/debs/${p}_"*.deb >/dev/null 2>&1; then
                note "downloading $p"
                # apt's sandbox user may not write here: that is only a warning.
                (cd "$dir/debs" && apt-get download -q "$p" 2>&1 | grep -v '^W: Download is performed unsandboxed' >&2) ||
                    die "apt-get download $p failed"
                ls "$dir/debs/${p}_"*.deb >/dev/null 2>&1 || die "apt-get download $p gave no file"
            fi
        done
        rm -rf "$KROOT"
        mkdir -p "$KROOT"
        for deb in "$dir/debs/"*.deb; do
            dpkg-deb -x "$deb" "$KROOT" || die "cannot unpack $deb"
        done
        # The arch headers include the common tree by its installed path.
        printf 'include %s/usr/src/linux-headers-%s-common/Makefile\n' "$KROOT" "$abi" \
            >"$KROOT/usr/src/linux-headers-$KREL/Makefile"
        touch "$dir/unpacked"
    fi

    # The ELF inside the compressed image boots through its PVH entry,
    # seconds faster than the bzImage under emulation.
    VMLINUX=$dir/vmlinux
    if [ ! -s "$VMLINUX" ]; then
        local z=$KROOT/boot/vmlinuz-$KREL off
        off=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "$z" | head -n 1 | cut -d: -f1)
        [ -n "$off" ] || die "no xz stream in $z"
        # --single-stream stops at the stream's end: what follows is not xz.
        tail -c +$((off + 1)) "$z" >"$VMLINUX.xz"
        xz -dc --single-stream <"$VMLINUX.xz" >"$VMLINUX.tmp" ||
            die "cannot unpack the kernel from $z"
        rm -f "$VMLINUX.xz"
        mv "$VMLINUX.tmp" "$VMLINUX"
    fi

    rm -rf "$work/module"
    mkdir -p "$work/module"
    cp "$KDIR/module/udovor_dvbsim.c" "$KDIR/module/Kbuild" "$work/module/"
    make -s -C "$KROOT/usr/src/linux-headers-$KREL" M="$work/module" modules \
        >"$work/module/build.log" 2>&1 || { cat "$work/module/build.log" >&2; die "the test module did not build"; }
    [ -f "$work/module/udovor_dvbsim.ko" ] || die "no udovor_dvbsim.ko"

    # Load order from each module's own .modinfo (the unpacked image has no
    # modules.dep).
    MODULES=()
    module_add "$work/module/udovor_dvbsim.ko"
}

# objcopy cannot write its output to a pipe: through a file.
module_depends() {
    local info
    info=$(mktemp)
    objcopy -O binary --only-section=.modinfo "$1" "$info" 2>/dev/null
    tr '\0' '\n' <"$info" | sed -n 's/^depends=//p' | tr ',' ' '
    rm -f "$info"
}

module_find() {
    find "$KROOT/lib/modules/$KREL" -name "$1.ko" -o -name "$(echo "$1" | tr _ -).ko" | head -n 1
}

module_add() {
    local ko=$1 dep path m
    for m in "${MODULES[@]}"; do [ "$m" = "$ko" ] && return 0; done
    for dep in $(module_depends "$ko"); do
        path=$(module_find "$dep")
        [ -n "$path" ] || die "module $dep (needed by $(basename "$ko")) not in the image"
        module_add "$path"
    done
    MODULES+=("$ko")
}
