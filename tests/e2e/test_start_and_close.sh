# The real program starts under X, shows its window, and ends when the window is closed.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
# Close it the way a user does: the window manager asks the window to close.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end after its window was closed"
echo "ok"
