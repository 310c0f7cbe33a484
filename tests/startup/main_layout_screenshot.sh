#!/usr/bin/env bash
# Starts the real program under Xvfb with an engine and an (empty) puzzle file configured, so the main
# layout shows, and takes a screenshot of it. The picture is kept for review; the test checks that the
# board is on it in the colours of the configured theme.
set -euo pipefail
program="${1:?usage: main_layout_screenshot.sh PROGRAM OUTPUT_PNG}"
output="${2:?usage: main_layout_screenshot.sh PROGRAM OUTPUT_PNG}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
engine=/usr/games/stockfish

for tool in xvfb-run xdotool import convert; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x "$engine" ] || { echo "SKIP: $engine is not installed"; exit 77; }

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
data="$tmp/home/.local/share/Velmora"
mkdir -p "$data" "$tmp/run" "$(dirname "$output")"
output="$(cd "$(dirname "$output")" && pwd)/$(basename "$output")"
rm -f "$output"
"$root/scripts/stage" "$(dirname "$program")" "$tmp/run" >/dev/null
: > "$data/lichess_db_puzzle.csv"
cat > "$data/settings.json" <<JSON
{
  "engine_path": "$engine",
  "pgn_database_path": null,
  "engine_limit": "depth 40",
  "window_width": 1100.0,
  "window_height": 720.0,
  "maximized": false,
  "puzzle_db_location": "$data/lichess_db_puzzle.csv",
  "piece_theme": "Tamsel",
  "search_results_limit": 5000,
  "play_sound": false,
  "auto_load_next": true,
  "flip_board": false,
  "show_coordinates": true,
  "board_theme": "Brown",
  "lang": "English",
  "export_pgs": 50,
  "last_min_rating": 0,
  "last_max_rating": 4500,
  "last_min_popularity": 0,
  "last_theme": "All",
  "last_opening": "Any",
  "last_variation": {
    "name": "Any_Variation",
    "family": "Any"
  },
  "last_opening_side": "Any",
  "trainer_book_path": null,
  "lichess_api_token": ""
}
JSON

# The first passes, the font and the piece images take a moment after the window appears.
bash "$root/tests/startup/xvfb_session.sh" "$tmp/run" "$tmp" "$tmp/home" \
  sh -c "sleep 2 && import -window root '$output'"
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
