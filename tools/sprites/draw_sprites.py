#!/usr/bin/env python3
"""Draws every HUD and menu sprite of the game into assets/sprites/<name>.png, and the
nine-slice borders of the stretchable ones into assets/sprites/slices.txt.

The look: flat white symbols with a soft shadow and a thin dark rim so they read over sky
and road alike; round HUD buttons on a dark translucent disc; colour only where it means
something (a lit indicator, a running engine, the satisfaction faces, the flags).

Usage: draw_sprites.py [--sheet PNG] [OUTPUT_DIR] [NAME ...]   (default: <repo>/assets/sprites, all)
  --sheet PNG  also writes every drawn sprite on one picture over a sky-and-road backdrop,
               to look at.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from vector import (Picture, arc, box, circle, ellipse, polygon, polyline, regular, ring, sector, segment,  # noqa: E402
                    star, union)

WHITE = (255, 255, 255)
SHADOW = (0, 0, 0, 0.38)
RIM = (10, 14, 22, 0.55)
DISC = (18, 24, 34, 0.55)
SLOT = (44, 52, 66)
GREEN = (64, 214, 96)
RED = (255, 66, 56)
AMBER = (255, 178, 0)
YELLOW = (255, 214, 10)
BLUE = (56, 150, 255)
GOLD = (255, 196, 44)
GOLD_DARK = (214, 140, 16)
GREY = (142, 150, 164)
GREY_DARK = (92, 100, 114)

SPRITES = {}
SLICES = {}


def sprite(name, w, h=None, slices=None):
    def register(fn):
        SPRITES[name] = (fn, w, h or w)
        if slices:
            SLICES[name] = slices
        return fn
    return register


def symbol(p, shape, color=WHITE, s=1.0, shadow=True, rim=True):
    """A symbol with its drop shadow and dark rim; s is pixels per design unit."""
    if shadow:
        p.paint(shape.moved(0, 2.0 * s), SHADOW, soft=2.5 * s)
    if rim:
        p.paint(shape.grow(1.2 * s), RIM)
    p.paint(shape, color)


def disc_button(p, size, ring_color=WHITE):
    """The round HUD button under an icon: dark glass with a light ring. Design units: 0..100."""
    s = size / 100.0
    c = size / 2.0
    p.paint(circle(c, c + 2 * s, 44 * s), SHADOW, soft=3 * s)
    p.paint(circle(c, c, 44 * s), DISC)
    p.paint(ring(c, c, 42 * s, 3.5 * s), ring_color)
    return s


# ---- letters, stroked in design units (a 0..100 box) ---------------------------------------

def letter(ch, s, ox, oy, height, width):
    """A block letter drawn with round strokes, `height` tall with its top-left at (ox, oy)."""
    k = height / 50.0
    w = width / 2.0

    def P(x, y):
        return (ox + x * k, oy + y * k)

    if ch == "D":
        return union(segment(*P(0, 0), *P(0, 50), w), segment(*P(0, 0), *P(12, 0), w), segment(*P(0, 50), *P(12, 50), w),
                     arc(*P(12, 25), 25 * k, width, 0, 180))
    if ch == "R":
        return union(segment(*P(0, 0), *P(0, 50), w), segment(*P(0, 0), *P(14, 0), w), segment(*P(0, 27), *P(14, 27), w),
                     arc(*P(14, 13.5), 13.5 * k, width, 0, 180), segment(*P(12, 27), *P(30, 50), w))
    raise ValueError(ch)


# ---- the driving HUD -----------------------------------------------------------------------

@sprite("steering_wheel", 256)
def steering_wheel(p, size):
    s = size / 100.0
    c = size / 2.0
    rim = ring(c, c, 40 * s, 11 * s)
    hub = circle(c, c, 13 * s)
    spokes = union(
        polygon([(c - 38 * s, c - 6 * s), (c - 10 * s, c - 8 * s), (c - 10 * s, c + 8 * s), (c - 38 * s, c + 5 * s)]),
        polygon([(c + 38 * s, c - 6 * s), (c + 10 * s, c - 8 * s), (c + 10 * s, c + 8 * s), (c + 38 * s, c + 5 * s)]),
        polygon([(c - 7 * s, c + 8 * s), (c + 7 * s, c + 8 * s), (c + 5 * s, c + 38 * s), (c - 5 * s, c + 38 * s)]))
    symbol(p, union(rim, hub, spokes), s=s)
    # Grips where the hands hold it, and the hub's dark centre.
    for a0 in (-125, 55):
        p.paint(arc(c, c, 40 * s, 7 * s, a0, a0 + 70), (214, 220, 230))
    p.paint(circle(c, c, 8.5 * s), SLOT)
    p.paint(ring(c, c, 8.5 * s, 1.5 * s), (200, 206, 216))
    # The centre mark at twelve o'clock shows how far the wheel is turned.
    p.paint(arc(c, c, 40 * s, 11 * s, -7, 7), AMBER)


def pedal(p, w, h, ribs):
    s = w / 100.0
    body = box(8 * s, 6 * s, w - 8 * s, h - 6 * s, 16 * s)
    symbol(p, body, s=s)
    inner_top, inner_bottom = 20 * s, h - 20 * s
    step = (inner_bottom - inner_top) / (ribs - 1)
    for i in range(ribs):
        y = inner_top + i * step
        p.paint(box(24 * s, y - 3.2 * s, w - 24 * s, y + 3.2 * s, 3.2 * s), SLOT)


@sprite("pedal_accelerator", 120, 200)
def pedal_accelerator(p, w, h):
    pedal(p, w, h, 7)


@sprite("pedal_brake", 180, 150)
def pedal_brake(p, w, h):
    pedal(p, w, h, 5)


def gear_track(p, w, h, active):
    s = w / 100.0
    panel = box(6 * s, 4 * s, w - 6 * s, h - 4 * s, 30 * s)
    p.paint(panel.moved(0, 2 * s), SHADOW, soft=3 * s)
    p.paint(panel, DISC)
    p.paint(panel.outline(3.5 * s), WHITE)
    # The groove the handle runs in, between reverse (top) and drive (bottom).
    p.paint(box(w / 2 - 5 * s, 62 * s, w / 2 + 5 * s, h - 62 * s, 5 * s), (8, 10, 16, 0.7))
    for ch, top, colour in (("R", 14 * s, RED), ("D", h - 52 * s, GREEN)):
        shape = letter(ch, s, w / 2 - 12 * s, top, 38 * s, 8 * s)
        symbol(p, shape, colour if ch == active else GREY, s=s, rim=ch == active)


@sprite("gear_track_drive", 100, 300)
def gear_track_drive(p, w, h):
    gear_track(p, w, h, "D")


@sprite("gear_track_reverse", 100, 300)
def gear_track_reverse(p, w, h):
    gear_track(p, w, h, "R")


@sprite("gear_handle", 100, 64)
def gear_handle(p, w, h):
    s = w / 100.0
    knob = box(8 * s, 8 * s, w - 8 * s, h - 8 * s, 16 * s)
    symbol(p, knob, s=s)
    for dx in (-18, 0, 18):
        p.paint(segment(w / 2 + dx * s, 22 * s, w / 2 + dx * s, h - 22 * s, 2.5 * s), SLOT)


def power_symbol(s, c):
    return union(arc(c, c + 3 * s, 20 * s, 7 * s, 40, 320), segment(c, c - 22 * s, c, c - 2 * s, 3.5 * s))


@sprite("engine_off", 128)
def engine_off(p, size):
    s = disc_button(p, size)
    symbol(p, power_symbol(s, size / 2), s=s)


@sprite("engine_on", 128)
def engine_on(p, size):
    s = disc_button(p, size, GREEN)
    p.paint(circle(size / 2, size / 2, 30 * s), GREEN + (0.35,), soft=10 * s)
    symbol(p, power_symbol(s, size / 2), GREEN, s=s)


def headlamp(s, c):
    lamp = polygon([(c - 4 * s, c - 16 * s), (c - 4 * s, c + 16 * s), (c - 14 * s, c + 15 * s), (c - 22 * s, c + 8 * s),
                    (c - 25 * s, c), (c - 22 * s, c - 8 * s), (c - 14 * s, c - 15 * s)]).grow(1.5 * s)
    beams = union(*[segment(c + 5 * s, c + dy * s, c + 24 * s, c + (dy + 5) * s, 3 * s) for dy in (-14, -5, 4, 13)])
    return union(lamp, beams)


@sprite("headlight_off", 128)
def headlight_off(p, size):
    s = disc_button(p, size)
    symbol(p, headlamp(s, size / 2), s=s)


@sprite("headlight_on", 128)
def headlight_on(p, size):
    s = disc_button(p, size, YELLOW)
    p.paint(circle(size / 2, size / 2, 28 * s), YELLOW + (0.3,), soft=10 * s)
    symbol(p, headlamp(s, size / 2), YELLOW, s=s)


def arrow(s, c, direction):
    pts = [(-24, 0), (-2, -20), (-2, -9), (22, -9), (22, 9), (-2, 9), (-2, 20)]
    return polygon([(c + direction * x * s, c + y * s) for x, y in pts]).grow(1.5 * s)


def indicator(p, size, direction, on):
    s = disc_button(p, size, GREEN if on else WHITE)
    if on:
        p.paint(circle(size / 2, size / 2, 28 * s), GREEN + (0.35,), soft=10 * s)
    symbol(p, arrow(s, size / 2, direction), GREEN if on else WHITE, s=s)


@sprite("indicator_left_off", 128)
def indicator_left_off(p, size):
    indicator(p, size, 1, False)


@sprite("indicator_left_on", 128)
def indicator_left_on(p, size):
    indicator(p, size, 1, True)


@sprite("indicator_right_off", 128)
def indicator_right_off(p, size):
    indicator(p, size, -1, False)


@sprite("indicator_right_on", 128)
def indicator_right_on(p, size):
    indicator(p, size, -1, True)


def hazard_symbol(s, c):
    outer = regular(c, c + 4 * s, 27 * s, 3)
    inner = regular(c, c + 4 * s, 12 * s, 3)
    return union(outer.outline(6 * s).grow(0.5 * s), inner.outline(5 * s))


@sprite("hazard_off", 128)
def hazard_off(p, size):
    s = disc_button(p, size)
    symbol(p, hazard_symbol(s, size / 2), s=s)


@sprite("hazard_on", 128)
def hazard_on(p, size):
    s = disc_button(p, size, RED)
    p.paint(circle(size / 2, size / 2, 28 * s), RED + (0.35,), soft=10 * s)
    symbol(p, hazard_symbol(s, size / 2), RED, s=s)


@sprite("camera_switch", 128)
def camera_switch(p, size):
    s = disc_button(p, size)
    c = size / 2
    body = box(c - 24 * s, c - 12 * s, c + 24 * s, c + 18 * s, 6 * s) | box(c - 9 * s, c - 19 * s, c + 9 * s, c - 8 * s, 3 * s)
    symbol(p, body, s=s)
    p.paint(circle(c, c + 3 * s, 10.5 * s), SLOT)
    p.paint(circle(c, c + 3 * s, 6 * s), WHITE)
    p.paint(circle(c + 16 * s, c - 6 * s, 2.5 * s), SLOT)


@sprite("pause", 128)
def pause(p, size):
    s = disc_button(p, size)
    c = size / 2
    bars = box(c - 15 * s, c - 19 * s, c - 4 * s, c + 19 * s, 3 * s) | box(c + 4 * s, c - 19 * s, c + 15 * s, c + 19 * s, 3 * s)
    symbol(p, bars, s=s)


def plane(s, c, k=1.0):
    def P(x, y):
        return (c + x * s * k, c + y * s * k)
    fuselage = segment(*P(0, -27), *P(0, 24), 5.5 * s * k)
    wings = polygon([P(-30, 4), P(-4, -8), P(4, -8), P(30, 4), P(30, 9), P(4, 4), P(-4, 4), P(-30, 9)])
    tail = polygon([P(-12, 26), P(-3, 18), P(3, 18), P(12, 26), P(12, 29), P(-12, 29)])
    return union(fuselage, wings.grow(1.5 * s * k), tail.grow(1 * s * k))


@sprite("transform_off", 128)
def transform_off(p, size):
    s = disc_button(p, size)
    symbol(p, plane(s, size / 2), s=s)


@sprite("transform_on", 128)
def transform_on(p, size):
    s = disc_button(p, size, BLUE)
    p.paint(circle(size / 2, size / 2, 30 * s), BLUE + (0.35,), soft=10 * s)
    symbol(p, plane(s, size / 2), BLUE, s=s)


def chevrons(s, c, up):
    d = -1 if up else 1
    return union(polyline([(c - 18 * s, c - d * 2 * s), (c, c - d * 18 * s), (c + 18 * s, c - d * 2 * s)], 4.5 * s),
                 polyline([(c - 18 * s, c + d * 14 * s), (c, c - d * 2 * s), (c + 18 * s, c + d * 14 * s)], 4.5 * s))


@sprite("fly_up", 128)
def fly_up(p, size):
    s = disc_button(p, size)
    symbol(p, chevrons(s, size / 2, True), s=s)


@sprite("fly_down", 128)
def fly_down(p, size):
    s = disc_button(p, size)
    symbol(p, chevrons(s, size / 2, False), s=s)


# ---- gauges --------------------------------------------------------------------------------

@sprite("gauge_bar_back", 64, 24, slices=(12, 12, 12, 12))
def gauge_bar_back(p, w, h):
    bar = box(1, 1, w - 1, h - 1, 11)
    p.paint(bar, DISC)
    p.paint(bar.outline(2.5), WHITE)


@sprite("gauge_bar_fill", 64, 24, slices=(12, 12, 12, 12))
def gauge_bar_fill(p, w, h):
    p.paint(box(4, 4, w - 4, h - 4, 8), WHITE)


@sprite("gauge_dial", 256)
def gauge_dial(p, size):
    """A speed dial: 270 degrees of track with ticks, open at the bottom."""
    s = size / 100.0
    c = size / 2
    p.paint(circle(c, c + 2 * s, 46 * s), SHADOW, soft=3 * s)
    p.paint(circle(c, c, 46 * s), DISC)
    p.paint(arc(c, c, 38 * s, 9 * s, -135, 135), (255, 255, 255, 0.22))
    for i in range(11):
        a = math.radians(-135 + 27 * i)
        r0, r1 = (26 if i % 5 == 0 else 29) * s, 32 * s
        p.paint(segment(c + r0 * math.sin(a), c - r0 * math.cos(a), c + r1 * math.sin(a), c - r1 * math.cos(a),
                        (1.8 if i % 5 == 0 else 1.1) * s), WHITE)


@sprite("gauge_dial_fill", 256)
def gauge_dial_fill(p, size):
    """The dial's lit track, for a radial fill from the bottom, clockwise."""
    s = size / 100.0
    c = size / 2
    p.paint(arc(c, c, 38 * s, 9 * s, -135, 135), WHITE)


