#!/usr/bin/env python3
"""Draws the menu bar's pictures as PNG files (ours, anti-aliased strokes):
- res/public/close.png, max.png, min.png: the window buttons, light grey on
  the bar's dark strip, 16 x 16;
- res/public/Title/Logo.png: the house logo at the bar's left, 28 x 28.
Uses the picture helpers of framework/controls/resources/make_pictures.py.
Run it again after changing a picture; the PNG files are kept in the repository.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "framework", "controls", "resources"))
import make_pictures as mp  # noqa: E402

GREY = (205, 205, 205)
ORANGE = (230, 90, 10)


def save(picture, *relative):
    mp.write_png(os.path.join(HERE, *relative), picture.w, picture.h, picture.render())


def main():
    close = mp.Picture(16, 16)
    close.stroke([(3.5, 3.5), (12.5, 12.5)], 1.6, GREY)
    close.stroke([(12.5, 3.5), (3.5, 12.5)], 1.6, GREY)
    save(close, "res", "public", "close.png")
    maximise = mp.Picture(16, 16)
    maximise.stroke([(3, 3.5), (13, 3.5), (13, 12.5), (3, 12.5), (3, 3.5)], 1.4, GREY)
    maximise.stroke([(3, 5), (13, 5)], 1.4, GREY)
    save(maximise, "res", "public", "max.png")
    minimise = mp.Picture(16, 16)
    minimise.stroke([(3.5, 11.5), (12.5, 11.5)], 1.6, GREY)
    save(minimise, "res", "public", "min.png")
    # The house logo: an orange ring with a rising line through it.
    logo = mp.Picture(28, 28)
    logo.ring(14, 14, 10.5, 2.2, ORANGE)
    logo.stroke([(7.5, 19), (12.5, 13), (16, 16), (21.5, 8.5)], 2.2, ORANGE)
    save(logo, "res", "public", "Title", "Logo.png")


if __name__ == "__main__":
    main()
