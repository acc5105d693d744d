#!/usr/bin/env python3
"""Draws the placeholder emblem: a round seal, 212 x 214 px, 8-bit RGB PNG
without alpha, marked 96 dpi. An installation replaces it with its own."""
import math
import struct
import sys
import zlib

WIDTH, HEIGHT = 212, 214
CX, CY = WIDTH / 2, HEIGHT / 2
WHITE = (255, 255, 255)
GOLD = (196, 150, 40)
NAVY = (24, 44, 110)


def star_inside(x, y, radius, points=8):
    """True when (x, y) lies inside a star of the given outer radius."""
    dx, dy = x - CX, y - CY
    r = math.hypot(dx, dy)
    angle = math.atan2(dy, dx) + math.pi / 2
    sector = (angle % (2 * math.pi / points)) / (2 * math.pi / points)
    edge = radius * (0.5 + 0.5 * abs(1 - 2 * sector))
    return r <= edge


def colour_at(x, y):
    r = math.hypot(x - CX, y - CY)
    if r > 104:
        return WHITE
    if r > 98:
        return NAVY
    if r > 92:
        return GOLD
    if r > 88:
        return NAVY
    if star_inside(x, y, 70):
        return GOLD if r > 22 else NAVY
    return WHITE


def pixel(x, y):
    # Four samples per pixel smooth the edges.
    samples = [colour_at(x + dx, y + dy) for dx in (0.25, 0.75) for dy in (0.25, 0.75)]
    return tuple(sum(c[i] for c in samples) // 4 for i in range(3))


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def main(path):
    rows = b"".join(b"\0" + bytes(v for x in range(WIDTH) for v in pixel(x, y))
                    for y in range(HEIGHT))
    dots_per_metre = round(96 / 0.0254)
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0))
           + chunk(b"pHYs", struct.pack(">IIB", dots_per_metre, dots_per_metre, 1))
           + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as out:
        out.write(png)


if __name__ == "__main__":
    main(sys.argv[1])
