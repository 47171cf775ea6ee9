# The Exit command of the main menu ends the program and, through its "Close", the starter that
# start-up brought up; the channel's socket goes with the program.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
starter_lock="$XDG_RUNTIME_DIR/korvanlet/KorvanletStarter.lock"
main_socket="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.SendCmd"

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
for i in $(seq 1 100); do [ -s "$starter_lock" ] && [ -S "$main_socket" ] && break; sleep 0.1; done
[ -s "$starter_lock" ] || e2e_fail "start-up did not start the starter"
starter=$(head -n1 "$starter_lock")
kill -0 "$starter" 2>/dev/null || e2e_fail "no starter runs under the starter's lock"
sleep 1
# The menu button stands at the right end of the main toolbar; Exit is the menu's last entry.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool mousemove --window "$win" 256 19 click 1
sleep 0.7
xdotool key Up Return
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on Exit"
wait "$pid" || e2e_fail "Korvanlet ended with an error"
e2e_wait_exit "$starter" 10 || e2e_fail "the starter kept running after Exit"
[ -S "$main_socket" ] && e2e_fail "the channel's socket was left behind"
[ -s "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini" ] || e2e_fail "no settings file after Exit"
echo "ok"
