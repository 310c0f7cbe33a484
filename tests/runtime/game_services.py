"""The Lichess games API and the Chess.com public API as the game downloads and reports use them.

The user name in the path picks the answer:
  Lichess  /api/games/user/<name>
    missing 404, limited 429, broken 500, unavailable 503, empty: an empty body, garbage: bytes that
    are not UTF-8, nonsense: text without a game, truncated: half the announced body, dropped: no
    answer at all, stalled: half the announced body, then a minute of silence, huge-<n>: n bytes of
    games as fast as they are taken (huge-<n>-nolength: without announcing their length);
    any other name: tests/fixtures/reports/lichess-<name>.pgn, else 404.
  Chess.com  /pub/player/<name>/games/archives, .../games/<yyyy>/<mm>, .../games/<yyyy>/<mm>/pgn
    see CHESSCOM_PLAYERS; a month not listed there answers 404.
  /_log         every request so far (path, query, headers) as a JSON array
  /_log/clear   forgets them
"""
import json
import os
import threading
import time
from urllib.parse import unquote

FIXTURES = os.path.join(os.path.dirname(__file__), "..", "fixtures", "reports")

_log = []
_lock = threading.Lock()


def game_pgn(white, black, result, date="2026.02.10", time="12:00:00", event="Live Chess",
             time_control="180", moves="1. e4 e5 2. Nf3 Nc6 3. Bb5 a6"):
    return (f'[Event "{event}"]\n[Site "Chess.com"]\n[Date "{date}"]\n[White "{white}"]\n'
            f'[Black "{black}"]\n[Result "{result}"]\n[UTCDate "{date}"]\n[UTCTime "{time}"]\n'
            f'[WhiteElo "1500"]\n[BlackElo "1600"]\n[TimeControl "{time_control}"]\n\n'
            f'{moves} {result}\n')


def month_games(user, month, count, as_white=True, others=0):
    """`count` games of the user (numbered in their Round tag) and `others` of other players."""
    games = []
    for i in range(count):
        white, black = (user, f"opp{i}") if as_white else (f"opp{i}", user)
        pgn = game_pgn(white, black, "1-0", date=f"{month}.{1 + i % 28:02d}",
                       time=f"{i // 3600 % 24:02d}:{i // 60 % 60:02d}:{i % 60:02d}")
        pgn = pgn.replace('[Site "Chess.com"]', f'[Site "Chess.com"]\n[Round "{month} #{i}"]')
        games.append({"white": {"username": white}, "black": {"username": black}, "pgn": pgn})
    for i in range(others):
        games.append({"white": {"username": "someone"}, "black": {"username": "else"},
                      "pgn": game_pgn("someone", "else", "0-1")})
    return games


def bob_months():
    return {
        "2026/01": {"games": [
            {"white": {"username": "BOB"}, "black": {"username": "x"},
             "pgn": game_pgn("BOB", "x", "1-0", date="2026.01.05")},
            {"white": {"username": "y"}, "black": {"username": "bob"},
             "pgn": game_pgn("y", "bob", "0-1", date="2026.01.06")},
            {"white": {"username": "bobby"}, "black": {"username": "z"},
             "pgn": game_pgn("bobby", "z", "1-0", date="2026.01.07")},
            {"white": {}, "black": {"username": "bob"}, "pgn": 7},
            "not a game",
        ]},
        "2026/02": "garbage",
        "2026/03": {"games": [
            {"white": {"username": "Bob"}, "black": {"username": "w"},
             "pgn": game_pgn("Bob", "w", "1/2-1/2", date="2026.03.01")},
        ]},
        "2026/04": 500,
        "2026/05": {"no games": []},
    }


# name -> month "yyyy/mm" -> monthly JSON (a dict), a status number, or "garbage".
CHESSCOM_PLAYERS = {
    "bob": bob_months(),
    "many": {"2026/01": {"games": month_games("many", "2026.01", 800)},
             "2026/02": {"games": month_games("many", "2026.02", 800, others=5)}},
    "nogames": {"2026/01": {"games": month_games("other", "2026.01", 3)}},
    "elsewhere": {"2026/01": {"games": month_games("elsewhere", "2026.01", 1)}},
}

# name -> month "yyyy/mm" -> PGN text of the month, for the report.
CHESSCOM_PGN_MONTHS = {
    "carla": {"2026/03": "".join(game_pgn("carla", "o", "1-0", date=f"2026.03.0{d}") for d in (1, 2)),
              "2026/01": game_pgn("o", "Carla", "1-0", date="2026.01.15"),
              "2025/12": 500,
              "2025/11": "garbage"},
    "busy": {f"2026/{m:02d}": "".join(
        game_pgn("busy", "o", "1-0", date=f"2026.{m:02d}.01", time=f"00:{i // 60:02d}:{i % 60:02d}")
        for i in range(300)) for m in range(1, 13)},
    "quiet": {f"{y}/{m:02d}": "" for y in (2025, 2026) for m in range(1, 13)},
}


def log(handler, path, query):
    with _lock:
        _log.append({"path": path, "query": query,
                     "headers": {k: v for k, v in handler.headers.items()}})


