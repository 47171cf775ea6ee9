# The resident memory of the program with a database open, as a user meets it: a database of
# KORVANLET_MEMORY_RECORDS (default 1,000) generated records, written by the unlock benchmark, is
# named on the command line and unlocked with its password under a window manager with a tray;
# once the list is shown and the program has been idle for KORVANLET_MEMORY_SETTLE seconds
# (default 3), the resident size is printed with its parts: anonymous memory (the heap and the
# stacks), the pages of libraries and other files, and shared memory. Then twenty searches are
# typed into the search box, each emptied again letter by letter, and the sizes are printed once
# more after the same idle time: what the searches left behind. A smoke check: it fails only when
# the database does not open or the program ends.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
e2e_start_tray
records="${KORVANLET_MEMORY_RECORDS:-1000}"
settle="${KORVANLET_MEMORY_SETTLE:-3}"
password='bench password 42'
database="$HOME/Documents/records.dat"
mkdir -p "$HOME/Documents"

QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 KORVANLET_PROGRAM_DIR="$KORVANLET_BIN_DIR" \
    "$KORVANLET_BIN_DIR/bench_unlock" --write-database "$database" "$records" >"$E2E_ROOT/write.log" 2>&1 \
    || { cat "$E2E_ROOT/write.log" >&2; e2e_fail "the benchmark did not write a database"; }

e2e_start Korvanlet "$database"
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
before=$(e2e_settings_stamp)
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool type --delay 20 "$password"
xdotool key Return
e2e_wait_unlocked "$before" 60
xdotool mousemove 1200 900
sleep "$settle"
kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended with the database open"

# kB of one field of /proc/PID/status (which, unlike smaps_rollup, a non-dumpable process shows
# to every process of its user).
field() {
    awk -v name="$1:" '$1 == name { print $2 }' "/proc/$pid/status"
}
# report WHEN: the resident size and its parts.
report() {
    local rss anon shmem file
    rss=$(field VmRSS)
    anon=$(field RssAnon)
    shmem=$(field RssShmem)
    file=$((rss - anon - ${shmem:-0}))
    printf 'memory/%d records, %s: resident %.1f MB (anonymous %.1f MB, files and libraries %.1f MB, shared %.1f MB)\n' \
        "$records" "$1" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(awk -v k="$anon" 'BEGIN { print k / 1024 }')" \
        "$(awk -v k="$file" 'BEGIN { print k / 1024 }')" "$(awk -v k="${shmem:-0}" 'BEGIN { print k / 1024 }')"
}
report "open"

# Rare words, words in every record, no match, single letters; each typed, listed, then emptied.
for word in user1 user77 user777 common note zzqxj site e a password login www 2020 tags t1 user12 bank xq 10 com; do
    xdotool type --delay 20 "$word"
    sleep 0.6
    xdotool key --delay 20 $(printf 'BackSpace %.0s' $(seq 1 ${#word}))
    sleep 0.6
done
sleep "$settle"
kill -0 "$pid" 2>/dev/null || e2e_fail "Korvanlet ended during the searches"
report "after 20 searches, the box emptied"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"
echo "ok"