@sprite("icon_fuel", 96)
def icon_fuel(p, size):
    s = size / 100.0
    pump = box(22 * s, 18 * s, 58 * s, 84 * s, 6 * s) | box(16 * s, 78 * s, 64 * s, 86 * s, 3 * s)
    hose = polyline([(58 * s, 40 * s), (72 * s, 46 * s), (72 * s, 70 * s), (80 * s, 70 * s), (80 * s, 32 * s), (70 * s, 22 * s)], 3.5 * s)
    symbol(p, pump | hose, s=s)
    p.paint(box(29 * s, 26 * s, 51 * s, 44 * s, 3 * s), SLOT)


@sprite("icon_speed", 96)
def icon_speed(p, size):
    s = size / 100.0
    c = size / 2
    dial = arc(c, c + 8 * s, 32 * s, 9 * s, -110, 110)
    needle = segment(c, c + 8 * s, c + 18 * s, c - 12 * s, 4.5 * s) | circle(c, c + 8 * s, 8 * s)
    symbol(p, dial | needle, s=s)


# ---- satisfaction faces, stars, badges ----------------------------------------------------------

def face(p, size, colour, mouth):
    s = size / 100.0
    c = size / 2
    p.paint(circle(c, c + 2 * s, 44 * s), SHADOW, soft=3 * s)
    p.paint(circle(c, c, 44 * s), colour)
    p.paint(ring(c, c, 42.5 * s, 3 * s), (255, 255, 255, 0.85))
    p.paint(circle(c - 34 * s, c - 36 * s, 60 * s) & circle(c, c, 44 * s), (255, 255, 255, 0.12))  # a soft highlight
    dark = (40, 30, 24)
    p.paint(ellipse(c - 15 * s, c - 10 * s, 5.5 * s, 7.5 * s), dark)
    p.paint(ellipse(c + 15 * s, c - 10 * s, 5.5 * s, 7.5 * s), dark)
    if mouth == "smile":
        p.paint(arc(c, c + 2 * s, 22 * s, 6 * s, 115, 245), dark)
    elif mouth == "flat":
        p.paint(segment(c - 15 * s, c + 20 * s, c + 15 * s, c + 20 * s, 3.2 * s), dark)
    else:
        p.paint(arc(c, c + 36 * s, 17 * s, 6 * s, -55, 55), dark)


