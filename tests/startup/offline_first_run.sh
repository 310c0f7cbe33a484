#!/usr/bin/env bash
# The first run without network, in the real window. The program runs in a network namespace of its
# own, so no request leaves it. Two starts: with no settings the engine dialog's install fails, with
# an engine but no puzzle file the puzzle-database download fails; each time the failure text must be
# on screen afterwards (read back from screenshots by OCR), with the button offered again.
# usage: offline_first_run.sh PROGRAM [SCREENSHOT_FOLDER]
set -euo pipefail
program="${1:?usage: offline_first_run.sh PROGRAM [SCREENSHOT_FOLDER]}"
shots="${2:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

for tool in xvfb-run xdotool import convert tesseract unshare; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
unshare -n true 2>/dev/null || { echo "SKIP: no network namespace can be made here"; exit 77; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
"$root/scripts/stage" "$(dirname "$program")" "$tmp/run" >/dev/null

# Inside the session: OCR of the window, a click on a word, and waiting for a text to appear.
cat > "$tmp/steps.sh" <<'STEPS'
set -u
# One thread: tesseract's own threads only slow it down on a busy machine.
export OMP_THREAD_LIMIT=1
# The window's words with their boxes (tesseract's TSV, in window pixels), read from its picture in
# grey at 1.5 times the size, in one pass for PASS (ImageMagick options that make the texts sought
# black on white).
read_screen() {
  import -window "$WINDOW" "$LOG_DIR/screen.png"
  # shellcheck disable=SC2086
  convert "$LOG_DIR/screen.png" -colorspace Gray $PASS -resize 150% "$LOG_DIR/ocr.png"
  tesseract "$LOG_DIR/ocr.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' -v OFS='\t' 'NR > 1 && $12 != "" { $7 /= 1.5; $8 /= 1.5; $9 /= 1.5; $10 /= 1.5; print }' \
      > "$LOG_DIR/words.tsv"
  cut -f12 "$LOG_DIR/words.tsv" | tr '\n' ' ' > "$LOG_DIR/text.txt"
}
# Waits (up to 60 s) until the window's words match the extended regular expression.
wait_for() {
  local end=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$end" ]; do
    read_screen
    grep -Eq "$1" "$LOG_DIR/text.txt" && return 0
    sleep 1
  done
  echo "FAIL: never on screen: $1"
  echo "read: $(cat "$LOG_DIR/text.txt")"
  return 1
}
# Clicks the middle of the first word read exactly as $1.
click_word() {
  local at
  at="$(awk -F'\t' -v w="$1" '$12 == w { print int($7 + $9 / 2), int($8 + $10 / 2); exit }' \
        "$LOG_DIR/words.tsv")"
  [ -n "$at" ] || { echo "FAIL: no word '$1' to click; read: $(cat "$LOG_DIR/text.txt")"; return 1; }
  # shellcheck disable=SC2086
  xdotool mousemove --window "$WINDOW" $at click 1
}
# At least $2 words on screen read exactly as $1.
expect_words() {
  local n
  n="$(awk -F'\t' -v w="$1" '$12 == w' "$LOG_DIR/words.tsv" | wc -l)"
  [ "$n" -ge "$2" ] && return 0
  echo "FAIL: '$1' read $n times, expected at least $2; read: $(cat "$LOG_DIR/text.txt")"
  return 1
}
STEPS

# A session of the program offline: $1 names it, $2 is the script run once the window is there.
offline_session() {
  local name="$1" script="$2"
  mkdir -p "$tmp/$name"
  local status=0
  LAUNCH_PREFIX="unshare -n" bash "$root/tests/startup/xvfb_session.sh" "$tmp/run" "$tmp/$name" \
    "$tmp/$name/home" bash -c "source '$tmp/steps.sh'; $script" || status=1
  # The last picture read is kept for review, also (and above all) when the check failed.
  if [ -n "$shots" ] && [ -f "$tmp/$name/screen.png" ]; then
    mkdir -p "$shots" && cp "$tmp/$name/screen.png" "$shots/offline-$name.png"
  fi
  [ "$status" -eq 0 ] || { echo "FAIL: $name"; exit 1; }
  echo "$name: $(cat "$tmp/$name/text.txt")"
}

# First start: no settings, so the engine dialog; its install cannot reach the server.
mkdir -p "$tmp/engine-dialog/home"
offline_session engine-dialog \
  'PASS="-negate -threshold 35%"; wait_for "Repair" && click_word Repair &&
   PASS="-threshold 30% -negate"; wait_for "Verification failure" &&
   PASS="-negate -threshold 35%"; read_screen; expect_words Repair 1'

# An engine file but no puzzle file: the puzzle-database dialog; its download cannot reach the server.
data="$tmp/puzzle-dialog/home/.local/share/Velmora"
mkdir -p "$data"
printf '#!/bin/sh\n' > "$tmp/engine"
chmod +x "$tmp/engine"
sed -e "s|@DATA@|$data|" -e "s|\"engine_path\": null|\"engine_path\": \"$tmp/engine\"|" \
  "$root/tests/support/default_settings.json" > "$data/settings.json"
grep -q "\"engine_path\": \"$tmp/engine\"" "$data/settings.json" || { echo "FAIL: no engine in settings"; exit 1; }
offline_session puzzle-dialog \
  'PASS="-threshold 65%"; wait_for "Download" && click_word Download && wait_for "could not be reached" &&
   wait_for "lichess.db.puzzle\.csv" && expect_words Download 1'
[ ! -e "$data/lichess_db_puzzle.csv" ] || { echo "FAIL: a puzzle file appeared"; exit 1; }
echo "PASS"
