#!/usr/bin/env python3
"""Writes the splash picture resources/splash.bmp: 500 x 279 pixels, 8 bits per pixel with a
palette of 255 colours, uncompressed, bottom-up rows.

Usage: gen_splash.py [output file]

The version it shows is the project's, read from CMakeLists.txt. The picture is drawn at full
colour with anti-aliased shapes (signed distance fields) and a stroke font defined below, then
reduced to 255 colours by median cut.
"""

import math
import os
import re
import struct
import sys

WIDTH, HEIGHT = 500, 279
PALETTE_SIZE = 255


def hexColour(text):
    return tuple(int(text[i:i + 2], 16) / 255 for i in (1, 3, 5))


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp(value, low=0.0, high=1.0):
    return low if value < low else high if value > high else value


class Canvas:
    def __init__(self, width, height):
        self.width, self.height = width, height
        self.pixels = [(0.0, 0.0, 0.0)] * (width * height)

    def fill(self, colourAt):
        for y in range(self.height):
            for x in range(self.width):
                self.pixels[y * self.width + x] = colourAt(x + 0.5, y + 0.5)

    def blend(self, x, y, colour, alpha):
        if alpha <= 0 or not (0 <= x < self.width and 0 <= y < self.height):
            return
        i = y * self.width + x
        self.pixels[i] = mix(self.pixels[i], colour, min(alpha, 1.0))

    def paint(self, distance, box, colour, alpha=1.0, softness=1.0):
        """Covers the pixels where distance() < 0, with an edge softness wide in pixels."""
        left, top, right, bottom = (int(math.floor(v)) for v in box)
        for y in range(max(top, 0), min(bottom + 1, self.height)):
            for x in range(max(left, 0), min(right + 1, self.width)):
                d = distance(x + 0.5, y + 0.5)
                coverage = clamp(0.5 - d / softness)
                if coverage > 0:
                    self.blend(x, y, colour, alpha * coverage)


# Signed distances, negative inside.

def roundedRect(cx, cy, halfWidth, halfHeight, radius):
    def distance(x, y):
        qx = abs(x - cx) - halfWidth + radius
        qy = abs(y - cy) - halfHeight + radius
        outside = math.hypot(max(qx, 0), max(qy, 0))
        return outside + min(max(qx, qy), 0) - radius
    return distance


