# The X server goes away while a record is being written with AutoSave off: the program is ended
# from below it, but the typed record is kept in a recovery file in the program's private data
# folder, which opens with the database's password.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
password='Copper Lantern 58 Meadow!'
mkdir -p "$HOME/Documents"
"$KORVANLET_BIN_DIR/e2e_settings" "$settings" AutoSave=0 || e2e_fail "no settings file"

e2e_start_new_database "$password"
pid=$E2E_PID
database=$E2E_DATABASE
sleep 1
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: display gone"
sleep 0.5

# The first program the harness started is the X server.
kill "${E2E_PIDS[0]}"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end when the X server went away"
recovery=$(find "$XDG_DATA_HOME/Korvanlet/recovery" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | head -n1)
[ -n "$recovery" ] || e2e_fail "no recovery file was written"
[ "$(stat -c %a "$recovery")" = 600 ] || e2e_fail "the recovery file is not private"
[ "$(stat -c %a "$XDG_DATA_HOME/Korvanlet/recovery")" = 700 ] || e2e_fail "the recovery folder is not private"
KORVANLET_CHECK_DATABASE="$recovery" KORVANLET_CHECK_PASSWORD="$password" KORVANLET_CHECK_RECORD='Login: display gone' \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$KORVANLET_BIN_DIR/test_database" \
    --gtest_filter='RecordOnDisk.*' --gtest_also_run_disabled_tests >"$E2E_ROOT/check.log" 2>&1 \
    || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the recovery file does not hold the typed record"; }
grep -q "PASSED.*1 test" "$E2E_ROOT/check.log" || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the file check did not run"; }
echo "ok"
