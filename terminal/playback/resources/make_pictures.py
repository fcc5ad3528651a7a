#!/usr/bin/env python3
"""Draws the six playback buttons of the market playback panel as PNG files.

res/public/ic_<name>_n.png (grey) and ic_<name>_h.png (the title orange), 24 x 24:
re_play (a circular arrow), pause (two bars), back (a double left triangle),
start (a right triangle), stop (a square), set (a gear). The drawing helpers
are the dialog buttons' (framework/controls/resources/make_pictures.py).
Run it again after changing a picture; the PNG files are kept in the repository.
"""
import importlib.util
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location(
    "controls_pictures", os.path.join(HERE, "..", "..", "..", "framework", "controls", "resources", "make_pictures.py"))
pics = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pics)

GREY = (96, 104, 116)
ORANGE = (237, 85, 11)


def polygon(p, points, color):
    def inside(x, y):
        hit = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    p.layers.append((inside, color))


def save(p, name):
    pics.write_png(os.path.join(HERE, "res", "public", name), p.w, p.h, p.render())


def draw(kind, color):
    p = pics.Picture(24, 24)
    if kind == "re_play":
        p.ring(12, 12, 7.5, 2.2, color, gap=(300, 350))
        polygon(p, [(14.5, 1.5), (21.0, 4.5), (15.0, 9.0)], color)
    elif kind == "pause":
        p.rounded_rect(6.5, 5, 10, 19, 1, color)
        p.rounded_rect(14, 5, 17.5, 19, 1, color)
    elif kind == "back":
        polygon(p, [(12, 6), (12, 18), (3, 12)], color)
        polygon(p, [(21, 6), (21, 18), (12, 12)], color)
    elif kind == "start":
        polygon(p, [(7, 4.5), (7, 19.5), (19.5, 12)], color)
    elif kind == "stop":
        p.rounded_rect(6, 6, 18, 18, 1.5, color)
    elif kind == "set":
        for k in range(8):
            a = math.radians(k * 45)
            p.stroke([(12 + 6.5 * math.sin(a), 12 - 6.5 * math.cos(a)),
                      (12 + 9.5 * math.sin(a), 12 - 9.5 * math.cos(a))], 2.6, color)
        p.ring(12, 12, 5.5, 2.6, color)
    return p


def main():
    for kind in ("re_play", "pause", "back", "start", "stop", "set"):
        save(draw(kind, GREY), "ic_%s_n.png" % kind)
        save(draw(kind, ORANGE), "ic_%s_h.png" % kind)


if __name__ == "__main__":
    main()
