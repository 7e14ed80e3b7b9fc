# Sourced by check.sh: the busy reader's cases (vm/stalled.sh) against the
# same programs on the stream file, and the stall probe's figures.
#   verdict_stalled VM_RESULTS REFERENCES
#   figures_stalled VM_RESULTS

# The feeder's rate in Mbit/s, from its last line.
feed_rate() { tail -n 1 "$1/feeder.txt" 2>/dev/null | awk '{ print $7 + 0 }'; }

# Nothing lost on the way either: the grabber's lines, or the plug-in's
# boxes and its console's lost-section lines, as on the file.
told_as_on_file() {
    if [ "$1" = grab ]; then
        diff -q <(paths_out "$2/out.txt") <(paths_out "$3/out.txt") >/dev/null
    else
        diff -q <(boxes "$2/trace.jsonl") <(boxes "$3/trace.jsonl") >/dev/null &&
            ! grep -qi 'sections lost' "$2/out.txt"
    fi
}

verdict_stalled() {
    local V=$1 R=$2 name prog c ref held rate
    for name in fast demo; do
        for prog in grab plugin; do
            c=$prog-stalled-$name
            ref=$R/$prog-demo
            held=$(sed -n 's/^udovor-stall: held \([0-9]*\) times.*/\1/p' "$V/$c/stall.txt" 2>/dev/null)
            rate=$(feed_rate "$V/$c")
            # The case tests a stalled reader at its rate, or nothing.
            if [ -z "$held" ] || [ "$held" = 0 ]; then
                echo "the reader was never held" >>"$V/$c/harness-problem"
            fi
            if [ "$name" = fast ] && ! awk -v r="${rate:-0}" 'BEGIN { exit !(r >= 15) }'; then
                echo "the feeder reached ${rate:-no} Mbit/s, not about 20" >>"$V/$c/harness-problem"
            fi
            if [ -f "$V/$c/harness-problem" ]; then
                fail "$c" "harness: $(tr '\n' ';' <"$V/$c/harness-problem") $(seen "$V/$c")"
            elif [ "$(status_of "$V/$c")" = 0 ] && same_file "$V/$c/epg.dat" "$ref/epg.dat" && told_as_on_file "$prog" "$V/$c" "$ref"; then
                pass "$c" "held $held times, undisturbed file, nothing lost; $(seen "$V/$c")"
            else
                fail "$c" "held $held times; $(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$ref/epg.dat" && echo same || echo DIFFERENT)"
            fi
        done
    done
}

figures_stalled() {
    local V=$1 c
    for c in grab-stalled-fast plugin-stalled-fast grab-stalled-demo plugin-stalled-demo; do
        [ -f "$V/$c/out.txt" ] || continue
        echo "check-kernel: $c: $(cat "$V/$c/seconds" 2>/dev/null) s at $(feed_rate "$V/$c") Mbit/s," \
            "turns read again: $(grep -ci 'sections lost[:,]' "$V/$c/out.txt")"
    done
    if [ -f "$V/stall-probe/out.txt" ]; then
        echo "check-kernel: stall probe at $(feed_rate "$V/stall-probe") Mbit/s:"
        sed 's/^udovor-stall: /check-kernel:   /' "$V/stall-probe/out.txt"
    fi
}
