#!/usr/bin/env python3
"""One run of a command-line tool of bench/, its output compared line by line with what it must print.

Usage: tool_test.py report TOOL FIXTURE EXPECTED USER SOURCE
       tool_test.py explorer TOOL SERVER_SCRIPT
The explorer run asks tests/runtime/http_server.py on 127.0.0.1 for a scripted answer and a 401.
Every run gets a fresh HOME and data folder, so no tool can reach the user's own files.
"""
import difflib
import json
import os
import subprocess
import sys
import tempfile
import urllib.request

# After 1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6: White may castle, which the explorer writes as e1h1.
TWO_KNIGHTS = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"

TWO_KNIGHTS_ANSWER = {
    "white": 402, "draws": 306, "black": 202,
    "moves": [
        {"uci": "e1h1", "san": "O-O", "white": 300, "draws": 150, "black": 50, "average_rating": 2500},
        {"uci": "d2d3", "san": "d3", "white": 100, "draws": 100, "black": 100},
        {"uci": "f3g5", "san": "Ng5", "white": 1, "draws": 6, "black": 1},
        {"uci": "b1c3", "san": "Nc3", "white": 0, "draws": 0, "black": 0},
        {"uci": "e1g1", "san": "O-O", "white": 1, "draws": 0, "black": 0},
    ],
    "opening": {"eco": "C55", "name": "Italian Game: Two Knights Defense"},
    "topGames": [
        {"id": "abcd1234", "white": {"name": "Carlsen, M.", "rating": 2850},
         "black": {"name": "Caruana, F.", "rating": 2800}, "winner": "white", "year": 2019},
        {"id": "efgh5678", "white": {"name": "Anand, V.", "rating": 2780}, "black": None,
         "winner": None, "year": 2001},
    ],
}

# Shares print without decimals, an exact half to the even neighbour (12.5 -> 12); a move without
# games has an arrow but no row; castling onto the rook and onto g1 give one arrow.
TWO_KNIGHTS_SHOWN = """\
row\tO-O\t500\tW:60%\tD:30%\tL:10%
row\td3\t300\tW:33%\tD:33%\tL:33%
row\tNg5\t8\tW:12%\tD:75%\tL:12%
row\tO-O\t1\tW:100%\tD:0%\tL:0%
arrow\t4\t6
arrow\t11\t19
arrow\t21\t38
arrow\t1\t18
game\tabcd1234\tCarlsen, M.\tCaruana, F.
game\tefgh5678\tAnand, V.\tUnknown
opening\tItalian Game: Two Knights Defense
"""

AUTH_FAILED = "error\tAuthentication failed: API Token invalid hai. Check settings.\n"

failures = []


def check(what, got, expected):
    if got != expected:
        diff = difflib.unified_diff(expected.splitlines(True), got.splitlines(True), "expected", "printed")
        failures.append(f"{what}:\n{''.join(diff) or repr(got)}")


def run(args, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
    return subprocess.run(args, capture_output=True, text=True, env=env, timeout=60, cwd=home)


def report(tool, fixture, expected, user, source):
    with tempfile.TemporaryDirectory() as home, open(expected, encoding="utf-8") as f:
        result = run([tool, fixture, user, source], home)
        check(f"report-tool exit status (stderr: {result.stderr.strip()})", str(result.returncode), "0")
        check("report-tool output", result.stdout, f.read())


class Server:
    def __init__(self, server_script, script, folder):
        self.script_file = os.path.join(folder, "script.json")
        with open(self.script_file, "w", encoding="utf-8") as f:
            json.dump(script, f)
        self.proc = subprocess.Popen([sys.executable, server_script, "--script", self.script_file],
                                     stdout=subprocess.PIPE, text=True)
        self.base = f"http://127.0.0.1:{self.proc.stdout.readline().strip()}"

    def authorization_headers(self):
        """The Authorization header of each request since the last call (None when absent)."""
        with urllib.request.urlopen(self.base + "/log?clear=1", timeout=10) as answer:
            log = json.load(answer)
        return [dict(entry["headers"]).get("Authorization") for entry in log]

    def close(self):
        self.proc.kill()
        self.proc.wait()


def explorer(tool, server_script):
    with tempfile.TemporaryDirectory() as home:
        script = {TWO_KNIGHTS: {"body": json.dumps(TWO_KNIGHTS_ANSWER)},
                  START: {"status": 401, "body": "{}"}}
        server = Server(server_script, script, home)
        try:
            result = run([tool, server.base, TWO_KNIGHTS], home)
            check("explorer-tool answer, exit status", str(result.returncode), "0")
            check("explorer-tool answer", result.stdout, TWO_KNIGHTS_SHOWN)
            check("explorer-tool without a token, Authorization", repr(server.authorization_headers()),
                  repr([None]))

            result = run([tool, server.base, START, "  tok-en\t"], home)
            check("explorer-tool 401, exit status", str(result.returncode), "1")
            check("explorer-tool 401", result.stdout, AUTH_FAILED)
            check("explorer-tool with a token, Authorization", repr(server.authorization_headers()),
                  repr(["Bearer tok-en"]))
        finally:
            server.close()


if __name__ == "__main__":
    if len(sys.argv) == 7 and sys.argv[1] == "report":
        report(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "explorer":
        explorer(*sys.argv[2:])
    else:
        sys.exit(__doc__)
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)
