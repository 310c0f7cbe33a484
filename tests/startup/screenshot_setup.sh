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
# The default file with the changes named at the top; an edit that finds nothing fails here.
sed -e "s|@DATA@|$data|" \
  -e "s|\"engine_path\": null|\"engine_path\": \"$engine\"|" \
  -e 's|"window_width": 1010.0|"window_width": 1100.0|' \
  -e 's|"window_height": 680.0|"window_height": 720.0|' \
  -e 's|"play_sound": true|"play_sound": false|' \
  -e 's|"show_coordinates": false|"show_coordinates": true|' \
  -e 's|"board_theme": "Blue"|"board_theme": "Brown"|' \
  "$root/tests/support/default_settings.json" > "$data/settings.json"
for edited in "\"engine_path\": \"$engine\"" '"window_width": 1100.0' '"window_height": 720.0' \
  '"play_sound": false' '"show_coordinates": true' '"board_theme": "Brown"'; do
  grep -qF "$edited" "$data/settings.json" || { echo "FAIL: settings.json lacks $edited"; exit 1; }
done
