#!/usr/bin/env python3
"""Writes three whiteboard files (TWX2: a ZIP of SVG pages and PNG pictures) into the given
folder, drawn as a projector's whiteboard writes them: a background picture, pen strokes with
round caps and joins, a few shapes and a placed picture, every element with its matrix."""
import math
import struct
import sys
import zipfile
import zlib
from pathlib import Path

WIDTH, HEIGHT = 960, 540
IDENTITY = 'transform="matrix(1,0,0,1,0,0)"'


def png(width: int, height: int, pixel) -> bytes:
    """An RGB PNG whose colour at (x, y) is pixel(x, y)."""
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind: bytes, data: bytes) -> bytes:
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(rows), 9))
            + chunk(b"IEND", b""))


def background() -> bytes:
    """A pale sheet with a faint grid, as the whiteboard's background template."""
    def pixel(x, y):
        if x % 40 == 0 or y % 40 == 0:
            return (222, 230, 240)
        return (250, 251, 253)
    return png(WIDTH // 2, HEIGHT // 2, pixel)


def picture() -> bytes:
    """A small placed picture: a sun over hills."""
    def pixel(x, y):
        if (x - 60) ** 2 + (y - 40) ** 2 < 22 ** 2:
            return (255, 196, 40)
        if y > 80 + 18 * math.sin(x / 20):
            return (70, 150, 80)
        return (150, 200, 245)
    return png(160, 120, pixel)


def rgb(red: int, green: int, blue: int) -> str:
    """The page colour form: every component as a percentage."""
    return f"rgb({red * 100 // 255}%, {green * 100 // 255}%, {blue * 100 // 255}%)"


def stroke(element_id: str, points, colour, width: int = 6) -> str:
    text = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
    return (f'<polyline id="{element_id}" points="{text}" fill="none" stroke="{rgb(*colour)}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round" {IDENTITY}/>')


def wave(x0: float, y0: float, length: float, amplitude: float, turns: float):
    return [(x0 + length * i / 60, y0 + amplitude * math.sin(turns * 2 * math.pi * i / 60)) for i in range(61)]


def page(children: list) -> str:
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            f'x="0" y="0" width="{WIDTH}pt" height="{HEIGHT}pt" viewBox="0 0 {WIDTH} {HEIGHT}">'
            f'<image id="background" x="0" y="0" width="{WIDTH}" height="{HEIGHT}" '
            f'xlink:href="background.png" {IDENTITY}/>'
            + "".join(children) + "</svg>")


def pages(n: int) -> list:
    blue, orange, green = (30, 90, 168), (224, 108, 31), (46, 139, 87)
    frame = (f'<rect id="frame{n}" x="60" y="60" width="400" height="240" fill="{rgb(255, 244, 214)}" '
             f'stroke="{rgb(*blue)}" stroke-width="4" {IDENTITY}/>')
    tilted = (f'<rect id="card{n}" x="0" y="0" width="180" height="110" fill="{rgb(214, 234, 255)}" '
              f'stroke="{rgb(*blue)}" stroke-width="3" transform="matrix(0.966,-0.259,0.259,0.966,620,140)"/>')
    circle = (f'<ellipse id="ring{n}" cx="760" cy="390" rx="90" ry="60" fill="none" '
              f'stroke="{rgb(*green)}" stroke-width="5" {IDENTITY}/>')
    arrow = (f'<polygon id="arrow{n}" points="480,420 560,380 560,400 640,400 640,440 560,440 560,460" '
             f'fill="{rgb(*orange)}" stroke="{rgb(*orange)}" stroke-width="2" stroke-linejoin="miter" {IDENTITY}/>')
    underline = (f'<line id="underline{n}" x1="80" y1="480" x2="{300 + 60 * n}" y2="480" '
                 f'stroke="{rgb(*blue)}" stroke-width="5" stroke-linecap="round" {IDENTITY}/>')
    photo = f'<image id="photo{n}" x="500" y="330" width="240" height="180" xlink:href="picture.png" {IDENTITY}/>'
    first = page([
        frame,
        stroke(f"ink{n}a", wave(90, 180, 340, 40 + 10 * n, n), orange),
        stroke(f"ink{n}b", [(100 + 8 * i, 260 - (i % 3) * 12) for i in range(40)], blue, 4),
        circle,
        underline,
    ])
    second = page([
        tilted,
        arrow,
        photo,
        stroke(f"ink{n}c", wave(60, 200, 480, 60, 1 + n / 2), green, 8),
    ])
    return [first, second]


def main() -> None:
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    shared = {"background.png": background(), "picture.png": picture()}
    for n in range(1, 4):
        with zipfile.ZipFile(folder / f"sample_{n}.twx2", "w", zipfile.ZIP_DEFLATED) as archive:
            for number, text in enumerate(pages(n), start=1):
                archive.writestr(f"page_{number}.svg", text)
            for name, data in shared.items():
                archive.writestr(name, data)


if __name__ == "__main__":
    main()