def polygon(points):
    def distance(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = x - ax, y - ay
            t = clamp((wx * ex + wy * ey) / (ex * ex + ey * ey))
            best = min(best, math.hypot(wx - ex * t, wy - ey * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * ex / ey:
                inside = not inside
        return -best if inside else best
    return distance


def union(*distances):
    return lambda x, y: min(d(x, y) for d in distances)


def segmentDistance(x, y, ax, ay, bx, by):
    ex, ey = bx - ax, by - ay
    length = ex * ex + ey * ey
    t = 0.0 if length == 0 else clamp(((x - ax) * ex + (y - ay) * ey) / length)
    return math.hypot(x - ax - ex * t, y - ay - ey * t)


# The stroke font. Units: cap height 1, x-height 0.7, baseline 0, y upwards. A glyph is a list
# of polylines; a polyline of one point is a round dot. Ends and joins are round.

def arc(cx, cy, rx, ry, start, end, steps=None):
    steps = steps or max(8, int(abs(end - start) / 7.5))
    return [(cx + rx * math.cos(math.radians(start + (end - start) * i / steps)),
             cy + ry * math.sin(math.radians(start + (end - start) * i / steps)))
            for i in range(steps + 1)]


X = 0.7  # x-height

GLYPHS = {
    # name: (advance, polylines)
    "V": (0.7, [[(0, 1), (0.35, 0), (0.7, 1)]]),
    "T": (0.64, [[(0, 1), (0.64, 1)], [(0.32, 1), (0.32, 0)]]),
    "e": (0.62, [[(0.02, X / 2), (0.6, X / 2)] + arc(0.31, X / 2, 0.29, X / 2, 0, 315)]),
    "r": (0.38, [[(0, 0), (0, X)], arc(0.36, X - 0.36, 0.36, 0.36, 180, 100)]),
    "b": (0.62, [[(0, 0), (0, 1)], arc(0.31, X / 2, 0.31, X / 2, 0, 360)]),
    "d": (0.62, [[(0.62, 0), (0.62, 1)], arc(0.31, X / 2, 0.31, X / 2, 0, 360)]),
    "a": (0.62, [[(0.62, 0), (0.62, X)], arc(0.31, X / 2, 0.31, X / 2, 0, 360)]),
    "o": (0.66, [arc(0.33, X / 2, 0.33, X / 2, 0, 360)]),
    "l": (0.04, [[(0, 0), (0, 1)]]),
    "i": (0.04, [[(0, 0), (0, X)], [(0, 0.93)]]),
    "t": (0.36, [[(0.12, 0.95), (0.12, 0.12)] + arc(0.3, 0.12, 0.18, 0.12, 180, 270),
                 [(0, X), (0.36, X)]]),
    "n": (0.56, [[(0, 0), (0, X)],
                 arc(0.28, X - 0.28, 0.28, 0.28, 180, 0) + [(0.56, 0)]]),
    "s": (0.5, [arc(0.25, 0.525, 0.22, 0.175, 25, 270) + arc(0.25, 0.175, 0.25, 0.175, 90, -150)]),
    "1": (0.32, [[(0.0, 0.8), (0.3, 1), (0.3, 0)]]),
    "2": (0.6, [arc(0.29, 0.7, 0.29, 0.3, 165, -20) + [(0.0, 0.0), (0.6, 0.0)]]),
    "0": (0.64, [arc(0.32, 0.5, 0.32, 0.5, 0, 360)]),
    ".": (0.0, [[(0, 0)]]),
    " ": (0.3, []),
}


# Pairs whose shapes leave a hole between them, and how much closer they move (units).
KERNING = {"Tr": 0.12, "Ve": 0.1, "Ta": 0.1, "rs": 0.05}


def advanceOf(text, i, size, stroke, tracking):
    step = GLYPHS[text[i]][0] * size + tracking * size + stroke
    if i + 1 < len(text):
        step -= KERNING.get(text[i:i + 2], 0) * size
    return step


def textWidth(text, size, stroke, tracking):
    return sum(advanceOf(text, i, size, stroke, tracking) for i in range(len(text) - 1)) + \
        GLYPHS[text[-1]][0] * size + stroke


def drawText(canvas, text, left, baseline, size, stroke, colour, tracking):
    """size: pixels per unit (the cap height); stroke: line width in pixels; tracking: the gap
    between letters beyond their strokes, in units."""
    half = stroke / 2
    x = left + half
    for i, c in enumerate(text):
        advance, lines = GLYPHS[c]
        segments = []
        for line in lines:
            points = [(x + px * size, baseline - py * size) for px, py in line]
            if len(points) == 1:
                points = points * 2
            segments += [(*points[i], *points[i + 1]) for i in range(len(points) - 1)]
        if segments:
            xs = [s[0] for s in segments] + [s[2] for s in segments]
            ys = [s[1] for s in segments] + [s[3] for s in segments]
            box = (min(xs) - stroke, min(ys) - stroke, max(xs) + stroke, max(ys) + stroke)

            def distance(px, py, segments=segments):
                return min(segmentDistance(px, py, *s) for s in segments) - half

            canvas.paint(distance, box, colour)
        x += advanceOf(text, i, size, stroke, tracking)


def speechBubble(cx, cy, halfWidth, halfHeight, tail):
    body = roundedRect(cx, cy, halfWidth, halfHeight, 16)
    return union(body, polygon(tail))


def projectVersion():
    """The version in the project's CMakeLists.txt, which the program's caption shows too."""
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "CMakeLists.txt"), encoding="utf-8") as file:
        found = re.search(r"^project\(Verbalis VERSION ([0-9.]+)", file.read(), re.MULTILINE)
    if not found:
        sys.exit("gen_splash.py: no project version in CMakeLists.txt")
    return found.group(1)


def draw():
    canvas = Canvas(WIDTH, HEIGHT)

    deep, sea, glow = hexColour("#14213d"), hexColour("#1d5f74"), hexColour("#3f93a6")

    def background(x, y):
        t = clamp(0.55 * x / WIDTH + 0.45 * y / HEIGHT)
        colour = mix(deep, sea, t * t * (3 - 2 * t))
        light = clamp(1 - math.hypot(x - 150, y - 130) / 230)
        return mix(colour, glow, 0.35 * light * light)

    canvas.fill(background)

    # Ruled lines across the bottom, like the lines of a file.
    for y in range(236, HEIGHT, 9):
        canvas.paint(lambda px, py, y=y: abs(py - y) - 0.5, (0, y - 2, WIDTH, y + 2),
                     hexColour("#ffffff"), alpha=0.05)

    shadow = (0.0, 0.0, 0.0)
    paper, slate = hexColour("#f3f6fa"), hexColour("#9fb2c6")
    amber, cream = hexColour("#f2a93b"), hexColour("#fff4e0")

    back = speechBubble(100, 104, 78, 46, [(50, 138), (36, 180), (88, 140)])
    front = speechBubble(162, 170, 72, 42, [(188, 200), (218, 236), (216, 196)])
    backBox, frontBox = (8, 50, 188, 190), (78, 118, 246, 246)

    def shifted(d, dy):
        return lambda x, y: d(x, y - dy)

    canvas.paint(shifted(back, 6), (backBox[0] - 12, backBox[1], backBox[2] + 12,
                                    backBox[3] + 20), shadow, alpha=0.28, softness=9)
    canvas.paint(back, backBox, paper)
    for y, right in ((86, 152), (104, 134), (122, 162)):
        canvas.paint(roundedRect((40 + right) / 2, y, (right - 40) / 2, 3.5, 3.5),
                     (34, y - 6, right + 6, y + 6), slate)

    canvas.paint(shifted(front, 6), (frontBox[0] - 12, frontBox[1], frontBox[2] + 12,
                                     frontBox[3] + 20), shadow, alpha=0.32, softness=9)
    canvas.paint(front, frontBox, amber)
    for y, right in ((154, 216), (172, 196), (190, 206)):
        canvas.paint(roundedRect((108 + right) / 2, y, (right - 108) / 2, 3.5, 3.5),
                     (102, y - 6, right + 6, y + 6), cream, alpha=0.92)

    white = hexColour("#ffffff")
    left = 264
    drawText(canvas, "Verbalis", left, 126, 41, 5.2, white, tracking=0.09)
    drawText(canvas, "Translation editor", left, 158, 15, 2.0, hexColour("#c4e4ec"),
             tracking=0.12)
    canvas.paint(roundedRect(left + 32, 176, 31, 1.6, 1.6), (left - 2, 171, left + 70, 181),
                 amber)
    drawText(canvas, "Version " + projectVersion(), left, 202, 11.5, 1.6, hexColour("#93b9c8"),
             tracking=0.16)
    return canvas


def medianCut(pixels, count):
    """A palette of count colours for the pixels, and each distinct pixel's palette index."""
    histogram = {}
    for p in pixels:
        key = tuple(int(round(c * 255)) for c in p)
        histogram[key] = histogram.get(key, 0) + 1
    boxes = [list(histogram.items())]

    def spread(box):
        ranges = [max(c[0][i] for c in box) - min(c[0][i] for c in box) for i in range(3)]
        weight = sum(c[1] for c in box)
        return max(ranges) * math.sqrt(weight), ranges.index(max(ranges))

    while len(boxes) < count:
        candidates = [(spread(b), i) for i, b in enumerate(boxes) if len(b) > 1]
        if not candidates:
            break
        (_, channel), index = max(candidates)
        box = sorted(boxes.pop(index), key=lambda c: c[0][channel])
        half, seen = sum(c[1] for c in box) / 2, 0
        for cut, (_, weight) in enumerate(box):
            seen += weight
            if seen >= half:
                break
        cut = min(max(cut, 1), len(box) - 1)
        boxes += [box[:cut], box[cut:]]

    palette, indexOf = [], {}
    for index, box in enumerate(boxes):
        weight = sum(c[1] for c in box)
        palette.append(tuple(round(sum(c[0][i] * c[1] for c in box) / weight)
                             for i in range(3)))
        for colour, _ in box:
            indexOf[colour] = index
    while len(palette) < count:
        palette.append((0, 0, 0))
    return palette, indexOf


def bmp(width, height, palette, indices):
    stride = (width + 3) // 4 * 4
    rows = []
    for y in range(height - 1, -1, -1):  # bottom-up
        row = bytes(indices[y * width:(y + 1) * width])
        rows.append(row + b"\x00" * (stride - width))
    image = b"".join(rows)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    fileHeader = struct.pack("<2sIHHI", b"BM", offset + len(image), 0, 0, offset)
    infoHeader = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 2835, 2835,
                             len(palette), 0)
    return fileHeader + infoHeader + colours + image


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources",
                                                                 "splash.bmp")
    canvas = draw()
    palette, indexOf = medianCut(canvas.pixels, PALETTE_SIZE)
    indices = [indexOf[tuple(int(round(c * 255)) for c in p)] for p in canvas.pixels]
    with open(target, "wb") as file:
        file.write(bmp(WIDTH, HEIGHT, palette, indices))


if __name__ == "__main__":
    main()
