#!/usr/bin/env python3
"""Draws the pictures of the dialog buttons and the cycle button panel as PNG files.

The pictures are ours, drawn as anti-aliased strokes (4 x 4 samples a pixel):
- res/public/closeNormal.png, closeNormalWhite.png: the close cross, grey for
  light dialogs, white for black ones;
- res/public/ic_eye_h.png, ic_eye_n.png: the open eye and the struck-out eye
  of the password toggle;
- res/bitmap/4005.png ... 4008.png: the stopwatch faces of the 5-, 10-, 15-
  and 30-second cycle buttons;
- res/icon/309.png: the check mark of checked menu entries (the menus'
  icon resource 309, 16 x 16).
Run it again after changing a picture; the PNG files are kept in the repository.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLES = 4


def write_png(path, w, h, pixels):
    """pixels: rows of (r, g, b, a), straight alpha."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


class Picture:
    """Layers of shapes, each a coverage function and a colour, painted in order."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.layers = []

    def stroke(self, points, width, color):
        segs = list(zip(points, points[1:]))
        half = width / 2.0
        self.layers.append((lambda x, y: any(seg_dist(x, y, *a, *b) <= half for a, b in segs), color))

    def ring(self, cx, cy, r, width, color, gap=None):
        """A circle outline; gap = (start, end) angles in degrees left open (0 = up, clockwise)."""
        half = width / 2.0

        def inside(x, y):
            if abs(math.hypot(x - cx, y - cy) - r) > half:
                return False
            if gap is None:
                return True
            ang = (math.degrees(math.atan2(x - cx, cy - y)) + 360) % 360
            return not (gap[0] <= ang <= gap[1])

        self.layers.append((inside, color))

    def disc(self, cx, cy, r, color):
        self.layers.append((lambda x, y: math.hypot(x - cx, y - cy) <= r, color))

    def ellipse_ring(self, cx, cy, rx, ry, width, color):
        half = width / 2.0

        def inside(x, y):
            # distance to the ellipse, approximated by scaling
            d = math.hypot((x - cx) / rx, (y - cy) / ry)
            return abs(d - 1.0) * min(rx, ry) <= half

        self.layers.append((inside, color))

    def rounded_rect(self, x0, y0, x1, y1, radius, color):
        def inside(x, y):
            if x < x0 or x > x1 or y < y0 or y > y1:
                return False
            cx = min(max(x, x0 + radius), x1 - radius)
            cy = min(max(y, y0 + radius), y1 - radius)
            return math.hypot(x - cx, y - cy) <= radius

        self.layers.append((inside, color))

    def render(self):
        rows = []
        n = SAMPLES * SAMPLES
        for py in range(self.h):
            row = []
            for px in range(self.w):
                r = g = b = a = 0.0  # premultiplied accumulation over the samples
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        x = px + (sx + 0.5) / SAMPLES
                        y = py + (sy + 0.5) / SAMPLES
                        cr = cg = cb = ca = 0.0
                        for inside, (lr, lg, lb) in self.layers:
                            if inside(x, y):
                                cr, cg, cb, ca = lr, lg, lb, 1.0
                        r += cr * ca
                        g += cg * ca
                        b += cb * ca
                        a += ca
                if a == 0:
                    row.append((0, 0, 0, 0))
                else:
                    row.append((round(r / a), round(g / a), round(b / a), round(255 * a / n)))
            rows.append(row)
        return rows

    def save(self, relative):
        write_png(os.path.join(HERE, relative), self.w, self.h, self.render())


def close_cross(color, name):
    p = Picture(12, 12)
    p.stroke([(1.5, 1.5), (10.5, 10.5)], 1.5, color)
    p.stroke([(10.5, 1.5), (1.5, 10.5)], 1.5, color)
    p.save(os.path.join("res", "public", name))


def eye(struck, name):
    color = (90, 98, 110)
    p = Picture(20, 20)
    # the lids: two arcs meeting at the corners
    lid_top = [(2 + 16 * t / 20, 10 - 5.5 * math.sin(math.pi * t / 20)) for t in range(21)]
    lid_bottom = [(2 + 16 * t / 20, 10 + 5.5 * math.sin(math.pi * t / 20)) for t in range(21)]
    p.stroke(lid_top, 1.4, color)
    p.stroke(lid_bottom, 1.4, color)
    p.disc(10, 10, 2.6, color)
    if struck:
        p.stroke([(3.5, 16.5), (16.5, 3.5)], 1.6, color)
    p.save(os.path.join("res", "public", name))


# Seven segments on a box of 5 x 9: a top, b upper right, c lower right,
# d bottom, e lower left, f upper left, g middle.
SEGMENTS = {
    "a": [(0, 0), (5, 0)], "b": [(5, 0), (5, 4.5)], "c": [(5, 4.5), (5, 9)], "d": [(0, 9), (5, 9)],
    "e": [(0, 4.5), (0, 9)], "f": [(0, 0), (0, 4.5)], "g": [(0, 4.5), (5, 4.5)],
}
DIGITS = {"0": "abcdef", "1": "bc", "3": "abcdg", "5": "afgcd"}


def stopwatch(label, name):
    blue = (38, 118, 196)
    ink = (40, 48, 60)
    p = Picture(32, 32)
    p.ring(16, 18, 12.2, 2.2, blue)
    p.rounded_rect(13.5, 1.5, 18.5, 4.5, 1.2, blue)     # the crown
    p.stroke([(16, 4.5), (16, 6.2)], 2.0, blue)
    p.stroke([(25.2, 7.6), (27.2, 5.6)], 2.0, blue)     # the side button
    # the digits, 5 x 9 each, 2.6 apart, centred in the face
    scale = 0.95
    width = len(label) * 5 * scale + (len(label) - 1) * 2.6
    x = 16 - width / 2
    top = 18 - 9 * scale / 2
    for ch in label:
        for seg in DIGITS[ch]:
            (ax, ay), (bx, by) = SEGMENTS[seg]
            p.stroke([(x + ax * scale, top + ay * scale), (x + bx * scale, top + by * scale)], 1.7, ink)
        x += 5 * scale + 2.6
    p.save(os.path.join("res", "bitmap", name))


def check_mark(name):
    p = Picture(16, 16)
    p.stroke([(3.5, 8.5), (6.5, 11.5), (12.5, 4.5)], 2.2, (48, 48, 48))
    p.save(os.path.join("res", "icon", name))


def main():
    close_cross((110, 110, 110), "closeNormal.png")
    close_cross((255, 255, 255), "closeNormalWhite.png")
    eye(False, "ic_eye_h.png")
    eye(True, "ic_eye_n.png")
    for label, bitmap in (("5", 4005), ("10", 4006), ("15", 4007), ("30", 4008)):
        stopwatch(label, "%d.png" % bitmap)
    check_mark("309.png")


if __name__ == "__main__":
    main()
