# The command channel outlives a flood: under the common limit of 1024 open files, 1,100
# connections held open by a peer neither end the channel nor remove its socket. Once they are
# closed, the channel answers a command again, and again for many more commands one after another
# than it serves at once, and a second start relays to it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
main_socket="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.SendCmd"

(ulimit -n 1024 && exec "$KORVANLET_BIN_DIR/Korvanlet" >"$E2E_ROOT/Korvanlet.log" 2>&1) &
pid=$!
E2E_PIDS+=("$pid")
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
for i in $(seq 1 100); do
    [ -S "$main_socket" ] && break
    sleep 0.1
done
[ -S "$main_socket" ] || e2e_fail "the program does not serve its channel"
[ "$(awk '/^Max open files/ {print $4}' "/proc/$pid/limits")" = "1024" ] || e2e_fail "the descriptor limit was not set"

python3 "$KORVANLET_E2E_DIR/channel_flood.py" "$main_socket" 1100 8 100 \
    || e2e_fail "the channel did not answer after the flood"
kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended during the flood"
[ -S "$main_socket" ] || e2e_fail "the channel's socket is gone after the flood"

# A second start relays "1" to it and ends.
timeout 20 "$KORVANLET_BIN_DIR/Korvanlet" || e2e_fail "the second copy did not end with 0"
kill -0 "$pid" 2>/dev/null || e2e_fail "the first copy ended when the second started"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
