#!/usr/bin/env python3
"""Draws the application icon (a whiteboard on a blue tile) as app_icon.ico.

Sizes 256, 128, 48, 32 and 16 pixels, 32 bits per pixel, uncompressed. Run it again
only to change the picture; the .ico is kept in the repository.
"""
import struct
import sys

SIZES = (256, 128, 48, 32, 16)
SUPERSAMPLE = 4
TILE = (0x1E, 0x5A, 0xA8)
BOARD = (0xFF, 0xFF, 0xFF)
INK = (0xE0, 0x6C, 0x1F)


def inside_rounded(x, y, left, top, right, bottom, radius):
    if not (left <= x < right and top <= y < bottom):
        return False
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def near_stroke(x, y, width):
    # A rising zigzag drawn on the board, in unit coordinates.
    points = [(0.30, 0.58), (0.42, 0.40), (0.55, 0.54), (0.70, 0.34)]
    for (x0, y0), (x1, y1) in zip(points, points[1:]):
        dx, dy = x1 - x0, y1 - y0
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy)))
        px, py = x0 + t * dx, y0 + t * dy
        if (x - px) ** 2 + (y - py) ** 2 <= width ** 2:
            return True
    return False


def colour_at(u, v):
    """Colour (r, g, b, a) of the point (u, v) in the unit square."""
    if not inside_rounded(u, v, 0.04, 0.04, 0.96, 0.96, 0.18):
        return (0, 0, 0, 0)
    if near_stroke(u, v, 0.035):
        return INK + (255,)
    if inside_rounded(u, v, 0.18, 0.22, 0.82, 0.70, 0.05):
        return BOARD + (255,)
    if 0.47 <= u < 0.53 and 0.70 <= v < 0.82:
        return BOARD + (255,)
    return TILE + (255,)


def render(size):
    n = SUPERSAMPLE
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = colour_at((x + (sx + 0.5) / n) / size, (y + (sy + 0.5) / n) / size)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] // (n * n)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], alpha))
        rows.append(row)
    return rows


def bitmap(size):
    pixels = render(size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(pixels) for (r, g, b, a) in row)
    mask_stride = ((size + 31) // 32) * 4
    mask = bytes(mask_stride * size)
    return header + colour + mask


def main(path):
    images = [bitmap(size) for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(SIZES, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "app_icon.ico")
