#!/usr/bin/env python3
"""Draws every picture of the Velmora setup program and its sample payload.

Run from anywhere:  python3 tools/art/make_art.py [--out REPO_ROOT]

It writes, with nothing but the Python standard library:
  resources/payload/*.pcx, *.PCX  monochrome pictures (PCX version 5, RLE)
  resources/payload/sample.dcx    a three-page sample fax (DCX)
  resources/payload/*.ico         icons of the application's shortcuts
  resources/art/vlminst.ico       the setup program's icon
  resources/art/modemtst.ico      the Modem Tester's icon
  resources/art/product.bmp       the product picture of the main window

The output is deterministic: the same script always writes the same bytes.

Everything is drawn with a few vector primitives (polygons, ellipses, thick
lines) and a small built-in bitmap font. Colour art is drawn several times
larger than its final size and scaled down, which smooths its edges.
"""

import argparse
import math
import os
import struct

# ---------------------------------------------------------------------------
# Bitmap font
# ---------------------------------------------------------------------------
# One glyph per line: the character, a blank, then its rows separated by "/".
# Glyphs are 5 cells wide; the capital height is 7 rows, rows 8 and 9 hold
# descenders. "#" is ink.
_FONT_SRC = r"""
  ...../...../...../...../...../...../.....
! ..#../..#../..#../..#../..#../...../..#..
" .#.#./.#.#./...../...../...../...../.....
# .#.#./.#.#./#####/.#.#./#####/.#.#./.#.#.
$ ..#../.####/#.#../.###./..#.#/####./..#..
% ##.../##..#/...#./..#../.#.../#..##/...##
& .##../#..#./#.#../.#.../#.#.#/#..#./.##.#
' ..#../..#../...../...../...../...../.....
( ...#./..#../.#.../.#.../.#.../..#../...#.
) .#.../..#../...#./...#./...#./..#../.#...
* ...../..#../#.#.#/.###./#.#.#/..#../.....
+ ...../..#../..#../#####/..#../..#../.....
, ...../...../...../...../...../.##../.##../..#../.#...
- ...../...../...../.###./...../...../.....
. ...../...../...../...../...../.##../.##..
/ ....#/....#/...#./..#../.#.../#..../#....
0 .###./#...#/#...#/#...#/#...#/#...#/.###.
1 ..#../.##../..#../..#../..#../..#../.###.
2 .###./#...#/....#/...#./..#../.#.../#####
3 #####/...#./..#../...#./....#/#...#/.###.
4 ...#./..##./.#.#./#..#./#####/...#./...#.
5 #####/#..../####./....#/....#/#...#/.###.
6 ..##./.#.../#..../####./#...#/#...#/.###.
7 #####/....#/...#./..#../.#.../.#.../.#...
8 .###./#...#/#...#/.###./#...#/#...#/.###.
9 .###./#...#/#...#/.####/....#/...#./.##..
: ...../.##../.##../...../.##../.##../.....
; ...../.##../.##../...../.##../.##../..#../.#...
< ...#./..#../.#.../#..../.#.../..#../...#.
= ...../...../#####/...../#####/...../.....
> .#.../..#../...#./....#/...#./..#../.#...
? .###./#...#/....#/...#./..#../...../..#..
@ .###./#...#/#.###/#.#.#/#.###/#..../.###.
A .###./#...#/#...#/#####/#...#/#...#/#...#
B ####./#...#/#...#/####./#...#/#...#/####.
C .###./#...#/#..../#..../#..../#...#/.###.
D ###../#..#./#...#/#...#/#...#/#..#./###..
E #####/#..../#..../####./#..../#..../#####
F #####/#..../#..../####./#..../#..../#....
G .###./#...#/#..../#.###/#...#/#...#/.####
H #...#/#...#/#...#/#####/#...#/#...#/#...#
I .###./..#../..#../..#../..#../..#../.###.
J ..###/...#./...#./...#./...#./#..#./.##..
K #...#/#..#./#.#../##.../#.#../#..#./#...#
L #..../#..../#..../#..../#..../#..../#####
M #...#/##.##/#.#.#/#.#.#/#...#/#...#/#...#
N #...#/#...#/##..#/#.#.#/#..##/#...#/#...#
O .###./#...#/#...#/#...#/#...#/#...#/.###.
P ####./#...#/#...#/####./#..../#..../#....
Q .###./#...#/#...#/#...#/#.#.#/#..#./.##.#
R ####./#...#/#...#/####./#.#../#..#./#...#
S .####/#..../#..../.###./....#/....#/####.
T #####/..#../..#../..#../..#../..#../..#..
U #...#/#...#/#...#/#...#/#...#/#...#/.###.
V #...#/#...#/#...#/#...#/#...#/.#.#./..#..
W #...#/#...#/#...#/#.#.#/#.#.#/#.#.#/.#.#.
X #...#/#...#/.#.#./..#../.#.#./#...#/#...#
Y #...#/#...#/#...#/.#.#./..#../..#../..#..
Z #####/....#/...#./..#../.#.../#..../#####
[ .###./.#.../.#.../.#.../.#.../.#.../.###.
\ #..../#..../.#.../..#../...#./....#/....#
] .###./...#./...#./...#./...#./...#./.###.
^ ..#../.#.#./#...#/...../...../...../.....
_ ...../...../...../...../...../...../#####
` .#.../..#../...../...../...../...../.....
a ...../...../.###./....#/.####/#...#/.####
b #..../#..../#.##./##..#/#...#/#...#/####.
c ...../...../.###./#..../#..../#...#/.###.
d ....#/....#/.##.#/#..##/#...#/#...#/.####
e ...../...../.###./#...#/#####/#..../.###.
f ..##./.#..#/.#.../###../.#.../.#.../.#...
g ...../...../.####/#...#/#...#/#...#/.####/....#/.###.
h #..../#..../#.##./##..#/#...#/#...#/#...#
i ..#../...../.##../..#../..#../..#../.###.
j ...#./...../..##./...#./...#./...#./...#./#..#./.##..
k #..../#..../#..#./#.#../##.../#.#../#..#.
l .##../..#../..#../..#../..#../..#../.###.
m ...../...../##.#./#.#.#/#.#.#/#.#.#/#.#.#
n ...../...../#.##./##..#/#...#/#...#/#...#
o ...../...../.###./#...#/#...#/#...#/.###.
p ...../...../####./#...#/#...#/#...#/####./#..../#....
q ...../...../.####/#...#/#...#/#...#/.####/....#/....#
r ...../...../#.##./##..#/#..../#..../#....
s ...../...../.####/#..../.###./....#/####.
t .#.../.#.../###../.#.../.#.../.#..#/..##.
u ...../...../#...#/#...#/#...#/#..##/.##.#
v ...../...../#...#/#...#/#...#/.#.#./..#..
w ...../...../#...#/#...#/#.#.#/#.#.#/.#.#.
x ...../...../#...#/.#.#./..#../.#.#./#...#
y ...../...../#...#/#...#/#...#/#...#/.####/....#/.###.
z ...../...../#####/...#./..#../.#.../#####
{ ...##/..#../..#../##.../..#../..#../...##
| ..#../..#../..#../..#../..#../..#../..#..
} ##.../..#../..#../...##/..#../..#../##...
~ ...../...../.#.../#.#.#/...#./...../.....
"""

GLYPH_W, GLYPH_ROWS, ADVANCE, LINE_PITCH = 5, 9, 6, 11


def _parse_font(src):
    glyphs = {}
    for line in src.split("\n"):
        if len(line) < 3:
            continue
        rows = line[2:].split("/")
        grid = [[1 if ch == "#" else 0 for ch in row] for row in rows]
        while len(grid) < GLYPH_ROWS:
            grid.append([0] * GLYPH_W)
        glyphs[line[0]] = grid
    return glyphs


GLYPHS = _parse_font(_FONT_SRC)


def _scale2x(grid):
    """One pass of the Scale2x rule: doubles a binary grid and rounds off its
    staircase diagonals, so that enlarged text does not look blocky."""
    h, w = len(grid), len(grid[0])
    out = [[0] * (w * 2) for _ in range(h * 2)]
    for y in range(h):
        for x in range(w):
            p = grid[y][x]
            a = grid[y - 1][x] if y > 0 else 0
            d = grid[y + 1][x] if y < h - 1 else 0
            c = grid[y][x - 1] if x > 0 else 0
            b = grid[y][x + 1] if x < w - 1 else 0
            if c == a and c != d and a != b:
                e0 = c
            else:
                e0 = p
            e1 = b if (a == b and a != c and b != d) else p
            e2 = c if (d == c and d != b and c != a) else p
            e3 = b if (b == d and b != a and d != c) else p
            out[2 * y][2 * x], out[2 * y][2 * x + 1] = e0, e1
            out[2 * y + 1][2 * x], out[2 * y + 1][2 * x + 1] = e2, e3
    return out


_glyph_cache = {}
_NO_BOLD = "MWmw@#%&"  # too crowded to thicken: they keep their strokes


def glyph_grid(ch, smooth, bold):
    """The glyph of ch with one empty cell around it, made bold (one column
    wider) if asked, then smoothed `smooth` times."""
    key = (ch, smooth, bold)
    if key not in _glyph_cache:
        g = GLYPHS.get(ch, GLYPHS["?"])
        w = GLYPH_W + (1 if bold else 0)
        grid = [[0] * (w + 2) for _ in range(GLYPH_ROWS + 2)]
        thicken = bold and ch not in _NO_BOLD
        for y in range(GLYPH_ROWS):
            for x in range(GLYPH_W):
                if g[y][x]:
                    grid[y + 1][x + 1] = 1
                    if thicken:
                        grid[y + 1][x + 2] = 1
        for _ in range(smooth):
            grid = _scale2x(grid)
        _glyph_cache[key] = grid
    return _glyph_cache[key]


def text_width(s, cell, bold=False, spacing=0.0):
    adv = ADVANCE + (1 if bold else 0) + spacing
    return max(0.0, (len(s) * adv - (adv - GLYPH_W - (1 if bold else 0))) * cell)


