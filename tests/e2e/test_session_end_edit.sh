# The end of the session while a record is being written with AutoSave off: SIGTERM asks
# nothing, keeps the typed record in the database and ends the program within a few seconds,
# also while the editor's question "Save the changes to this record?" is open (Esc opened it).
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
password='Copper Lantern 58 Meadow!'
mkdir -p "$HOME/Documents"
"$KORVANLET_BIN_DIR/e2e_settings" "$settings" AutoSave=0 || e2e_fail "no settings file"

check() {
    KORVANLET_CHECK_DATABASE="$database" KORVANLET_CHECK_PASSWORD="$password" KORVANLET_CHECK_RECORD="$1" \
        QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "$KORVANLET_BIN_DIR/test_database" \
        --gtest_filter='RecordOnDisk.*' --gtest_also_run_disabled_tests >"$E2E_ROOT/check.log" 2>&1 \
        || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "$2"; }
    grep -q "PASSED.*1 test" "$E2E_ROOT/check.log" || { cat "$E2E_ROOT/check.log" >&2; e2e_fail "the file check did not run"; }
}

# ends_on_sigterm PID: SIGTERM ends the program within five seconds.
ends_on_sigterm() {
    kill -TERM "$1"
    e2e_wait_exit "$1" 5 || e2e_fail "Korvanlet did not end within 5 s of SIGTERM ($2)"
    wait "$1" || e2e_fail "Korvanlet ended with an error ($2)"
}

# An open edit, no question.
e2e_start_new_database "$password"
database=$E2E_DATABASE
sleep 1
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: first"
sleep 0.5
ends_on_sigterm "$E2E_PID" "an open edit"
check 'Login: first' "the open edit was not kept"

# The editor's question open: Esc asks whether to save the record.
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared after the restart"
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || true
before=$(stat -c %y "$settings")
xdotool type --delay 20 "$password"
xdotool key Return
e2e_wait_changed "$settings" "$before" 5 || e2e_fail "the password did not unlock the database"
sleep 1
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: second"
sleep 0.5
windows() { xdotool search --onlyvisible --pid "$pid" --name '.' 2>/dev/null | wc -l; }
shown=$(windows)
xdotool key Escape
asked=""
for i in $(seq 1 50); do
    [ "$(windows)" -gt "$shown" ] && { asked=yes; break; }
    sleep 0.1
done
[ -n "$asked" ] || e2e_fail "Esc did not ask whether to save the record"
ends_on_sigterm "$pid" "with the question open"
check 'Login: second' "the edit under the question was not kept"
check 'Login: first' "the first record went"
echo "ok"
