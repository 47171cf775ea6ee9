# The daily online backup against the maker's site on a loopback HTTPS server. A database with
# the backup on and yesterday's backup done is opened and unlocked: nothing is sent while no record
# has changed since. A new record is saved by itself, and the next tick of the backup timer sends
# the saved file once to /upload.php with the e-mail and machine hashes; the server's answer
# "ok", id 17, is recorded in the file's header. A further change the same day sends nothing.
# The program is KorvanletE2E: the program with its upload address on the loopback server, the
# test authority trusted and the backup timer ticking every half second (tests/e2e/loopback_site.cpp).
# Its settings (its own file, named after it) turn the update check off and send everything through
# a proxy beside the site: the upload arriving through that proxy, and nothing else arriving, show
# that the program read them.
source "$KORVANLET_E2E_DIR/harness.sh"
e2e_setup
e2e_start_wm
# Nothing goes through a proxy of the machine running the test.
unset http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY
export no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
tool="$KORVANLET_BIN_DIR/e2e_backup"
password='Harbour Finch 24 Slate!'
email=' Jane.Doe@Example.ORG '
mkdir -p "$HOME/Documents"
database="$HOME/Documents/family.notes.db"

# header FILE FIELD: a header field of a database file, read with the program's own reader.
header() {
    "$tool" show "$1" "$password" >"$E2E_ROOT/show.txt" || e2e_fail "$1 does not open with the password"
    sed -n "s/^$2=//p" "$E2E_ROOT/show.txt"
}
# before A B: succeeds when the date A is earlier than the date B; not_after A B: not later.
before() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
not_after() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a <= b) }'; }
# requests: how many requests the site and its proxy have had, CONNECT included; uploads: how many
# of them sent a file.
requests() { [ -f "$site/requests" ] && wc -l <"$site/requests" || echo 0; }
uploads() { [ -f "$site/requests" ] && grep -c '^POST ' "$site/requests" || echo 0; }

"$tool" create "$database" "$password" BackupEnabled=1 "BackupEmail=$email" UploadId=5 \
    LastChangeDate=now-1.6 LastUploadStart=now-1.5 LastUploadDone=now-1.5 || e2e_fail "no database was prepared"
site="$E2E_ROOT/site"
mkdir -p "$site"
"$KORVANLET_BIN_DIR/e2e_site" "$site" --snapshot "$database" --proxy /upload.php $'ok\t17\t' >"$E2E_ROOT/site.log" 2>&1 &
E2E_PIDS+=($!)
for i in $(seq 1 100); do [ -s "$site/port" ] && break; sleep 0.1; done
[ -s "$site/port" ] || e2e_fail "the loopback site did not start"
port=$(cat "$site/port")
export KORVANLET_E2E_SITE="https://127.0.0.1:$port" KORVANLET_E2E_BACKUP_TICK_MS=500
# No update check, and everything through the proxy: the only request is the backup's, tunnelled.
settings=$("$KORVANLET_BIN_DIR/e2e_settings" --program KorvanletE2E CheckUpdates=0 Proxy=1 ProxyServer=127.0.0.1 \
    "ProxyPort=$(cat "$site/proxy-port")") || e2e_fail "no settings file"
[ -s "$settings" ] || e2e_fail "no settings file at $settings"

e2e_start KorvanletE2E "$database"
pid=$E2E_LAST_PID
win=$(e2e_wait_window '^Korvanlet$' 30) || e2e_fail "no Korvanlet window appeared"
sleep 1
xdotool windowactivate --sync "$win" 2>/dev/null || true
xdotool type --delay 20 "$password"
xdotool key Return
# Unlocked, the database is there to be sent: four ticks pass with nothing changed since
# yesterday's backup.
sleep 3
[ "$(requests)" -eq 0 ] || e2e_fail "a backup was sent before any record changed"

