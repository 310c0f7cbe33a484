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

cat > "$tmp/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
cd "$RUN_DIR"
./velmora > "$LOG_DIR/stdout.log" 2> "$LOG_DIR/stderr.log" &
pid=$!
found=""
for _ in $(seq 1 120); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  found="$(xdotool search --name '^Velmora v4\.5\.0$' 2>/dev/null | head -n 1 || true)"
  [ -n "$found" ] && break
  sleep 0.5
done
status=1
if [ -n "$found" ]; then
  geometry="$(xdotool getwindowgeometry "$found" 2>/dev/null || true)"
  echo "$geometry" > "$LOG_DIR/geometry.txt"
  status=0
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
INNER
chmod +x "$tmp/session.sh"

unset XDG_DATA_HOME
if ! HOME="$tmp/home" RUN_DIR="$tmp/run" LOG_DIR="$tmp" QT_QPA_PLATFORM=xcb \
     xvfb-run -a -s "-screen 0 1280x800x24" "$tmp/session.sh"; then
  echo "FAIL: no window titled 'Velmora v4.5.0' appeared"
  cat "$tmp/stderr.log" || true
  exit 1
fi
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
