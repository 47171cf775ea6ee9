# Files that are not regular files never stop the program: a FIFO in the settings file's place
# and a FIFO named as the database on the command line. The program shows its window, answers
# a second start over its channel and ends on a termination request. Both programs ignore the
# file-size signal, so a write at the file-size limit fails as a reported error.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
starter_lock="$XDG_RUNTIME_DIR/korvanlet/KorvanletStarter.lock"
mkdir -m 700 -p "$XDG_CONFIG_HOME/Korvanlet"
mkfifo -m 600 "$XDG_CONFIG_HOME/Korvanlet/Korvanlet.ini"
mkfifo -m 600 "$HOME/pipe.dat"

e2e_start Korvanlet "$HOME/pipe.dat"
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no window with a FIFO as settings file and database"
sleep 1
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/fifo_database.png"

# SIGXFSZ is signal 25: bit 24 of the ignored-signals mask.
ignores_file_size_signal() {
    local mask
    mask=$(awk '/^SigIgn:/ {print $2}' "/proc/$1/status")
    (( (16#$mask >> 24) & 1 ))
}
ignores_file_size_signal "$pid" || e2e_fail "Korvanlet does not ignore SIGXFSZ"
for i in $(seq 1 100); do
    [ -s "$starter_lock" ] && break
    sleep 0.1
done
starter=$(head -n1 "$starter_lock")
ignores_file_size_signal "$starter" || e2e_fail "KorvanletStarter does not ignore SIGXFSZ"

# The window answers: a second start relays "1" and ends.
timeout 20 "$KORVANLET_BIN_DIR/Korvanlet" || e2e_fail "the running copy did not answer a second start"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
[ -p "$HOME/pipe.dat" ] || e2e_fail "the FIFO named as database was replaced"
echo "ok"
