# A new user's first record: a new database, Ctrl+` starts a record, a login line and a
# password line are typed, and the record is saved three seconds after the last key without
# any further step. The program is then killed outright; started again and unlocked, it still
# has the record, and the database file on disk holds it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
mkdir -p "$HOME/Documents"
password='Copper Lantern 58 Meadow!'

e2e_start_new_database "$password"
pid=$E2E_PID
database=$E2E_DATABASE
sleep 1
created=$(stat -c %y "$database")

xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: jane"
xdotool key Return
xdotool type --delay 30 "Password: s3cret-Value"
# Nothing more is pressed: the auto-save writes the file three seconds after the last key.
e2e_wait_changed "$database" "$created" 8 || e2e_fail "the record was not saved by itself"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/record_typed.png"

kill -KILL "$pid"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end on SIGKILL"
e2e_check_record "$database" "$password" 'Login: jane\nPassword: s3cret-Value' "the database on disk does not hold the typed record"

# Started again, the program opens the last database locked; the password unlocks it.
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared after the restart"
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || true
settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
before=$(stat -c %y "$settings")
xdotool type --delay 20 "$password"
xdotool key Return
e2e_wait_changed "$settings" "$before" 5 || e2e_fail "the password did not unlock the database after the restart"
sleep 1
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/record_after_restart.png"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
e2e_check_record "$database" "$password" 'Login: jane\nPassword: s3cret-Value' "the record is gone after the restart"
echo "ok"
