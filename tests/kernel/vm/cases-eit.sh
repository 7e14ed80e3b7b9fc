# The EIT cases, sourced at the end of cases.sh (its helpers and /env).
# The plug-in's cases swap in the settings with epgSource=eit.

eit_settings_on() {
    cp /var/korvadel/tivumo.conf /tmp/tivumo.conf.before-eit
    cp /var/korvadel/tivumo-eit.conf /var/korvadel/tivumo.conf
}
eit_settings_off() { cp /tmp/tivumo.conf.before-eit /var/korvadel/tivumo.conf; }

# --- The demo broadcast in the standard tables, at a steady pace ---
begin grab-eit-steady
feed grab-eit-steady demo-eit.ts $EIT_PACE
grab grab-eit-steady 90 --source eit --output /results/grab-eit-steady/epg.dat
run_wait grab-eit-steady
unfeed

eit_settings_on
begin plugin-eit-steady
feed plugin-eit-steady demo-eit.ts $EIT_PACE
plugin plugin-eit-steady 90 "blue red green"
run_wait plugin-eit-steady
unfeed
keep_guide plugin-eit-steady
eit_settings_off

# --- The signal lost after 40 % of a cycle; dvr0 stays open ---
begin grab-eit-lost
feed grab-eit-lost demo-eit.ts $EIT_PACE --stop-after "$(cat /streams/demo-eit.stop)"
grab grab-eit-lost 120 --source eit --output /results/grab-eit-lost/epg.dat
run_wait grab-eit-lost
unfeed

eit_settings_on
begin plugin-eit-lost
feed plugin-eit-lost demo-eit.ts $EIT_PACE --stop-after "$(cat /streams/demo-eit.stop)"
plugin plugin-eit-lost 120 "blue red green"
run_wait plugin-eit-lost
unfeed
keep_guide plugin-eit-lost
eit_settings_off

# --- Bursts of 600 packets every 25 writes at the full pace ---
begin grab-eit-bursts
feed grab-eit-bursts demo-eit.ts --burst 600 --burst-every 25
grab grab-eit-bursts 120 --source eit --output /results/grab-eit-bursts/epg.dat
run_wait grab-eit-bursts
unfeed

eit_settings_on
begin plugin-eit-bursts
feed plugin-eit-bursts demo-eit.ts --burst 600 --burst-every 25
plugin plugin-eit-bursts 120 "blue red green"
run_wait plugin-eit-bursts
unfeed
keep_guide plugin-eit-bursts
eit_settings_off
