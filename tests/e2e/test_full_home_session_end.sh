# The end of the session on a full home disk: the database and the data folder lie on a small
# file system of their own, which fills up while a record is being written. SIGTERM ends the
# program within a few seconds, and the typed record is kept in a private recovery file in the
# cache folder, on another file system, that opens with the database's password.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'
# The program runs in a mount namespace of its own, where its home and data folders lie on the small
# file system; the disk fills, and the record typed then cannot be written there.
e2e_start_on_full_disk "$E2E_ROOT/small" "$password" XDG_DATA_HOME="$E2E_ROOT/small/data"
e2e_new_record "Login: disk full"
kill -TERM "$pid"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end within 10 s of SIGTERM"

recovery=$(find "$XDG_CACHE_HOME/Korvanlet/recovery" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | head -n1)
[ -n "$recovery" ] || e2e_fail "no recovery file was written outside the full file system"
[ "$(stat -c %a "$recovery")" = 600 ] || e2e_fail "the recovery file is not private"
[ "$(stat -c %a "$XDG_CACHE_HOME/Korvanlet/recovery")" = 700 ] || e2e_fail "the recovery folder is not private"
e2e_check_record "$recovery" "$password" 'Login: disk full' "the recovery file does not hold the typed record"
echo "ok"
