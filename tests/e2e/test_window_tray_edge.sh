# Under a window manager that keeps windows on the screen (openbox), the window at its default place
# touches the screen's left edge, where it cannot slide in: one click on the tray icon puts it away
# to the tray all the same, and the next brings it back.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
icon=$(e2e_wait_tray_icon "$pid" 10) || e2e_fail "no tray icon appeared"
sleep 1
# At the left edge: openbox puts its frame at x = 0, one step inside the edge.
xdotool windowmove "$win" -40 200
sleep 1
read -r x _ _ _ <<<"$(e2e_client_geometry "$win")"
echo "window at x = $x"
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_unmapped "$win" 5 || e2e_fail "one click on the tray icon did not put the window at the edge away"
# Apart from the first click by more than a double click's time.
sleep 1
xdotool mousemove --window "$icon" 8 8 click 1
e2e_wait_shown '^Korvanlet$' yes || e2e_fail "the next click did not bring the window back"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
