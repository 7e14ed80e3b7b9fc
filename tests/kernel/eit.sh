# Sourced by check.sh: the cases of the capture from the standard DVB tables
# (EIT, SDT) on the kernel's demux, kept apart from the other cases.
#   eit_prepare            references on the stream file, or EIT_READY=0
#   eit_initramfs DIR      the stream, settings and cases into the machine
#   eit_verdict VM REFS    one line per case
#   eit_figures VM         capture time beside one cycle of the schedule
# The steady cases play the stream at about 1 Mbit/s (7 packets every
# 10 ms), so that one cycle of the schedule lasts seconds, as on the air.

EIT_READY=0
EIT_PACE="--chunk 7 --pause-us 10000"

eit_settings() {  # eit_settings DEVICE: the example settings set to capture the EIT
    settings "$1" | sed '/^epgSource=/d'
    echo "epgSource=eit"
}

eit_prepare() {
    local help
    help=$("$GRAB" --help 2>&1 || true)
    case $help in
        *--source*) ;;
        *) note "EIT cases left out: this grabber has no --source"; return 0 ;;
    esac
    EIT_READY=1
    "$STREAMGEN" --demo --eit --time "$T" -o "$S/demo-eit.ts" >/dev/null
    # The signal is lost after 40 % of a cycle: no sub-table of the later
    # days can be complete.
    echo $(($(stat -c %s "$S/demo-eit.ts") / 188 * 4 / 10)) >"$S/demo-eit.stop"

    mkdir -p "$R/grab-eit-demo"
    local st=0
    TZ=$TZ_RULE "$GRAB" --source eit --device "$S/demo-eit.ts" --clock "$T" --output "$R/grab-eit-demo/epg.dat" \
        >"$R/grab-eit-demo/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/grab-eit-demo/status"
    [ "$st" = 0 ] && [ -s "$R/grab-eit-demo/epg.dat" ] ||
        die "the grabber failed on the EIT demo stream file itself: $(cat "$R/grab-eit-demo/out.txt")"

    ref_root plugin-eit-demo demo-eit.ts
    eit_settings /dev/dvb/card0/demux0 >"$R/plugin-eit-demo/root/var/korvadel/tivumo.conf"
    st=0
    TZ=$TZ_RULE "$BOXSIM" --root "$R/plugin-eit-demo/root" --plugin "$PLUGIN" --clock "$T" --keys "blue red green" \
        --trace "$R/plugin-eit-demo/trace.jsonl" >"$R/plugin-eit-demo/out.txt" 2>&1 || st=$?
    echo "$st" >"$R/plugin-eit-demo/status"
    [ ! -f "$R/plugin-eit-demo/root/hdd/epg.dat" ] ||
        cp "$R/plugin-eit-demo/root/hdd/epg.dat" "$R/plugin-eit-demo/epg.dat"
    [ -s "$R/plugin-eit-demo/epg.dat" ] || die "the plug-in wrote no guide from the EIT demo stream file"
}

eit_initramfs() {
    [ "$EIT_READY" = 1 ] || return 0
    local I=$1
    cp "$S/demo-eit.ts" "$S/demo-eit.stop" "$I/streams/"
    eit_settings /dev/dvb/adapter0/demux0 >"$I/var/korvadel/tivumo-eit.conf"
    printf 'EIT_PACE="%s"\n' "$EIT_PACE" >>"$I/env"
    cp "$KDIR/vm/cases-eit.sh" "$I/cases-eit.sh"
    # The texts go through iconv, whose tables (ISO 6937, the 8859 parts)
    # glibc loads from its gconv folder, as it does on a box.
    local libc multiarch gconv locale
    if [ -n "$EMU" ]; then
        # Another CPU's machine: its C library's tables and locale from the
        # cross build's root, where its compiled-in paths look for them.
        multiarch=${KTOOLS%-}
        gconv=${CROSS_ROOT:-/opt/udovor-cross}/$KARCH/gconv
        locale=${CROSS_ROOT:-/opt/udovor-cross}/$KARCH/locale/C.utf8
    else
        libc=$(find "$I" -name 'libc.so.6' 2>/dev/null | head -n 1 || true)
        [ -n "$libc" ] || die "no libc.so.6 in the machine's image"
        multiarch=$(basename "$(dirname "$libc")")
        gconv=/usr/lib/$multiarch/gconv
        locale=/usr/lib/locale/C.utf8
    fi
    [ -d "$gconv" ] || die "no $gconv here for the machine's iconv"
    mkdir -p "$I/usr/lib/$multiarch"
    cp -r "$gconv" "$I/usr/lib/$multiarch/gconv"
    # Letters the box's set lacks are transliterated through the C.UTF-8
    # locale where it is installed, as here: the machine gets it too, or
    # its files would differ from the references in those letters alone.
    if [ -d "$locale" ]; then
        mkdir -p "$I/usr/lib/locale"
        cp -r "$locale" "$I/usr/lib/locale/C.utf8"
    fi
}