# Title lettering: a few letters drawn as strokes, for the product picture.
# Units: the capital height is 1, y grows downwards, the baseline is y = 1
# and the x-height line y = 0.32. Each entry: advance width, strokes; a
# stroke is ("l", x0, y0, x1, y1), ("p", points) or an elliptic arc
# ("a", cx, cy, rx, ry, from_deg, to_deg) with angles clockwise from +x.
_XH = 0.32
_B_TOP = [("l", 0, 0, 0.28, 0), ("a", 0.28, 0.24, 0.26, 0.24, -90, 90), ("l", 0.28, 0.48, 0, 0.48)]
_P_BOWL = [("l", 0, 0, 0.3, 0), ("a", 0.3, 0.27, 0.28, 0.27, -90, 90), ("l", 0.3, 0.54, 0, 0.54)]
STROKE_FONT = {
    "A": (0.72, [("p", [(0, 1), (0.36, 0), (0.72, 1)]), ("l", 0.14, 0.64, 0.58, 0.64)]),
    "B": (0.6, [("l", 0, 0, 0, 1)] + _B_TOP + [("a", 0.3, 0.74, 0.29, 0.26, -90, 90), ("l", 0.3, 1, 0, 1)]),
    "C": (0.7, [("a", 0.4, 0.5, 0.4, 0.5, 45, 315)]),
    "D": (0.68, [("l", 0, 0, 0, 1), ("l", 0, 0, 0.2, 0), ("a", 0.2, 0.5, 0.48, 0.5, -90, 90), ("l", 0.2, 1, 0, 1)]),
    "E": (0.52, [("p", [(0.52, 0), (0, 0), (0, 1), (0.52, 1)]), ("l", 0, 0.48, 0.44, 0.48)]),
    "F": (0.52, [("p", [(0.54, 0), (0, 0), (0, 1)]), ("l", 0, 0.48, 0.44, 0.48)]),
    "G": (0.8, [("a", 0.4, 0.5, 0.4, 0.5, 0, 318), ("l", 0.46, 0.5, 0.8, 0.5)]),
    "H": (0.66, [("l", 0, 0, 0, 1), ("l", 0.66, 0, 0.66, 1), ("l", 0, 0.5, 0.66, 0.5)]),
    "I": (0.0, [("l", 0, 0, 0, 1)]),
    "J": (0.5, [("l", 0.5, 0, 0.5, 0.72), ("a", 0.25, 0.72, 0.25, 0.28, 0, 165)]),
    "K": (0.6, [("l", 0, 0, 0, 1), ("l", 0.6, 0, 0, 0.62), ("l", 0.2, 0.44, 0.62, 1)]),
    "L": (0.5, [("p", [(0, 0), (0, 1), (0.5, 1)])]),
    "M": (0.84, [("p", [(0, 1), (0, 0), (0.42, 0.72), (0.84, 0), (0.84, 1)])]),
    "N": (0.68, [("p", [(0, 1), (0, 0), (0.68, 1), (0.68, 0)])]),
    "O": (0.9, [("a", 0.45, 0.5, 0.45, 0.5, 0, 360)]),
    "P": (0.58, [("l", 0, 0, 0, 1)] + _P_BOWL),
    "Q": (0.9, [("a", 0.45, 0.5, 0.45, 0.5, 0, 360), ("l", 0.56, 0.72, 0.9, 1.02)]),
    "R": (0.6, [("l", 0, 0, 0, 1)] + _P_BOWL + [("l", 0.28, 0.54, 0.6, 1)]),
    "S": (0.6, [("a", 0.3, 0.25, 0.27, 0.25, 90, 330), ("a", 0.3, 0.75, 0.3, 0.25, -90, 150)]),
    "T": (0.64, [("l", 0, 0, 0.64, 0), ("l", 0.32, 0, 0.32, 1)]),
    "U": (0.64, [("l", 0, 0, 0, 0.66), ("a", 0.32, 0.66, 0.32, 0.34, 180, 0), ("l", 0.64, 0.66, 0.64, 0)]),
    "V": (0.74, [("p", [(0, 0), (0.37, 1), (0.74, 0)])]),
    "W": (1.0, [("p", [(0, 0), (0.22, 1), (0.5, 0.3), (0.78, 1), (1.0, 0)])]),
    "X": (0.66, [("l", 0, 0, 0.66, 1), ("l", 0.66, 0, 0, 1)]),
    "Y": (0.66, [("l", 0, 0, 0.33, 0.5), ("l", 0.66, 0, 0.33, 0.5), ("l", 0.33, 0.5, 0.33, 1)]),
    "Z": (0.6, [("p", [(0, 0), (0.6, 0), (0, 1), (0.6, 1)])]),
    "e": (0.64, [("l", 0.02, 0.66, 0.62, 0.66), ("a", 0.32, 0.66, 0.3, 0.34, 0, -318)]),
    "l": (0.0, [("l", 0, 0, 0, 1)]),
    "m": (0.86, [("l", 0, _XH, 0, 1), ("a", 0.215, 0.53, 0.215, 0.21, 180, 360), ("l", 0.43, 0.53, 0.43, 1),
                 ("a", 0.645, 0.53, 0.215, 0.21, 180, 360), ("l", 0.86, 0.53, 0.86, 1)]),
    "o": (0.66, [("a", 0.33, 0.66, 0.33, 0.34, 0, 360)]),
    "r": (0.4, [("l", 0, _XH, 0, 1), ("a", 0.3, 0.6, 0.3, 0.28, 180, 290)]),
    "a": (0.64, [("a", 0.31, 0.66, 0.31, 0.34, 0, 360), ("l", 0.64, _XH, 0.64, 1)]),
    "x": (0.6, [("l", 0, _XH, 0.6, 1), ("l", 0.6, _XH, 0, 1)]),
    "f": (0.42, [("a", 0.42, 0.22, 0.28, 0.2, 180, 290), ("l", 0.14, 0.22, 0.14, 1), ("l", 0, _XH, 0.4, _XH)]),
    "t": (0.42, [("l", 0.14, 0.08, 0.14, 0.8), ("a", 0.36, 0.8, 0.22, 0.2, 180, 100), ("l", 0, _XH, 0.4, _XH)]),
    "w": (0.9, [("p", [(0, _XH), (0.22, 1), (0.45, 0.46), (0.68, 1), (0.9, _XH)])]),
    " ": (0.3, []),
}


def stroke_text_width(s, height, weight, gap=0.24):
    w = sum(STROKE_FONT[ch][0] + weight + gap for ch in s) - gap
    return w * height


def stroke_fit(s, height, width, weight, gap=0.24):
    """The largest capital height up to `height` at which s fits in width."""
    return min(height, width / stroke_text_width(s, 1.0, weight, gap))


def stroke_text_centered(c, cx, y, s, height, weight, col, gap=0.24):
    return stroke_text(c, cx - stroke_text_width(s, height, weight, gap) / 2, y, s, height, weight, col, gap)


def stroke_text(c, x, y, s, height, weight, col, gap=0.24):
    """Draws s with stroke letters of capital height `height` (logical units)
    and stroke width weight * height; (x, y) is the top of the capitals."""
    t = weight * height
    x += t / 2
    for ch in s:
        adv, strokes = STROKE_FONT[ch]
        for st in strokes:
            if st[0] == "l":
                c.line(x + st[1] * height, y + st[2] * height, x + st[3] * height, y + st[4] * height, t, col)
            elif st[0] == "p":
                c.polyline([(x + px * height, y + py * height) for px, py in st[1]], t, col)
            else:
                _, cx, cy, rx, ry, a0, a1 = st
                cx, cy, rx, ry = x + cx * height, y + cy * height, rx * height, ry * height
                c.arc(cx, cy, rx, ry, a0, a1, t, col)
                if abs(a1 - a0) < 360:
                    for a in (a0, a1):
                        c.ellipse(cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a)),
                                  t / 2, t / 2, col)
        x += (adv + weight + gap) * height
    return x


# ---------------------------------------------------------------------------
# Raster canvas
# ---------------------------------------------------------------------------
class Canvas:
    """A raster of w x h pixels: ints (0 paper, 1 ink) for monochrome art, or
    (r, g, b, a) tuples for colour art.

    Drawing takes logical coordinates; a view (ox, oy, k) maps a logical point
    (x, y) to the pixel position (ox + x*k, oy + y*k). Pixel (i, j) covers the
    square [i, i+1) x [j, j+1); a shape covers a pixel when it covers the
    pixel's centre. A colour may be a callable f(x, y, old) of the logical
    position and the pixel's current value, for gradients and blending.
    """

    def __init__(self, w, h, bg, k=1.0):
        self.w, self.h = w, h
        self.px = [bg] * (w * h)
        self.ox, self.oy, self.k = 0.0, 0.0, float(k)

    # -- views --------------------------------------------------------------
    def set_view(self, ox=0.0, oy=0.0, k=1.0):
        self.ox, self.oy, self.k = float(ox), float(oy), float(k)

    def get_view(self):
        return (self.ox, self.oy, self.k)

    # -- spans ---------------------------------------------------------------
    def _span(self, py, xa, xb, col):
        if xa < 0:
            xa = 0
        if xb > self.w:
            xb = self.w
        if xb <= xa or py < 0 or py >= self.h:
            return
        base = py * self.w
        if callable(col):
            k, ox, oy = self.k, self.ox, self.oy
            ly = (py + 0.5 - oy) / k
            px = self.px
            for i in range(xa, xb):
                px[base + i] = col((i + 0.5 - ox) / k, ly, px[base + i])
        else:
            self.px[base + xa:base + xb] = [col] * (xb - xa)

    # -- filled shapes ---------------------------------------------------------
    def polygon(self, contours, col):
        """Fills one polygon or several (a list of point lists) by the
        even-odd rule, so an inner contour cuts a hole."""
        if contours and not isinstance(contours[0][0], (list, tuple)):
            contours = [contours]
        k, ox, oy = self.k, self.ox, self.oy
        edges = []
        ymin, ymax = float("inf"), float("-inf")
        for c in contours:
            pts = [(ox + x * k, oy + y * k) for x, y in c]
            n = len(pts)
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                if y0 != y1:
                    edges.append((x0, y0, x1, y1))
                ymin, ymax = min(ymin, y0), max(ymax, y0)
        if not edges:
            return
        y_first = max(0, int(math.floor(ymin - 0.5)))
        y_last = min(self.h - 1, int(math.ceil(ymax)))
        for py in range(y_first, y_last + 1):
            yc = py + 0.5
            xs = []
            for x0, y0, x1, y1 in edges:
                if (y0 <= yc < y1) or (y1 <= yc < y0):
                    xs.append(x0 + (yc - y0) * (x1 - x0) / (y1 - y0))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                xa = int(math.ceil(xs[i] - 0.5))
                xb = int(math.ceil(xs[i + 1] - 0.5))
                self._span(py, xa, xb, col)

    def rect(self, x0, y0, x1, y1, col):
        self.polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], col)

    def frame(self, x0, y0, x1, y1, t, col):
        """Rectangle outline of thickness t, inside the given box."""
        self.polygon([rect_pts(x0, y0, x1, y1), rect_pts(x0 + t, y0 + t, x1 - t, y1 - t)], col)

    def ellipse(self, cx, cy, rx, ry, col):
        self.polygon(ellipse_pts(cx, cy, rx, ry), col)

    def ring(self, cx, cy, rx, ry, t, col):
        self.polygon([ellipse_pts(cx, cy, rx, ry), ellipse_pts(cx, cy, rx - t, ry - t)], col)

    def rrect(self, x0, y0, x1, y1, r, col):
        self.polygon(rrect_pts(x0, y0, x1, y1, r), col)

    def rrect_frame(self, x0, y0, x1, y1, r, t, col):
        self.polygon([rrect_pts(x0, y0, x1, y1, r),
                      rrect_pts(x0 + t, y0 + t, x1 - t, y1 - t, max(0.0, r - t))], col)

    # -- strokes -------------------------------------------------------------
    def line(self, x0, y0, x1, y1, t, col, caps=True):
        """A stroke of width t; round caps when caps is set."""
        dx, dy = x1 - x0, y1 - y0
        n = math.hypot(dx, dy)
        if n > 0:
            nx, ny = -dy / n * t / 2, dx / n * t / 2
            self.polygon([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny),
                          (x1 - nx, y1 - ny), (x0 - nx, y0 - ny)], col)
        if caps:
            self.ellipse(x0, y0, t / 2, t / 2, col)
            self.ellipse(x1, y1, t / 2, t / 2, col)

    def polyline(self, pts, t, col, closed=False):
        seq = list(pts) + ([pts[0]] if closed else [])
        for i in range(len(seq) - 1):
            self.line(seq[i][0], seq[i][1], seq[i + 1][0], seq[i + 1][1], t, col)

    def arc(self, cx, cy, rx, ry, a0, a1, t, col):
        """Stroke along an elliptic arc from angle a0 to a1 (degrees,
        clockwise on screen from the +x axis)."""
        outer = arc_pts(cx, cy, rx + t / 2, ry + t / 2, a0, a1)
        inner = arc_pts(cx, cy, rx - t / 2, ry - t / 2, a1, a0)
        self.polygon(outer + inner, col)

    # -- text ------------------------------------------------------------------
    def text(self, x, y, s, cell, col, smooth=2, bold=False, spacing=0.0):
        """Draws s with its top-left corner at (x, y); one font cell is
        `cell` logical units. Returns the x after the last character."""
        sub = cell / (1 << smooth)
        adv = (ADVANCE + (1 if bold else 0) + spacing) * cell
        pad = (1 << smooth)
        for ch in s:
            if ch != " ":
                grid = glyph_grid(ch, smooth, bold)
                for gy, row in enumerate(grid):
                    gx = 0
                    n = len(row)
                    while gx < n:
                        if row[gx]:
                            start = gx
                            while gx < n and row[gx]:
                                gx += 1
                            self.rect(x + (start - pad) * sub, y + (gy - pad) * sub,
                                      x + (gx - pad) * sub, y + (gy + 1 - pad) * sub, col)
                        else:
                            gx += 1
            x += adv
        return x

    def text_centered(self, cx, y, s, cell, col, smooth=2, bold=False, spacing=0.0):
        w = text_width(s, cell, bold, spacing)
        return self.text(cx - w / 2, y, s, cell, col, smooth, bold, spacing)

    # -- whole-canvas operations --------------------------------------------
    def rotated(self, degrees, bg):
        """A copy turned about its centre (nearest neighbour)."""
        out = Canvas(self.w, self.h, bg)
        a = math.radians(degrees)
        ca, sa = math.cos(a), math.sin(a)
        cx, cy = self.w / 2, self.h / 2
        for y in range(self.h):
            for x in range(self.w):
                rx, ry = x + 0.5 - cx, y + 0.5 - cy
                sx = int(math.floor(ca * rx + sa * ry + cx))
                sy = int(math.floor(-sa * rx + ca * ry + cy))
                if 0 <= sx < self.w and 0 <= sy < self.h:
                    out.px[y * self.w + x] = self.px[sy * self.w + sx]
        return out

    def downsample(self, f):
        """Averages f x f blocks of an RGBA canvas. Colour is weighted by
        alpha so that transparent pixels do not darken edges."""
        ow, oh = self.w // f, self.h // f
        out = Canvas(ow, oh, (0, 0, 0, 0))
        n = f * f
        px, w = self.px, self.w
        for oy in range(oh):
            acc = [[0, 0, 0, 0] for _ in range(ow)]
            for sy in range(oy * f, oy * f + f):
                row = sy * w
                for ox in range(ow):
                    a = acc[ox]
                    for sx in range(ox * f, ox * f + f):
                        r, g, b, al = px[row + sx]
                        a[0] += r * al
                        a[1] += g * al
                        a[2] += b * al
                        a[3] += al
            for ox in range(ow):
                r, g, b, al = acc[ox]
                if al:
                    v = (int(r / al + 0.5), int(g / al + 0.5), int(b / al + 0.5), int(al / n + 0.5))
                else:
                    v = (0, 0, 0, 0)
                out.px[oy * ow + ox] = v
        return out


