#!/usr/bin/env python3
"""Draws the editor's two icons, "Icon1" (32x32) and "Icon2" (16x16), as XPM images, and the
desktop icon of the hicolor theme as PNG images at the usual sizes (icons/hicolor/NxN/kivo.png).

A dark red page with a white letter К and three yellow sound waves: an editor that speaks.
Run from this folder: python3 draw_icons.py
"""
import math
import os
import struct
import zlib

COLOURS = {".": "None", "r": "#500000", "R": "#8C1A1A", "w": "#FFFFFF", "y": "#FFD21F", "k": "#2A0000"}


def draw(size):
    s = size / 32.0
    grid = [["." for _ in range(size)] for _ in range(size)]

    def put(x, y, c):
        if 0 <= x < size and 0 <= y < size:
            grid[y][x] = c

    # The page: a rounded square with a darker edge.
    for y in range(size):
        for x in range(size):
            cx, cy = min(max(x, 4 * s), size - 1 - 4 * s), min(max(y, 4 * s), size - 1 - 4 * s)
            d = math.hypot(x - cx, y - cy)
            if d <= 4 * s:
                edge = 1.2 * s if size >= 32 else 0.9
                grid[y][x] = "k" if d > 4 * s - edge else ("R" if y < size / 2 else "r")

    # The letter К on the left half.
    def stroke(x0, y0, x1, y1, width):
        steps = int(max(abs(x1 - x0), abs(y1 - y0)) * 4) + 1
        for i in range(steps + 1):
            t = i / steps
            px, py = x0 + (x1 - x0) * t, y0 + (y1 - y0) * t
            for dy in range(-width, width + 1):
                for dx in range(-width, width + 1):
                    if dx * dx + dy * dy <= width * width + 0.5:
                        put(round(px + dx), round(py + dy), "w")

    w = round(s) if size >= 32 else 0
    stroke(6 * s, 7 * s, 6 * s, 24 * s, w)
    stroke(7 * s, 16 * s, 15 * s, 7 * s, w)
    stroke(8 * s, 15 * s, 15 * s, 24 * s, w)

    # Sound waves on the right.
    for radius in ((4, 8, 12) if size >= 32 else (5, 10)):
        r = radius * s
        thick = int(s // 2)
        step = 1 if size <= 32 else 4
        for a in range(-50 * step, 50 * step + 1, 2):
            t = math.radians(a / step)
            cx = round(15 * s + r * math.cos(t) + 2 * s)
            cy = round(16 * s + r * math.sin(t))
            for dy in range(-thick, thick + 1):
                for dx in range(-thick, thick + 1):
                    x, y = cx + dx, cy + dy
                    if grid[min(max(y, 0), size - 1)][min(max(x, 0), size - 1)] in "rR":
                        put(x, y, "y")
    return grid


def write(name, variable, size):
    grid = draw(size)
    used = sorted({c for row in grid for c in row})
    lines = [f'"{size} {size} {len(used)} 1",']
    lines += [f'"{c} c {COLOURS[c]}",' for c in used]
    lines += [f'"{"".join(row)}",' for row in grid]
    lines[-1] = lines[-1].rstrip(",")
    with open(name, "w") as out:
        out.write("/* XPM */\n")
        out.write(f"static const char* const {variable}[] = {{\n")
        out.write("\n".join(lines))
        out.write("\n};\n")


def write_png(name, size):
    grid = draw(size)

    def rgba(c):
        if COLOURS[c] == "None":
            return b"\0\0\0\0"
        return bytes.fromhex(COLOURS[c][1:]) + b"\xff"

    raw = b"".join(b"\0" + b"".join(rgba(c) for c in row) for row in grid)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    os.makedirs(os.path.dirname(name), exist_ok=True)
    with open(name, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


write("icon1.xpm", "icon1_xpm", 32)
write("icon2.xpm", "icon2_xpm", 16)
for png_size in (16, 22, 24, 32, 48, 64, 128, 256):
    write_png(f"icons/hicolor/{png_size}x{png_size}/kivo.png", png_size)