@sprite("face_happy", 128)
def face_happy(p, size):
    face(p, size, GREEN, "smile")


@sprite("face_half", 128)
def face_half(p, size):
    face(p, size, AMBER, "flat")


@sprite("face_unhappy", 128)
def face_unhappy(p, size):
    face(p, size, RED, "frown")


def star_sprite(p, size, light, dark):
    s = size / 100.0
    c = size / 2
    shape = star(c, c + 3 * s, 40 * s, 17 * s).grow(4 * s)
    p.paint(shape.moved(0, 2.5 * s), SHADOW, soft=3 * s)
    p.paint(shape, dark)
    p.paint(star(c, c + 3 * s, 32 * s, 13.5 * s).grow(3 * s), light)
    # The upper-left facets catch the light.
    p.paint(polygon([(c, c + 3 * s), (c, c - 33 * s), (c - 10 * s, c - 10 * s), (c - 34 * s, c - 8 * s)]) &
            star(c, c + 3 * s, 32 * s, 13.5 * s).grow(3 * s), (255, 255, 255, 0.25))


@sprite("star_gold", 128)
def star_gold(p, size):
    star_sprite(p, size, GOLD, GOLD_DARK)


@sprite("star_grey", 128)
def star_grey(p, size):
    star_sprite(p, size, GREY, GREY_DARK)


