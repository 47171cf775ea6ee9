# Start-up and exit of the real program: the first start brings the starter up and shows the
# window; a second start hands "1" to the running copy, which shows its window, and ends; a
# termination request runs the program's exit, which writes the settings and ends the starter too.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
starter_lock="$XDG_RUNTIME_DIR/korvanlet/KorvanletStarter.lock"
main_socket="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.SendCmd"

e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
for i in $(seq 1 100); do
    [ -S "$main_socket" ] && [ -s "$starter_lock" ] && break
    sleep 0.1
done
[ -S "$main_socket" ] || e2e_fail "the first copy does not serve its channel"
[ -s "$starter_lock" ] || e2e_fail "start-up did not start the starter"
starter=$(head -n1 "$starter_lock")
kill -0 "$starter" 2>/dev/null || e2e_fail "no starter runs under the starter's lock"
[ -s "$XDG_CONFIG_HOME/Korvanlet-registry.conf" ] || e2e_fail "no registry values written"
grep -q "^AppPath=$KORVANLET_BIN_DIR\$" "$XDG_CONFIG_HOME/Korvanlet-registry.conf" \
    || e2e_fail "the registry value AppPath is not the program folder"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/first_start.png"

# Put the window away; a second start brings it back and ends by itself.
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4
# The window itself must be away before the second start asks for it again.
e2e_wait_unmapped "$win" || e2e_fail "the window stayed up after its close box"
timeout 20 "$KORVANLET_BIN_DIR/Korvanlet" || e2e_fail "the second copy did not end with 0"
e2e_wait_window '^Korvanlet$' 10 >/dev/null || e2e_fail "the running copy did not show its window on \"1\""
kill -0 "$pid" 2>/dev/null || e2e_fail "the first copy ended when the second started"

# A termination request exits the way the Exit command does: settings written, starter closed.
rm -f "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
wait "$pid" || e2e_fail "Korvanlet ended with an error"
[ -s "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini" ] || e2e_fail "no settings file after the exit"
e2e_wait_exit "$starter" 10 || e2e_fail "the starter kept running after the exit"
[ -S "$main_socket" ] && e2e_fail "the channel's socket was left behind"
echo "ok"
