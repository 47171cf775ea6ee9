# The real program starts under X and shows its window on the start page. Closing the window
# keeps the program running (without a tray host the window is minimised, so it stays
# reachable); a termination signal ends it cleanly, writing its settings file. The running program
# writes no core file: its core size limit is zero (that it is not dumpable as well is read by
# test_platform's CoreDumps, from the kernel, which tells it only to the process itself).
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
[ "$(awk '/^Max core file size/ {print $5, $6}' "/proc/$pid/limits")" = "0 0" ] \
    || e2e_fail "the program's core size limit is not zero"
sleep 1
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/start_page.png"
# Close it the way a user does: the window manager asks the window to close.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
# A loaded machine may take a few seconds over the slide into the edge and its refusal. The window
# itself is asked about: a search by title can come up empty for a moment while it is still shown.
e2e_wait_unmapped "$win" 15 || e2e_fail "the window stayed up after its close box"
kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended when its window was closed"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
wait "$pid" || e2e_fail "Korvanlet ended with an error"
[ -s "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini" ] || e2e_fail "no settings file after a clean exit"
echo "ok"
