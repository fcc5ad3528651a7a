#!/usr/bin/env python3
"""Draws the chart's two cursors into cur/ as 32 x 32 cursor files (32-bit
colour with alpha, hot spot in the header): hmove.cur, a four-way move arrow
with its hot spot in the centre, and aero_pen.cur, a pen slanting down to its
tip at the lower left, the hot spot on the tip. Run it again after changing a
cursor; the files are kept in the repository.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
N = 32


def write_cur(path, pixels, hot):
    """pixels: rows top to bottom of (r, g, b, a)."""
    xor = bytearray()
    for row in reversed(pixels):
        for r, g, b, a in row:
            xor += bytes((b, g, r, a))
    mask_row = ((N + 31) // 32) * 4
    mask = bytearray(mask_row * N)  # all 0: the alpha decides
    info = struct.pack("<IiiHHIIiiII", 40, N, 2 * N, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = info + xor + mask
    header = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", N, N, 0, 0, hot[0], hot[1], len(image), 6 + 16)
    with open(path, "wb") as f:
        f.write(header + entry + image)


def blank():
    return [[(0, 0, 0, 0) for _ in range(N)] for _ in range(N)]


def move_cursor():
    px = blank()
    c = N // 2
    black, white = (0, 0, 0, 255), (255, 255, 255, 255)
    def put(x, y, col):
        if 0 <= x < N and 0 <= y < N:
            px[y][x] = col
    for d in range(-12, 13):  # the two bars, white edged
        for w in (-2, 2):
            put(c + d, c + w, white)
            put(c + w, c + d, white)
        for w in (-1, 0, 1):
            put(c + d, c + w, black)
            put(c + w, c + d, black)
    for k in range(5):  # four arrowheads
        for w in range(-k, k + 1):
            put(c + w, c - 14 + k, black)
            put(c + w, c + 14 - k, black)
            put(c - 14 + k, c + w, black)
            put(c + 14 - k, c + w, black)
    return px, (c, c)


def pen_cursor():
    px = blank()
    body, edge, tip = (40, 110, 200, 255), (0, 0, 0, 255), (30, 30, 30, 255)
    for i in range(4, 28):  # the barrel along the diagonal from the upper right
        x, y = N - 1 - i, i
        for w in range(-2, 3):
            if 0 <= x + w < N and 0 <= y + w < N:
                px[y + w][x + w] = edge if abs(w) == 2 else body
    for k in range(4):  # the tip at the lower left
        px[N - 1 - k][k] = tip
        if k + 1 < N:
            px[N - 1 - k][k + 1] = tip
    return px, (0, N - 1)


def main():
    out = os.path.join(HERE, "cur")
    os.makedirs(out, exist_ok=True)
    for name, make in (("hmove.cur", move_cursor), ("aero_pen.cur", pen_cursor)):
        pixels, hot = make()
        write_cur(os.path.join(out, name), pixels, hot)


if __name__ == "__main__":
    main()
