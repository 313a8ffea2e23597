"""The servers the page's tests talk to, on 127.0.0.1, an origin other than the page's: an ad
server with its creatives, a collector, and a cross-promotion document, each under a path that
says how it answers:

    /cors/...    answers with Access-Control-Allow-Origin (and the preflight of a POST)
    /plain/...   the same answers without it: the browser keeps them from the page
    /huge/...    an endless body, with no Content-Length, until the client goes
    /slow/...    the headers, then nothing, until the client goes or a minute has passed

Every request is recorded (method, path, bytes sent, whether the client went away), and POST
bodies are kept. Also a PNG writer for solid pictures and a reader for the page's screenshots.
"""
import http.server
import json
import struct
import threading
import time
import zlib

# The served creative's colour: nothing in the game's own pictures is this magenta.
SERVED_COLOUR = (255, 0, 255)


def png(width, height, colour):
    """An opaque RGB picture of one colour."""
    row = b"\x00" + bytes(colour) * width
    body = zlib.compress(row * height, 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", body) + chunk(b"IEND", b"")


def read_png(data):
    """(width, height, rows of RGB(A) bytes, bytes per pixel) of an 8-bit, non-interlaced PNG, as the
    browser's screenshots are."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat = 8, b""
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0 and colour_type in (2, 6), (depth, colour_type, interlace)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    step = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows, step


def share_of(data, colour, tolerance=40):
    """The share of a PNG's pixels within `tolerance` of `colour` on every channel."""
    width, height, rows, step = read_png(data)
    hits = 0
    for line in rows:
        for x in range(0, width * step, step * 2):  # every other pixel is enough
            if all(abs(line[x + c] - colour[c]) <= tolerance for c in range(3)):
                hits += 1
    return hits / (height * (width // 2 or 1))


class Hosts(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.lock = threading.Lock()
        self.requests = []
        self.posts = []
        self.card = png(600, 500, SERVED_COLOUR)
        self.banner = png(640, 100, SERVED_COLOUR)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def base(self):
        return f"http://127.0.0.1:{self.server_port}"

    def seen(self, path):
        with self.lock:
            return [r for r in self.requests if r["path"] == path]

    def close(self):
        self.shutdown()
        self.server_close()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        pass

    def record(self, **facts):
        entry = {"method": self.command, "path": self.path.split("?")[0], "sent": 0, "gone": False}
        entry.update(facts)
        with self.server.lock:
            self.server.requests.append(entry)
        return entry

    def cors(self, kind):
        if kind != "plain":
            self.send_header("Access-Control-Allow-Origin", "*")

    def do_OPTIONS(self):
        kind = self.path.split("/")[1]
        self.record()
        self.send_response(204)
        if kind != "plain":
            self.send_header("Access-Control-Allow-Origin", "*")
            self.send_header("Access-Control-Allow-Methods", "GET, POST")
            self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.end_headers()

    def do_POST(self):
        kind = self.path.split("/")[1]
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        self.record(body=len(body))
        with self.server.lock:
            self.server.posts.append((self.path, self.headers.get("Content-Type"), body.decode(errors="replace")))
        self.send_response(204)
        self.cors(kind)
        self.end_headers()

    def do_GET(self):
        parts = self.path.split("?")[0].split("/")
        kind, name = parts[1], parts[-1]
        entry = self.record()
        if kind in ("cors", "plain"):
            if name == "creatives.json":
                body = json.dumps([{"name": "served", "banner": "banner.png", "card": "card.png"}]).encode()
                content_type = "application/json"
            elif name == "card.png":
                body, content_type = self.server.card, "image/png"
            elif name == "banner.png":
                body, content_type = self.server.banner, "image/png"
            else:
                body, content_type = b"com.example.other", "text/plain"
            self.send_response(200)
            self.cors(kind)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            entry["sent"] = len(body)
            return
        self.send_response(200)
        self.cors(kind)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.flush()
        if kind == "huge":
            piece = b" " * 65536
            try:
                while entry["sent"] < 512 * 1024 * 1024:
                    self.wfile.write(piece)
                    entry["sent"] += len(piece)
            except (BrokenPipeError, ConnectionResetError):
                entry["gone"] = True
            return
        # slow: nothing more; the client going away is seen as the socket closing.
        self.connection.settimeout(0.2)
        deadline = time.time() + 60
        while time.time() < deadline:
            try:
                if self.connection.recv(1) == b"":
                    entry["gone"] = True
                    return
            except TimeoutError:
                continue
            except OSError:
                entry["gone"] = True
                return
