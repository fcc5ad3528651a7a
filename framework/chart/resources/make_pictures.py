#!/usr/bin/env python3
"""Draws the chart's arrow and face pictures into graphBmp/ as 24-bit BMP files.

The pictures are ours: six arrows of 12 x 16 pixels (red, green and yellow,
up and down) and five face icons of 20 x 20 pixels, on a white background,
which the chart keys to transparent. Run it again after changing a picture;
the BMP files are kept in the repository.
"""
import os
import struct

WHITE = (255, 255, 255)
HERE = os.path.dirname(os.path.abspath(__file__))


def write_bmp(path, pixels):
    """pixels: rows top to bottom of (r, g, b)."""
    h = len(pixels)
    w = len(pixels[0])
    row_bytes = (w * 3 + 3) & ~3
    data = bytearray()
    for row in reversed(pixels):  # BMP rows run bottom to top
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += b"\0" * (row_bytes - len(line))
        data += line
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def canvas(w, h):
    return [[WHITE for _ in range(w)] for _ in range(h)]


def arrow(color, up):
    """A solid arrow: head of 6 rows over a shaft 6 pixels wide, dark outline."""
    w, h = 12, 16
    px = canvas(w, h)
    dark = tuple(c * 2 // 3 for c in color)
    for y in range(h):
        yy = y if up else h - 1 - y
        if yy < 7:  # head: widens by two pixels a row
            half = yy + 0.5
            for x in range(w):
                if abs(x + 0.5 - 6) <= half:
                    px[y][x] = color
        else:  # shaft
            for x in range(3, 9):
                px[y][x] = color
    # outline: any coloured pixel next to white becomes the dark shade
    out = [row[:] for row in px]
    for y in range(h):
        for x in range(w):
            if px[y][x] == WHITE:
                continue
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                nx, ny = x + dx, y + dy
                if not (0 <= nx < w and 0 <= ny < h) or px[ny][nx] == WHITE:
                    out[y][x] = dark
                    break
    return out


def disc(px, cx, cy, r, color):
    for y in range(len(px)):
        for x in range(len(px[0])):
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                px[y][x] = color


def face(kind):
    px = canvas(20, 20)
    ink = (40, 30, 20)
    if kind == "smile" or kind == "cry":
        skin = (250, 205, 40) if kind == "smile" else (120, 170, 235)
        disc(px, 10, 10, 9.5, ink)
        disc(px, 10, 10, 8.5, skin)
        disc(px, 7, 8, 1.3, ink)
        disc(px, 13, 8, 1.3, ink)
        if kind == "smile":  # mouth bending up
            for x in range(6, 14):
                y = 13 + (1 if 8 <= x <= 11 else 0)
                px[y][x] = ink
        else:  # mouth bending down and two tears
            for x in range(6, 14):
                y = 14 - (1 if 8 <= x <= 11 else 0)
                px[y][x] = ink
            for y in range(10, 13):
                px[y][6] = (30, 90, 220)
                px[y][13] = (30, 90, 220)
    elif kind == "cattle":  # a bull's head with horns: rising market
        hide = (200, 40, 30)
        for x in range(1, 6):
            px[4 - (x - 1) // 2][x] = (235, 225, 200)
            px[4 - (x - 1) // 2][19 - x] = (235, 225, 200)
        disc(px, 10, 10, 7, hide)
        disc(px, 10, 15, 4, (240, 170, 150))
        disc(px, 7, 9, 1.2, ink)
        disc(px, 13, 9, 1.2, ink)
        px[15][8] = ink
        px[15][12] = ink
    elif kind == "bear":  # a bear's head with round ears: falling market
        fur = (30, 140, 60)
        disc(px, 4.5, 4.5, 3, fur)
        disc(px, 15.5, 4.5, 3, fur)
        disc(px, 10, 11, 8, fur)
        disc(px, 10, 14, 3.5, (190, 225, 170))
        disc(px, 7, 9, 1.2, ink)
        disc(px, 13, 9, 1.2, ink)
        disc(px, 10, 13, 1.2, ink)
    elif kind == "pig":
        pink = (245, 160, 185)
        for y in range(1, 5):
            for x in range(3, 3 + (5 - y)):
                px[y][x] = pink
                px[y][19 - x] = pink
        disc(px, 10, 11, 8, pink)
        disc(px, 10, 13, 3.5, (225, 110, 140))
        px[13][9] = ink
        px[13][11] = ink
        disc(px, 6.5, 8, 1.2, ink)
        disc(px, 13.5, 8, 1.2, ink)
    return px


def main():
    out = os.path.join(HERE, "graphBmp")
    os.makedirs(out, exist_ok=True)
    red, green, yellow = (220, 30, 30), (20, 170, 60), (235, 190, 20)
    write_bmp(os.path.join(out, "red_up_soid.bmp"), arrow(red, True))
    write_bmp(os.path.join(out, "red_down_soid2.bmp"), arrow(red, False))
    write_bmp(os.path.join(out, "gre_down_soid.bmp"), arrow(green, False))
    write_bmp(os.path.join(out, "gre_up_soid2.bmp"), arrow(green, True))
    write_bmp(os.path.join(out, "yellow_down_soid.bmp"), arrow(yellow, False))
    write_bmp(os.path.join(out, "yellow_up_soid.bmp"), arrow(yellow, True))
    for name in ("smile", "cattle", "bear", "pig", "cry"):
        write_bmp(os.path.join(out, name + ".bmp"), face(name))


if __name__ == "__main__":
    main()
