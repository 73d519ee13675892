#!/usr/bin/env bash
# Saving the configuration on a full disk: with `ulimit -f 0` every write
# to a file fails (EFBIG, the signal ignored). The save is reported as
# failed, never "DONE!", and CFIG308.KOV is still the old file, so the next
# start reads it without asking the first-run questions.
# Usage: bash config_full_disk_test.sh BUILD/kova SOURCE_DIR
set -u
kova=$(readlink -f "$1")
src=$(readlink -f "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "full disk test: $*"; [ -f "$tmp/out.txt" ] && sed 's/^/  /' "$tmp/out.txt"; exit 1; }
mkdir -p "$tmp/station"
cp "$src/tests/scenarios/files_config_roundtrip.files/"* "$tmp/station/"
cp "$tmp/station/CFIG308.KOV" "$tmp/old.kov"
cat >"$tmp/save.kova" <<'K'
clock 12-23-2026 07:15:00
wait 3
key Alt-C
key S
line
within 120 expect 23 1 "Saving Configuration to \CFIG308.KOV...  FAILED"
expect-not 23 1 "Saving Configuration to \CFIG308.KOV...  DONE!"
K
# The limit is the program's alone: its report goes through a pipe to a
# writer outside it.
( ulimit -f 0; trap '' XFSZ; exec timeout 120 "$kova" --headless --dir "$tmp/station" --script "$tmp/save.kova" ) 2>&1 | cat >"$tmp/out.txt"
rc=${PIPESTATUS[0]}; [ $rc -eq 0 ] || fail "the save on a full disk was not reported as a failure ($rc)"
cmp -s "$tmp/station/CFIG308.KOV" "$tmp/old.kov" || fail "the configuration file changed"
[ "$(ls -A "$tmp/station" | grep -c kova-new)" -eq 0 ] || fail "a temporary file was left behind"
# The next start reads the file: no first-run question.
printf 'clock 12-23-2026 07:20:00\nwait 3\nexpect-not 23 2 "Enter your"\nexpect-record POSITS 0 "W1ABC-9   230720 @010000/4736.37N/12219.93W>Mobile on I-5"\n' >"$tmp/again.kova"
timeout 60 "$kova" --headless --dir "$tmp/station" --script "$tmp/again.kova" >"$tmp/out.txt" 2>&1 || fail "the next start did not read the old file"
echo "full disk test: passed"