# -- point lists -----------------------------------------------------------------
def rect_pts(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def arc_pts(cx, cy, rx, ry, a0, a1, steps=None):
    if steps is None:
        steps = max(8, int(abs(a1 - a0) / 4))
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps)))
            for i in range(steps + 1)]


def ellipse_pts(cx, cy, rx, ry, steps=96):
    return [(cx + rx * math.cos(2 * math.pi * i / steps),
             cy + ry * math.sin(2 * math.pi * i / steps)) for i in range(steps)]


def rellipse_pts(cx, cy, rx, ry, deg, steps=64):
    a = math.radians(deg)
    ca, sa = math.cos(a), math.sin(a)
    pts = []
    for i in range(steps):
        t = 2 * math.pi * i / steps
        x, y = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + x * ca - y * sa, cy + x * sa + y * ca))
    return pts


def rrect_pts(x0, y0, x1, y1, r):
    if r <= 0:
        return rect_pts(x0, y0, x1, y1)
    return (arc_pts(x1 - r, y0 + r, r, r, -90, 0, 12) + arc_pts(x1 - r, y1 - r, r, r, 0, 90, 12)
            + arc_pts(x0 + r, y1 - r, r, r, 90, 180, 12) + arc_pts(x0 + r, y0 + r, r, r, 180, 270, 12))


def bezier_pts(p0, p1, p2, p3, steps=24):
    out = []
    for i in range(steps + 1):
        t = i / steps
        u = 1 - t
        out.append((u * u * u * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t * t * t * p3[0],
                    u * u * u * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t * t * t * p3[1]))
    return out


def path_pts(start, *curves):
    """A closed outline from cubic curves: each curve is (c1, c2, end)."""
    pts = [start]
    cur = start
    for c1, c2, end in curves:
        pts.extend(bezier_pts(cur, c1, c2, end)[1:])
        cur = end
    return pts


# -- colours -----------------------------------------------------------------
def rgb(h, a=255):
    return ((h >> 16) & 255, (h >> 8) & 255, h & 255, a)


def mix(c0, c1, t):
    t = 0.0 if t < 0 else 1.0 if t > 1 else t
    return tuple(int(round(c0[i] + (c1[i] - c0[i]) * t)) for i in range(4))


def vgrad(y0, y1, c0, c1):
    return lambda x, y, old: mix(c0, c1, (y - y0) / (y1 - y0))


def hgrad(x0, x1, c0, c1):
    return lambda x, y, old: mix(c0, c1, (x - x0) / (x1 - x0))


def lgrad(p0, p1, c0, c1):
    """Linear gradient along the direction p0 -> p1."""
    dx, dy = p1[0] - p0[0], p1[1] - p0[1]
    n2 = dx * dx + dy * dy
    return lambda x, y, old: mix(c0, c1, ((x - p0[0]) * dx + (y - p0[1]) * dy) / n2)


def rgrad(cx, cy, r, c0, c1):
    return lambda x, y, old: mix(c0, c1, math.hypot(x - cx, y - cy) / r)


def blend(col, alpha):
    """Paints col over the existing pixel with the given opacity."""
    def f(x, y, old):
        if old[3] == 0:
            return (col[0], col[1], col[2], int(round(255 * alpha)))
        return mix(old, (col[0], col[1], col[2], old[3]), alpha)
    return f


# Velmora's colours
VEL_DEEP = rgb(0x12306E)
VEL_BLUE = rgb(0x1F4FA8)
VEL_LIGHT = rgb(0x4C8BE0)
VEL_SKY = rgb(0xA9CBF5)
VEL_ACCENT = rgb(0xF29A2E)
VEL_ACCENT_DARK = rgb(0xC76A10)
WHITE = rgb(0xFFFFFF)
CLEAR = (0, 0, 0, 0)
WIN_GREY = rgb(0xC0C0C0)
INK, PAPER = 1, 0


# ---------------------------------------------------------------------------
# File writers
# ---------------------------------------------------------------------------
def _pcx_rle_line(data):
    out = bytearray()
    i, n = 0, len(data)
    while i < n:
        v = data[i]
        run = 1
        while i + run < n and run < 63 and data[i + run] == v:
            run += 1
        if run > 1 or v >= 0xC0:
            out.append(0xC0 | run)
        out.append(v)
        i += run
    return out


_BIT_CHARS = bytes.maketrans(b"\x00\x01", b"10")  # ink is a 0 bit (black)


def pcx_bytes(c, dpi=(200, 200)):
    """Monochrome PCX version 5: one plane, 1 bit per pixel, RLE. Bit 1 is
    white and bit 0 black, as the two-colour header palette says."""
    bpl = (c.w + 7) // 8
    bpl += bpl & 1
    pad_bits = bpl * 8 - c.w
    palette = bytes([0, 0, 0, 255, 255, 255]) + bytes(42)
    header = struct.pack("<BBBBHHHHHH48sBBHHHH54s", 0x0A, 5, 1, 1, 0, 0, c.w - 1, c.h - 1,
                         dpi[0], dpi[1], palette, 0, 1, bpl, 1, 0, 0, bytes(54))
    assert len(header) == 128
    body = bytearray()
    for y in range(c.h):
        row = bytes(c.px[y * c.w:(y + 1) * c.w]).translate(_BIT_CHARS) + b"1" * pad_bits
        body += _pcx_rle_line(int(row, 2).to_bytes(bpl, "big"))
    return header + bytes(body)


def dcx_bytes(pages):
    """DCX: the signature, a table of 1024 page offsets ended by a zero
    entry, then the pages as complete PCX files."""
    table_size = 4 + 4 * 1024
    offsets, blobs, pos = [], [], table_size
    for p in pages:
        offsets.append(pos)
        blobs.append(p)
        pos += len(p)
    assert len(offsets) < 1024
    table = offsets + [0] * (1024 - len(offsets))
    return struct.pack("<I", 0x3ADE68B1) + struct.pack("<1024I", *table) + b"".join(blobs)


def _and_mask(img, opaque):
    """1-bit mask rows, bottom-up, each padded to 32 bits; 1 = transparent."""
    stride = ((img.w + 31) // 32) * 4
    out = bytearray()
    for y in range(img.h - 1, -1, -1):
        bits = "".join("0" if opaque(img.px[y * img.w + x]) else "1" for x in range(img.w))
        bits += "0" * (stride * 8 - img.w)
        out += int(bits, 2).to_bytes(stride, "big")
    return bytes(out)


def _ico_image_32(img):
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    xor = bytearray()
    for y in range(img.h - 1, -1, -1):
        for x in range(img.w):
            r, g, b, a = img.px[y * img.w + x]
            xor += bytes((b, g, r, a))
    return info + bytes(xor) + _and_mask(img, lambda p: p[3] >= 128)


def _palette_for(img, limit=256):
    """A palette of at most `limit` entries for the opaque pixels: exact when
    they have few colours, otherwise averaged over ever coarser buckets."""
    opaque = [p[:3] for p in img.px if p[3] >= 128]
    shift = 0
    while True:
        buckets = {}
        for c in opaque:
            key = (c[0] >> shift, c[1] >> shift, c[2] >> shift)
            s = buckets.setdefault(key, [0, 0, 0, 0])
            s[0] += c[0]
            s[1] += c[1]
            s[2] += c[2]
            s[3] += 1
        if len(buckets) <= limit - 1:
            break
        shift += 1
    keys = sorted(buckets)
    palette = [(0, 0, 0)] + [tuple(int(round(buckets[k][i] / buckets[k][3])) for i in range(3)) for k in keys]
    index = {k: i + 1 for i, k in enumerate(keys)}
    return palette, index, shift


def _ico_image_8(img):
    """256-colour version of an image, for Windows versions without alpha
    icons. Semi-transparent pixels become either opaque or transparent."""
    palette, index, shift = _palette_for(img)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h * 2, 1, 8, 0, 0, 0, 0, 256, 0)
    pal = bytearray()
    for r, g, b in palette + [(0, 0, 0)] * (256 - len(palette)):
        pal += bytes((b, g, r, 0))
    stride = (img.w + 3) & ~3
    xor = bytearray()
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b, a = img.px[y * img.w + x]
            row.append(index[(r >> shift, g >> shift, b >> shift)] if a >= 128 else 0)
        xor += row + bytes(stride - img.w)
    return info + bytes(pal) + bytes(xor) + _and_mask(img, lambda p: p[3] >= 128)


