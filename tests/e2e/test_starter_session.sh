# The starter started from a shell with job control leaves the shell's session and keeps running
# after the shell's job has ended; a second copy ends at once while it runs.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
lock="$XDG_RUNTIME_DIR/korvanlet/KorvanletStarter.lock"
socket="$XDG_RUNTIME_DIR/korvanlet/KorvanletStarter.SendCmd"

# With job control the background job leads its own process group, as in an interactive shell.
set -m
"$KORVANLET_BIN_DIR/KorvanletStarter" &
job=$!
set +m
e2e_wait_exit "$job" 10 || e2e_fail "the starter's original process did not hand over and end"
wait "$job" || e2e_fail "the starter's original process did not end with 0"

for i in $(seq 1 100); do
    [ -S "$socket" ] && [ -s "$lock" ] && break
    sleep 0.1
done
[ -S "$socket" ] || e2e_fail "the detached starter does not serve its channel"
pid=$(head -n1 "$lock")
kill -0 "$pid" 2>/dev/null || e2e_fail "no starter runs under the lock's process id"
[ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$pid" ] || e2e_fail "the starter did not open its own session"
[ "$(readlink "/proc/$pid/cwd")" = "/" ] || e2e_fail "the starter keeps its start folder in use"

timeout 10 "$KORVANLET_BIN_DIR/KorvanletStarter" || e2e_fail "a second copy did not end at once with 0"
kill -0 "$pid" 2>/dev/null || e2e_fail "the first copy ended when the second started"
echo "ok"
