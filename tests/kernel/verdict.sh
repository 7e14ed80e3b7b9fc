# Sourced by check.sh: each case of the machine against the same program on
# the stream file.
#   verdict VM_RESULTS REFERENCES   prints one line per case
#   verdict_summary                 the count; fails when a case failed

PASSED=0
FAILED=0

pass() { PASSED=$((PASSED + 1)); echo "PASS $1: $2"; }
fail() { FAILED=$((FAILED + 1)); echo "FAIL $1: $2"; }

# What a case saw, in a few words: status, time, the program's errors.
seen() {
    local d=$1
    printf 'status %s after %s s' "$(cat "$d/status" 2>/dev/null || echo none)" "$(cat "$d/seconds" 2>/dev/null || echo '?')"
    [ ! -f "$d/out.txt" ] || grep -iE 'error|warning|incomplete|lost|again' "$d/out.txt" | head -n 4 |
        tr '\n' ';' | sed 's/^/; said: /'
    [ ! -f "$d/trace.jsonl" ] || grep '"ev":"box"' "$d/trace.jsonl" | sed 's/.*"text":"\([^"]*\)".*/\1/' | cut -c1-40 |
        head -n 4 | tr '\n' ';' | sed 's/^/; boxes: /'
    [ ! -f "$d/feeder.txt" ] || tail -n 1 "$d/feeder.txt" | sed 's/^udovor-feeder:/; feeder:/'
}

# The grabber's lines without the paths, which differ between here and there.
paths_out() { grep -vE '^udovor-grab: (reading|writing) /' "$1" || true; }
same_file() { [ -f "$1" ] && [ -f "$2" ] && cmp -s "$1" "$2"; }
boxes() { grep '"ev":"box"' "$1" 2>/dev/null || true; }
status_of() { cat "$1/status" 2>/dev/null || echo none; }
within() { awk -v s="$(cat "$1/seconds" 2>/dev/null || echo 1e9)" -v b="$2" 'BEGIN { exit !(s <= b) }'; }

verdict() {
    local V=$1 R=$2 c

    for c in grab-steady plugin-steady; do
        local ref=$R/${c%-steady}-demo
        if [ "$(status_of "$V/$c")" = 0 ] && same_file "$V/$c/epg.dat" "$ref/epg.dat"; then
            pass "$c" "byte-identical to the stream file's; $(seen "$V/$c")"
        else
            fail "$c" "not the stream file's guide; $(seen "$V/$c")"
        fi
    done

    # Without summaries: as on the file, and within seconds: two failed
    # reads of at most 5 s each while waiting for the first summary, not
    # the grabber's --timeout.
    c=grab-nosum
    if [ "$(status_of "$V/$c")" = "$(status_of "$R/$c")" ] && within "$V/$c" 25 &&
        same_file "$V/$c/epg.dat" "$R/$c/epg.dat" &&
        diff -q <(paths_out "$V/$c/out.txt") <(paths_out "$R/$c/out.txt") >/dev/null; then
        pass "$c" "as on the file; $(seen "$V/$c")"
    else
        fail "$c" "on the file: $(seen "$R/$c"); here: $(seen "$V/$c")"
    fi
    c=plugin-nosum
    if [ "$(status_of "$V/$c")" = 0 ] && within "$V/$c" 25 &&
        same_file "$V/$c/epg.dat" "$R/$c/epg.dat" &&
        diff -q <(boxes "$V/$c/trace.jsonl") <(boxes "$R/$c/trace.jsonl") >/dev/null; then
        pass "$c" "as on the file; $(seen "$V/$c")"
    else
        fail "$c" "on the file: $(seen "$R/$c"); here: $(seen "$V/$c")"
    fi

    # The signal lost mid-titles: ends on its own, old guide kept. The loss
    # must have struck while the titles were read, or the case tested
    # something else.
    c=grab-lost
    local st
    st=$(status_of "$V/$c")
    grep -q 'reading themes' "$V/$c/out.txt" 2>/dev/null && echo "the signal was lost after the titles" >"$V/$c/harness-problem"
    grep -q 'Reading themes' "$V/plugin-lost/trace.jsonl" 2>/dev/null && echo "the signal was lost after the titles" >"$V/plugin-lost/harness-problem"
    if [ -f "$V/$c/harness-problem" ]; then
        fail "$c" "harness: $(cat "$V/$c/harness-problem"); $(seen "$V/$c")"
    elif [ "$st" != timeout ] && [ "$st" != 0 ] && within "$V/$c" 60 &&
        same_file "$V/$c/epg.dat" "$R/grab-nosum/epg.dat"; then
        pass "$c" "ended on its own, previous guide untouched; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c"); previous guide $(same_file "$V/$c/epg.dat" "$R/grab-nosum/epg.dat" && echo untouched || echo CHANGED)"
    fi
    c=plugin-lost
    if [ -f "$V/$c/harness-problem" ]; then
        fail "$c" "harness: $(cat "$V/$c/harness-problem"); $(seen "$V/$c")"
    elif [ "$(status_of "$V/$c")" = 0 ] && within "$V/$c" 60 && grep -q '"ev":"return"' "$V/$c/trace.jsonl" &&
        [ -n "$(boxes "$V/$c/trace.jsonl")" ] && same_file "$V/$c/epg.dat" "$R/grab-nosum/epg.dat"; then
        pass "$c" "boxes shown, returned, previous guide untouched; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c"); previous guide $(same_file "$V/$c/epg.dat" "$R/grab-nosum/epg.dat" && echo untouched || echo CHANGED)"
    fi

    # Bursts: the undisturbed file, or a clear report that it is not.
    local b
    for b in sparse often; do
        c=grab-bursts-$b
        st=$(status_of "$V/$c")
        if [ "$st" = 0 ] && same_file "$V/$c/epg.dat" "$R/grab-demo/epg.dat"; then
            pass "$c" "undisturbed file; $(seen "$V/$c")"
        elif [ "$st" != 0 ] && [ "$st" != timeout ] && grep -qiE 'incomplete|error' "$V/$c/out.txt"; then
            pass "$c" "reported incomplete; $(seen "$V/$c")"
        else
            fail "$c" "$(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$R/grab-demo/epg.dat" && echo same || echo DIFFERENT); $(grep -E '^  (titles|summaries|channels):' "$V/$c/out.txt" | tr -d ' ' | tr '\n' ' ')"
        fi
        c=plugin-bursts-$b
        st=$(status_of "$V/$c")
        if [ "$st" = 0 ] && same_file "$V/$c/epg.dat" "$R/plugin-demo/epg.dat"; then
            pass "$c" "undisturbed file; $(seen "$V/$c")"
        elif [ "$st" = 0 ] && boxes "$V/$c/trace.jsonl" | grep -qi 'error'; then
            pass "$c" "reported incomplete; $(seen "$V/$c")"
        else
            fail "$c" "$(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$R/plugin-demo/epg.dat" && echo same || echo DIFFERENT)"
        fi
    done

    c=plugin-errbox
    if [ -f "$V/$c/harness-problem" ]; then
        fail "$c" "harness: $(cat "$V/$c/harness-problem"); $(seen "$V/$c")"
    elif [ -f "$V/$c/held" ] && [ "$(status_of "$V/$c")" = 0 ] && same_file "$V/$c/epg.dat" "$R/plugin-demo/epg.dat"; then
        pass "$c" "box held 10 s, file complete; $(seen "$V/$c")"
    else
        fail "$c" "$(seen "$V/$c"); file $(same_file "$V/$c/epg.dat" "$R/plugin-demo/epg.dat" && echo same || echo DIFFERENT)"
    fi

    # No TOT: one filter time-out (5 s; a second one would pass 10 s), then
    # the same session as on the file.
    c=plugin-notot
    if [ "$(status_of "$V/$c")" = 0 ] && within "$V/$c" 9 &&
        diff -q <(grep -v '"ev":"http"' "$V/$c/trace.jsonl") <(grep -v '"ev":"http"' "$R/$c/trace.jsonl") >/dev/null; then
        pass "$c" "listing opened after the time-out, session as on the file; $(seen "$V/$c")"
    else
        fail "$c" "on the file: $(seen "$R/$c"); here: $(seen "$V/$c")"
    fi
}

