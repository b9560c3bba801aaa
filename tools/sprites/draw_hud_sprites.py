#!/usr/bin/env python3
"""Draws the level HUD's sprites that tools/sprites/draw_sprites.py does not: windscreen
cracks, the rear-view mirror, the SOS button, the turn buttons, the cockpit dashboard, the
long gauge bars, the bus-health icon and the four map hints. Same look and the same small
rasterizer (tools/sprites/vector.py) as the rest of the set.

Usage: draw_hud_sprites.py [--sheet PNG] [OUTPUT_DIR] [NAME ...]
"""
import math
import os
import random
import sys

sys.dont_write_bytecode = True
# Beside draw_sprites.py in tools/sprites, or pointed at the source tree with KS_REPO.
HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.environ.get("KS_REPO") or os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tools", "sprites"))
from vector import (Picture, arc, box, circle, ellipse, polygon, polyline, ring, segment, union)  # noqa: E402
import draw_sprites as ds  # noqa: E402
from draw_sprites import (AMBER, BLUE, DISC, GREEN, RED, RIM, SHADOW, SLOT, WHITE, disc_button, symbol)  # noqa: E402

SPRITES = {}


def sprite(name, w, h=None):
    def register(fn):
        SPRITES[name] = (fn, w, h or w)
        return fn
    return register


# ---- windscreen cracks ---------------------------------------------------------------------

def crack_path(rng, x, y, angle, length, step, wobble):
    pts = [(x, y)]
    travelled = 0.0
    while travelled < length:
        angle += rng.uniform(-wobble, wobble)
        d = step * rng.uniform(0.6, 1.3)
        x += math.cos(angle) * d
        y += math.sin(angle) * d
        travelled += d
        pts.append((x, y))
    return pts


