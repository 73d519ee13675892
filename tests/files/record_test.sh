#!/usr/bin/env bash
# --record FILE: a run on the simulated TNC writes every line heard and sent,
# timed; the record played back as a traffic file gives the same stations at
# the same times; a second run continues the file after the first.
#   record_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$1
src=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/kova-record.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() { echo "record: $*"; [ -f "$dir/one/rec.trf" ] && cat "$dir/one/rec.trf"; exit 1; }
export SDL_AUDIODRIVER=dummy

mkdir "$dir/one" "$dir/two"
cp "$src/tests/scenarios/platform_station_files.files/"{CFIG308.KOV,MAPLIST.map} "$dir/one/"
cp "$src/tests/scenarios/platform_station_files.files/"{CFIG308.KOV,MAPLIST.map} "$dir/two/"
printf '%s\n' '5 N1ABC>BEACON,WIDE*:first beacon' '65.5 N2DEF>KOVA:!4530.00N/12230.00W-second' >"$dir/one/heard.txt"
cat >"$dir/run.kova" <<'SCRIPT'
com1 sim:tnc:heard.txt
clock 07-04-2026 09:15:00
wait 80
expect-count LATEST 2
expect-count POSITS 1
SCRIPT
"$kova" --headless --dir "$dir/one" --script "$dir/run.kova" --record rec.trf >/dev/null 2>&1 || fail "first run failed"
rec="$dir/one/rec.trf"
[ -f "$rec" ] || fail "no record written"
head -1 "$rec" | grep -q "^# KOVA traffic record from 07-04-2026 09:15:00" || fail "no header"
plain=$(tr -d '\r' <"$rec")
grep -qE '^5\.[0-9]{2} N1ABC>BEACON,WIDE\*:first beacon$' <<<"$plain" || fail "heard line 1 missing or mistimed"
grep -qE '^65\.[0-9]{2} N2DEF>KOVA:!4530.00N/12230.00W-second$' <<<"$plain" || fail "heard line 2 missing or mistimed"
grep -qE '^# 0\.[0-9]{2} sent: \^C$' <<<"$plain" || fail "the Ctrl-C sent is not recorded"
grep -qE '^# [0-9.]+ sent: \?KOVA\?$' <<<"$plain" || fail "the query sent is not recorded"
grep -vE '^(#|[0-9]+\.[0-9]{2} )' <<<"$plain" | grep -q . && fail "a line is neither timed nor a comment"

# Played back: the same stations arrive.
cp "$rec" "$dir/two/heard.txt"
"$kova" --headless --dir "$dir/two" --script "$dir/run.kova" >/dev/null 2>&1 || fail "playback run does not see the same stations"

# A second run appends after the first one's last time.
"$kova" --headless --dir "$dir/one" --script "$dir/run.kova" --record rec.trf >/dev/null 2>&1 || fail "second run failed"
[ "$(grep -c '^# KOVA traffic record' "$rec")" -eq 2 ] || fail "second run did not append"
last_first=$(tr -d '\r' <"$rec" | awk '/^# KOVA traffic record/ {n++} n == 1 && /^[0-9]/ {t = $1} END {print t}')
first_second=$(tr -d '\r' <"$rec" | awk '/^# KOVA traffic record/ {n++} n == 2 && /^[0-9]/ {print $1; exit}')
awk -v a="$last_first" -v b="$first_second" 'BEGIN { exit !(b > a + 60) }' || fail "second run's times $first_second do not follow $last_first"

"$kova" --headless --dir "$dir/one" --record /tmp/x.trf --script "$dir/run.kova" >/dev/null 2>&1
[ $? -eq 2 ] || fail "a path outside the station directory is accepted"
echo "record: ok"
