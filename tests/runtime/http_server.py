"""A loopback HTTP server for the runtime's HTTP client tests.

Prints the port it listens on, then serves until killed:
  /status/<n>        status n, body "status <n>"
  /headers           the request's headers, one "Name: value" line each
  /redirect          302 to /status/200
  /redirect-file     302 to file:///etc/passwd
  /stream?n=<k>      k chunks "chunk <i>\n", chunked encoding, a short pause between them
  /big               1 MiB of "x" with a Content-Length, written in 64 KiB pieces
  /stall             announces 1000 bytes, sends one "x", then stays silent for a minute
  /html404           status 404 with an HTML page
  /huge?bytes=<n>    n bytes of "x" as fast as the connection takes them, with their length
                     (&length=0: without, the connection closed at the end)
  /redirect-to?url=<u> 302 to u
  /files/<name>      the file <name> of the folder given with --files, with its length
  /<how>/files/<name> the same file served badly, except for names ending in ".sha256":
                     short (announces the length, sends half, closes), nolength (no length, closes
                     at the end), stall (announces the length, sends half, then stays silent)
  /api/..., /pub/... the game services of game_services.py
  /masters?fen=..., /game/export/<id>
                     answered as the script file says (see below); every such request is logged
  /log               the logged requests as a JSON array of {"line", "headers", "time"} (request
                     line, headers in order as [name, value] pairs, monotonic seconds); /log?clear=1
                     also empties the log
Arguments: [--tls CERT KEY] serves https instead; [--files DIR] the folder of /files;
[--redirect-all BASE] answers every request with a 302 to BASE followed by the request's path and
query; [--log-all] logs every request (path, query, headers) where /_log of game_services.py shows
them; [--script FILE]
names a JSON object read anew on every request, keyed by the decoded FEN of /masters or by "game:<id>", with "default" for anything
else. Each value: {"status": n (200), "body": text, "delay": seconds before answering, "drop": true
(close without an answer), "truncate": true (announce more bytes than the body has), "headers": {name:
value} sent besides}.
"""
import argparse
import json
import os
import threading
import ssl
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

import game_services


SCRIPT = None
LOG = []
LOG_LOCK = threading.Lock()


def scripted(key):
    try:
        with open(SCRIPT, encoding="utf-8") as f:
            script = json.load(f)
    except (OSError, ValueError, TypeError):
        script = {}
    return script.get(key, script.get("default", {"status": 404, "body": "not found"}))


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_request_seen(self):
        with LOG_LOCK:
            LOG.append({"line": self.requestline, "headers": list(self.headers.items()),
                        "time": time.monotonic()})

    def answer_scripted(self, key):
        self.log_request_seen()
        step = scripted(key)
        time.sleep(step.get("delay", 0))
        if step.get("drop"):
            self.close_connection = True
            self.connection.shutdown(2)
            return
        data = step.get("body", "").encode()
        self.send_response(step.get("status", 200))
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data) + (100 if step.get("truncate") else 0)))
        for name, value in step.get("headers", {}).items():
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)
        self.wfile.flush()
        if step.get("truncate"):
            self.close_connection = True
            self.connection.shutdown(2)

    def log_message(self, *args):
        pass

    def reply(self, status, body, extra=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(data)

    def do_GET(self):
        url = urlsplit(self.path)
        query = parse_qs(url.query)
        if self.server.log_all and url.path not in ("/_log", "/_log/clear"):
            game_services.log(self, url.path, url.query)
        if self.server.redirect_all:
            self.reply(302, "moved", [("Location", self.server.redirect_all + self.path)])
            return
        if game_services.handle(self, url.path, url.query, logged=self.server.log_all):
            return
        if url.path == "/masters":
            self.answer_scripted(query.get("fen", [""])[0])
        elif url.path.startswith("/game/export/"):
            self.answer_scripted("game:" + url.path[len("/game/export/"):])
        elif url.path == "/log":
            with LOG_LOCK:
                body = json.dumps(LOG)
                if "clear" in query:
                    LOG.clear()
            self.reply(200, body)
        elif url.path.startswith("/status/"):
            status = int(url.path[len("/status/"):])
            self.reply(status, f"status {status}")
        elif url.path == "/headers":
            self.reply(200, "".join(f"{k}: {v}\n" for k, v in self.headers.items()))
        elif url.path == "/redirect":
            self.reply(302, "moved", [("Location", "/status/200")])
        elif url.path == "/redirect-file":
            self.reply(302, "moved", [("Location", "file:///etc/passwd")])
        elif url.path == "/stream":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for i in range(int(query.get("n", ["3"])[0])):
                piece = f"chunk {i}\n".encode()
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
                self.wfile.flush()
                time.sleep(0.02)
            self.wfile.write(b"0\r\n\r\n")
        elif url.path == "/big":
            size = 1 << 20
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            piece = b"x" * (64 << 10)
            try:
                for _ in range(size // len(piece)):
                    self.wfile.write(piece)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif url.path == "/stall":
            self.send_response(200)
            self.send_header("Content-Length", "1000")
            self.end_headers()
            try:
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(60)
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif url.path == "/huge":
            self.send_huge(int(query.get("bytes", ["0"])[0]), query.get("length", ["1"])[0] != "0")
        elif url.path == "/redirect-to":
            self.reply(302, "moved", [("Location", query.get("url", [""])[0])])
        elif url.path == "/html404":
            page = "<html><body><h1>404 Not Found</h1></body></html>"
            self.reply(404, page, [("X-Kind", "html")])
        elif "/files/" in url.path:
            how, _, name = url.path.partition("/files/")
            self.send_file(how.strip("/"), name)
        else:
            self.reply(404, "not found")

    def send_huge(self, size, with_length, piece=b"x" * (1 << 20)):
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if with_length:
            self.send_header("Content-Length", str(size))
        else:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if self.command == "HEAD":
            return
        try:
            sent = 0
            while sent < size:
                n = min(len(piece), size - sent)
                self.wfile.write(piece[:n] if n < len(piece) else piece)
                sent += n
        except (BrokenPipeError, ConnectionResetError):
            pass

    def send_file(self, how, name):
        folder = self.server.files
        path = os.path.join(folder, name) if folder and name and "/" not in name else None
        if how not in ("", "short", "nolength", "stall") or not path or not os.path.isfile(path):
            self.reply(404, "not found")
            return
        with open(path, "rb") as f:
            data = f.read()
        if name.endswith(".sha256"):
            how = ""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if how == "nolength":
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if self.command == "HEAD":
            return
        try:
            if how in ("short", "stall"):
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                if how == "stall":
                    time.sleep(60)
                self.close_connection = True
            else:
                self.wfile.write(data)
        except (BrokenPipeError, ConnectionResetError):
            pass

    do_HEAD = do_GET


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def main():
    global SCRIPT
    parser = argparse.ArgumentParser()
    parser.add_argument("--script")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--files")
    parser.add_argument("--redirect-all")
    parser.add_argument("--log-all", action="store_true")
    args = parser.parse_args()
    SCRIPT = args.script
    server = Server(("127.0.0.1", 0), Handler)
    server.files = args.files
    server.redirect_all = args.redirect_all
    server.log_all = args.log_all
    server.scheme = "https" if args.tls else "http"
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*args.tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