def shield(s, c):
    return union(polygon([(c - 34 * s, 10 * s), (c + 34 * s, 10 * s), (c + 34 * s, 50 * s), (c, 92 * s), (c - 34 * s, 50 * s)]).grow(4 * s))


def badge(p, size, chevrons_count):
    s = size / 100.0
    c = size / 2
    sh = shield(s, c)
    p.paint(sh.moved(0, 2.5 * s), SHADOW, soft=3 * s)
    p.paint(sh, GOLD_DARK)
    p.paint(union(polygon([(c - 28 * s, 15 * s), (c + 28 * s, 15 * s), (c + 28 * s, 48 * s), (c, 84 * s),
                           (c - 28 * s, 48 * s)]).grow(3 * s)), (30, 64, 140))
    # Centre the stack of chevrons (each 10 units tall, 11 apart) high on the shield, where
    # it is widest.
    top = 44 + 13 - (11 * (chevrons_count - 1) + 10) / 2.0
    for i in range(chevrons_count):
        y = (top + 11 * i) * s
        p.paint(polyline([(c - 17 * s, y - 3 * s), (c, y - 13 * s), (c + 17 * s, y - 3 * s)], 3.6 * s), GOLD)


@sprite("badge_trainee", 128)
def badge_trainee(p, size):
    badge(p, size, 1)


