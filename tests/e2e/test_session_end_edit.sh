# The end of the session while a record is being written with AutoSave off: SIGTERM asks
# nothing, keeps the typed record in the database and ends the program within a few seconds,
# also while the editor's question "Save the changes to this record?" is open (Esc opened it).
# When the X server itself goes away, the program is ended from below it, and the typed record
# is kept in a private recovery file that opens with the database's password.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'
mkdir -p "$HOME/Documents"
# Read, the setting shows: Esc asks whether to save the record (below), and each unlock rewrites
# this very file.
settings=$("$KORVANLET_BIN_DIR/e2e_settings" --program Korvanlet AutoSave=0) || e2e_fail "no settings file"

# ends_on_sigterm PID WHAT: SIGTERM ends the program within five seconds.
ends_on_sigterm() {
    kill -TERM "$1"
    e2e_wait_exit "$1" 5 || e2e_fail "Korvanlet did not end within 5 s of SIGTERM ($2)"
    wait "$1" || e2e_fail "Korvanlet ended with an error ($2)"
}

# restart_unlocked: starts Korvanlet again and unlocks the last database. Sets pid.
restart_unlocked() {
    e2e_start Korvanlet
    pid=$E2E_LAST_PID
    local win before
    win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared after the restart"
    sleep 1
    xdotool windowactivate --sync "$win" 2>/dev/null || true
    before=$(stat -c %y "$settings")
    xdotool type --delay 20 "$password"
    xdotool key Return
    e2e_wait_changed "$settings" "$before" 5 || e2e_fail "the password did not unlock the database"
    sleep 1
}

# An open edit, no question.
e2e_start_new_database "$password"
database=$E2E_DATABASE
sleep 1
e2e_new_record "Login: first"
ends_on_sigterm "$E2E_PID" "an open edit"
e2e_check_record "$database" "$password" 'Login: first' "the open edit was not kept"

# The editor's question open: Esc asks whether to save the record.
restart_unlocked
e2e_new_record "Login: second"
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
e2e_check_record "$database" "$password" 'Login: second' "the edit under the question was not kept"
e2e_check_record "$database" "$password" 'Login: first' "the first record went"

# The X server goes away; the first program the harness started is the X server.
restart_unlocked
e2e_new_record "Login: display gone"
kill "${E2E_PIDS[0]}"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end when the X server went away"
recovery=$(find "$XDG_DATA_HOME/Korvanlet/recovery" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | head -n1)
[ -n "$recovery" ] || e2e_fail "no recovery file was written"
[ "$(stat -c %a "$recovery")" = 600 ] || e2e_fail "the recovery file is not private"
[ "$(stat -c %a "$XDG_DATA_HOME/Korvanlet/recovery")" = 700 ] || e2e_fail "the recovery folder is not private"
e2e_check_record "$recovery" "$password" 'Login: display gone' "the recovery file does not hold the typed record"
echo "ok"