# same_as_host REFS OTHER: the machine's programs on the stream files (under
# qemu-user) against this machine's: the same status, guide and session.
same_as_host() {
    local a=$1 b=$2 c what
    for c in grab-demo plugin-demo grab-nosum plugin-nosum plugin-notot; do
        what=""
        [ "$(status_of "$a/$c")" = "$(status_of "$b/$c")" ] || what="$what status $(status_of "$b/$c") for $(status_of "$a/$c");"
        if [ -f "$a/$c/epg.dat" ] || [ -f "$b/$c/epg.dat" ]; then
            same_file "$a/$c/epg.dat" "$b/$c/epg.dat" || what="$what guide differs;"
        fi
        if [ -f "$a/$c/trace.jsonl" ]; then
            diff -q <(grep -v '"ev":"http"' "$a/$c/trace.jsonl") <(grep -v '"ev":"http"' "$b/$c/trace.jsonl" 2>/dev/null) >/dev/null ||
                what="$what session differs;"
        else
            diff -q <(paths_out "$a/$c/out.txt") <(paths_out "$b/$c/out.txt") >/dev/null || what="$what output differs;"
        fi
        if [ -z "$what" ]; then
            pass "file-$c" "the machine's programs on the file give what this machine's give"
        else
            fail "file-$c" "the machine's programs on the file:$what $(seen "$b/$c")"
        fi
    done
}

verdict_summary() {
    echo "check-kernel: $PASSED passed, $FAILED failed"
    [ "$FAILED" = 0 ]
}

# figures VM_RESULTS PACKETS_PER_PASS: the capture time on the kernel beside
# its limit: the five tables are read in turn, and in the demo stream each
# (TOT, titles, themes, channel names, summaries) comes round once per pass
# over the file, so one turn of each is five passes at the feeder's rate.
figures() {
    local V=$1 per=$2 c
    for c in grab-steady plugin-steady; do
        [ -f "$V/$c/feeder.txt" ] || continue
        tail -n 1 "$V/$c/feeder.txt" | awk -v per="$per" -v cap="$(cat "$V/$c/seconds")" -v c="$c" '
            { pk = $2; s = $5; mbit = $7 }
            END {
                if (pk == 0 || s == 0) exit
                pass = per / (pk / s)
                printf "check-kernel: %s: capture %.2f s at %.2f Mbit/s; one pass %.2f s, one turn of each table in turn %.2f s: %.2f x\n",
                    c, cap, mbit, pass, 5 * pass, cap / (5 * pass)
            }'
    done
    for c in grab-bursts-sparse plugin-bursts-sparse grab-bursts-often plugin-bursts-often plugin-errbox; do
        [ -f "$V/$c/out.txt" ] || continue
        echo "check-kernel: $c: turns read again: $(grep -ci 'sections lost[:,]' "$V/$c/out.txt")"
    done
}