@sprite("badge_lieutenant", 128)
def badge_lieutenant(p, size):
    badge(p, size, 2)


@sprite("badge_captain", 128)
def badge_captain(p, size):
    badge(p, size, 3)


@sprite("badge_chief", 128)
def badge_chief(p, size):
    badge(p, size, 4)


# ---- language flags (96x64, rounded) -------------------------------------------------------

def flag(p, w, h, parts):
    clip = box(2, 2, w - 2, h - 2, 6)
    p.paint(clip.moved(0, 1.5), SHADOW, soft=2)
    for shape, colour in parts:
        p.paint(shape & clip, colour)
    p.paint(clip.outline(1.5), (0, 0, 0, 0.25))


def stripes(w, h, colours, vertical=False, weights=None):
    weights = weights or [1] * len(colours)
    total = float(sum(weights))
    out, at = [], 0.0
    for colour, wt in zip(colours, weights):
        a, b = at / total, (at + wt) / total
        out.append((box(a * w - 0.5, -1, b * w + 0.5, h + 1) if vertical else box(-1, a * h - 0.5, w + 1, b * h + 0.5), colour))
        at += wt
    return out


@sprite("flag_en", 96, 64)
def flag_en(p, w, h):
    blue, red = (1, 33, 105), (200, 16, 46)
    diag1 = segment(0, 0, w, h, h * 0.1)
    diag2 = segment(0, h, w, 0, h * 0.1)
    flag(p, w, h, [(box(-1, -1, w + 1, h + 1), blue), (diag1 | diag2, WHITE),
                   (segment(0, 0, w, h, h * 0.035) | segment(0, h, w, 0, h * 0.035), red),
                   (box(w / 2 - h / 6, -1, w / 2 + h / 6, h + 1) | box(-1, h / 2 - h / 6, w + 1, h / 2 + h / 6), WHITE),
                   (box(w / 2 - h / 10, -1, w / 2 + h / 10, h + 1) | box(-1, h / 2 - h / 10, w + 1, h / 2 + h / 10), red)])


