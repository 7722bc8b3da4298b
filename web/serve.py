#!/usr/bin/env python3
"""Serves the web player's folder on the loopback address: python3 serve.py DIR [PORT].

Any static web server does; this one answers on 127.0.0.1 alone and tells
browsers to check for a rebuilt page at every load. PORT 0 takes a free
port; the first line printed names the address.
"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".sid": "application/octet-stream",
    }

    def end_headers(self):
        # A rebuilt page is seen at the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if "-v" in sys.argv:
            super().log_message(format, *args)


def main():
    args = [a for a in sys.argv[1:] if a != "-v"]
    if not args or len(args) > 2:
        sys.exit(__doc__.strip().splitlines()[0])
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8064
    handler = functools.partial(Handler, directory=folder)
    with http.server.ThreadingHTTPServer(("127.0.0.1", port), handler) as server:
        print(f"Quavette's web player: http://127.0.0.1:{server.server_address[1]}/ (Ctrl-C stops)", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
