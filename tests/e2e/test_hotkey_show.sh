# The global hot key: with the window put away, Win+Q pressed anywhere on the desktop brings it
# back; Q alone does not. Each key is held a little, since the program polls every 10 ms.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start Korvanlet
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1

shown() { xdotool search --onlyvisible --name '^Korvanlet$' >/dev/null 2>&1; }
wait_shown() {
    local want="$1" i
    for i in $(seq 1 50); do
        if shown; then [ "$want" = yes ] && return 0; else [ "$want" = no ] && return 0; fi
        sleep 0.1
    done
    return 1
}

# The close box puts the window away.
xdotool windowactivate --sync "$win" key --clearmodifiers alt+F4
wait_shown no || e2e_fail "the close box did not put the window away"

xdotool keydown q; sleep 0.05; xdotool keyup q
sleep 0.5
shown && e2e_fail "Q alone brought the window back"

xdotool keydown super; sleep 0.05; xdotool keydown q; sleep 0.05; xdotool keyup q; sleep 0.05; xdotool keyup super
wait_shown yes || e2e_fail "Win+Q did not bring the window back"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
