"""Reads 8-bit RGB and RGBA PNG files (what Chromium and the game write)
into rows of (r, g, b) pixels, counts and places the pixels two images
differ in, and writes an image of where they differ."""

import struct
import zlib


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + " is no PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB(A) without interlacing is read")
    step = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * step
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - step] if i >= step else 0
            up = previous[i]
            corner = previous[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return rows


def differing_pixels(a, b):
    """How many pixels differ, and how many of them by more than a little
    in some channel (antialiasing differs by little)."""
    if len(a) != len(b) or len(a[0]) != len(b[0]):
        raise ValueError(f"sizes differ: {len(a[0])}x{len(a)} and {len(b[0])}x{len(b)}")
    differ = strongly = 0
    for row_a, row_b in zip(a, b):
        for p, q in zip(row_a, row_b):
            if p != q:
                differ += 1
                if max(abs(x - y) for x, y in zip(p, q)) > 64:
                    strongly += 1
    return differ, strongly


def differing_regions(a, b, cell=16):
    """Where two images of one size differ: the cells of a grid (cell x cell
    pixels) holding a differing pixel, joined into regions of touching cells,
    each as (left, top, right, bottom, differing pixels), largest first."""
    counts = {}
    for y, (row_a, row_b) in enumerate(zip(a, b)):
        for x, (p, q) in enumerate(zip(row_a, row_b)):
            if p != q:
                counts[(x // cell, y // cell)] = counts.get((x // cell, y // cell), 0) + 1
    regions, seen = [], set()
    for start in counts:
        if start in seen:
            continue
        seen.add(start)
        todo, cells = [start], []
        while todo:
            cx, cy = todo.pop()
            cells.append((cx, cy))
            for n in ((cx + 1, cy), (cx - 1, cy), (cx, cy + 1), (cx, cy - 1)):
                if n in counts and n not in seen:
                    seen.add(n)
                    todo.append(n)
        xs, ys = [c[0] for c in cells], [c[1] for c in cells]
        regions.append((min(xs) * cell, min(ys) * cell, (max(xs) + 1) * cell, (max(ys) + 1) * cell,
                        sum(counts[c] for c in cells)))
    return sorted(regions, key=lambda r: -r[4])


def write_difference(path, a, b):
    """An RGB PNG of `a` dimmed, with the pixels where `b` differs in red."""
    raw = bytearray()
    for row_a, row_b in zip(a, b):
        raw.append(0)
        for p, q in zip(row_a, row_b):
            raw += bytes((255, 0, 0)) if p != q else bytes(c // 3 for c in p)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(a[0]), len(a), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) +
                  chunk(b"IEND", b""))
