# Sourced by cases.sh: a busy reader. The reader (the grabber, or boxsim
# with the plug-in) is stopped now and then while the broadcast goes on, as
# a box's GUI thread stops reading whenever it draws; udovor-stall holds it
# (SIGSTOP, SIGCONT). Each case must give the undisturbed file without
# losing a section on the way.
#   fast: 10 ms in every 100 ms, the feeder at 20 Mbit/s
#   demo: 200 ms once a second, the feeder at the demo's pace
# With PROBE=1 in /env, then the longest stall each table's filter survives
# at the demo's pace (udovor-stall probe).
STALL_FAST_FEED="--chunk 30 --rate 20000"

# hold CASE PROGRAM STOP_MS EVERY_MS: holds the program as soon as it runs,
# until it ends (unhold waits for that).
HOLD_PID=
hold() {
    local c=$1 n=0 pid=
    while [ -z "$pid" ] && [ $n -lt 500 ]; do
        pid=$(pidof "$2")
        [ -n "$pid" ] || usleep 10000
        n=$((n + 1))
    done
    if [ -z "$pid" ]; then
        echo "$2 never ran" >"/results/$c/harness-problem"
        return
    fi
    udovor-stall hold "$pid" "$3" "$4" >"/results/$c/stall.txt" 2>&1 &
    HOLD_PID=$!
}

unhold() {
    [ -z "$HOLD_PID" ] || wait "$HOLD_PID" 2>/dev/null
    HOLD_PID=
}

for s in fast:10:100 demo:200:1000; do
    name=${s%%:*}
    stop=${s#*:}
    every=${stop#*:}
    stop=${stop%%:*}
    feed_opts=
    [ "$name" = fast ] && feed_opts=$STALL_FAST_FEED

    begin "grab-stalled-$name"
    feed "grab-stalled-$name" demo.ts $feed_opts
    grab "grab-stalled-$name" 90 --output "/results/grab-stalled-$name/epg.dat"
    hold "grab-stalled-$name" udovor-grab "$stop" "$every"
    run_wait "grab-stalled-$name"
    unhold
    unfeed

    begin "plugin-stalled-$name"
    feed "plugin-stalled-$name" demo.ts $feed_opts
    plugin "plugin-stalled-$name" 90 "blue red green"
    hold "plugin-stalled-$name" boxsim "$stop" "$every"
    run_wait "plugin-stalled-$name"
    unhold
    unfeed
    keep_guide "plugin-stalled-$name"
done

if [ "${PROBE:-0}" = 1 ]; then
    begin stall-probe
    feed stall-probe demo.ts
    run_bg stall-probe 600 udovor-stall probe "$DEMUX"
    run_wait stall-probe
    unfeed
fi
