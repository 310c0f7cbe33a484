#!/usr/bin/env bash
# Starts the real program under Xvfb with a fresh HOME and run folder: the window must appear with
# its title, and settings.json must then hold the defaults.
set -euo pipefail
program="${1:?usage: startup_test.sh PROGRAM EXPECTED_SETTINGS}"
expected="${2:?usage: startup_test.sh PROGRAM EXPECTED_SETTINGS}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

for tool in xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run"
"$root/scripts/stage" "$(dirname "$program")" "$tmp/run" >/dev/null

bash "$root/tests/startup/xvfb_session.sh" "$tmp/run" "$tmp" "$tmp/home" \
  sh -c 'for i in $(seq 1 20); do
           xdotool getwindowgeometry "$WINDOW" > "$LOG_DIR/geometry.txt"
           grep -q 1010x680 "$LOG_DIR/geometry.txt" && break
           sleep 0.5
         done'
echo "window: $(cat "$tmp/geometry.txt")"
grep -q "1010x680" "$tmp/geometry.txt" || { echo "FAIL: window is not 1010x680"; exit 1; }

settings="$tmp/home/.local/share/Velmora/settings.json"
[ -f "$settings" ] || { echo "FAIL: $settings was not written"; exit 1; }
expanded="$(sed "s|@DATA@|$tmp/home/.local/share/Velmora|" "$expected")"
if [ "$(cat "$settings")" != "$expanded" ]; then
  echo "FAIL: settings.json differs from the defaults"
  diff <(echo "$expanded") "$settings" || true
  exit 1
fi
echo "PASS"
