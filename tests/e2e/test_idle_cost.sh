# What the program costs while nobody uses it, under a window manager with a tray: it is left alone
# for KORVANLET_IDLE_SECONDS (default 5) on the start page, with a database unlocked and its list
# shown, put away to the tray, and on the lock panel with two keyboard layouts to tell apart; for
# each state the CPU time it used per second (user and system, all threads) and its wake-ups per
# second (context switches of all threads) are printed.
# With KORVANLET_IDLE_RUNS (default 1) above 1, each state is measured that many times in a row
# and the medians are printed with the lowest and highest figures: a busy machine shows in single
# runs. A smoke check: it fails only when the program does not get through the four states.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
seconds="${KORVANLET_IDLE_SECONDS:-5}"
runs="${KORVANLET_IDLE_RUNS:-1}"
ticks=$(getconf CLK_TCK)
password='Amber Quarry 17 Willow!'
mkdir -p "$HOME/Documents"

# cpu_us PID: CPU time its threads used so far in microseconds, from the scheduler's nanosecond
# count where the kernel keeps one, else from the clock ticks of the process.
cpu_us() {
    if [ -r "/proc/$1/schedstat" ]; then
        cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ns += $1} END{printf "%d\n", ns / 1000}'
        return
    fi
    local fields
    read -r -a fields <<<"$(sed 's/^.*) //' "/proc/$1/stat")"
    # After the command: state is field 3, utime 14 and stime 15 of the whole line.
    echo $(((fields[11] + fields[12]) * 1000000 / ticks))
}

# switches PID: context switches of all its threads so far.
switches() {
    cat "/proc/$1"/task/*/status 2>/dev/null \
        | awk '/^(voluntary|nonvoluntary)_ctxt_switches:/{n += $2} END{print n + 0}'
}

# median: the middle one of the numbers on standard input.
median() {
    sort -g | awk '{v[NR] = $1} END{print v[int((NR + 1) / 2)]}'
}

# measure PID LABEL SETTLE: leaves the program alone for SETTLE seconds, then measures it and
# prints what it used.
measure() {
    local pid="$1" label="$2" settle="$3" cpu0 sw0 start end cpu1 sw1 run cpu=() rate=()
    sleep "$settle"
    for run in $(seq 1 "$runs"); do
        kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended before the $label measurement"
        cpu0=$(cpu_us "$pid")
        sw0=$(switches "$pid")
        start=$(date +%s%N)
        sleep "$seconds"
        cpu1=$(cpu_us "$pid")
        sw1=$(switches "$pid")
        end=$(date +%s%N)
        cpu+=("$(awk -v us=$((cpu1 - cpu0)) -v ns=$((end - start)) 'BEGIN { printf "%.2f\n", us * 1e6 / ns }')")
        rate+=("$(awk -v n=$((sw1 - sw0)) -v ns=$((end - start)) 'BEGIN { printf "%.1f\n", n * 1e9 / ns }')")
    done
    printf 'idle %-16s %6.2f ms CPU/s  %6.1f wake-ups/s' "$label" \
        "$(printf '%s\n' "${cpu[@]}" | median)" "$(printf '%s\n' "${rate[@]}" | median)"
    if [ "$runs" -gt 1 ]; then
        printf '  (%d runs: %s to %s ms CPU/s)' "$runs" "$(printf '%s\n' "${cpu[@]}" | sort -g | head -n1)" \
            "$(printf '%s\n' "${cpu[@]}" | sort -g | tail -n1)"
    fi
    printf '\n'
}

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
icon=$(e2e_wait_tray_icon "$pid" 10) || e2e_fail "no tray icon appeared"
# Away from every screen edge, the pointer off the window.
xdotool windowmove "$win" 300 200
xdotool mousemove 1200 900
measure "$pid" "start page" 2

e2e_create_database "$win" "$password"
xdotool mousemove 1200 900
# Carets blink for a few seconds after the last key (mainwindow/CaretBlink.h); then it is at rest.
measure "$pid" "database open" 6

xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' no || e2e_fail "a click on the tray icon did not put the window away"
xdotool mousemove 600 900
measure "$pid" "in the tray" 2

# Back from the tray and locked: where the program rests after every idle lock. With
# "HideWhenLock" the lock puts the window away; the tray icon brings the lock panel up.
setxkbmap -layout us,ru
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "a click on the tray icon did not bring the window back"
# Under load the activation can report a failure although the window takes the key.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key F4
sleep 1
if ! e2e_wait_shown '^Korvanlet$' yes 1; then
    xdotool mousemove --window "$icon" 8 8 click 1
    e2e_wait_shown '^Korvanlet$' yes || e2e_fail "the tray icon did not bring the lock panel up"
fi
xdotool mousemove 1200 900
measure "$pid" "lock panel" 6

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
