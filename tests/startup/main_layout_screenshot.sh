#!/usr/bin/env bash
# Starts the real program under Xvfb with an engine and an (empty) puzzle file configured, so the main
# layout shows, and takes a screenshot of it. The picture is kept for review; the test checks that the
# board is on it in the colours of the configured theme.
set -euo pipefail
program="${1:?usage: main_layout_screenshot.sh PROGRAM OUTPUT_PNG}"
output="${2:?usage: main_layout_screenshot.sh PROGRAM OUTPUT_PNG}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
source "$root/tests/startup/screenshot_setup.sh"

# The first passes, the font and the piece images take a moment after the window appears (longer on a
# busy machine): take pictures until the board's light squares are on one, for at most 30 s.
cat > "$tmp/shoot.sh" <<SHOOT
sleep 2
for i in \$(seq 1 30); do
  import -window root '$output'
  n="\$(convert '$output' -fill black +opaque '#f1ddba' -fill white -opaque '#f1ddba' -format '%[fx:int(mean*w*h+0.5)]' info:)"
  [ "\$n" -gt $((16 * 25 * 25)) ] && break
  sleep 1
done
SHOOT
bash "$root/tests/startup/xvfb_session.sh" "$tmp/run" "$tmp" "$tmp/home" bash "$tmp/shoot.sh"
[ -s "$output" ] || { echo "FAIL: $output is empty"; exit 1; }
echo "screenshot: $output"

# Pixels of one colour, given as #rrggbb.
count() {
  convert "$output" -fill black +opaque "$1" -fill white -opaque "$1" -format '%[fx:int(mean*w*h+0.5)]' info:
}
colours="$(convert "$output" -format '%k' info:)"
[ "$colours" -gt 64 ] || { echo "FAIL: the screenshot is blank ($colours colours)"; exit 1; }
# The Brown theme's squares: 32 of each, partly covered by pieces, at least 25 x 25 pixels.
light="$(count '#f1ddba')" dark="$(count '#ba8e6b')"
echo "light square pixels: $light, dark square pixels: $dark, colours: $colours"
[ "$light" -gt $((16 * 25 * 25)) ] || { echo "FAIL: too few light squares"; exit 1; }
[ "$dark" -gt $((16 * 25 * 25)) ] || { echo "FAIL: too few dark squares"; exit 1; }
echo "PASS"
