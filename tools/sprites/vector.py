"""A small anti-aliased vector rasterizer on the Python standard library.

Shapes are signed distance functions in pixels (negative inside) with a bounding box; a
shape is painted by turning the distance at each pixel centre into coverage, which gives
smooth edges without supersampling. Pictures are premultiplied RGBA floats and are written
as 8-bit RGBA PNG through zlib.
"""
import math
import struct
import zlib
from array import array


class Shape:
    def __init__(self, dist, bbox):
        self.dist = dist  # (x, y) -> signed distance in pixels
        self.bbox = bbox  # (x0, y0, x1, y1), inclusive of anything with coverage

    def __or__(self, other):
        return union(self, other)

    def __sub__(self, other):
        return subtract(self, other)

    def __and__(self, other):
        return intersect(self, other)

    def grow(self, by):
        d = self.dist
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: d(x, y) - by, (x0 - by, y0 - by, x1 + by, y1 + by))

    def outline(self, width):
        d = self.dist
        h = width / 2
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: abs(d(x, y)) - h, (x0 - h, y0 - h, x1 + h, y1 + h))

    def moved(self, dx, dy):
        d = self.dist
        x0, y0, x1, y1 = self.bbox
        return Shape(lambda x, y: d(x - dx, y - dy), (x0 + dx, y0 + dy, x1 + dx, y1 + dy))

    def rotated(self, degrees, cx, cy):
        """Turned clockwise on screen (y down) by `degrees` about (cx, cy)."""
        a = math.radians(degrees)
        cs, sn = math.cos(a), math.sin(a)
        d = self.dist
        x0, y0, x1, y1 = self.bbox
        corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
        pts = [(cx + (px - cx) * cs - (py - cy) * sn, cy + (px - cx) * sn + (py - cy) * cs) for px, py in corners]
        box = (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))

        def rd(x, y):
            ux, uy = x - cx, y - cy
            return d(cx + ux * cs + uy * sn, cy - ux * sn + uy * cs)

        return Shape(rd, box)


def union(*shapes):
    ds = [s.dist for s in shapes]
    box = (min(s.bbox[0] for s in shapes), min(s.bbox[1] for s in shapes),
           max(s.bbox[2] for s in shapes), max(s.bbox[3] for s in shapes))
    if len(ds) == 2:
        a, b = ds
        return Shape(lambda x, y: min(a(x, y), b(x, y)), box)
    return Shape(lambda x, y: min(d(x, y) for d in ds), box)


def subtract(a, b):
    da, db = a.dist, b.dist
    return Shape(lambda x, y: max(da(x, y), -db(x, y)), a.bbox)


def intersect(a, b):
    da, db = a.dist, b.dist
    box = (max(a.bbox[0], b.bbox[0]), max(a.bbox[1], b.bbox[1]), min(a.bbox[2], b.bbox[2]), min(a.bbox[3], b.bbox[3]))
    return Shape(lambda x, y: max(da(x, y), db(x, y)), box)


def circle(cx, cy, r):
    return Shape(lambda x, y: math.hypot(x - cx, y - cy) - r, (cx - r, cy - r, cx + r, cy + r))


def ellipse(cx, cy, rx, ry):
    # Not exact away from the edge, which is all that coverage needs.
    k = min(rx, ry)
    return Shape(lambda x, y: (math.hypot((x - cx) / rx, (y - cy) / ry) - 1) * k, (cx - rx, cy - ry, cx + rx, cy + ry))


