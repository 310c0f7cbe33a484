#!/usr/bin/env bash
# Starts the real program under Xvfb, pastes a short game into the Notation page, starts the engine,
# steps into the game and reviews it, then takes a screenshot: the board with the review's badge, the
# engine's arrows and the evaluation bar, the labelled move list and the report. The picture is kept
# for review; the test checks that the badge and the board are on it.
set -euo pipefail
program="${1:?usage: reviewed_game_screenshot.sh PROGRAM OUTPUT_PNG}"
output="${2:?usage: reviewed_game_screenshot.sh PROGRAM OUTPUT_PNG}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/tests/startup/screenshot_setup.sh"

# Window coordinates of the controls, for the 1100 x 720 window of these settings.
cat > "$tmp/steps.sh" <<STEPS
set -eu
click() { xdotool mousemove --window "\$WINDOW" "\$1" "\$2" click 1; sleep "\${3:-0.7}"; }
screen() { import -window root png:- | md5sum; }
# Runs the step, then waits until the screen has changed and, unless told "moving", holds still:
# on a busy machine the page the next click aims at may not be drawn yet after a fixed pause.
drawn() {
  local mode="\$1" before now last; shift
  before="\$(screen)"
  "\$@"
  for _ in \$(seq 1 150); do now="\$(screen)"; [ "\$now" != "\$before" ] && break; sleep 0.2; done
  [ "\$mode" = moving ] && return 0
  for _ in \$(seq 1 50); do sleep 0.3; last="\$now"; now="\$(screen)"; [ "\$now" = "\$last" ] && break; done
}
sleep 2
drawn still click 101 671 0          # Classroom: analysis on the Notation page
drawn still click 785 503 0          # the paste box
drawn still xdotool type --delay 20 "1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# 1-0"
drawn still click 1014 501 0         # Analyze
drawn moving click 527 59 2          # Start Engine
click 233 313          # the board, so the arrow keys reach the game
for i in 1 2 3 4 5 6; do xdotool key --window "\$WINDOW" Right; sleep 0.5; done
click 380 59           # Review Game
# The review's badge disc, red for the blunder 3...Nf6, shows once the review is done.
for i in \$(seq 1 60); do
  import -window root '$output'
  n="\$(convert '$output' -fuzz 4% -fill black +opaque '#e52626' -fill white -opaque '#e52626' -format '%[fx:int(mean*w*h+0.5)]' info:)"
  [ "\$n" -gt 100 ] && break
  sleep 1
done
sleep 1
import -window root '$output'
STEPS
bash "$root/tests/startup/xvfb_session.sh" "$tmp/run" "$tmp" "$tmp/home" bash "$tmp/steps.sh"
[ -s "$output" ] || { echo "FAIL: $output is empty"; exit 1; }
echo "screenshot: $output"

# Pixels of one colour, given as #rrggbb, within a small tolerance.
count() {
  convert "$output" -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
badge="$(count '#e52626')" light="$(count '#f1ddba')" dark="$(count '#ba8e6b')"
echo "badge pixels: $badge, light square pixels: $light, dark square pixels: $dark"
[ "$badge" -gt 100 ] || { echo "FAIL: no review badge"; cat "$tmp/stderr.log" 2>/dev/null || true; exit 1; }
[ "$light" -gt $((16 * 25 * 25)) ] || { echo "FAIL: too few light squares"; exit 1; }
[ "$dark" -gt $((16 * 25 * 25)) ] || { echo "FAIL: too few dark squares"; exit 1; }
echo "PASS"
