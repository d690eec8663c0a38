#!/usr/bin/env python3
"""Draws the application icon from the game's own pixel art (the caveman and
the camp fire of assets/src/make-pictures.py) on a night-blue tile, and
writes it as a scalable SVG and as PNGs of 48, 64, 128 and 256 pixels into
this folder. Standard library only.

    python3 packaging/icons/make-icons.py
"""
import importlib.util
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PICTURES_SCRIPT = os.path.join(HERE, "..", "..", "assets", "src", "make-pictures.py")

GRID = 32           # the icon's pixel grid
CORNER = 5          # radius of the tile's corners, in grid pixels
TILE = 0x1B2A55     # night blue
GROUND = 0xE8EEF4   # snow under the two
SIZES = (48, 64, 128, 256)
SAMPLES = 4         # per output pixel and axis


def load_pictures():
    spec = importlib.util.spec_from_file_location("pictures", PICTURES_SCRIPT)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)  # defines the pictures; writes nothing
    return module


def grid(pictures):
    """GRID rows of colours (None: the tile shows)."""
    cells = [[None] * GRID for _ in range(GRID)]
    for y in range(25, 29):
        for x in range(3, 29):
            cells[y][x] = GROUND

    def put(name, left, top):
        palette, rows = pictures.PICTURES[name]
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != '.':
                    cells[top + dy][left + dx] = palette[ch]

    put("man", 2, 10)
    put("fire", 15, 11)
    return cells


def inside_tile(x, y):
    """(x, y) in grid units lies on the rounded tile."""
    cx = min(max(x, CORNER), GRID - CORNER)
    cy = min(max(y, CORNER), GRID - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def svg(cells):
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 {GRID} {GRID}">',
             f'<rect width="{GRID}" height="{GRID}" rx="{CORNER}" fill="#{TILE:06x}"/>',
             '<g shape-rendering="crispEdges">']
    for y, row in enumerate(cells):
        x = 0
        while x < GRID:
            colour = row[x]
            run = 1
            while x + run < GRID and row[x + run] == colour:
                run += 1
            if colour is not None:
                parts.append(f'<rect x="{x}" y="{y}" width="{run}" height="1" fill="#{colour:06x}"/>')
            x += run
    parts += ['</g>', '</svg>', '']
    return "\n".join(parts)


def raster(cells, size):
    """Rows of 0xAARRGGBB, each pixel the average of SAMPLES² samples."""
    pixels = []
    scale = GRID / size
    for py in range(size):
        row = []
        for px in range(size):
            a = r = g = b = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = (px + (sx + 0.5) / SAMPLES) * scale
                    y = (py + (sy + 0.5) / SAMPLES) * scale
                    if not inside_tile(x, y):
                        continue
                    colour = cells[int(y)][int(x)]
                    colour = TILE if colour is None else colour
                    a += 1
                    r += (colour >> 16) & 255
                    g += (colour >> 8) & 255
                    b += colour & 255
            n = SAMPLES * SAMPLES
            if a == 0:
                row.append(0)
            else:
                row.append((round(255 * a / n) << 24) | (round(r / a) << 16) | (round(g / a) << 8) | round(b / a))
        pixels.append(row)
    return pixels


def main():
    pictures = load_pictures()
    cells = grid(pictures)
    with open(os.path.join(HERE, "kaldora.svg"), "w") as f:
        f.write(svg(cells))
    for size in SIZES:
        path = os.path.join(HERE, f"kaldora-{size}.png")
        with open(path, "wb") as f:
            f.write(pictures.png(size, size, raster(cells, size)))
        print(path)


if __name__ == "__main__":
    main()
