# A database whose last write in place did not finish: its start was torn, and the copy that write
# made first lies in the recovery folder with the record naming the database. The real program
# started again shows the database's lock panel; the password typed with Enter brings up the box
# that says the last save did not finish. An "n" typed the moment the box appears (the user still
# typing, before the box could be read) does not answer it; a "y" pressed once it has stood a moment
# opens the copy, which is then dealt with: its record goes and the recovery folder's list of
# files dealt with names it.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
password='Copper Lantern 58 Meadow!'

e2e_start_new_database "$password"
database=$E2E_DATABASE
pid=$E2E_PID
sleep 1
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"

folder="$XDG_DATA_HOME/Korvanlet/recovery"
mkdir -p -m 700 "$folder"
name=$(basename "$database")
copy="$folder/${name%%.*}-20261214-050000.${name#*.}"
[ "$name" != "${name#*.}" ] || copy="$folder/${name}-20261214-050000"
cp "$database" "$copy"
record="$folder/.$(basename "$copy").unfinished-write"
printf 'Korvanlet: copy of a database written in place\n%s\n' "$database" >"$record"
printf 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' \
    | dd of="$database" bs=1 seek=0 conv=notrunc status=none

e2e_start_korvanlet
sleep 1.5
xdotool windowactivate --sync "$E2E_WINDOW" 2>/dev/null || true
xdotool type --delay 20 "$password"
xdotool key Return
box=""
for i in $(seq 1 100); do
    box=$(xdotool search --onlyvisible --name '^Korvanlet$' 2>/dev/null | grep -vx "$E2E_WINDOW" | head -n1 || true)
    [ -n "$box" ] && break
    sleep 0.05
done
[ -n "$box" ] || e2e_fail "no box told of the unfinished save"
xdotool windowactivate --sync "$box" 2>/dev/null || true
xdotool type --delay 0 "n"
[ -n "${KORVANLET_E2E_SHOTS:-}" ] && e2e_screenshot "$KORVANLET_E2E_SHOTS/unfinished.png"
sleep 1.5
[ "$(xdotool search --onlyvisible --name '^Korvanlet$' 2>/dev/null | wc -l)" -ge 2 ] \
    || e2e_fail "a key typed the moment the box appeared answered it"
xdotool key y
for i in $(seq 1 100); do
    [ -e "$record" ] || break
    sleep 0.1
done
[ ! -e "$record" ] || e2e_fail "the copy was not opened"
grep -qx "$(basename "$copy")" "$folder/.dealt-with" || e2e_fail "the opened copy is not dealt with"
[ -f "$copy" ] || e2e_fail "the copy went"
echo "ok"
