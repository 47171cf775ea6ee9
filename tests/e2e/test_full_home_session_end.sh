# The end of the session on a full home disk: the database and the data folder lie on a small
# file system of their own, which fills up while a record is being written. SIGTERM ends the
# program within a few seconds, and the typed record is kept in a private recovery file in the
# cache folder, on another file system, that opens with the database's password.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'
small="$E2E_ROOT/small"
mkdir -p "$small"

# The program runs in a mount namespace of its own, where the small file system is mounted.
if unshare -m true 2>/dev/null; then
    namespace=(unshare -m --propagation private)
elif unshare -Urm true 2>/dev/null; then
    namespace=(unshare -Urm --propagation private)
else
    echo "this system lets no process mount a small file system"
    exit 77
fi
HOME="$small/home" XDG_DATA_HOME="$small/data" "${namespace[@]}" sh -c \
    'mount -t tmpfs -o size=2m,mode=0700 tmpfs "$1" && mkdir -p "$1/home/Documents" "$1/data" && exec "$2"' \
    _ "$small" "$KORVANLET_BIN_DIR/Korvanlet" >>"$E2E_ROOT/Korvanlet.log" 2>&1 &
pid=$!
E2E_PIDS+=("$pid")
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
# What the program sees of its own file system, from outside its namespace.
inside="/proc/$pid/root$small"
sleep 1

e2e_create_database "$win" "$password" "$inside/home/Documents"
sleep 1

# The disk fills; the record typed now cannot be written there.
dd if=/dev/zero of="$inside/filler" bs=64k >/dev/null 2>&1 || true
[ "$(stat -f -c %a "$inside")" -eq 0 ] || e2e_fail "the small file system did not fill"
e2e_new_record "Login: disk full"
kill -TERM "$pid"
e2e_wait_exit "$pid" 10 || e2e_fail "Korvanlet did not end within 10 s of SIGTERM"

recovery=$(find "$XDG_CACHE_HOME/Korvanlet/recovery" -maxdepth 1 -type f ! -name '.*' 2>/dev/null | head -n1)
[ -n "$recovery" ] || e2e_fail "no recovery file was written outside the full file system"
[ "$(stat -c %a "$recovery")" = 600 ] || e2e_fail "the recovery file is not private"
[ "$(stat -c %a "$XDG_CACHE_HOME/Korvanlet/recovery")" = 700 ] || e2e_fail "the recovery folder is not private"
e2e_check_record "$recovery" "$password" 'Login: disk full' "the recovery file does not hold the typed record"
echo "ok"