@sprite("flag_ru", 96, 64)
def flag_ru(p, w, h):
    flag(p, w, h, stripes(w, h, [WHITE, (0, 57, 166), (213, 43, 30)]))


@sprite("flag_es", 96, 64)
def flag_es(p, w, h):
    flag(p, w, h, stripes(w, h, [(170, 21, 27), (241, 191, 0), (170, 21, 27)], weights=[1, 2, 1]))


@sprite("flag_fr", 96, 64)
def flag_fr(p, w, h):
    flag(p, w, h, stripes(w, h, [(0, 35, 149), WHITE, (237, 41, 57)], vertical=True))


@sprite("flag_zh", 96, 64)
def flag_zh(p, w, h):
    yellow = (255, 222, 0)
    parts = [(box(-1, -1, w + 1, h + 1), (238, 28, 37)), (star(w * 0.17, h * 0.27, h * 0.15, h * 0.06), yellow)]
    for x, y, rot in ((0.33, 0.1, 20), (0.4, 0.2, 45), (0.4, 0.34, 0), (0.33, 0.44, 20)):
        parts.append((star(w * x, h * y, h * 0.05, h * 0.02, rotation=rot), yellow))
    flag(p, w, h, parts)


@sprite("flag_ar", 96, 64)
def flag_ar(p, w, h):
    flag(p, w, h, stripes(w, h, [(0, 115, 47), WHITE, (20, 20, 20)]) + [(box(-1, -1, w * 0.25, h + 1), (206, 17, 38))])


