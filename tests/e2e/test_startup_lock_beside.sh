# A copy started with "/lock" while another runs is not relayed: it starts fully beside it, and
# once the first copy has ended it takes the single-instance lock and serves the channel, so that
# exactly one copy runs and later starts are handed to it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
main_lock="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.lock"
main_socket="$XDG_RUNTIME_DIR/korvanlet/Korvanlet.SendCmd"

e2e_start Korvanlet
first=$E2E_LAST_PID
e2e_wait_window '^Korvanlet$' 30 >/dev/null || e2e_fail "no Korvanlet window appeared"
for i in $(seq 1 100); do [ -S "$main_socket" ] && break; sleep 0.1; done
[ "$(head -n1 "$main_lock")" = "$first" ] || e2e_fail "the first copy does not hold the lock"

e2e_start Korvanlet /lock
second=$E2E_LAST_PID
sleep 5
kill -0 "$second" 2>/dev/null || e2e_fail "a copy with /lock was relayed instead of starting"
[ "$(head -n1 "$main_lock")" = "$first" ] || e2e_fail "the copy with /lock took a live copy's lock"

# The first copy exits; its starter "Close" goes out, and the second copy takes over.
kill -TERM "$first"
e2e_wait_exit "$first" 15 || e2e_fail "the first copy did not end"
for i in $(seq 1 50); do
    [ -s "$main_lock" ] && [ "$(head -n1 "$main_lock")" = "$second" ] && [ -S "$main_socket" ] && break
    sleep 0.1
done
[ "$(head -n1 "$main_lock")" = "$second" ] || e2e_fail "the copy with /lock did not take the lock over"
[ -S "$main_socket" ] || e2e_fail "the copy with /lock does not serve the channel"

timeout 20 "$KORVANLET_BIN_DIR/Korvanlet" || e2e_fail "a later start did not end with 0"
kill -0 "$second" 2>/dev/null || e2e_fail "the remaining copy ended"
# Copies of this test only: other tests may run the program at the same time.
running=$(e2e_own_copies Korvanlet | wc -l)
[ "$running" = "1" ] || e2e_fail "$running copies of Korvanlet run, not exactly one"
echo "ok"
