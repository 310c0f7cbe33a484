"""A loopback HTTP server for the runtime's HTTP client tests.

Prints the port it listens on, then serves until killed:
  /status/<n>        status n, body "status <n>"
  /headers           the request's headers, one "Name: value" line each
  /redirect          302 to /status/200
  /redirect-file     302 to file:///etc/passwd
  /stream?n=<k>      k chunks "chunk <i>\n", chunked encoding, a short pause between them
  /big               1 MiB of "x" with a Content-Length, written in 64 KiB pieces
  /stall             announces 1000 bytes, sends one "x", then stays silent for a minute
  /api/..., /pub/... the game services of game_services.py
Arguments: [--tls CERT KEY] serves https instead.
"""
import ssl
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

import game_services


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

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
        if game_services.handle(self, url.path, url.query):
            return
        if url.path.startswith("/status/"):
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
        else:
            self.reply(404, "not found")

    do_HEAD = do_GET


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def main():
    server = Server(("127.0.0.1", 0), Handler)
    if len(sys.argv) == 4 and sys.argv[1] == "--tls":
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[2], sys.argv[3])
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
