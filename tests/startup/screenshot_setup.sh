# Sourced by the screenshot tests after they set `program`, `output` and `root`: skips (exit 77) when a
# tool or the engine is missing, stages the program in "$tmp/run" and writes a settings file with
# stockfish, an empty puzzle file, the Brown theme and a 1100 x 720 window into "$tmp/home".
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

