#!/usr/bin/env python3
"""Serves the browser build on localhost with the headers its threads need.

    web/serve.py FOLDER [PORT]

The game's worker threads share memory, which browsers allow only on pages isolated from
other origins, so every answer carries the two isolation headers.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        pass


Handler.extensions_map.update({".wasm": "application/wasm", ".js": "text/javascript"})


def main():
    folder = sys.argv[1]
    port = int(sys.argv[2]) if len(sys.argv) > 2 else 8080
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Harrowvale is at http://127.0.0.1:{server.server_address[1]}/harrowvale.html",
              flush=True)
        server.serve_forever()


if __name__ == "__main__":
    main()
