#!/usr/bin/env bash
# Starts the real program where there is no display: it must say so and end with a failure before it
# writes anything (settings.json, the working folder's bin/, puzzles/ and user_data/) or opens audio,
# which the start does after those folders.
set -euo pipefail
program="${1:?usage: no_display.sh PROGRAM}"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/run" "$tmp/runtime"

cases=(
  "DISPLAY unset|"
  "a display nobody serves|DISPLAY=:987"
  "only Wayland asked for|QT_QPA_PLATFORM=wayland"
)
status=0
for entry in "${cases[@]}"; do
  name="${entry%%|*}"
  setting="${entry#*|}"
  code=0
  (cd "$tmp/run" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_DATA_HOME -u XDG_SESSION_TYPE \
     HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/runtime" $setting timeout 30 "$program") \
    >"$tmp/out.txt" 2>"$tmp/err.txt" || code=$?
  if [ "$code" -ne 1 ]; then
    echo "FAIL ($name): exit code $code, not 1"; status=1
  fi
  grep -q "^Error: .*display" "$tmp/err.txt" || {
    echo "FAIL ($name): no error about the display; stderr: $(cat "$tmp/err.txt")"; status=1; }
  written="$(cd "$tmp" && find home run -mindepth 1 | sort | tr '\n' ' ')"
  if [ -n "$written" ]; then
    echo "FAIL ($name): written before the error: $written"; status=1
    rm -rf "${tmp:?}/home"/* "${tmp:?}/run"/*
  fi
done
[ "$status" -eq 0 ] && echo "PASS"
exit "$status"
