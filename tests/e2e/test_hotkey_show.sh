# The global hot key: with the window put away, Win+Q pressed anywhere on the desktop brings it
# back; Q alone does not. Each key is held a little, since the program polls every 10 ms.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1

# The close box puts the window away.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
e2e_wait_shown '^Korvanlet$' no || e2e_fail "the close box did not put the window away"

xdotool keydown q; sleep 0.05; xdotool keyup q
sleep 0.5
e2e_window_shown '^Korvanlet$' && e2e_fail "Q alone brought the window back"

e2e_press_held super q
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "Win+Q did not bring the window back"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
