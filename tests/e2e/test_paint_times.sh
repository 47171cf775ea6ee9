# How long the real program keeps a user waiting, from the key to the list painted and to the
# window at rest (what is brought up to date after the list, such as the scroll bar): Return on
# the lock panel to the records listed, and Return in the search box after a word (one that lists
# a few records, one that lists none, one in every record) to the list painted. The
# database holds KORVANLET_PAINT_RECORDS (default 1,000) generated records written by the unlock
# benchmark; the floor of unlocking that file (key derivation and decryption of as many bytes,
# measured by the benchmark in the same run) is printed beside the unlock with the ratio. The keys
# go in through XTest and the paints are followed through the X server's damage reports
# (e2e_paint_timer). A smoke check: it fails only when the database does not open or the window
# does not paint after a key.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
records="${KORVANLET_PAINT_RECORDS:-1000}"
password='bench password 42'
database="$HOME/Documents/records.dat"
mkdir -p "$HOME/Documents"

bench() {
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 KORVANLET_PROGRAM_DIR="$KORVANLET_BIN_DIR" \
        "$KORVANLET_BIN_DIR/bench_unlock" "$@" 2>>"$E2E_ROOT/bench.log"
}
bench --write-database "$database" "$records" >>"$E2E_ROOT/bench.log" || e2e_fail "the benchmark did not write a database"
floor=$(bench --unlock-floor "$database" | sed -n 's/^floor_ms=//p')
[ -n "$floor" ] || e2e_fail "the benchmark printed no floor"

# paint_time LABEL KEY [TEXT]: presses KEY (after typing TEXT) in the window and prints the
# figures with LABEL: the key to the list painted, to the window at rest, to its first drawing.
# Sets PAINTED_MS.
paint_time() {
    local label="$1" out
    shift
    out=$("$KORVANLET_BIN_DIR/e2e_paint_timer" "$win" "$@" 2>>"$E2E_ROOT/paint.log") \
        || e2e_fail "$label: the window did not paint after the key"
    figure() { sed -n "s/.*$1=\([0-9.]*\).*/\1/p" <<<"$out"; }
    PAINTED_MS=$(figure painted)
    printf 'paint/%d records: %-22s painted %8.1f ms, at rest %8.1f ms (first drawing %s ms, %s drawings)\n' \
        "$records" "$label" "$PAINTED_MS" "$(figure last)" "$(figure first)" "$(figure paints)"
}

e2e_start Korvanlet "$database"
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
before=$(e2e_settings_stamp)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool type --delay 20 "$password"
# The pointer off the window: no hover paints.
xdotool mousemove 1200 900
paint_time "unlock" Return
e2e_wait_unlocked "$before" 30
printf 'paint/%d records: unlock floor %.1f ms, painted to floor %.2f\n' "$records" "$floor" \
    "$(awk -v t="$PAINTED_MS" -v f="$floor" 'BEGIN { print t / (f > 0 ? f : 1) }')"

# The words of the generated records: user777 in a few (user777, user7770 to user7779), zzqxj in
# none, common in every one. Escape empties the search box again and the whole list comes back.
for entry in "rare word:user777" "no match:zzqxj" "every record:common"; do
    paint_time "keystroke ${entry%%:*}" Return "${entry#*:}"
    paint_time "back to the whole list" Escape >/dev/null
done

kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended with the database open"
kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
