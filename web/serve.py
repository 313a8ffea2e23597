"""Serves the built page on the loopback address. The page runs threads, which browsers allow only
to a cross-origin isolated page: every answer carries the two headers that make it one (any other
server the page is put on must send them too)."""
import argparse
import functools
import http.server


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map, ".wasm": "application/wasm",
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, format, *args):
        if not getattr(self.server, "quiet", False):
            super().log_message(format, *args)


def make_server(folder, port=0, quiet=True):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(PageHandler, directory=folder))
    server.quiet = quiet
    return server


if __name__ == "__main__":
    parser = argparse.ArgumentParser(description="Serve the page on 127.0.0.1")
    parser.add_argument("folder")
    parser.add_argument("--port", type=int, default=8024)
    options = parser.parse_args()
    server = make_server(options.folder, options.port, quiet=False)
    print(f"scripts/web: serving {options.folder} at http://127.0.0.1:{server.server_port}/ (Ctrl+C stops)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
