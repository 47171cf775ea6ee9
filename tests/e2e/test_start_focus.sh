# Started while another program has the keyboard, the window takes the focus with its lock panel:
# the password typed at once, without a click or any other step, unlocks the database.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'
e2e_start_new_database "$password"
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID" 15 || e2e_fail "Korvanlet did not end on SIGTERM"

# Another program in front that has just been typed into.
export STANDIN_OUT="$E2E_ROOT/standin.txt" STANDIN_SETTLE=1000
python3 "$KORVANLET_E2E_DIR/standin_editor.py" &
E2E_PIDS+=($!)
other=$(e2e_wait_window '^Stand-in editor$' 10) || e2e_fail "the other program did not show"
sleep 0.5
xdotool mousemove --window "$other" 20 20 click 1
xdotool type --delay 20 "abc"
[ "$(xdotool getactivewindow)" = "$other" ] || e2e_fail "the other program is not in front"

settings="$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
before=$(stat -c %y "$settings")
e2e_start_korvanlet
pid=$E2E_PID
win=$E2E_WINDOW
xdotool type --delay 20 "$password"
xdotool key Return
e2e_wait_changed "$settings" "$before" 8 || e2e_fail "the password typed at start did not unlock the database"
[ "$(xdotool getactivewindow)" = "$win" ] || e2e_fail "the window is not the active one"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
