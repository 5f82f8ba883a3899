#!/usr/bin/env python3
"""Writes the five 16 x 16 toolbar and menu images (new, open, save, find, goto) as RGBA PNG
files with a transparent background, drawn from the character grids below.

Usage: gen_images.py [output folder] [--preview folder]
  output folder  default: resources/images beside this script's folder
  --preview      also writes each image enlarged 8 times, on a light checkerboard, for looking
"""

import os
import struct
import sys
import zlib

# One character per pixel; '.' is transparent.
PALETTE = {
    ".": (0, 0, 0, 0),
    # page: outline, paper, shade, fold
    "k": (64, 70, 84, 255),
    "w": (255, 255, 255, 255),
    "l": (226, 231, 238, 255),
    "f": (200, 207, 218, 255),
    # folder: outline, back, front, front highlight
    "o": (150, 98, 16, 255),
    "d": (222, 164, 48, 255),
    "y": (252, 206, 84, 255),
    "h": (255, 234, 150, 255),
    # disk: outline, body, body highlight, shutter, shutter shade, label, label line
    "n": (28, 58, 110, 255),
    "b": (52, 104, 182, 255),
    "c": (96, 148, 218, 255),
    "m": (196, 202, 212, 255),
    "s": (120, 128, 142, 255),
    "t": (250, 250, 246, 255),
    "u": (170, 182, 200, 255),
    # magnifier: rim, glass, glass highlight, handle, handle highlight
    "r": (58, 64, 78, 255),
    "g": (170, 214, 244, 255),
    "G": (234, 247, 255, 255),
    "q": (128, 180, 226, 255),
    "H": (120, 76, 40, 255),
    "j": (176, 122, 70, 255),
    # goto: text lines, target line, target line shade, arrow, arrow shade
    "x": (168, 174, 186, 255),
    "T": (54, 120, 212, 255),
    "U": (34, 86, 164, 255),
    "a": (46, 164, 78, 255),
    "A": (24, 112, 50, 255),
}

IMAGES = {
    # A blank sheet of paper with its top right corner folded over.
    "new": [
        "................",
        "..kkkkkkkkk.....",
        "..kwwwwwwwkk....",
        "..kwwwwwwwkfk...",
        "..kwwwwwwwkffk..",
        "..kwwwwwwwkkkkk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..kwwwwwwwwwwlk.",
        "..klllllllllllk.",
        "..kkkkkkkkkkkkk.",
    ],
    # A folder whose front flap has swung open.
    "open": [
        "................",
        "................",
        ".ooooo..........",
        "odddddo.........",
        "odddddoooooooo..",
        "oddddddddddddo..",
        "oddddddddddddo..",
        "oddooooooooooooo",
        "oddohhhhhhhhhhho",
        "odoyhyyyyyyyyyo.",
        "odoyyyyyyyyyyyo.",
        "ooyyyyyyyyyyyo..",
        "ooyyyyyyyyyyyo..",
        "oyyyyyyyyyyyo...",
        "ooooooooooooo...",
        "................",
    ],
    # A diskette: metal shutter at the top, paper label at the bottom.
    "save": [
        "................",
        ".nnnnnnnnnnnnn..",
        ".nbcmmmmmmmmbcn.",
        ".nbcmmmssmmmbbbn",
        ".nbcmmmssmmmbbbn",
        ".nbcmmmssmmmbbbn",
        ".nbbssssssssbbbn",
        ".nbbbbbbbbbbbbbn",
        ".nbttttttttttbbn",
        ".nbttttttttttbbn",
        ".nbtuuuuuuuutbbn",
        ".nbttttttttttbbn",
        ".nbtuuuuuuuutbbn",
        ".nbttttttttttbbn",
        ".nnnnnnnnnnnnnnn",
        "................",
    ],
    # A magnifying glass, lens up and left, handle down and right.
    "find": [
        "................",
        "....rrrrr.......",
        "...rrgggrr......",
        "..rggGGgggr.....",
        ".rrgGgggggrr....",
        ".rgGggggggqr....",
        ".rgGggggggqr....",
        ".rggggggggqr....",
        ".rrgggggqqrr....",
        "..rggggqqqr.....",
        "...rrqqqrrr.....",
        "....rrrrrrjHr...",
        ".........rjjHr..",
        "..........rjjHr.",
        "...........rjjHr",
        "............rrr.",
    ],
    # An arrow that comes down the margin and turns into the marked line.
    "goto": [
        "................",
        "..aa....xxxxxxxx",
        "..aA............",
        "..aA....xxxxxxxx",
        "..aA............",
        "..aA..a.........",
        "..aA..aa........",
        "..aA..aaa..TTTTT",
        "..aaaaaaaa.TTTTT",
        "..aaaaaaaA.TTTTT",
        "..AAAAaaA..UUUUU",
        "......aA........",
        "......A.........",
        "........xxxxxxxx",
        "................",
        "........xxxxxxxx",
    ],
}


def png(width, height, pixels):
    """Bytes of an RGBA PNG; pixels is a list of rows of (r, g, b, a)."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + bytes(c for pixel in row for c in pixel) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def pixelsOf(name, grid):
    if len(grid) != 16 or any(len(row) != 16 for row in grid):
        raise SystemExit(f"{name}: the grid must be 16 x 16")
    return [[PALETTE[c] for c in row] for row in grid]


def preview(pixels, scale=8):
    """The image enlarged, over the checkerboard by which transparency is usually shown."""
    rows = []
    for y, row in enumerate(pixels):
        for sy in range(scale):
            out = []
            for x, (r, g, b, a) in enumerate(row):
                for sx in range(scale):
                    py, px = y * scale + sy, x * scale + sx
                    back = 255 if (px // 8 + py // 8) % 2 == 0 else 236
                    mix = lambda c: (c * a + back * (255 - a)) // 255
                    out.append((mix(r), mix(g), mix(b), 255))
            rows.append(out)
    return rows


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    args = sys.argv[1:]
    previewFolder = None
    if "--preview" in args:
        at = args.index("--preview")
        previewFolder = args[at + 1]
        del args[at:at + 2]
    folder = args[0] if args else os.path.join(here, "..", "resources", "images")
    for name, grid in IMAGES.items():
        pixels = pixelsOf(name, grid)
        with open(os.path.join(folder, name + ".png"), "wb") as file:
            file.write(png(16, 16, pixels))
        if previewFolder:
            with open(os.path.join(previewFolder, name + ".png"), "wb") as file:
                file.write(png(128, 128, preview(pixels)))


if __name__ == "__main__":
    main()