@sprite("flag_pt", 96, 64)
def flag_pt(p, w, h):
    green, yellow, blue = (0, 156, 59), (255, 223, 0), (0, 39, 118)
    rhombus = polygon([(w * 0.5, h * 0.1), (w * 0.92, h * 0.5), (w * 0.5, h * 0.9), (w * 0.08, h * 0.5)])
    flag(p, w, h, [(box(-1, -1, w + 1, h + 1), green), (rhombus, yellow), (circle(w / 2, h / 2, h * 0.22), blue),
                   (arc(w / 2 + h * 0.05, h * 0.85, h * 0.45, h * 0.05, -38, 22) & circle(w / 2, h / 2, h * 0.22), WHITE)])


@sprite("flag_tr", 96, 64)
def flag_tr(p, w, h):
    red = (227, 10, 23)
    crescent = circle(w * 0.38, h / 2, h * 0.25) - circle(w * 0.43, h / 2, h * 0.2)
    flag(p, w, h, [(box(-1, -1, w + 1, h + 1), red), (crescent, WHITE),
                   (star(w * 0.58, h / 2, h * 0.12, h * 0.05, rotation=-90), WHITE)])


@sprite("flag_ja", 96, 64)
def flag_ja(p, w, h):
    flag(p, w, h, [(box(-1, -1, w + 1, h + 1), WHITE), (circle(w / 2, h / 2, h * 0.3), (188, 0, 45))])


@sprite("flag_de", 96, 64)
def flag_de(p, w, h):
    flag(p, w, h, stripes(w, h, [(20, 20, 20), (221, 0, 0), (255, 206, 0)]))


# ---- menu and tutorial ---------------------------------------------------------------------

@sprite("hand_pointer", 128)
def hand_pointer(p, size):
    s = size / 100.0
    index = segment(42 * s, 14 * s, 42 * s, 56 * s, 8 * s)
    palm = box(30 * s, 46 * s, 80 * s, 90 * s, 14 * s)
    knuckles = union(segment(55 * s, 46 * s, 55 * s, 58 * s, 7.5 * s), segment(67 * s, 49 * s, 67 * s, 60 * s, 7 * s),
                     segment(77 * s, 53 * s, 77 * s, 64 * s, 6 * s))
    thumb = segment(22 * s, 56 * s, 34 * s, 72 * s, 7.5 * s)
    cuff = box(36 * s, 86 * s, 78 * s, 98 * s, 3 * s)
    hand = union(index, palm, knuckles, thumb)
    p.paint(hand.moved(0, 2 * s), SHADOW, soft=3 * s)
    p.paint(hand.grow(3 * s), (24, 30, 40))
    p.paint(hand, WHITE)
    p.paint(cuff.grow(2.5 * s), (24, 30, 40))
    p.paint(cuff, BLUE)


@sprite("panel", 64, 64, slices=(20, 20, 20, 20))
def panel(p, w, h):
    shape = box(2, 2, w - 2, h - 2, 16)
    p.paint(shape, WHITE)


@sprite("button", 64, 64, slices=(22, 22, 22, 22))
def button(p, w, h):
    shape = box(3, 3, w - 3, h - 5, 18)
    p.paint(shape.moved(0, 2), SHADOW, soft=2)
    p.paint(shape, WHITE)


@sprite("round_button", 128)
def round_button(p, size):
    disc_button(p, size)


@sprite("checkmark", 64)
def checkmark(p, size):
    s = size / 100.0
    symbol(p, polyline([(22 * s, 52 * s), (42 * s, 72 * s), (78 * s, 30 * s)], 8 * s), s=s)


@sprite("slider_track", 64, 24, slices=(12, 12, 12, 12))
def slider_track(p, w, h):
    shape = box(2, 6, w - 2, h - 6, 6)
    p.paint(shape, (255, 255, 255, 0.35))
    p.paint(shape.outline(1.5), (255, 255, 255, 0.8))


@sprite("slider_handle", 64)
def slider_handle(p, size):
    c = size / 2
    p.paint(circle(c, c + 1.5, 26), SHADOW, soft=2.5)
    p.paint(circle(c, c, 26), WHITE)
    p.paint(ring(c, c, 14, 3), (200, 206, 216))