def send(handler, status, body, content_type="text/plain"):
    data = body if isinstance(body, bytes) else body.encode()
    handler.send_response(status)
    handler.send_header("Content-Type", content_type)
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    handler.wfile.write(data)


def drop(handler):
    handler.close_connection = True
    handler.connection.shutdown(2)


def truncated(handler, body):
    data = body.encode()
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(data) * 2))
    handler.end_headers()
    handler.wfile.write(data)
    handler.wfile.flush()
    drop(handler)


def answer(handler, value, content_type):
    if isinstance(value, int):
        send(handler, value, f'{{"code":0,"message":"status {value}"}}', "application/json")
    elif value == "garbage":
        send(handler, 200, b"\xff\xfe<html>\x00\x80", content_type)
    elif isinstance(value, str):
        send(handler, 200, value, content_type)
    else:
        send(handler, 200, json.dumps(value), "application/json")


def huge(handler, size, with_length):
    game = game_pgn("huge", "other", "1-0").encode()
    piece = game * ((1 << 20) // len(game))
    handler.send_response(200)
    handler.send_header("Content-Type", "application/x-chess-pgn")
    if with_length:
        handler.send_header("Content-Length", str(size))
    else:
        handler.send_header("Connection", "close")
        handler.close_connection = True
    handler.end_headers()
    sent = 0
    try:
        while sent < size:
            n = min(len(piece), size - sent)
            handler.wfile.write(piece[:n])
            sent += n
    except (BrokenPipeError, ConnectionResetError):
        pass


def stalled(handler, body):
    data = body.encode()
    handler.send_response(200)
    handler.send_header("Content-Length", str(len(data)))
    handler.end_headers()
    try:
        handler.wfile.write(data[: len(data) // 2])
        handler.wfile.flush()
        time.sleep(60)
    except (BrokenPipeError, ConnectionResetError):
        pass
    handler.close_connection = True


def lichess(handler, name):
    special = {"missing": 404, "limited": 429, "broken": 500, "unavailable": 503, "empty": "",
               "garbage": "garbage", "nonsense": "<html><body>Nothing here</body></html>"}
    if name in special:
        return answer(handler, special[name], "application/x-chess-pgn")
    if name == "dropped":
        return drop(handler)
    if name.startswith("huge-"):
        size, _, how = name[len("huge-"):].partition("-")
        return huge(handler, int(size), how != "nolength")
    fixture = os.path.join(FIXTURES, f"lichess-{name}.pgn")
    if name in ("truncated", "stalled"):
        fixture = os.path.join(FIXTURES, "lichess-ana.pgn")
    if "/" in name or not os.path.exists(fixture):
        return answer(handler, 404, "")
    with open(fixture, encoding="utf-8") as f:
        body = f.read()
    if name == "truncated":
        return truncated(handler, body[: len(body) // 2])
    if name == "stalled":
        return stalled(handler, body)
    send(handler, 200, body, "application/x-chess-pgn")


def chesscom(handler, rest):
    base = f"{handler.server.scheme}://{handler.headers['Host']}"
    parts = rest.split("/")
    name = parts[0].lower()
    if parts[1:] == ["games", "archives"]:
        special = {"broken": 500, "limited": 429, "garbage": "garbage", "nolist": {"other": []},
                   "emptylist": {"archives": []}, "notalist": {"archives": "2026/01"}}
        if name in special:
            return answer(handler, special[name], "application/json")
        if name == "dropped":
            return drop(handler)
        if name == "elsewhere":
            months = [f"http://localhost:{handler.server.server_address[1]}/pub/player/elsewhere/games/2026/01",
                      f"{base}0/pub/player/elsewhere/games/2026/01",
                      f"{base}/pub/player/elsewhere/games/2026/01", 42]
            return answer(handler, {"archives": months}, "application/json")
        if name not in CHESSCOM_PLAYERS:
            return answer(handler, 404, "")
        months = [f"{base}/pub/player/{parts[0]}/games/{m}" for m in sorted(CHESSCOM_PLAYERS[name])]
        return answer(handler, {"archives": months}, "application/json")
    if len(parts) >= 4 and parts[1] == "games":
        month = f"{parts[2]}/{parts[3]}"
        table = CHESSCOM_PGN_MONTHS if parts[4:] == ["pgn"] else CHESSCOM_PLAYERS
        content_type = "application/x-chess-pgn" if parts[4:] == ["pgn"] else "application/json"
        return answer(handler, table.get(name, {}).get(month, 404), content_type)
    answer(handler, 404, "")


def handle(handler, path, query, logged=False):
    """Answers the request when it is one of the services'; False otherwise. `logged`: the request
    is in the log already."""
    if path == "/_log":
        with _lock:
            send(handler, 200, json.dumps(_log), "application/json")
        return True
    if path == "/_log/clear":
        with _lock:
            _log.clear()
        send(handler, 200, "")
        return True
    if path.startswith("/api/games/user/"):
        if not logged:
            log(handler, path, query)
        lichess(handler, unquote(path[len("/api/games/user/"):]))
        return True
    if path.startswith("/pub/player/"):
        if not logged:
            log(handler, path, query)
        chesscom(handler, unquote(path[len("/pub/player/"):]))
        return True
    return False