class CrackLayer:
    """Coverage of the crack lines, kept as the maximum over the strokes so that joints and
    crossings do not darken; painted onto the picture once, shadow first."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.light = [0.0] * (w * h)
        self.dark = [0.0] * (w * h)

    def stroke(self, cov, shape):
        x0 = max(0, int(shape.bbox[0] - 1))
        y0 = max(0, int(shape.bbox[1] - 1))
        x1 = min(self.w, int(shape.bbox[2] + 2))
        y1 = min(self.h, int(shape.bbox[3] + 2))
        d = shape.dist
        for y in range(y0, y1):
            row = y * self.w
            for x in range(x0, x1):
                c = 0.5 - d(x + 0.5, y + 0.5)
                if c > 0:
                    c = min(c, 1.0)
                    if c > cov[row + x]:
                        cov[row + x] = c

    def line(self, a, b, width):
        self.stroke(self.dark, segment(a[0] + 0.8, a[1] + 1.2, b[0] + 0.8, b[1] + 1.2, width * 0.95))
        self.stroke(self.light, segment(a[0], a[1], b[0], b[1], width * 0.45))

    def onto(self, p):
        for i in range(self.w * self.h):
            for cov, (r, g, b, a0) in ((self.dark[i], (0, 0, 0, 0.34)), (self.light[i], (238, 244, 250, 0.92))):
                if cov <= 0:
                    continue
                a = a0 * cov
                k = 1 - a
                j = i * 4
                p.px[j] = r / 255.0 * a + p.px[j] * k
                p.px[j + 1] = g / 255.0 * a + p.px[j + 1] * k
                p.px[j + 2] = b / 255.0 * a + p.px[j + 2] * k
                p.px[j + 3] = a + p.px[j + 3] * k


def paint_crack(layer, pts, width):
    for i in range(len(pts) - 1):
        taper = max(0.5, 1.0 - i / float(len(pts)))
        layer.line(pts[i], pts[i + 1], width * taper)


def impact(p, layer, rng, cx, cy, size, rays, reach, rings):
    """One stone hit: a bruise, rays running out from it and web strands between the rays."""
    p.paint(circle(cx, cy, size * 1.6), (255, 255, 255, 0.10), soft=size)
    p.paint(circle(cx, cy, size * 0.55), (255, 255, 255, 0.55), soft=size * 0.3)
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(rays))
    ends = []
    for a in angles:
        length = reach * rng.uniform(0.55, 1.0)
        pts = crack_path(rng, cx, cy, a, length, 18, 0.22)
        paint_crack(layer, pts, 2.4)
        ends.append(pts)
        # A side branch now and then.
        if len(pts) > 6 and rng.random() < 0.5:
            k = rng.randrange(2, len(pts) - 2)
            bx, by = pts[k]
            paint_crack(layer, crack_path(rng, bx, by, a + rng.choice((-1, 1)) * rng.uniform(0.4, 0.9),
                                      length * 0.35, 14, 0.25), 1.6)
    for r in rings:
        for i in range(len(ends)):
            a, b = ends[i], ends[(i + 1) % len(ends)]
            pa = point_at(a, r * rng.uniform(0.85, 1.15))
            pb = point_at(b, r * rng.uniform(0.85, 1.15))
            if pa and pb and math.hypot(pa[0] - pb[0], pa[1] - pb[1]) < r * 1.6:
                mx = (pa[0] + pb[0]) / 2 + rng.uniform(-4, 4)
                my = (pa[1] + pb[1]) / 2 + rng.uniform(-4, 4)
                paint_crack(layer, [pa, (mx, my), pb], 1.5)


def point_at(pts, dist):
    run = 0.0
    for i in range(len(pts) - 1):
        d = math.hypot(pts[i + 1][0] - pts[i][0], pts[i + 1][1] - pts[i][1])
        if run + d >= dist:
            t = (dist - run) / d
            return (pts[i][0] + (pts[i + 1][0] - pts[i][0]) * t, pts[i][1] + (pts[i + 1][1] - pts[i][1]) * t)
        run += d
    return None


# The windscreen fills the upper part of the cockpit view; the hits sit there. Each level keeps
# the hits of the lighter ones and makes them reach further.
HITS = [  # x, y as fractions; seed
    (0.70, 0.30, 11),
    (0.27, 0.40, 23),
    (0.52, 0.16, 37),
    (0.88, 0.58, 41),
]
LEVELS = {
    1: [(0, 9, 7, 150, (40,))],
    2: [(0, 12, 10, 300, (45, 110))],
    3: [(0, 14, 12, 460, (45, 120, 220)), (1, 10, 9, 260, (40, 100))],
    4: [(0, 16, 14, 640, (45, 120, 220, 330)), (1, 13, 12, 420, (40, 110, 200)), (2, 10, 9, 260, (40, 100)),
        (3, 9, 8, 220, (40, 100))],
}


def glass_crack(p, w, h, level):
    if level == 4:
        p.paint(box(0, 0, w, h), (220, 228, 236, 0.10))  # the shattered pane has gone milky
    layer = CrackLayer(w, h)
    for hit, size, rays, reach, rings in LEVELS[level]:
        fx, fy, seed = HITS[hit]
        impact(p, layer, random.Random(seed * 100 + level), fx * w, fy * h, size, rays, reach, rings)
    layer.onto(p)


for _level in (1, 2, 3, 4):
    def _make(level):
        @sprite("glass_crack_%d" % level, 1280, 720)
        def _draw(p, w, h):
            glass_crack(p, w, h, level)
    _make(_level)


# ---- rear-view mirror --------------------------------------------------------------------

@sprite("rear_mirror", 560, 168)
def rear_mirror(p, w, h):
    outer = box(6, 6, w - 6, h - 10, 60)
    p.paint(outer.moved(0, 4), SHADOW, soft=6)
    p.paint(outer, (22, 26, 34))
    p.paint(outer.outline(3), (255, 255, 255, 0.35))
    glass = box(20, 18, w - 20, h - 22, 46)
    horizon = h * 0.52
    # Sky fading to haze, then the road falling away behind the bus.
    for y in range(18, int(horizon) + 1, 2):
        t = (y - 18) / (horizon - 18)
        c = (int(118 + 70 * t), int(160 + 50 * t), int(214 + 20 * t))
        p.paint(box(0, y, w, y + 2) & glass, c)
    for y in range(int(horizon), h - 20, 2):
        t = (y - horizon) / (h - 20 - horizon)
        c = (int(96 - 30 * t), int(102 - 30 * t), int(110 - 30 * t))
        p.paint(box(0, y, w, y + 2) & glass, c)
    # Blocks of houses on either side and the road with its centre line.
    for x0, x1, top in ((20, 70, 0.30), (70, 120, 0.22), (120, 150, 0.36), (w - 150, w - 110, 0.28),
                        (w - 110, w - 62, 0.18), (w - 62, w - 20, 0.33)):
        p.paint(box(x0, h * top, x1, horizon + 2) & glass, (70, 84, 104))
    cx = w / 2
    road = polygon([(cx - 26, horizon), (cx + 26, horizon), (cx + 260, h), (cx - 260, h)])
    p.paint(road & glass, (58, 62, 70))
    for k in range(5):
        y0 = horizon + 4 + (h - horizon) * (k / 5.0) ** 1.4
        y1 = horizon + 4 + (h - horizon) * ((k + 0.5) / 5.0) ** 1.4
        wd = 1.5 + 4 * k / 5.0
        p.paint(box(cx - wd, y0, cx + wd, y1) & glass, (240, 240, 230))
    # Glare across the glass.
    p.paint(polygon([(w * 0.18, 18), (w * 0.34, 18), (w * 0.20, h), (w * 0.04, h)]) & glass, (255, 255, 255, 0.12))
    p.paint(glass.outline(2.5), (0, 0, 0, 0.55))


# ---- buttons -------------------------------------------------------------------------------

def letter_s(cx, cy, hgt, wdt):
    r = hgt / 4.0
    return union(arc(cx, cy - r, r, wdt, 180, 430), arc(cx, cy + r, r, wdt, 0, 250))


def letter_o(cx, cy, hgt, wdt):
    return ellipse(cx, cy, hgt * 0.33, hgt / 2.0).outline(wdt)


@sprite("sos", 128)
def sos(p, size):
    s = disc_button(p, size, RED)
    c = size / 2
    letters = union(letter_s(c - 23 * s, c, 34 * s, 6 * s), letter_o(c, c, 34 * s, 6 * s),
                    letter_s(c + 23 * s, c, 34 * s, 6 * s))
    symbol(p, letters, s=s)


def rounded_glass(p, w, h, ring_color=WHITE):
    s = w / 100.0
    shape = box(5 * s, 5 * s, w - 5 * s, h - 5 * s, 24 * s)
    p.paint(shape.moved(0, 2 * s), SHADOW, soft=3 * s)
    p.paint(shape, DISC)
    p.paint(box(7 * s, 7 * s, w - 7 * s, h - 7 * s, 22 * s).outline(3.5 * s), ring_color)
    return s


def turn_arrow(s, c, direction):
    d = direction  # 1: left, -1: right

    def X(x):
        return c - d * x * s

    cy = c + 4 * s
    stem = segment(X(-12), cy + 28 * s, X(-12), cy + 2 * s, 7 * s)
    bend = arc(c - d * 8 * s, cy + 2 * s, 20 * s, 14 * s, 0 if d > 0 else 270, 90 if d > 0 else 360)
    head = polygon([(X(30), cy - 18 * s), (X(6), cy - 36 * s), (X(6), cy)]).grow(1.5 * s)
    return union(stem, bend, head)


@sprite("turn_left", 160)
def turn_left(p, size):
    s = rounded_glass(p, size, size)
    symbol(p, turn_arrow(s, size / 2, 1), s=s)


@sprite("turn_right", 160)
def turn_right(p, size):
    s = rounded_glass(p, size, size)
    symbol(p, turn_arrow(s, size / 2, -1), s=s)


# ---- dashboard and gauges ------------------------------------------------------------------

@sprite("dashboard", 1080, 360)
def dashboard(p, w, h):
    body = box(8, 8, w - 8, h - 4, 70)
    p.paint(body.moved(0, 6), SHADOW, soft=10)
    p.paint(body, (12, 15, 22, 0.86))
    # A soft light falling on the top of the binnacle.
    for i in range(12):
        p.paint(box(8, 8 + i * 6, w - 8, 14 + i * 6) & body, (255, 255, 255, 0.012 * (12 - i)))
    p.paint(box(14, 14, w - 14, h - 10, 64).outline(3), (255, 255, 255, 0.30))
    # A well behind the speed readout, at the top centre.
    well = box(w / 2 - 150, 22, w / 2 + 150, 150, 40)
    p.paint(well, (0, 0, 0, 0.30))
    p.paint(well.outline(2.5), (255, 255, 255, 0.14))


@sprite("gauge_bar_long_back", 260, 44)
def gauge_bar_long_back(p, w, h):
    bar = box(2, 2, w - 2, h - 2, 20)
    p.paint(bar, (12, 16, 24, 0.62))
    p.paint(bar.outline(3), (255, 255, 255, 0.85))


@sprite("gauge_bar_long_fill", 260, 44)
def gauge_bar_long_fill(p, w, h):
    p.paint(box(8, 8, w - 8, h - 8, 14), WHITE)
    p.paint(box(10, 9, w - 10, h / 2, 10), (255, 255, 255, 0.35))


@sprite("icon_health", 96)
def icon_health(p, size):
    s = size / 100.0
    c = size / 2
    # A spanner lying corner to corner.
    handle = segment(c - 22 * s, c + 22 * s, c + 8 * s, c - 8 * s, 8 * s)
    head = circle(c + 16 * s, c - 16 * s, 17 * s)
    jaw = box(c + 10 * s, c - 40 * s, c + 22 * s, c - 14 * s, 2 * s).rotated(45, c + 16 * s, c - 16 * s)
    symbol(p, union(handle, head) - jaw, s=s)


# ---- map hints -----------------------------------------------------------------------------

def pin(p, x, y, r, colour):
    body = union(circle(x, y, r), polygon([(x - r * 0.78, y + r * 0.55), (x + r * 0.78, y + r * 0.55), (x, y + r * 2.0)]))
    p.paint(body.moved(0, 2), SHADOW, soft=3)
    p.paint(body.grow(2), (255, 255, 255))
    p.paint(body, colour)


def map_hint(p, w, h, target, colour):
    panel = box(4, 4, w - 4, h - 6, 26)
    p.paint(panel.moved(0, 3), SHADOW, soft=5)
    p.paint(panel, (14, 18, 26, 0.88))
    p.paint(panel.outline(3), (255, 255, 255, 0.7))
    # The arrow at the left points at the map in the corner.
    arrow = polygon([(20, h / 2), (46, h / 2 - 24), (46, h / 2 - 10), (70, h / 2 - 10), (70, h / 2 + 10),
                     (46, h / 2 + 10), (46, h / 2 + 24)])
    symbol(p, arrow.grow(1), AMBER)
    tile = box(86, 18, w - 18, h - 20, 14)
    p.paint(tile, (52, 60, 72))
    for x in (120, 190, 260):
        p.paint(box(x - 7, 18, x + 7, h - 20) & tile, (118, 126, 138))
    for y in (h * 0.36, h * 0.72):
        p.paint(box(86, y - 7, w - 18, y + 7) & tile, (118, 126, 138))
    route = [(120, h * 0.72 + 30), (120, h * 0.72), (190, h * 0.72), (190, h * 0.36), (260, h * 0.36)]
    for i in range(len(route) - 1):
        p.paint(segment(*route[i], *route[i + 1], 5) & tile, BLUE)
    # The bus, an arrowhead heading up the road.
    bus = polygon([(120, h * 0.72 + 6), (108, h * 0.72 + 30), (120, h * 0.72 + 24), (132, h * 0.72 + 30)])
    p.paint(bus.grow(3), WHITE)
    p.paint(bus, BLUE)
    tx, ty = 260, h * 0.36 - 30
    pin(p, tx, ty, 20, colour)
    target(p, tx, ty)


def glyph_flag(p, x, y):
    p.paint(segment(x - 8, y - 10, x - 8, y + 11, 1.8), WHITE)
    for i in range(3):
        for j in range(2):
            col = WHITE if (i + j) % 2 == 0 else (20, 20, 20)
            p.paint(box(x - 7 + i * 5.3, y - 10 + j * 6, x - 7 + (i + 1) * 5.3, y - 4 + j * 6), col)


def glyph_fuel(p, x, y):
    p.paint(box(x - 8, y - 11, x + 4, y + 10, 2), WHITE)
    p.paint(box(x - 5.5, y - 8, x + 1.5, y - 2, 1), AMBER)
    p.paint(polyline([(x + 4, y - 2), (x + 9, y), (x + 9, y + 7)], 1.6), WHITE)


def glyph_wrench(p, x, y):
    handle = segment(x - 9, y + 9, x + 3, y - 3, 3.2)
    head = circle(x + 5, y - 5, 7)
    jaw = box(x + 2.5, y - 16, x + 7.5, y - 5, 1).rotated(45, x + 5, y - 5)
    p.paint(union(handle, head) - jaw, WHITE)


def glyph_stop(p, x, y):
    # A bus from the front.
    p.paint(box(x - 9, y - 10, x + 9, y + 8, 3), WHITE)
    p.paint(box(x - 6.5, y - 7, x + 6.5, y - 1, 1), GREEN)
    p.paint(box(x - 8, y + 7, x - 4, y + 11, 1) | box(x + 4, y + 7, x + 8, y + 11, 1), WHITE)


@sprite("map_hint_destination", 320, 180)
def map_hint_destination(p, w, h):
    map_hint(p, w, h, glyph_flag, RED)


@sprite("map_hint_fuel", 320, 180)
def map_hint_fuel(p, w, h):
    map_hint(p, w, h, glyph_fuel, AMBER)


@sprite("map_hint_workshop", 320, 180)
def map_hint_workshop(p, w, h):
    map_hint(p, w, h, glyph_wrench, BLUE)


@sprite("map_hint_busstop", 320, 180)
def map_hint_busstop(p, w, h):
    map_hint(p, w, h, glyph_stop, GREEN)


def main(argv):
    out = os.path.join(REPO, "assets", "sprites")
    sheet = None
    if len(argv) > 2 and argv[1] == "--sheet":
        sheet = argv[2]
        argv = argv[:1] + argv[3:]
    names = []
    if len(argv) > 1:
        out = argv[1]
        names = argv[2:]
    os.makedirs(out, exist_ok=True)
    drawn = []
    for name in names or sorted(SPRITES):
        fn, w, h = SPRITES[name]
        p = Picture(w, h)
        if w == h and fn.__code__.co_argcount == 2:
            fn(p, w)
        else:
            fn(p, w, h)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(p.png())
        drawn.append(p)
        print("drew", name, "%dx%d" % (w, h))
    if sheet:
        ds.contact_sheet(drawn, sheet)


if __name__ == "__main__":
    main(sys.argv)
