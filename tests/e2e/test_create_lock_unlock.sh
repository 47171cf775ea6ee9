# A new user's first road: on the start page Ctrl+N offers a new database with a random name in
# the documents folder; a typed password (twice) creates it; F4 locks it; a wrong password keeps
# it locked; the right one typed with Enter unlocks it. The file on disk then opens with that
# password in a test of the database layer, and not with another.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
mkdir -p "$HOME/Documents"
password='Copper Lantern 58 Meadow!'
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
e2e_create_database "$win" "$password"
database=$E2E_DATABASE
[ "$(stat -c %a "$database")" = 600 ] || e2e_fail "the database is not private to its owner"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/created.png"

# A successful unlock records the database in the settings file at once; a lock or a failed
# unlock writes nothing.
sleep 1.2
xdotool key F4
sleep 1.5
before=$(stat -c %y "$settings")
# With "HideWhenLock" the lock puts the window away; starting the program again brings the running copy's back.
if ! xdotool search --onlyvisible --name '^Korvanlet$' >/dev/null 2>&1; then
    e2e_start Korvanlet
    win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "the locked window did not come back"
    sleep 0.5
fi
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool type --delay 20 "not the password"
xdotool key Return
sleep 1.5
[ "$(stat -c %y "$settings")" = "$before" ] || e2e_fail "a wrong password unlocked the database"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/locked.png"
xdotool type --delay 20 "$password"
xdotool key Return
e2e_wait_changed "$settings" "$before" 5 || e2e_fail "the typed password did not unlock the database"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/unlocked.png"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
KORVANLET_CHECK_DATABASE="$database" KORVANLET_CHECK_PASSWORD="$password" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS=detect_leaks=0 "$KORVANLET_BIN_DIR/test_database" --gtest_filter='DatabaseOnDisk.*' \
    --gtest_also_run_disabled_tests >"$E2E_ROOT/check.log" 2>&1 \
    || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the database on disk does not open with the typed password"; }
grep -q "PASSED.*1 test" "$E2E_ROOT/check.log" || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the file check did not run"; }
echo "ok"
