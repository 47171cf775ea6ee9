# What the program costs while nobody uses it, under a window manager with a tray: it is left alone
# for KORVANLET_IDLE_SECONDS (default 5) on the start page, with a database unlocked and its list
# shown, and put away to the tray; for each state the CPU time it used per second (user and
# system, all threads) and its wake-ups per second (context switches of all threads) are printed.
# A smoke check: it fails only when the program does not get through the three states.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
seconds="${KORVANLET_IDLE_SECONDS:-5}"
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

# measure PID LABEL: leaves the program alone and prints what it used.
measure() {
    local pid="$1" label="$2" cpu0 sw0 start end cpu1 sw1 elapsed_ms
    sleep 2
    kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended before the $label measurement"
    cpu0=$(cpu_us "$pid")
    sw0=$(switches "$pid")
    start=$(date +%s%N)
    sleep "$seconds"
    cpu1=$(cpu_us "$pid")
    sw1=$(switches "$pid")
    end=$(date +%s%N)
    elapsed_ms=$(((end - start) / 1000000))
    awk -v label="$label" -v cpu=$((cpu1 - cpu0)) -v sw=$((sw1 - sw0)) -v ms="$elapsed_ms" \
        'BEGIN { printf "idle %-16s %6.2f ms CPU/s  %6.1f wake-ups/s\n", label, cpu / ms, sw * 1000 / ms }'
}

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
icon=$(e2e_wait_tray_icon "$pid" 10) || e2e_fail "no tray icon appeared"
# Away from every screen edge, the pointer off the window.
xdotool windowmove "$win" 300 200
xdotool mousemove 1200 900
measure "$pid" "start page"

e2e_create_database "$win" "$password"
xdotool mousemove 1200 900
measure "$pid" "database open"

xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' no || e2e_fail "a click on the tray icon did not put the window away"
xdotool mousemove 600 900
measure "$pid" "in the tray"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