def ico_bytes(images):
    """An icon file holding each image twice: 32-bit with alpha and 8-bit
    with a palette. Entries go from small to large, colour-rich first."""
    entries = []
    for img in sorted(images, key=lambda i: i.w):
        entries.append((img, 32, _ico_image_32(img)))
        entries.append((img, 8, _ico_image_8(img)))
    head = struct.pack("<HHH", 0, 1, len(entries))
    pos = 6 + 16 * len(entries)
    dir_bytes, data = bytearray(), bytearray()
    for img, bpp, blob in entries:
        dir_bytes += struct.pack("<BBBBHHII", img.w % 256, img.h % 256, 0, 0, 1, bpp, len(blob), pos)
        data += blob
        pos += len(blob)
    return head + bytes(dir_bytes) + bytes(data)


def bmp_bytes(img):
    """24-bit bottom-up Windows bitmap; alpha is dropped."""
    stride = (img.w * 3 + 3) & ~3
    pixels = bytearray()
    for y in range(img.h - 1, -1, -1):
        row = bytearray()
        for x in range(img.w):
            r, g, b = img.px[y * img.w + x][:3]
            row += bytes((b, g, r))
        pixels += row + bytes(stride - img.w * 3)
    info = struct.pack("<IiiHHIIiiII", 40, img.w, img.h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + bytes(pixels)


def render_icon(draw, size, ss=8, units=32.0):
    """Draws an icon design (in a units x units space) at size x size pixels
    with ss x ss samples per pixel."""
    c = Canvas(size * ss, size * ss, CLEAR)
    c.set_view(0, 0, size * ss / units)
    draw(c, size)
    return c.downsample(ss)


# ---------------------------------------------------------------------------
# Icons (designed on a 32 x 32 grid)
# ---------------------------------------------------------------------------
def _page(c, x0, y0, x1, y1, fold, small):
    """A white sheet with a folded top-right corner and a grey edge."""
    edge = rgb(0x5A6B80)
    outline = [(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)]
    c.polygon(outline, edge)
    t = 1.6 if small else 1.1
    inner = [(x0 + t, y0 + t), (x1 - fold - t * 0.4, y0 + t), (x1 - t, y0 + fold + t * 0.4),
             (x1 - t, y1 - t), (x0 + t, y1 - t)]
    c.polygon(inner, vgrad(y0, y1, WHITE, rgb(0xE4EAF2)))
    c.polygon([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], rgb(0xC9D3E0))
    c.polyline([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], t * 0.8, edge)


def icon_readme(c, size):
    if size <= 16:
        # on the 16 x 16 grid one pixel is two units: keep edges on whole pixels
        edge = rgb(0x5A6B80)
        c.polygon([(4, 2), (20, 2), (28, 10), (28, 30), (4, 30)], edge)
        c.polygon([(6, 4), (18, 4), (18, 12), (26, 12), (26, 28), (6, 28)], WHITE)
        c.polygon([(20, 4), (26, 10), (20, 10)], rgb(0xC9D3E0))
        c.rect(8, 8, 16, 10, rgb(0x2E5FAF))
        for i, y in enumerate((14, 18, 22)):
            c.rect(8, y, 24 if i != 2 else 18, y + 2, rgb(0x7D8A9C))
        return
    _page(c, 5, 1.5, 27, 30.5, 7, False)
    c.rect(8.5, 7.5, 17, 9.5, rgb(0x2E5FAF))
    for i, y in enumerate((12.5, 15.5, 18.5, 21.5, 24.5)):
        c.rect(8.5, y, (24 if i != 4 else 18), y + 1.4, rgb(0x7D8A9C))


_X_16 = ("##..##", ".####.", "..##..", "..##..", ".####.", "##..##")


def _pixel_x(c, cx, cy, col):
    """A bold X of whole pixels on the 16 x 16 grid, centred on the pixel
    corner (cx, cy)."""
    for j, row in enumerate(_X_16):
        for i, ch in enumerate(row):
            if ch == "#":
                px, py = cx - 3 + i, cy - 3 + j
                c.rect(px * 2, py * 2, px * 2 + 2, py * 2 + 2, col)


def icon_q_a(c, size):
    small = size <= 16
    # speech bubble
    body = rrect_pts(1.5, 2, 30.5, 24, 6)
    tail = [(8, 22), (6, 30.5), (15, 23)]
    c.polygon(body, rgb(0x1B4F9C))
    c.polygon(tail, rgb(0x1B4F9C))
    c.polygon(rrect_pts(3, 3.5, 29, 22.5, 4.8), vgrad(3, 23, rgb(0x5EA0EE), rgb(0x2561BC)))
    c.polygon([(8.6, 21.5), (7.8, 27.6), (13.2, 22.4)], rgb(0x2561BC))
    # question mark, drawn as strokes so it stays bold at 16 x 16
    t = 4.2 if small else 3.4
    col = WHITE
    c.arc(16, 10, 5.2, 4.4, 180, 360 + 40, t, col)
    c.line(16 + 5.2 * math.cos(math.radians(40)), 10 + 4.4 * math.sin(math.radians(40)), 16, 15.4, t, col)
    c.line(16, 15.4, 16, 16.6, t, col)
    c.ellipse(16, 20.4, t * 0.62, t * 0.62, col)


def icon_manual(c, size):
    small = size <= 16
    # page block seen at the bottom and right of the cover
    c.polygon([(6, 3), (27, 3), (29.5, 5.5), (29.5, 30), (8.5, 30), (6, 27.5)], rgb(0x6B4A2B))
    c.polygon([(8.5, 5.5), (29, 5.5), (29, 29.2), (8.5, 29.2)], rgb(0xF3EBD6))
    if not small:
        for y in (26.2, 27.4, 28.5):
            c.line(9.5, y, 28.3, y, 0.35, rgb(0xC8B891), caps=False)
    # cover with spine
    c.polygon(rect_pts(3, 1.5, 26.5, 27), rgb(0x5A1018))
    c.polygon(rect_pts(3.8, 2.2, 25.7, 26.2), lgrad((4, 2), (26, 26), rgb(0xC23A3A), rgb(0x7E1820)))
    c.rect(3.8, 2.2, 7.6, 26.2, lgrad((3.8, 0), (7.6, 0), rgb(0x6E1219), rgb(0x9E2A2E)))
    c.line(7.8, 2.2, 7.8, 26.2, 0.7 if not small else 1.2, rgb(0x4A0B10), caps=False)
    # gold title label
    gold = rgb(0xF2C14E)
    c.rect(11, 6.5, 23, 13.5, gold)
    c.rect(12, 7.5, 22, 12.5, rgb(0xFFE39A))
    if small:
        c.rect(12.5, 9, 21.5, 11, rgb(0x7E1820))
    else:
        c.rect(13, 8.8, 21, 9.8, rgb(0x7E1820))
        c.rect(13, 10.8, 19, 11.6, rgb(0x7E1820))
        c.rect(11, 19.5, 23, 20.5, gold)


def icon_tutorial(c, size):
    small = size <= 16
    navy, navy2 = rgb(0x14213D), rgb(0x2E3F66)
    # cap under the board
    band = [(8, 14.5), (24, 14.5), (24, 22)] + arc_pts(16, 22, 8, 3.2, 0, 180, 16) + [(8, 22)]
    c.polygon(band, navy)
    c.polygon([(9, 15)] + [(23, 15), (23, 21.4)] + arc_pts(16, 21.4, 7, 2.5, 0, 180, 16) + [(9, 21.4)],
              hgrad(9, 23, navy2, navy))
    # board
    c.polygon([(16, 4), (31, 11.5), (16, 19), (1, 11.5)], navy)
    c.polygon([(16, 5.3), (28.6, 11.5), (16, 17.7), (3.4, 11.5)], lgrad((16, 5), (16, 18), rgb(0x3A5185), navy))
    # button and tassel
    gold, gold2 = rgb(0xF4B41A), rgb(0xB07800)
    t = 1.6 if small else 1.0
    c.line(16, 11.5, 26, 13.4, t, gold)
    c.line(26, 13.4, 26, 22.5, t, gold)
    c.polygon([(24.2, 22), (27.8, 22), (28.8, 29.5), (23.2, 29.5)], gold)
    if not small:
        for x in (24.6, 26, 27.4):
            c.line(x, 23.5, x + (x - 26) * 0.3, 29, 0.35, gold2, caps=False)
    c.ellipse(16, 11.5, 1.8, 1.1, gold)


def _modem_box(c, small, x0=2, y0=10, x1=30, y1=24, depth=5):
    """A desk modem: light top, front panel with lamps."""
    top = [(x0 + depth, y0), (x1, y0), (x1 - 1.5, y0 + depth), (x0, y0 + depth)]
    c.polygon([(x0 + depth - 0.8, y0 - 0.8), (x1 + 0.9, y0 - 0.8), (x1 + 0.9, y1 - 2),
               (x1 - 1.2, y1 + 0.8), (x0 - 0.8, y1 + 0.8), (x0 - 0.8, y0 + depth - 0.4)], rgb(0x2B3440))
    c.polygon(top, vgrad(y0, y0 + depth, rgb(0xE9EEF4), rgb(0xB9C3CF)))
    c.polygon([(x1, y0), (x1, y1 - 2.5), (x1 - 1.5, y1), (x1 - 1.5, y0 + depth)], rgb(0x6F7B8A))
    c.polygon(rect_pts(x0, y0 + depth, x1 - 1.5, y1), vgrad(y0 + depth, y1, rgb(0x8593A5), rgb(0x4B5666)))
    # vents on top
    if not small:
        for i in range(5):
            xs = x0 + depth + 11 + i * 2.2
            c.line(xs, y0 + 1.2, xs - 1.6, y0 + depth - 1.2, 0.6, rgb(0x98A3B1))
    # lamps
    lamps = [rgb(0x39E75F), rgb(0x39E75F), rgb(0xFFC233), rgb(0xFF4B3A), rgb(0x39E75F)]
    span = (x1 - 1.5 - x0)
    n = 3 if small else 5
    for i in range(n):
        cx = x0 + span * (0.22 + i * (0.58 / (n - 1)))
        cy = y0 + depth + (y1 - y0 - depth) * 0.5
        r = 1.9 if small else 1.25
        c.ellipse(cx, cy, r + 0.5, r + 0.5, rgb(0x1E242C))
        c.ellipse(cx, cy, r, r, lamps[i * (2 if small else 1) % 5])
        if not small:
            c.ellipse(cx - 0.35, cy - 0.4, r * 0.35, r * 0.35, mix(lamps[i], WHITE, 0.7))


def icon_modem(c, size):
    small = size <= 16
    # telephone cord out of the back
    if not small:
        c.polyline(bezier_pts((24, 10), (26, 4), (30, 6), (30, 2)), 1.2, rgb(0x3A3F47))
    _modem_box(c, small, 1.5, 11, 30.5, 25, 5.5)
    if not small:
        c.rect(4, 27, 9, 28.2, rgb(0x2B3440))
        c.rect(23, 27, 28, 28.2, rgb(0x2B3440))


def icon_uninstall(c, size):
    small = size <= 16
    # cardboard box with open flaps
    brown, dark, light = rgb(0xC68A45), rgb(0x8E5A24), rgb(0xE2B274)
    c.polygon([(4, 12), (20, 12), (20, 29), (4, 29)], lgrad((4, 12), (20, 29), light, brown))
    c.polygon([(20, 12), (28, 8), (28, 24), (20, 29)], dark)
    c.polygon([(4, 12), (12, 8), (28, 8), (20, 12)], rgb(0x6F4216))
    c.polygon([(4, 12), (0.5, 7), (15, 5), (12, 8)], light)
    c.polygon([(20, 12), (25, 17), (31.5, 12.5), (28, 8)], brown)
    c.polyline([(4, 12), (20, 12), (20, 29), (4, 29)], 0.8 if not small else 1.2, rgb(0x5A3510), closed=True)
    if not small:
        c.rect(9.5, 12, 14.5, 17, rgb(0xE9D3A8))
    # red badge with a white X
    r = 8.0 if not small else 8.0
    cx, cy = (23, 23.5) if not small else (24, 24)
    c.ellipse(cx, cy, r + 0.9, r + 0.9, WHITE)
    c.ellipse(cx, cy, r, r, rgb(0x9E1010))
    c.ellipse(cx, cy, r - 1, r - 1, rgrad(cx - 2.5, cy - 3, r * 1.6, rgb(0xFF5A4A), rgb(0xB51515)))
    if small:
        _pixel_x(c, 12, 12, WHITE)
        return
    d = r * 0.45
    c.line(cx - d, cy - d, cx + d, cy + d, 2.6, WHITE)
    c.line(cx - d, cy + d, cx + d, cy - d, 2.6, WHITE)


def _fax_machine_16(c):
    """The fax machine redrawn on whole pixels for 16 x 16."""
    c.rect(12, 0, 26, 14, rgb(0x51627A))
    c.rect(14, 2, 24, 14, WHITE)
    c.rect(16, 4, 22, 6, rgb(0x7D8BA0))
    c.rect(16, 8, 20, 10, rgb(0x7D8BA0))
    c.polygon([(4, 14), (28, 14), (30, 16), (30, 30), (2, 30), (2, 16)], VEL_DEEP)
    c.rect(4, 16, 28, 28, vgrad(16, 28, VEL_LIGHT, VEL_BLUE))
    c.rect(12, 14, 26, 16, rgb(0x0B1E48))
    c.rect(2, 16, 10, 30, rgb(0x1A1F29))
    c.rect(4, 14, 8, 16, rgb(0x1A1F29))
    c.rect(12, 18, 22, 20, rgb(0x9FE6C2))
    c.rect(24, 18, 28, 20, VEL_ACCENT)
    for x in (12, 16, 20, 24):
        c.rect(x, 22, x + 2, 24, rgb(0xE4ECF7))


def _fax_machine(c, small):
    """The product's icon motif: a fax machine in Velmora blue with a sheet
    coming out and a handset on its left."""
    # sheet coming out of the top slot
    c.polygon([(11.5, 1), (26, 1), (26, 14), (11.5, 14)], rgb(0x51627A))
    c.polygon([(12.3, 1.8), (25.2, 1.8), (25.2, 14), (12.3, 14)], vgrad(1, 14, WHITE, rgb(0xDCE6F2)))
    if small:
        c.rect(14, 4.5, 23.5, 6.3, rgb(0x6F7D92))
        c.rect(14, 8.5, 21, 10.3, rgb(0x6F7D92))
    else:
        for i, y in enumerate((4, 6.3, 8.6, 10.9)):
            c.rect(14, y, 23.5 if i % 3 else 20.5, y + 1, rgb(0x7D8BA0))
    # body
    c.polygon([(3, 13), (29, 13), (31, 27.5), (31, 30), (1, 30), (1, 27.5)], VEL_DEEP)
    c.polygon([(4, 14.2), (28, 14.2), (29.8, 27), (2.2, 27)], lgrad((0, 14), (0, 27), VEL_LIGHT, VEL_BLUE))
    c.rect(1, 27, 31, 30, vgrad(27, 30, VEL_BLUE, VEL_DEEP))
    c.rect(10.5, 13, 27, 15.2, rgb(0x0B1E48))
    # handset
    hs = rgb(0x1A1F29)
    c.rrect(2.2, 16, 9.2, 27.5, 2.4, hs)
    c.ellipse(5.7, 17.8, 3.6, 2.3, hs)
    c.ellipse(5.7, 25.7, 3.6, 2.3, hs)
    if not small:
        c.rrect(3.6, 18.5, 7.8, 25, 1.5, rgb(0x3A4456))
    # display and keypad
    c.rect(12, 16.6, 21, 19.6, rgb(0x0B1E48))
    c.rect(12.6, 17.2, 20.4, 19.0, rgb(0x9FE6C2))
    if small:
        c.rect(23, 16.6, 27.5, 18.8, VEL_ACCENT)
        c.rect(12.5, 21.8, 27.5, 24.5, rgb(0xDCE6F2))
    else:
        c.rect(23, 16.6, 27.5, 19.6, VEL_ACCENT)
        for row in range(2):
            for col in range(5):
                x = 12.4 + col * 3.1
                y = 21.3 + row * 2.6
                c.rect(x, y, x + 2.2, y + 1.7, rgb(0xE4ECF7))


def icon_vlminst(c, size):
    if size <= 16:
        _fax_machine_16(c)
    else:
        _fax_machine(c, False)


def icon_modemtst(c, size):
    small = size <= 16
    _modem_box(c, small, 0.5, 6, 26, 19, 4.5)
    # magnifying glass
    cx, cy, r = 20.5, 20.5, 6.6 if not small else 7.2
    c.line(cx + r * 0.7, cy + r * 0.7, 30, 30, 4.4 if not small else 5, rgb(0x3A2A1A))
    c.line(cx + r * 0.7, cy + r * 0.7, 29.4, 29.4, 2.8 if not small else 3.2, rgb(0x8A5A2B))
    c.ellipse(cx, cy, r, r, (170, 215, 255, 200))  # the lens lets the modem show through a little
    c.ellipse(cx - r * 0.3, cy - r * 0.35, r * 0.32, r * 0.22, (255, 255, 255, 230))
    c.ring(cx, cy, r + 1.1, r + 1.1, 2.2 if not small else 2.6, rgb(0x22262D))


# ---------------------------------------------------------------------------
# Product picture (480 x 344, shown centred on the grey main window)
# ---------------------------------------------------------------------------
def _quandermill_mark(c, x, y, r, ring, tail):
    """The maker's mark: a ring with a sweeping tail, like a Q."""
    c.ring(x, y, r, r, r * 0.34, ring)
    c.polygon([(x + r * 0.15, y + r * 0.35), (x + r * 0.55, y + r * 0.15),
               (x + r * 1.35, y + r * 1.15), (x + r * 0.95, y + r * 1.3)], tail)


def _disc(c, cx, cy, r):
    """A compact disc with a rainbow sheen."""
    c.ellipse(cx, cy, r + 1.2, r + 1.2, rgb(0x8A9099))

    def sheen(x, y, old):
        dx, dy = x - cx, y - cy
        d = math.hypot(dx, dy) / r
        a = math.atan2(dy, dx)
        base = 205 + 40 * math.cos(2 * a + 0.6)
        hue = (math.cos(4 * a) + 1) / 2 * (0.35 + 0.65 * d)
        rr = base - 40 * hue * (1 + math.sin(a * 2))
        gg = base - 25 * hue * (1 + math.cos(a * 3))
        bb = base + 30 * hue - 25 * (1 - hue)
        clamp = lambda v: max(0, min(255, int(v)))
        return (clamp(rr), clamp(gg), clamp(bb), 255)
    c.ellipse(cx, cy, r, r, sheen)
    c.ring(cx, cy, r * 0.36, r * 0.36, r * 0.08, rgb(0xB7BDC6))
    c.ellipse(cx, cy, r * 0.28, r * 0.28, rgb(0xDDE1E6))
    c.ellipse(cx, cy, r * 0.12, r * 0.12, WIN_GREY)
    c.ring(cx, cy, r * 0.12, r * 0.12, 0.8, rgb(0x8A9099))


def _shadow(c, pts_of, steps, col, strength):
    """Soft shadow: ever smaller shapes painted over one another."""
    for i in range(steps):
        c.polygon(pts_of(i / (steps - 1)), blend(col, strength / steps * 1.6))


def product_picture():
    ss = 3
    c = Canvas(480 * ss, 344 * ss, WIN_GREY)
    c.set_view(0, 0, ss)

    # box geometry: front face, depth offset to the upper right
    fx0, fy0, fx1, fy1 = 128, 58, 340, 322
    ddx, ddy = 46, -32
    bx1, by0 = fx1 + ddx, fy0 + ddy

    # shadow on the floor, falling to the right
    def floor(t):
        g = 14 * (1 - t)
        return [(fx0 + 10 - g, fy1 + 4 + g * 0.3), (fx1 + 4, fy1 + 4 + g * 0.3), (bx1 + 40 + g, fy1 - 22 - g * 0.2),
                (bx1 + 4 + g, fy1 - 48), (fx1, fy1 - 10)]
    _shadow(c, floor, 12, rgb(0x5A5F66), 0.55)

    _disc(c, 104, 258, 70)
    # the disc's shadow onto the box is implied by the box's dark left edge

    # top face
    top = [(fx0, fy0), (fx0 + ddx, by0), (bx1, by0), (fx1, fy0)]
    c.polygon(top, lgrad((fx0, by0), (fx1, fy0), rgb(0x8FB6EE), rgb(0x4E7FCB)))
    c.line(fx0 + ddx, by0, bx1, by0, 1.0, rgb(0xC8DCF7))
    # side face
    side = [(fx1, fy0), (bx1, by0), (bx1, fy1 + ddy), (fx1, fy1)]
    c.polygon(side, lgrad((fx1, 0), (bx1, 0), rgb(0x16357A), rgb(0x0C2150)))

    # front face: deep blue with a diagonal sheen
    def front(x, y, old):
        t = (y - fy0) / (fy1 - fy0)
        base = mix(VEL_LIGHT, VEL_DEEP, t * 1.15 - 0.05)
        u = (x - fx0) + (y - fy0) * 0.55
        band = math.exp(-((u - 120) / 46.0) ** 2) * 0.16 + math.exp(-((u - 205) / 14.0) ** 2) * 0.07
        return mix(base, WHITE, band)
    c.polygon(rect_pts(fx0, fy0, fx1, fy1), front)

    # orange band across the front and the side
    band0, band1 = 262, 287
    c.rect(fx0, band0, fx1, band1, vgrad(band0, band1, VEL_ACCENT, VEL_ACCENT_DARK))
    c.polygon([(fx1, band0), (bx1, band0 + ddy), (bx1, band1 + ddy), (fx1, band1)],
              vgrad(band0 + ddy, band1, rgb(0xB86510), rgb(0x8A4A08)))
    c.rect(fx0, band0 - 1.2, fx1, band0, rgb(0xFFD08A))
    c.text_centered((fx0 + fx1) / 2, band0 + 8, "Version 14.10.01", 1.6, rgb(0x3A1E00), smooth=2)

    # maker's mark and name at the top of the front
    _quandermill_mark(c, fx0 + 22, fy0 + 20, 7.5, WHITE, VEL_ACCENT)
    c.text(fx0 + 36, fy0 + 14.5, "QUANDERMILL", 1.55, WHITE, smooth=2, spacing=0.6)
    c.rect(fx0 + 14, fy0 + 36, fx1 - 14, fy0 + 36.8, blend(WHITE, 0.35))

    # the product's fax machine, large, with a sheet on its way out
    k = 2.9
    ox, oy = (fx0 + fx1) / 2 - 16 * k, fy0 + 44
    prev = c.get_view()
    c.set_view(ox * ss, oy * ss, k * ss)
    _fax_machine(c, False)
    c.set_view(*prev)
    # transmission arcs leaving the sheet
    for i, r in enumerate((10, 18, 26)):
        c.arc(ox + 26 * k, oy + 5 * k, r, r, -70, 10, 2.8 - i * 0.5, mix(VEL_ACCENT, WHITE, i * 0.22))

    # product name and line, with a soft drop shadow
    mid = (fx0 + fx1) / 2
    name_h, name_w = 28, 0.15
    name_y = fy0 + 147
    x = mid - stroke_text_width("Velmora", name_h, name_w) / 2
    stroke_text(c, x + 1.8, name_y + 2.2, "Velmora", name_h, name_w, blend(rgb(0x000A25), 0.45))
    stroke_text(c, x, name_y, "Velmora", name_h, name_w, WHITE)
    sub_h, sub_w = 12.5, 0.13
    x = mid - stroke_text_width("Fax Software", sub_h, sub_w) / 2
    stroke_text(c, x, name_y + 37, "Fax Software", sub_h, sub_w, VEL_SKY)
    c.text_centered(mid, band1 + 12, "send and receive faxes from any program", 1.05, rgb(0xD4E3F8), smooth=2)

    # side of the box: the mark again
    _quandermill_mark(c, fx1 + ddx * 0.5, fy0 + 40 + ddy * 0.5, 8, rgb(0x6D94D6), rgb(0x9E5A14))

    # edges: light on the front's top and right, dark outline around all
    c.line(fx0, fy0, fx1, fy0, 1.0, rgb(0xBFD6F7), caps=False)
    c.line(fx1, fy0, fx1, fy1, 1.0, rgb(0x7FA4DE), caps=False)
    outline = [(fx0, fy0), (fx0 + ddx, by0), (bx1, by0), (bx1, fy1 + ddy), (fx1, fy1), (fx0, fy1)]
    c.polyline(outline, 1.0, rgb(0x0A1633), closed=True)

    return c.downsample(ss)


# ---------------------------------------------------------------------------
# Monochrome pictures for faxes (PCX)
# ---------------------------------------------------------------------------
def leaf(c, x, y, length, width, deg, col, vein=None):
    """A pointed leaf growing from (x, y) in direction deg."""
    a = math.radians(deg)
    dx, dy = math.cos(a), math.sin(a)
    nx, ny = -dy, dx
    tip = (x + dx * length, y + dy * length)
    pts = (bezier_pts((x, y), (x + dx * length * 0.3 + nx * width, y + dy * length * 0.3 + ny * width),
                      (x + dx * length * 0.75 + nx * width * 0.8, y + dy * length * 0.75 + ny * width * 0.8), tip, 12)
           + bezier_pts(tip, (x + dx * length * 0.75 - nx * width * 0.8, y + dy * length * 0.75 - ny * width * 0.8),
                        (x + dx * length * 0.3 - nx * width, y + dy * length * 0.3 - ny * width), (x, y), 12)[1:])
    c.polygon(pts, col)
    if vein is not None:
        c.line(x + dx * length * 0.15, y + dy * length * 0.15, x + dx * length * 0.8, y + dy * length * 0.8,
               1.0, vein, caps=False)


class _Lcg:
    """Small fixed pseudo-random sequence, so that the art never changes."""

    def __init__(self, seed):
        self.v = seed

    def next(self, n):
        self.v = (self.v * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.v >> 8) % n


def mono_fax(c, x, y, k):
    """A fax machine in line art, drawn on the 32-unit icon grid placed at
    (x, y) with k pixels per unit."""
    prev = c.get_view()
    c.set_view(prev[0] + x * prev[2], prev[1] + y * prev[2], prev[2] * k)
    t = 2.2 / k  # stroke of about two pixels
    # sheet
    c.rect(11.5, 0.5, 26, 14, INK)
    c.rect(11.5 + t, 0.5 + t, 26 - t, 14, PAPER)
    for i, yy in enumerate((3.6, 6.0, 8.4, 10.8)):
        c.rect(14, yy, 23.5 if i % 3 else 20.5, yy + t * 0.8, INK)
    # body
    c.polygon([(3, 13), (29, 13), (31, 27.5), (31, 30), (1, 30), (1, 27.5)], INK)
    c.polygon([(3 + t, 13 + t), (29 - t, 13 + t), (31 - t, 27.5), (31 - t, 30 - t), (1 + t, 30 - t),
               (1 + t, 27.5)], PAPER)
    c.rect(10.5, 13, 27, 15.2, INK)
    c.line(1, 27, 31, 27, t, INK, caps=False)
    # handset, solid
    c.rrect(2.4, 16.2, 9.0, 27.2, 2.4, INK)
    c.ellipse(5.7, 17.8, 3.5, 2.2, INK)
    c.ellipse(5.7, 25.6, 3.5, 2.2, INK)
    # display and keys
    c.rect(12, 16.6, 21, 19.8, INK)
    c.rect(12 + t, 16.6 + t, 21 - t, 19.8 - t, PAPER)
    c.rect(23, 16.6, 27.5, 19.8, INK)
    for row in range(2):
        for col in range(5):
            kx, ky = 12.4 + col * 3.1, 21.3 + row * 2.6
            c.rect(kx, ky, kx + 2.2, ky + 1.7, INK)
    c.set_view(*prev)


def draw_deskof(c):
    # desk
    c.rrect(12, 168, 212, 178, 3, INK)
    c.rect(24, 178, 34, 214, INK)
    c.rect(136, 178, 204, 214, INK)
    c.rect(140, 182, 200, 196, PAPER)
    c.rect(140, 199, 200, 210, PAPER)
    c.rect(162, 187, 178, 190, INK)
    c.rect(162, 203, 178, 206, INK)
    # lamp: base, two arms and a shade shining down on the desk
    c.ellipse(50, 165, 24, 6, INK)
    c.line(50, 162, 74, 114, 5, INK)
    c.line(74, 114, 50, 70, 5, INK)
    c.ellipse(74, 114, 5, 5, INK)
    c.ellipse(50, 70, 6, 6, INK)
    ax, ay = 50, 70
    dx, dy = 0.62, 0.78
    nx, ny = -dy, dx
    n0, n1, ln = 7, 24, 36
    ex, ey = ax + dx * ln, ay + dy * ln
    c.polygon([(ax - dx * 4 + nx * n0, ay - dy * 4 + ny * n0), (ex + nx * n1, ey + ny * n1),
               (ex - nx * n1, ey - ny * n1), (ax - dx * 4 - nx * n0, ay - dy * 4 - ny * n0)], INK)
    c.polygon(rellipse_pts(ex, ey, n1 - 2, 5, math.degrees(math.atan2(ny, nx))), PAPER)
    for i in range(-2, 3):
        a = math.atan2(dy, dx) + i * 0.28
        c.line(ex + math.cos(a) * 14, ey + math.sin(a) * 14, ex + math.cos(a) * 34, ey + math.sin(a) * 34, 2, INK)
    # stack of paper
    for i in range(4):
        yy = 164 - i * 4
        c.polygon([(90 + i, yy - 6), (140 - i, yy - 9), (142 - i, yy - 1), (92 + i, yy + 2)], INK)
        c.polygon([(92 + i, yy - 4.5), (139 - i, yy - 7.5), (140 - i, yy - 2.5), (93 + i, yy + 0.5)], PAPER)
    # pen cup with pens
    c.line(176, 124, 168, 96, 3, INK)
    c.line(184, 124, 190, 92, 3, INK)
    c.line(180, 124, 180, 100, 3, INK)
    c.polygon([(190, 92), (193, 84), (192, 94)], INK)
    c.rect(166, 122, 196, 168, INK)
    c.rect(169, 125, 193, 165, PAPER)
    for yy in range(130, 162, 8):
        c.rect(172, yy, 190, yy + 2, INK)
    # lettering
    stroke_text(c, 230, 56, "FROM THE", stroke_fit("FROM THE", 26, 160, 0.16), 0.16, INK)
    stroke_text(c, 230, 94, "DESK OF", stroke_fit("DESK OF", 44, 160, 0.18), 0.18, INK)
    c.rect(232, 180, 392, 183, INK)
    c.rect(232, 188, 392, 189, INK)


def draw_faxmemo(c):
    c.rrect_frame(2, 2, 478, 178, 10, 4, INK)
    c.rect(10, 10, 362, 58, INK)
    stroke_text(c, 26, 19, "FAX MEMO", 30, 0.17, PAPER)
    mono_fax(c, 374, 14, 2.8)
    labels = ("To:", "From:", "Date:", "Re:")
    for i, label in enumerate(labels):
        yy = 74 + i * 25
        c.text(24, yy, label, 2.2, INK, smooth=2, bold=True)
        c.rect(110, yy + 15, 456 if i >= 2 else 362, yy + 17, INK)


def draw_urgent(c):
    c.rrect_frame(30, 40, 350, 150, 14, 7, INK)
    c.rrect_frame(40, 50, 340, 140, 8, 2.5, INK)
    stroke_text_centered(c, 190, 70, "URGENT", stroke_fit("URGENT", 52, 264, 0.2, 0.2), 0.2, INK, gap=0.2)
    # worn ink: small gaps scattered over the stamp
    rnd = _Lcg(20091020)
    for _ in range(260):
        x, y = 30 + rnd.next(320), 40 + rnd.next(110)
        r = 0.8 + rnd.next(3) * 0.6
        c.ellipse(x + 0.5, y + 0.5, r, r * 0.8, PAPER)


def draw_computer(c):
    # monitor
    c.rrect(40, 14, 250, 168, 10, INK)
    c.rrect(52, 26, 238, 152, 4, PAPER)
    c.rect(58, 32, 232, 146, INK)
    c.rect(61, 35, 229, 143, PAPER)
    # a window on the screen: title bar and lines of text
    c.rect(76, 48, 214, 130, INK)
    c.rect(79, 60, 211, 127, PAPER)
    c.rect(200, 51, 208, 57, PAPER)
    for i, yy in enumerate(range(70, 120, 10)):
        c.rect(88, yy, 196 - (i % 3) * 26, yy + 3, INK)
    c.ellipse(226, 160, 3, 3, PAPER)
    # stand
    c.polygon([(128, 168), (162, 168), (170, 192), (120, 192)], INK)
    c.rrect(96, 190, 194, 198, 3, INK)
    # keyboard
    c.polygon([(52, 214), (232, 214), (250, 256), (34, 256)], INK)
    c.polygon([(56, 218), (228, 218), (243, 252), (41, 252)], PAPER)
    # four rows of 13 keys, wider towards the front; the space bar replaces
    # keys 3 to 9 of the last row
    for row in range(4):
        y0 = 222 + row * 7.5
        x_l, x_r = 60 - row * 4.2, 224 + row * 4.2
        kw = (x_r - x_l) / 13
        for i in range(13):
            if row == 3 and 3 <= i <= 9:
                continue
            c.rect(x_l + i * kw + 1.2, y0, x_l + (i + 1) * kw - 1.2, y0 + 4.8, INK)
        if row == 3:
            c.rect(x_l + 3 * kw + 1.2, y0, x_l + 10 * kw - 1.2, y0 + 4.8, INK)
    # mouse with cord
    c.polyline(bezier_pts((288, 222), (290, 190), (262, 200), (248, 180)), 2, INK)
    c.ellipse(292, 240, 15, 21, INK)
    c.ellipse(292, 240, 12, 18, PAPER)
    c.line(292, 220, 292, 236, 2, INK, caps=False)
    c.line(280, 236, 304, 236, 2, INK, caps=False)
    # tower
    c.rect(268, 40, 326, 196, INK)
    c.rect(271, 43, 323, 193, PAPER)
    c.rect(278, 54, 316, 64, INK)
    c.rect(280, 56, 314, 62, PAPER)
    c.rect(278, 72, 316, 82, INK)
    c.rect(282, 76, 300, 78, PAPER)
    c.ellipse(297, 160, 7, 7, INK)
    c.ellipse(297, 160, 4, 4, PAPER)
    c.rect(296, 153, 298, 160, INK)
    for yy in range(100, 140, 6):
        c.rect(282, yy, 312, yy + 2, INK)


def draw_dove(c):
    # far wing, behind the body
    far = path_pts((150, 112), ((140, 70), (150, 40), (172, 12)), ((176, 30), (182, 46), (186, 58)),
                   ((196, 80), (196, 100), (186, 118)))
    c.polygon(far, INK)
    # body, narrowing into a fanned tail
    body = path_pts((62, 100), ((76, 84), (104, 88), (128, 100)), ((170, 118), (230, 118), (280, 114)),
                    ((300, 112), (316, 112), (326, 118)), ((324, 130), (326, 142), (320, 152)),
                    ((300, 156), (280, 152), (262, 146)), ((210, 160), (150, 158), (112, 140)),
                    ((90, 130), (70, 122), (62, 100)))
    c.polygon(body, INK)
    c.ellipse(78, 98, 19, 17, INK)
    c.polygon([(62, 92), (38, 102), (62, 106)], INK)
    # near wing, raised, with separated flight feathers
    near = path_pts((112, 118), ((116, 80), (150, 44), (206, 24)), ((236, 14), (262, 12), (290, 16)),
                    ((276, 24), (262, 30), (250, 34)), ((270, 36), (286, 40), (296, 46)),
                    ((278, 52), (262, 54), (246, 54)), ((262, 60), (276, 66), (284, 74)),
                    ((262, 76), (244, 74), (230, 72)), ((240, 82), (248, 92), (250, 100)),
                    ((220, 100), (186, 110), (170, 126)))
    c.polygon(near, INK)
    # white detail: eye, wing and tail feathers
    c.ellipse(80, 94, 3.2, 3.2, PAPER)
    for i in range(4):
        c.polyline(bezier_pts((150 + i * 18, 104 - i * 4), (170 + i * 18, 80 - i * 8),
                              (196 + i * 14, 60 - i * 6), (226 + i * 12, 48 - i * 6), 10), 1.6, PAPER)
    for i, (y0, y1) in enumerate(((124, 122), (132, 134), (140, 146))):
        c.line(272, y0, 318, y1, 1.4, PAPER)
    # olive branch in the beak: leaves alternate along a curved twig
    stem = bezier_pts((44, 103), (34, 124), (42, 150), (26, 186), 30)
    c.polyline(stem, 2.4, INK)
    for i, t in enumerate((0.2, 0.35, 0.5, 0.65, 0.8, 0.95)):
        j = int(t * (len(stem) - 1))
        (x0, y0), (x1, y1) = stem[j - 1], stem[j]
        along = math.degrees(math.atan2(y1 - y0, x1 - x0))
        side = 1 if i % 2 else -1
        leaf(c, x1, y1, 22, 5, along + side * 42, INK, PAPER)
    c.ellipse(52, 156, 5, 6.5, INK)
    c.line(44, 145, 51, 151, 1.6, INK)


def draw_eagle(c):
    cx = 190

    def wing(sign):
        s = lambda x: cx + sign * x
        pts = [(s(12), 92)]
        pts += bezier_pts((s(12), 92), (s(60), 50), (s(110), 36), (s(150), 46), 16)[1:]
        pts += bezier_pts((s(150), 46), (s(160), 40), (s(172), 36), (s(180), 42), 6)[1:]
        # primaries: long separated feathers spreading from the wrist
        tips = [(184, 60), (182, 78), (176, 94), (166, 110), (152, 122)]
        base = [(158, 60), (154, 74), (146, 86), (136, 98), (124, 108)]
        for (tx, ty), (bx, by) in zip(tips, base):
            pts += [(s(bx + 8), by - 8), (s(tx), ty), (s(bx), by)]
        # trailing edge: scalloped secondaries back to the body
        prev = (124, 108)
        for i in range(6):
            nx = 124 - (i + 1) * 18
            ny = 112 + i * 2.4
            mid = ((prev[0] + nx) / 2, max(prev[1], ny) + 9)
            pts += bezier_pts((s(prev[0]), prev[1]), (s(mid[0] + 4), mid[1]), (s(mid[0] - 4), mid[1]), (s(nx), ny), 6)[1:]
            prev = (nx, ny)
        pts += [(s(14), 130)]
        return pts

    c.polygon(wing(1), INK)
    c.polygon(wing(-1), INK)
    # body, legs and tail
    c.polygon(path_pts((cx - 22, 80), ((cx - 30, 120), (cx - 26, 160), (cx - 14, 180)),
                       ((cx, 186), (cx, 186), (cx + 14, 180)), ((cx + 26, 160), (cx + 30, 120), (cx + 22, 80))), INK)
    c.polygon([(cx - 14, 176), (cx + 14, 176), (cx + 34, 222), (cx + 22, 226), (cx + 12, 218), (cx, 230),
               (cx - 12, 218), (cx - 22, 226), (cx - 34, 222)], INK)
    for sign in (-1, 1):
        c.line(cx + sign * 12, 170, cx + sign * 20, 194, 6, INK)
        for d in (-6, 0, 6):
            c.line(cx + sign * 20, 194, cx + sign * 20 + d, 204, 2.4, INK)
    # head, turned to the right, with a hooked beak and a white eye
    c.ellipse(cx + 4, 70, 20, 18, INK)
    c.polygon([(cx + 16, 60), (cx + 42, 62), (cx + 48, 70), (cx + 44, 80), (cx + 40, 72), (cx + 18, 78)], INK)
    c.ellipse(cx + 12, 66, 3.4, 3.0, PAPER)
    c.line(cx + 18, 72, cx + 36, 71, 1.4, PAPER, caps=False)
    # a few white lines between feathers for depth
    for sign in (-1, 1):
        for i in range(3):
            x0 = cx + sign * (40 + i * 28)
            c.polyline(bezier_pts((x0, 100 - i * 8), (x0 + sign * 10, 90 - i * 8),
                                  (x0 + sign * 20, 86 - i * 8), (x0 + sign * 30, 86 - i * 8), 8), 1.4, PAPER)


def draw_faxcover(c):
    c.rect(0, 0, 480, 12, INK)
    mono_fax(c, 14, 26, 4.0)
    stroke_text(c, 178, 28, "FAX", 72, 0.2, INK)
    stroke_text(c, 180, 124, "COVER SHEET", stroke_fit("COVER SHEET", 28, 286, 0.15), 0.15, INK)
    c.rect(0, 170, 480, 176, INK)
    c.rect(0, 182, 480, 184, INK)


def draw_faxlogo(c):
    c.ring(120, 92, 84, 84, 6, INK)
    mono_fax(c, 72, 40, 3.0)
    # speed lines behind the sheet
    for i, yy in enumerate((48, 58, 68)):
        c.rect(58 - i * 6, yy, 100, yy + 3, INK)
    c.rrect(60, 160, 180, 206, 10, INK)
    stroke_text_centered(c, 120, 170, "FAX", 26, 0.2, PAPER)


def draw_news(c):
    # a second paper behind, for the folded look
    c.polygon([(34, 18), (326, 8), (334, 250), (42, 262)], INK)
    c.polygon([(37, 21), (323, 11), (331, 247), (45, 259)], PAPER)
    c.rect(10, 4, 306, 258, INK)
    c.rect(13, 7, 303, 255, PAPER)
    stroke_text_centered(c, 158, 16, "NEWS", 40, 0.2, INK)
    c.rect(22, 64, 294, 67, INK)
    c.text(24, 71, "DAILY EDITION", 1.4, INK, smooth=1)
    c.text(214, 71, "PRICE 50c", 1.4, INK, smooth=1)
    c.rect(22, 83, 294, 84, INK)
    # headline
    c.rect(24, 92, 270, 101, INK)
    c.rect(24, 106, 200, 115, INK)
    # photo: hills and sun in a frame
    c.rect(24, 124, 152, 200, INK)
    c.rect(27, 127, 149, 197, PAPER)
    c.ellipse(120, 150, 10, 10, INK)
    c.polygon([(27, 197), (27, 180), (60, 152), (90, 180), (110, 166), (149, 192), (149, 197)], INK)
    # columns of text
    for col, (x0, x1, y0) in enumerate(((164, 294, 124), (24, 152, 208), (164, 294, 200))):
        yy = y0
        n = 0
        while yy < 248:
            end = x1 - (18 if n % 5 == 4 else 0)
            c.rect(x0, yy, end, yy + 2, INK)
            yy += 6
            n += 1
    c.rect(158, 124, 159, 248, INK)


def draw_proposal(c):
    # page with a folded corner
    c.polygon([(14, 16), (212, 16), (256, 60), (256, 322), (14, 322)], INK)
    c.polygon([(17, 19), (209, 19), (209, 63), (253, 63), (253, 319), (17, 319)], PAPER)
    c.polygon([(212, 22), (250, 60), (212, 60)], PAPER)
    c.line(212, 16, 212, 62, 3, INK, caps=False)
    c.line(210, 61, 256, 61, 3, INK, caps=False)
    # paper clip over the top edge
    clip = ([(53, 46)] + arc_pts(49, 12, 4, 4, 0, -180, 12) + arc_pts(50.5, 52, 5.5, 5.5, 180, 0, 12)
            + arc_pts(48, 8, 8, 8, 0, -180, 16) + [(40, 40)])
    c.polyline(clip, 2.6, INK)
    # title and subtitle
    stroke_text(c, 68, 34, "PROPOSAL", stroke_fit("PROPOSAL", 20, 134, 0.17), 0.17, INK)
    c.rect(70, 58, 196, 60, INK)
    c.rect(36, 76, 232, 78, INK)
    c.rect(36, 84, 190, 86, INK)
    # bar chart
    c.rect(40, 104, 42, 184, INK)
    c.rect(40, 182, 150, 184, INK)
    for i, hh in enumerate((26, 40, 34, 58, 70)):
        x0 = 50 + i * 20
        c.rect(x0, 182 - hh, x0 + 12, 182, INK)
        if i % 2 == 0:
            c.rect(x0 + 3, 185 - hh, x0 + 9, 179, PAPER)
    c.polyline([(56, 150), (76, 136), (96, 142), (116, 118), (136, 104)], 2, INK)
    # pie chart
    c.ellipse(198, 146, 30, 30, INK)
    c.polygon([(198, 146)] + arc_pts(198, 146, 27, 27, -90, 160, 32), PAPER)
    c.line(198, 146, 198, 119, 2, INK, caps=False)
    # bullets
    for i, yy in enumerate((204, 222, 240, 258)):
        c.ellipse(42, yy + 2, 3.5, 3.5, INK)
        c.rect(52, yy, 226 - (i % 2) * 40, yy + 3, INK)
    # signature
    sig = bezier_pts((150, 300), (160, 276), (170, 312), (182, 292), 12)
    sig += bezier_pts((182, 292), (192, 276), (196, 304), (212, 296), 12)[1:]
    sig += bezier_pts((212, 296), (222, 290), (226, 300), (238, 292), 8)[1:]
    c.polyline(sig, 2, INK)
    c.rect(140, 306, 240, 307, INK)


# name written, size, drawing routine
PICTURES = [
    ("deskof.pcx", (400, 220), draw_deskof),
    ("faxmemo.pcx", (480, 180), draw_faxmemo),
    ("urgent.pcx", (380, 190), draw_urgent),
    ("COMPUTER.PCX", (340, 280), draw_computer),
    ("DOVE.PCX", (340, 250), draw_dove),
    ("EAGLE.PCX", (380, 250), draw_eagle),
    ("faxcover.pcx", (480, 200), draw_faxcover),
    ("faxlogo.pcx", (240, 210), draw_faxlogo),
    ("NEWS.PCX", (340, 270), draw_news),
    ("PROPOSAL.PCX", (270, 330), draw_proposal),
]
ROTATION = {"urgent.pcx": -9}  # the stamp is set down at a slant


def picture(name):
    for pname, (w, h), draw in PICTURES:
        if pname == name:
            c = Canvas(w, h, PAPER)
            draw(c)
            if name in ROTATION:
                c = c.rotated(ROTATION[name], PAPER)
            return c
    raise KeyError(name)


# ---------------------------------------------------------------------------
# Sample fax (DCX): a cover page, a letter and a page of pictures
# ---------------------------------------------------------------------------
PAGE_W, PAGE_H, FAX_DPI = 1728, 2200, (204, 196)
MARGIN = 150
BODY_CELL = 4  # 20 x 28 pixel capitals, about 10 point at fine resolution

COVER_FIELDS = [
    ("To:", "Velmora User"),
    ("Company:", "Example Company"),
    ("Fax:", "555-0142"),
    ("From:", "Support Desk, Quandermill"),
    ("Fax:", "555-0199"),
    ("Date:", "June 20, 2009"),
    ("Pages:", "3, including this page"),
    ("Subject:", "Welcome to Velmora"),
]

COVER_MESSAGE = (
    "This is the sample fax that comes with Velmora. Open it in the fax viewer to try "
    "zooming, turning and printing pages. Page 2 is a short letter and page 3 shows "
    "pictures that you can put on your own cover pages.")

LETTER = [
    "Dear Velmora user,",
    "",
    "Thank you for choosing Velmora. This sample fax shows what a document looks like "
    "after it has gone through the Quandermill Print to Fax printer: every page is kept "
    "as a black-and-white picture at 204 by 196 dots per inch, the fine resolution of a "
    "Group 3 fax machine.",
    "",
    "To send a fax of your own, open a document in the program you wrote it with, choose "
    "Print, pick the printer \"Quandermill NT Print to Fax\" (on Windows 95, 98 and ME "
    "\"Quandermill Print to Fax\") and click OK. Velmora opens its Send Fax window with "
    "the pages you printed. Choose a recipient from your fax book or type a fax number, "
    "add a cover page if you like, and click Send.",
    "",
    "Faxes that arrive are kept in the faxin folder and listed in the Received Faxes "
    "tab, where you can view, print or forward them.",
    "",
    "The pictures in the data folder of your Velmora folder can be placed on cover "
    "pages; page 3 of this fax shows four of them.",
    "",
    "If you have a question, read Q and A in the Velmora program group, or call our "
    "support desk at 555-0100.",
    "",
    "Sincerely,",
    "",
    "",
    "Support Desk",
    "Quandermill",
]


def wrap(text, width):
    """Breaks text into lines of at most width characters, at blanks."""
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = word if not line else line + " " + word
    lines.append(line)
    return lines


def _fax_page(number, total):
    c = Canvas(PAGE_W, PAGE_H, PAPER)
    # the line a fax machine prints at the top of every page it sends
    header = "JUN 20 2009 10:15   FROM: QUANDERMILL 555-0199   TO: 555-0142"
    c.text(MARGIN - 60, 24, header, 2.5, INK, smooth=1)
    c.text(PAGE_W - MARGIN + 60 - text_width("P. %d/%d" % (number, total), 2.5), 24,
           "P. %d/%d" % (number, total), 2.5, INK, smooth=1)
    return c


def _draw_at(c, draw, x, y, k):
    prev = c.get_view()
    c.set_view(x, y, k)
    draw(c)
    c.set_view(*prev)


def _mono_mark(c, x, y, r):
    """The maker's mark in black and white."""
    _quandermill_mark(c, x, y, r, INK, INK)


def dcx_pages():
    total = 3
    body_chars = int((PAGE_W - 2 * MARGIN) / (ADVANCE * BODY_CELL))
    pitch = LINE_PITCH * BODY_CELL

    # page 1: cover
    c = _fax_page(1, total)
    k = 2.6
    _draw_at(c, draw_faxcover, (PAGE_W - 480 * k) / 2, 110, k)
    y = 110 + 200 * k + 70
    for label, value in COVER_FIELDS:
        c.text(MARGIN + 40, y, label, 5, INK, smooth=2, bold=True)
        c.text(MARGIN + 440, y, value, 5, INK, smooth=2)
        c.rect(MARGIN + 440, y + 46, PAGE_W - MARGIN - 40, y + 49, INK)
        y += 84
    y += 40
    c.text(MARGIN + 40, y, "Message:", 5, INK, smooth=2, bold=True)
    y += 80
    c.frame(MARGIN, y - 30, PAGE_W - MARGIN, y + 420, 5, INK)
    for line in wrap(COVER_MESSAGE, body_chars - 5):
        c.text(MARGIN + 40, y, line, BODY_CELL, INK, smooth=2)
        y += pitch + 8
    y = PAGE_H - 230
    c.rect(MARGIN, y, PAGE_W - MARGIN, y + 4, INK)
    for i, line in enumerate(wrap("If you received this fax by mistake, please call 555-0100 and "
                                  "destroy the pages. Thank you.", 80)):
        c.text(MARGIN, y + 30 + i * 36, line, 3, INK, smooth=2)
    pages = [c]

    # page 2: letter
    c = _fax_page(2, total)
    _mono_mark(c, MARGIN + 40, 170, 34)
    stroke_text(c, MARGIN + 110, 136, "QUANDERMILL", 60, 0.16, INK)
    c.text(MARGIN + 112, 214, "Makers of Velmora Fax Software", 3, INK, smooth=2)
    c.rect(MARGIN, 270, PAGE_W - MARGIN, 276, INK)
    y = 340
    for label, value in (("Date:", "June 20, 2009"), ("Subject:", "Welcome to Velmora")):
        c.text(MARGIN, y, label, BODY_CELL, INK, smooth=2, bold=True)
        c.text(MARGIN + 300, y, value, BODY_CELL, INK, smooth=2)
        y += pitch + 10
    y += pitch
    for para in LETTER:
        for line in wrap(para, body_chars) if para else [""]:
            c.text(MARGIN, y, line, BODY_CELL, INK, smooth=2)
            y += pitch + 6
    pages.append(c)

    # page 3: pictures for cover pages
    c = _fax_page(3, total)
    c.text_centered(PAGE_W / 2, 140, "Pictures for your cover pages", 6, INK, smooth=2, bold=True)
    c.rect(MARGIN, 220, PAGE_W - MARGIN, 224, INK)
    k = 1.9
    cells = [("COMPUTER.PCX", 0, 0), ("NEWS.PCX", 1, 0), ("DOVE.PCX", 0, 1), ("PROPOSAL.PCX", 1, 1)]
    col_w = (PAGE_W - 2 * MARGIN) / 2
    for name, col, row in cells:
        (w, h), draw = next((size, d) for n, size, d in PICTURES if n == name)
        cx = MARGIN + col_w * col + col_w / 2
        top = 300 + row * 900
        scale = min(k, 640 / h)
        _draw_at(c, draw, cx - w * scale / 2, top, scale)
        c.text_centered(cx, top + 700, name, 4, INK, smooth=2)
    pages.append(c)
    return pages


# ---------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------
PAYLOAD_ICONS = [
    ("readme.ico", icon_readme),
    ("q_a.ico", icon_q_a),
    ("manual.ico", icon_manual),
    ("tutorial.ico", icon_tutorial),
    ("modem.ico", icon_modem),
    ("uninstl.ico", icon_uninstall),
]


def build_all():
    """Every output file as {relative path: bytes}."""
    out = {}
    pay, art = "resources/payload/", "resources/art/"
    for name, _, _ in PICTURES:
        out[pay + name] = pcx_bytes(picture(name))
    out[pay + "sample.dcx"] = dcx_bytes([pcx_bytes(p, FAX_DPI) for p in dcx_pages()])
    for name, design in PAYLOAD_ICONS:
        out[pay + name] = ico_bytes([render_icon(design, 16), render_icon(design, 32)])
    out[art + "vlminst.ico"] = ico_bytes([render_icon(icon_vlminst, n) for n in (16, 32, 48)])
    out[art + "modemtst.ico"] = ico_bytes([render_icon(icon_modemtst, n) for n in (16, 32)])
    out[art + "product.bmp"] = bmp_bytes(product_picture())
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..")),
                    help="root folder to write resources/ into (default: this repository)")
    args = ap.parse_args()
    for rel, data in sorted(build_all().items()):
        path = os.path.join(args.out, *rel.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        print("%-34s %8d bytes" % (rel, len(data)))


if __name__ == "__main__":
    main()
