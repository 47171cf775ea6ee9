# A database named on the command line opens on its lock panel; locking again while locked
# restarts the program: the old process ends after closing its channel, and exactly one copy,
# started with "/lock", runs on with the lock, the channel and the database on its lock panel.
# An unlock writes the settings file at once, which shows that the password reached a lock panel.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
main_lock="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.lock"
main_socket="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.SendCmd"
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
password='Violet Harbor 42 Quill!'
mkdir -p "$HOME/Documents"
shot() { [ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/$1.png" || true; }

# Copies of the program in this test only: other tests may run it at the same time.
own_copies() {
    e2e_own_copies Korvanlet
}

# Create a database through the "New" panel.
e2e_start Korvanlet
first=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
e2e_create_database "$win" "$password"
db=$E2E_DATABASE
shot created
kill -TERM "$first"
e2e_wait_exit "$first" 15 || e2e_fail "the first copy did not end"

# unlock WINDOW: types the password on the lock panel; fails unless the settings file is written.
unlock() {
    local before
    before=$(stat -c %y "$settings")
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    xdotool type --delay 20 "$password"
    xdotool key Return
    # The key derivation is slow under the sanitizers on a busy machine.
    e2e_wait_changed "$settings" "$before" 20
}

# Started with the database's path (relative to the start folder): its lock panel. Started from
# this shell, the copy's process id is known at once; a search for it could run before it exists.
cd "$HOME/Documents"
e2e_start Korvanlet "$(basename "$db")"
second=$E2E_LAST_PID
cd "$OLDPWD"
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no window for the database on the command line"
sleep 1
shot path_lock_panel
unlock "$win" || e2e_fail "the database on the command line was not on its lock panel"
sleep 1.2
# F4 locks (and with "HideWhenLock" puts the window away); a start with "1" brings it back.
xdotool key F4
if e2e_wait_shown '^Korvanlet$' no 10; then
    timeout 20 "$KORVANLET_BIN_DIR/Korvanlet" || e2e_fail "a later start did not end with 0"
    win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "the locked window did not come back"
    sleep 0.5
fi

# F4 while locked restarts the program locked; in the password box F4 is the box's own, so the
# focus moves on to the unlock button first.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key Tab
sleep 0.3
xdotool key F4
e2e_wait_exit "$second" 15 || e2e_fail "the old copy did not end on the restart"
for i in $(seq 1 100); do
    copies=$(own_copies)
    [ -n "$copies" ] && [ -S "$main_socket" ] && [ "$(head -n1 "$main_lock" 2>/dev/null)" = "$copies" ] && break
    sleep 0.1
done
copies=$(own_copies)
[ "$(echo "$copies" | grep -c .)" = "1" ] || e2e_fail "not exactly one Korvanlet after the restart: $copies"
tr '\0' ' ' <"/proc/$copies/cmdline" | grep -q -- ' /lock' || e2e_fail "the new copy was not started with /lock"
[ "$(head -n1 "$main_lock")" = "$copies" ] || e2e_fail "the new copy does not hold the single-instance lock"
[ -S "$main_socket" ] || e2e_fail "the new copy does not serve the channel"
E2E_PIDS+=("$copies")
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "the restarted copy shows no window at the screen edge"
sleep 2
shot restarted_locked
unlock "$win" || e2e_fail "the restarted copy did not show the database on its lock panel"
echo "ok"