start=$("$tool" now)
saved=$(stat -c %y "$database")
xdotool key --clearmodifiers ctrl+grave
sleep 0.5
xdotool type --delay 30 "Login: jane"
# The record is saved three seconds after the last key; a tick after that sends the file.
e2e_wait_changed "$database" "$saved" 8 || e2e_fail "the new record was not saved (the database stayed locked?)"
for i in $(seq 1 100); do [ "$(uploads)" -ge 1 ] && break; sleep 0.1; done
[ "$(uploads)" -eq 1 ] || e2e_fail "the changed database was not sent once (requests: $(cat "$site/requests" 2>/dev/null))"
# The answer is recorded and saved.
for i in $(seq 1 100); do cmp -s "$database" "$site/1.snapshot" || break; sleep 0.1; done
cmp -s "$database" "$site/1.snapshot" && e2e_fail "the server's answer was not saved"
finish=$("$tool" now)

# A second change the same day is saved but not sent.
saved=$(stat -c %y "$database")
xdotool key Return
xdotool type --delay 30 "Password: s3cret-Value"
e2e_wait_changed "$database" "$saved" 8 || e2e_fail "the second change was not saved"
sleep 2
[ "$(uploads)" -eq 1 ] || e2e_fail "a second backup was sent the same day"

kill -TERM "$pid"
e2e_wait_exit "$pid" 15 || e2e_fail "Korvanlet did not end on SIGTERM"

# The requests: a tunnel through the proxy to the site, then the upload through it, the path with
# the e-mail hash of the trimmed lower-case address and the machine hash; no update check.
expected_query=$("$tool" query "$email")
expected=$(printf 'CONNECT 127.0.0.1:%s\nPOST /upload.php?%s' "$port" "$expected_query")
[ "$(cat "$site/requests")" = "$expected" ] \
    || e2e_fail "unexpected requests: $(cat "$site/requests"), expected $expected (were the settings read?)"
boundary='PiLKD&DmodvuxofmQZEDMDNtw200xjNVNASJVPYMSQ65=$'
grep -qxF "Content-Type: multipart/form-data; boundary=$boundary"$'\r' "$site/1.head" \
    || e2e_fail "the upload's content type is wrong: $(cat "$site/1.head")"
# The body: one part named after the file, the file's bytes as they were on disk when it was sent.
{
    printf -- '--%s\r\nContent-Disposition: form-data; name="family*notes*db"; filename="family.notes.db" \r\n' "$boundary"
    printf 'Content-type: application/octet-stream\r\n\r\n'
    cat "$site/1.snapshot"
    printf '\r\n--%s--' "$boundary"
} >"$E2E_ROOT/expected.body"
cmp "$E2E_ROOT/expected.body" "$site/1.body" || e2e_fail "the upload's body is not the multipart form of the saved file"
# What was sent is the database with the new record and the header before the answer.
[ "$(header "$site/1.snapshot" UploadId)" = 5 ] || e2e_fail "the sent file does not carry the old upload id"
grep -qxF 'Record=Login: jane' "$E2E_ROOT/show.txt" || e2e_fail "the sent file does not hold the new record"

# The saved database records the answer: id 17, no error, sent and done now.
[ "$(header "$database" UploadId)" = 17 ] || e2e_fail "the upload id is not 17: $(cat "$E2E_ROOT/show.txt")"
[ -z "$(header "$database" UploadStatus)" ] || e2e_fail "the upload status is not empty: $(cat "$E2E_ROOT/show.txt")"
[ "$(header "$database" BackupEnabled)" = 1 ] || e2e_fail "the backup was switched off"
[ "$(header "$database" BackupEmail)" = "$email" ] || e2e_fail "the backup e-mail changed"
done_at=$(header "$database" LastUploadDone)
[ "$(header "$database" LastUploadStart)" = "$done_at" ] || e2e_fail "the upload start is not its end"
not_after "$start" "$done_at" && not_after "$done_at" "$finish" || e2e_fail "the upload is not dated now: $done_at"
before "$done_at" "$(header "$database" LastChangeDate)" || e2e_fail "the second change is not dated after the upload"
grep -qxF 'Record=Login: jane\nPassword: s3cret-Value' "$E2E_ROOT/show.txt" || e2e_fail "the saved file lacks the record"
echo "ok"