# A report that the event tables are not whole, in the program's words:
# the grabber's "missing" lines, the plug-in's "incomplete" box.
eit_reported() {
    grep -q 'reading events' "$1" 2>/dev/null && grep -qiE 'incomplete|missing' "$1"
}
eit_box_reported() {  # in a box or on the status line
    grep -E '"ev":"(box|text)"' "$1" 2>/dev/null | grep -qiE 'incomplete|missing'
}

eit_verdict() {
    local V=$1 R=$2 c st
    if [ "$EIT_READY" != 1 ]; then
        echo "SKIP eit: the grabber has no --source eit"
        return 0
    fi

    # A steady pace: the file the same program writes from the stream file.
    for c in grab-eit-steady plugin-eit-steady; do
        if [ "$(status_of "$V/$c")" = 0 ] && same_file "$V/$c/epg.dat" "$R/${c%-steady}-demo/epg.dat"; then
            pass "$c" "byte-identical to the stream file's; $(seen "$V/$c")"
        else
            fail "$c" "not the stream file's guide; $(seen "$V/$c")"
        fi
    done

    # The signal lost at 40 % of a cycle, while the events are read: the
    # program ends on its own (not at the harness's kill) and says that the
    # guide is not whole.
    c=grab-eit-lost
    st=$(status_of "$V/$c")
    if [ "$st" != timeout ] && [ "$st" != 0 ] && [ "$st" != none ] && eit_reported "$V/$c/out.txt"; then
        pass "$c" "ended on its own, reported incomplete; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c")"
    fi
    c=plugin-eit-lost
    if [ "$(status_of "$V/$c")" = 0 ] && grep -q '"ev":"return"' "$V/$c/trace.jsonl" 2>/dev/null &&
        eit_box_reported "$V/$c/trace.jsonl"; then
        pass "$c" "returned, reported incomplete; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c")"
    fi

    # Bursts that overflow the filter's buffer: the undisturbed file, or a
    # clear report that it is not.
    c=grab-eit-bursts
    st=$(status_of "$V/$c")
    if [ "$st" = 0 ] && same_file "$V/$c/epg.dat" "$R/grab-eit-demo/epg.dat"; then
        pass "$c" "undisturbed file; $(seen "$V/$c")"
    elif [ "$st" != 0 ] && [ "$st" != timeout ] && [ "$st" != none ] && eit_reported "$V/$c/out.txt"; then
        pass "$c" "reported incomplete; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$R/grab-eit-demo/epg.dat" && echo same || echo DIFFERENT)"
    fi
    c=plugin-eit-bursts
    st=$(status_of "$V/$c")
    if [ "$st" = 0 ] && same_file "$V/$c/epg.dat" "$R/plugin-eit-demo/epg.dat"; then
        pass "$c" "undisturbed file; $(seen "$V/$c")"
    elif [ "$st" = 0 ] && eit_box_reported "$V/$c/trace.jsonl"; then
        pass "$c" "reported incomplete; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$R/plugin-eit-demo/epg.dat" && echo same || echo DIFFERENT)"
    fi
}

# The stream file is one cycle of the whole schedule, so one pass at the
# feeder's rate is the time a capture that starts anywhere must wait.
eit_figures() {
    [ "$EIT_READY" = 1 ] || return 0
    local V=$1 c per
    per=$(($(stat -c %s "$S/demo-eit.ts") / 188))
    for c in grab-eit-steady plugin-eit-steady; do
        [ -f "$V/$c/feeder.txt" ] || continue
        tail -n 1 "$V/$c/feeder.txt" | awk -v per="$per" -v cap="$(cat "$V/$c/seconds")" -v c="$c" '
            { pk = $2; s = $5; mbit = $7 }
            END {
                if (pk == 0 || s == 0) exit
                cycle = per / (pk / s)
                printf "check-kernel: %s: capture %.2f s at %.2f Mbit/s; one cycle of the schedule %.2f s: %.2f x\n",
                    c, cap, mbit, cycle, cap / cycle
            }'
    done
}
