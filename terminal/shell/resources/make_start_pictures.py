#!/usr/bin/env python3
"""Draws the login window's start pictures as PNG files (ours, no fonts needed).

- config/startview/start.png: 562 x 450, a dark blue sky with a faint candle
  chart over the upper part and the light strip (RGB 239,239,239) below 380
  where the login's controls sit;
- config/startview/logo.png: the house mark drawn over it at the top left
  (transparent around the mark).
Run it again after changing a picture; the PNG files are kept in the repository.
"""
import math
import os
import random
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "config", "startview")


def write_png(path, w, h, pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def start_picture():
    w, h, strip = 562, 450, 380
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if y >= strip:
                row.append((239, 239, 239, 255))
                continue
            t = y / strip
            row.append((int(14 + 20 * t), int(34 + 40 * t), int(72 + 60 * t), 255))
        rows.append(row)
    # A faint candle chart: a random walk, green up, red down.
    random.seed(7)
    price = 200.0
    for i in range(44):
        x0 = 40 + i * 11
        o = price
        c = o + random.uniform(-14, 14)
        hi, lo = max(o, c) + random.uniform(2, 8), min(o, c) - random.uniform(2, 8)
        price = c
        up = c >= o
        colour = (70, 190, 120) if up else (220, 80, 80)
        for y in range(int(320 - hi * 0.9), int(320 - lo * 0.9)):
            if 0 <= y < strip:
                r, g, b, a = rows[y][x0 + 3]
                rows[y][x0 + 3] = tuple(int(p * 0.55 + q * 0.45) for p, q in zip((r, g, b), colour)) + (255,)
        top, bottom = int(320 - max(o, c) * 0.9), int(320 - min(o, c) * 0.9) + 1
        for y in range(top, bottom):
            for x in range(x0, x0 + 7):
                if 0 <= y < strip:
                    r, g, b, a = rows[y][x]
                    rows[y][x] = tuple(int(p * 0.55 + q * 0.45) for p, q in zip((r, g, b), colour)) + (255,)
    # A thin line between the sky and the strip.
    for x in range(w):
        rows[strip - 1][x] = (0, 100, 200, 255)
    write_png(os.path.join(OUT, "start.png"), w, h, rows)


def logo():
    w, h = 120, 84
    rows = [[(0, 0, 0, 0) for _ in range(w)] for _ in range(h)]
    cx, cy, radius = 54, 46, 24
    for y in range(h):
        for x in range(w):
            d = math.hypot(x - cx, y - cy)
            if radius - 5 <= d <= radius:
                rows[y][x] = (255, 255, 255, 235)
    for y in range(cy + 6, cy + 26):  # the tail of the Q
        x = y - cy + cx + 4
        for dx in range(-2, 3):
            if 0 <= x + dx < w:
                rows[y][x + dx] = (90, 170, 250, 255)
    write_png(os.path.join(OUT, "logo.png"), w, h, rows)


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    start_picture()
    logo()