@sprite("lock", 96)
def lock(p, size):
    s = size / 100.0
    c = size / 2
    shackle = arc(c, 40 * s, 17 * s, 8 * s, -90, 90) | segment(c - 17 * s, 40 * s, c - 17 * s, 50 * s, 4 * s) | \
        segment(c + 17 * s, 40 * s, c + 17 * s, 50 * s, 4 * s)
    body = box(c - 27 * s, 48 * s, c + 27 * s, 88 * s, 7 * s)
    symbol(p, shackle | body, s=s)
    p.paint(circle(c, 64 * s, 5 * s) | segment(c, 64 * s, c, 76 * s, 2.5 * s), SLOT)


@sprite("coin", 96)
def coin(p, size):
    s = size / 100.0
    c = size / 2
    p.paint(circle(c, c + 2 * s, 42 * s), SHADOW, soft=3 * s)
    p.paint(circle(c, c, 42 * s), GOLD_DARK)
    p.paint(circle(c, c - 2 * s, 38 * s), GOLD)
    p.paint(ring(c, c - 2 * s, 30 * s, 3 * s), GOLD_DARK)
    p.paint(star(c, c, 18 * s, 7.5 * s).grow(2 * s), (255, 236, 160))


def contact_sheet(pictures, path):
    cell, cols = 140, 8
    rows = (len(pictures) + cols - 1) // cols
    sheet = Picture(cols * cell, rows * cell)
    for y in range(sheet.h):
        t = y / float(sheet.h)
        sky = (110 + 90 * t, 160 + 60 * t, 220 + 20 * t) if (y // cell) % 2 == 0 else (86, 92, 100)
        for x in range(sheet.w):
            i = (y * sheet.w + x) * 4
            sheet.px[i], sheet.px[i + 1], sheet.px[i + 2], sheet.px[i + 3] = sky[0] / 255, sky[1] / 255, sky[2] / 255, 1.0
    for n, pic in enumerate(pictures):
        k = min(1.0, (cell - 12) / float(max(pic.w, pic.h)))
        ox = (n % cols) * cell + (cell - pic.w * k) / 2
        oy = (n // cols) * cell + (cell - pic.h * k) / 2
        for y in range(int(pic.h * k)):
            for x in range(int(pic.w * k)):
                j = (int(y / k) * pic.w + int(x / k)) * 4
                a = pic.px[j + 3]
                if a <= 0:
                    continue
                i = ((int(oy) + y) * sheet.w + int(ox) + x) * 4
                for c in range(3):
                    sheet.px[i + c] = pic.px[j + c] + sheet.px[i + c] * (1 - a)
    with open(path, "wb") as f:
        f.write(sheet.png())


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "assets", "sprites")
    names = []
    sheet = None
    if len(argv) > 2 and argv[1] == "--sheet":
        sheet = argv[2]
        argv = argv[:1] + argv[3:]
    if len(argv) > 1:
        out = argv[1]
        names = argv[2:]
    os.makedirs(out, exist_ok=True)
    drawn = []
    for name in names or sorted(SPRITES):
        if name not in SPRITES:
            sys.exit("draw_sprites: no sprite named '%s'" % name)
        fn, w, h = SPRITES[name]
        p = Picture(w, h)
        if w == h and fn.__code__.co_argcount == 2:
            fn(p, w)
        else:
            fn(p, w, h)
        tmp = os.path.join(out, name + ".png.tmp")
        with open(tmp, "wb") as f:
            f.write(p.png())
        os.replace(tmp, os.path.join(out, name + ".png"))
        drawn.append(p)
        print("drew", name, "%dx%d" % (w, h))
    if sheet:
        contact_sheet(drawn, sheet)
    if not names:
        lines = ["# Nine-slice borders of the stretchable sprites, in pixels; written by tools/sprites/draw_sprites.py.",
                 "# <name> left=N bottom=N right=N top=N"]
        for name in sorted(SLICES):
            l, b, r, t = SLICES[name]
            lines.append("%s left=%d bottom=%d right=%d top=%d" % (name, l, b, r, t))
        with open(os.path.join(out, "slices.txt"), "w") as f:
            f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
