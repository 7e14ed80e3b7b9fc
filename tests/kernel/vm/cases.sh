# The cases, run by the virtual machine's init. Each leaves in
# /results/CASE: status (exit status, or "timeout"), seconds, the program's
# output, the EPG file it left, boxsim's trace, the feeder's figures. The
# host compares them with the same programs run on the stream files.
. /env
export TZ
DEMUX=/dev/dvb/adapter0/demux0
DVR=/dev/dvb/adapter0/dvr0
FEEDER_PID=

uptime_s() { cut -d' ' -f1 /proc/uptime; }

feed() {  # feed CASE STREAM [feeder options]: starts the dish
    local c=$1 s=$2
    shift 2
    udovor-feeder "$@" "/streams/$s" "$DVR" 2>"/results/$c/feeder.txt" &
    FEEDER_PID=$!
}

unfeed() {
    [ -n "$FEEDER_PID" ] || return 0
    kill -TERM "$FEEDER_PID" 2>/dev/null
    wait "$FEEDER_PID" 2>/dev/null
    FEEDER_PID=
}

# wait_for FILE PATTERN SECONDS: until the file holds the pattern.
wait_for() {
    local n=0 limit=$(($3 * 50))
    while ! grep -qi "$2" "$1" 2>/dev/null; do
        n=$((n + 1))
        [ $n -gt $limit ] && return 1
        usleep 20000
    done
    return 0
}

# run CASE BOUND command...: the command in the background, bounded.
run_bg() {
    local c=$1 bound=$2
    shift 2
    echo "$(uptime_s)" >"/results/$c/start"
    timeout -s KILL "$bound" "$@" >"/results/$c/out.txt" 2>&1 &
    RUN_PID=$!
}

run_wait() {
    local c=$1 st
    wait "$RUN_PID"
    st=$?
    # timeout -s KILL: the program was killed at the bound.
    [ $st = 137 ] && st=timeout
    echo "$st" >"/results/$c/status"
    awk -v a="$(cat "/results/$c/start")" -v b="$(uptime_s)" 'BEGIN { printf "%.2f\n", b - a }' \
        >"/results/$c/seconds"
    echo "udovor-vm: $c: status $st after $(cat "/results/$c/seconds") s"
}

grab() {  # grab CASE BOUND [grabber options]
    local c=$1 bound=$2
    shift 2
    # The grabber's own bound first: the kill is for a hang past it.
    run_bg "$c" "$bound" udovor-grab --device "$DEMUX" --clock "$T" --timeout $((bound - 5)) "$@"
}

plugin() {  # plugin CASE BOUND KEYS
    run_bg "$1" "$2" boxsim --plugin /opt/udovor/udovor.so --clock "$T" --keys "$3" \
        --trace "/results/$1/trace.jsonl"
}

keep_guide() {  # the plug-in's EPG file into the case's results
    [ -f /hdd/epg.dat ] && cp /hdd/epg.dat "/results/$1/epg.dat"
    rm -f /hdd/epg.dat
}

begin() {
    mkdir -p "/results/$1"
    rm -f /hdd/epg.dat
    echo "udovor-vm: case $1"
}

# UDOVOR_KERNEL_ONLY=stalled: the busy reader's cases alone.
if [ "${ONLY:-}" = stalled ]; then
    . /stalled.sh
    exit 0
fi

# --- The demo broadcast at a steady pace ---
begin grab-steady
feed grab-steady demo.ts
grab grab-steady 60 --output /results/grab-steady/epg.dat
run_wait grab-steady
unfeed

begin plugin-steady
feed plugin-steady demo.ts
plugin plugin-steady 60 "blue red green"
run_wait plugin-steady
unfeed
keep_guide plugin-steady

# --- A transponder without summaries ---
begin grab-nosum
feed grab-nosum nosum.ts
grab grab-nosum 60 --output /results/grab-nosum/epg.dat
run_wait grab-nosum
unfeed

begin plugin-nosum
feed plugin-nosum nosum.ts
plugin plugin-nosum 60 "blue red green"
run_wait plugin-nosum
unfeed
keep_guide plugin-nosum

# --- The signal lost in the middle of the titles: the feeder stops
# writing, dvr0 stays open ---
begin grab-lost
cp /prev/guide.dat /results/grab-lost/epg.dat
feed grab-lost demo.ts
grab grab-lost 60 --output /results/grab-lost/epg.dat
if wait_for /results/grab-lost/out.txt "reading titles" 30; then
    usleep 150000
    kill -USR1 "$FEEDER_PID"
else
    echo "no titles read" >/results/grab-lost/harness-problem
fi
run_wait grab-lost
unfeed

begin plugin-lost
cp /prev/guide.dat /hdd/epg.dat
feed plugin-lost demo.ts
plugin plugin-lost 60 "blue red green"
if wait_for /results/plugin-lost/trace.jsonl "Reading titles" 30; then
    usleep 150000
    kill -USR1 "$FEEDER_PID"
else
    echo "no titles read" >/results/plugin-lost/harness-problem
fi
run_wait plugin-lost
unfeed
keep_guide plugin-lost

# --- Bursts that overflow the filter's 8 KiB buffer: now and then
# (clean turns come between), and often ---
for b in sparse:500 often:25; do
    name=${b%%:*}
    every=${b#*:}
    begin "grab-bursts-$name"
    feed "grab-bursts-$name" demo.ts --burst 600 --burst-every "$every"
    grab "grab-bursts-$name" 90 --output "/results/grab-bursts-$name/epg.dat"
    run_wait "grab-bursts-$name"
    unfeed

    begin "plugin-bursts-$name"
    feed "plugin-bursts-$name" demo.ts --burst 600 --burst-every "$every"
    plugin "plugin-bursts-$name" 90 "blue red green"
    run_wait "plugin-bursts-$name"
    unfeed
    keep_guide "plugin-bursts-$name"
done

# --- An error box open for 10 s in the middle of the title carousel while
# the broadcast goes on. The box comes from a stray title section of the
# wrong size. boxsim's scripted keys cannot wait, so the reader is held
# where a user would hold it: boxsim is stopped for 10 s as soon as its
# trace shows the box. The kernel sees the same: no read for 10 s. ---
begin plugin-errbox
feed plugin-errbox demo.ts
plugin plugin-errbox 60 "blue red green"
if wait_for /results/plugin-errbox/trace.jsonl "Reading titles" 30; then
    usleep 100000
    kill -USR2 "$FEEDER_PID"
    if wait_for /results/plugin-errbox/trace.jsonl '"ev":"box"' 30; then
        pid=$(pidof boxsim)
        kill -STOP $pid
        sleep 10
        kill -CONT $pid
        echo "held 10 s" >/results/plugin-errbox/held
    else
        echo "no box came" >/results/plugin-errbox/harness-problem
    fi
else
    echo "no titles read" >/results/plugin-errbox/harness-problem
fi
run_wait plugin-errbox
unfeed
keep_guide plugin-errbox

# --- No TOT on the transponder: the listing opens after one filter
# time-out ---
begin plugin-notot
cp /prev/listing.dat /hdd/epg.dat
feed plugin-notot demo.ts --drop-pid 0x14
plugin plugin-notot 60 "ok"
run_wait plugin-notot
unfeed
rm -f /hdd/epg.dat

# --- The capture from the standard DVB tables (tests/kernel/eit.sh) ---
[ ! -f /cases-eit.sh ] || . /cases-eit.sh

# --- A busy reader, stopped now and then (stalled.sh) ---
. /stalled.sh
