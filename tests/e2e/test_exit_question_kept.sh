# The question of Exit after a failed save ("The changes could not be saved. Go on and lose
# them?") is open when the process is ended from outside: by SIGTERM, and by the X server going
# away. The user has not agreed to lose anything, so the record that could not be written is kept
# in a private recovery file that opens with the database's password. The database lies on a
# small file system of its own, which is full; the data folder has room.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'

# under_exit_question CASE: starts Korvanlet with its home on a small file system of its own and
# its settings and data folders for CASE, creates a database, fills the disk, adds a record whose
# save fails, and opens the Exit question. Sets pid and data.
under_exit_question() {
    local shown i
    data="$E2E_ROOT/$1-data"
    mkdir -p "$data"
    e2e_start_on_full_disk "$E2E_ROOT/$1" "$password" XDG_CONFIG_HOME="$E2E_ROOT/$1-config" XDG_DATA_HOME="$data"

    windows() { xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | wc -l; }
    e2e_new_record "Login: kept under the exit question"
    shown=$(windows)
    # Esc ends the edit and saves, which fails: a box tells so and is closed.
    xdotool key Escape
    for i in $(seq 1 50); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
    [ "$(windows)" -gt "$shown" ] || e2e_fail "the failed save was not told ($1)"
    xdotool key Return
    for i in $(seq 1 50); do [ "$(windows)" -le "$shown" ] && break; sleep 0.1; done
    [ "$(windows)" -le "$shown" ] || e2e_fail "the box of the failed save stayed ($1)"
    sleep 0.5
    # Exit, from the menu at the right end of the main toolbar.
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    xdotool mousemove --window "$win" 256 19 click 1
    sleep 0.7
    xdotool key Up Return
    for i in $(seq 1 50); do [ "$(windows)" -gt "$shown" ] && break; sleep 0.1; done
    [ "$(windows)" -gt "$shown" ] || e2e_fail "Exit did not ask whether to lose the changes ($1)"
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended without an answer ($1)"
}

# expect_recovered CASE: one private recovery file in the case's data folder holds the record.
expect_recovered() {
    local recovery
    recovery=$(find "$data/Korvanlet/recovery" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | head -n1)
    [ -n "$recovery" ] || e2e_fail "no recovery file was written ($1)"
    [ "$(stat -c %a "$recovery")" = 600 ] || e2e_fail "the recovery file is not private ($1)"
    e2e_check_record "$recovery" "$password" 'Login: kept under the exit question' \
        "the recovery file does not hold the record ($1)"
}

under_exit_question case-sigterm
kill -TERM "$pid"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end within 10 s of SIGTERM"
expect_recovered case-sigterm

# The first program the harness started is the X server.
under_exit_question case-display
kill "${E2E_PIDS[0]}"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end when the X server went away"
expect_recovered case-display
echo "ok"
