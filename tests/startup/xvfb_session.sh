#!/usr/bin/env bash
# Runs the staged program under Xvfb until its window "Velmora v4.5.0" appears, then runs the given
# command (with WINDOW set to the window's id) and stops the program. Fails when no window appears.
# usage: [LAUNCH_PREFIX=...] xvfb_session.sh RUN_DIR LOG_DIR HOME COMMAND...
set -euo pipefail
run_dir="$1" log_dir="$2" home="$3"
shift 3

cat > "$log_dir/session.sh" <<'INNER'
#!/usr/bin/env bash
set -u
cd "$RUN_DIR"
# LAUNCH_PREFIX (e.g. "unshare -n") runs the program through a command that then execs it.
${LAUNCH_PREFIX:-} ./velmora > "$LOG_DIR/stdout.log" 2> "$LOG_DIR/stderr.log" &
pid=$!
WINDOW=""
for _ in $(seq 1 120); do
  if ! kill -0 "$pid" 2>/dev/null; then break; fi
  WINDOW="$(xdotool search --name '^Velmora v4\.5\.0$' 2>/dev/null | head -n 1 || true)"
  [ -n "$WINDOW" ] && break
  sleep 0.5
done
status=1
if [ -n "$WINDOW" ]; then
  export WINDOW
  "$@" && status=0
fi
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
exit $status
INNER
chmod +x "$log_dir/session.sh"

unset XDG_DATA_HOME
# xvfb-run -a picks the first free display but is racy; start the search at a random one.
if ! HOME="$home" RUN_DIR="$run_dir" LOG_DIR="$log_dir" QT_QPA_PLATFORM=xcb \
     xvfb-run -a -n "$((100 + RANDOM % 800))" -s "-screen 0 1280x800x24" "$log_dir/session.sh" "$@"; then
  echo "FAIL: no window titled 'Velmora v4.5.0' appeared, or what followed failed"
  cat "$log_dir/stderr.log" 2>/dev/null || true
  exit 1
fi