def ring(cx, cy, r, width):
    h = width / 2
    return Shape(lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - h, (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def box(x0, y0, x1, y1, radius=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius

    def d(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius

    return Shape(d, (x0, y0, x1, y1))


def segment(ax, ay, bx, by, r):
    """A stroke with round caps, r half its width."""
    ex, ey = bx - ax, by - ay
    ll = ex * ex + ey * ey or 1e-9

    def d(x, y):
        px, py = x - ax, y - ay
        t = max(0.0, min(1.0, (px * ex + py * ey) / ll))
        return math.hypot(px - ex * t, py - ey * t) - r

    return Shape(d, (min(ax, bx) - r, min(ay, by) - r, max(ax, bx) + r, max(ay, by) + r))


def polyline(points, r):
    return union(*[segment(*points[i], *points[i + 1], r) for i in range(len(points) - 1)])


def polygon(points):
    pts = list(points)
    n = len(pts)

    def d(x, y):
        best = float("inf")
        inside = False
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            xj, yj = pts[j]
            ex, ey = xj - xi, yj - yi
            wx, wy = x - xi, y - yi
            ll = ex * ex + ey * ey or 1e-9
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
            dx, dy = wx - ex * t, wy - ey * t
            best = min(best, dx * dx + dy * dy)
            if (yi > y) != (yj > y) and x < xi + (y - yi) * ex / (ey or 1e-9):
                inside = not inside
            j = i
        dist = math.sqrt(best)
        return -dist if inside else dist

    return Shape(d, (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts)))


def arc(cx, cy, r, width, start, end):
    """A stroke along a circle with round caps, from `start` to `end` degrees, clockwise on
    screen from 12 o'clock."""
    h = width / 2
    a0, a1 = math.radians(start), math.radians(end)
    p0 = (cx + r * math.sin(a0), cy - r * math.cos(a0))
    p1 = (cx + r * math.sin(a1), cy - r * math.cos(a1))
    span = (a1 - a0) % (2 * math.pi) or 2 * math.pi

    def d(x, y):
        a = math.atan2(x - cx, -(y - cy))
        if (a - a0) % (2 * math.pi) <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - h
        return min(math.hypot(x - p0[0], y - p0[1]), math.hypot(x - p1[0], y - p1[1])) - h

    return Shape(d, (cx - r - h, cy - r - h, cx + r + h, cy + r + h))


def sector(cx, cy, r, start, end):
    """A pie slice, angles as for arc."""
    pts = [(cx, cy)]
    steps = max(2, int(abs(end - start) / 4))
    for i in range(steps + 1):
        a = math.radians(start + (end - start) * i / steps)
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return polygon(pts)


def star(cx, cy, outer, inner, points=5, rotation=0.0):
    pts = []
    for i in range(points * 2):
        rr = outer if i % 2 == 0 else inner
        a = math.radians(rotation + i * 180.0 / points)
        pts.append((cx + rr * math.sin(a), cy - rr * math.cos(a)))
    return polygon(pts)


def regular(cx, cy, r, sides, rotation=0.0):
    return polygon([(cx + r * math.sin(math.radians(rotation + i * 360.0 / sides)),
                     cy - r * math.cos(math.radians(rotation + i * 360.0 / sides))) for i in range(sides)])


class Picture:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.px = array("f", [0.0]) * (width * height * 4)

    def paint(self, shape, color, soft=0.0, opacity=1.0):
        """Paints `shape` in `color` (r, g, b in 0..255, a in 0..1) over what is there.
        `soft` blurs the edge over that many pixels (shadows, glows)."""
        r, g, b = color[0] / 255.0, color[1] / 255.0, color[2] / 255.0
        a0 = (color[3] if len(color) > 3 else 1.0) * opacity
        pad = soft + 1
        x0 = max(0, int(math.floor(shape.bbox[0] - pad)))
        y0 = max(0, int(math.floor(shape.bbox[1] - pad)))
        x1 = min(self.w, int(math.ceil(shape.bbox[2] + pad)) + 1)
        y1 = min(self.h, int(math.ceil(shape.bbox[3] + pad)) + 1)
        d = shape.dist
        px = self.px
        w = self.w
        band = max(soft, 1.0)
        for y in range(y0, y1):
            fy = y + 0.5
            row = y * w
            for x in range(x0, x1):
                dist = d(x + 0.5, fy)
                if soft > 0:
                    t = 0.5 - dist / (2 * band)
                    cov = 0.0 if t <= 0 else 1.0 if t >= 1 else t * t * (3 - 2 * t)
                else:
                    cov = 0.5 - dist
                    if cov <= 0:
                        continue
                    if cov > 1:
                        cov = 1.0
                if cov <= 0:
                    continue
                a = a0 * cov
                i = (row + x) * 4
                k = 1 - a
                px[i] = r * a + px[i] * k
                px[i + 1] = g * a + px[i + 1] * k
                px[i + 2] = b * a + px[i + 2] * k
                px[i + 3] = a + px[i + 3] * k

    def erase(self, shape):
        """Cuts `shape` out of what is painted (holes through several layers)."""
        x0 = max(0, int(math.floor(shape.bbox[0] - 1)))
        y0 = max(0, int(math.floor(shape.bbox[1] - 1)))
        x1 = min(self.w, int(math.ceil(shape.bbox[2] + 1)) + 1)
        y1 = min(self.h, int(math.ceil(shape.bbox[3] + 1)) + 1)
        d = shape.dist
        for y in range(y0, y1):
            for x in range(x0, x1):
                cov = 0.5 - d(x + 0.5, y + 0.5)
                if cov <= 0:
                    continue
                k = 1 - min(cov, 1.0)
                i = (y * self.w + x) * 4
                for c in range(4):
                    self.px[i + c] *= k

    def png(self):
        raw = bytearray()
        for y in range(self.h):
            raw.append(0)
            for x in range(self.w):
                i = (y * self.w + x) * 4
                a = self.px[i + 3]
                if a <= 1e-6:
                    raw += b"\0\0\0\0"
                    continue
                raw += bytes((min(255, int(self.px[i] / a * 255 + 0.5)), min(255, int(self.px[i + 1] / a * 255 + 0.5)),
                              min(255, int(self.px[i + 2] / a * 255 + 0.5)), min(255, int(a * 255 + 0.5))))

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
