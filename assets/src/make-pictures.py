#!/usr/bin/env python3
"""Draws the game's pixel-art pictures and writes them as PNG files into assets/.

Standard library only. Each picture is a grid of palette letters ('.' is
transparent); the game shows them enlarged 2 or 3 times without smoothing.
The title picture (JPEG) is composed from these by title.cpp, which this
script builds and runs when it is asked to with --title.

    python3 assets/src/make-pictures.py [--title]
"""
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.dirname(HERE)

OUTLINE = 0x2E2118

PICTURES = {}


def picture(name, palette, rows, canvas=None):
    width = len(rows[0])
    for i, row in enumerate(rows):
        if len(row) != width:
            raise SystemExit(f"{name}: row {i} is {len(row)} wide, not {width}")
        for ch in row:
            if ch != '.' and ch not in palette:
                raise SystemExit(f"{name}: row {i} uses '{ch}', which has no colour")
    if canvas:  # stood on the bottom middle of a larger transparent canvas
        cw, ch = canvas
        left = (cw - width) // 2
        rows = ["." * cw] * (ch - len(rows)) + ["." * left + r + "." * (cw - width - left) for r in rows]
    PICTURES[name] = (palette, rows)


# The hero's hut: a snow-capped roof of thatch over log walls, a lit window.
picture("house", {
    'K': OUTLINE, 'S': 0xFFFFFF, 's': 0xC9D8E8, 'R': 0x8C5A2E, 'r': 0xB27A3E,
    'W': 0xC99A5C, 'w': 0x9C6E3C, 'D': 0x4A2E1A, 'd': 0x6B4426, 'Y': 0xFFD65A,
    'y': 0xF29A2E, 'G': 0x8A8A8A, 'g': 0x5E5E5E,
}, [
    "...............KK...............",
    "..............KSSK..............",
    ".............KSSSSK....KKK......",
    "............KSSSSSSK...KGK......",
    "...........KSSSSSSSSK..KgK......",
    "..........KSSSSSSSSSSK.KGK......",
    ".........KSSSsSSSSsSSSKKgK......",
    "........KSSsRsSSSsRsSSSKGK......",
    ".......KSsRRrRsSsRRrRsSSKK......",
    "......KSsRrRRRRsRRRRrRRsSK......",
    ".....KRRRRrRRRRRRRrRRRRRRRK.....",
    "....KRRrRRRRRrRRRRRRRrRRRrRK....",
    "...KRRRRRRrRRRRRRrRRRRRRRRRRK...",
    "..KRrRRRRRRRRRrRRRRRRRrRRRRrRK..",
    ".KKKKKKKKKKKKKKKKKKKKKKKKKKKKKK.",
    "...KWWWWWWWWWWWWWWWWWWWWWWWWK...",
    "...KwwwwwwwwwwwwwwwwwwwwwwwwK...",
    "...KWWKKKKKKWWWWWWWWWWWWWWWWK...",
    "...KWWKYYKYYKWWWKKKKKKWWWWWWK...",
    "...KwwKYYKYYKwwKDDdDDdKwwwwwK...",
    "...KWWKKKKKKKWWKDDdDDdKWWWWWK...",
    "...KWWKYyKyYKWWKDDdDDdKWWWWWK...",
    "...KwwKKKKKKKwwKDDdDDdKwwwwwK...",
    "...KWWWWWWWWWWWKDDdDYdKWWWWWK...",
    "...KWWWWWWWWWWWKDDdDDdKWWWWWK...",
    "...KwwwwwwwwwwwKDDdDDdKwwwwwK...",
    "...KWWWWWWWWWWWKDDdDDdKWWWWWK...",
    "..sKKKKKKKKKKKKKKKKKKKKKKKKKKs..",
    ".sssssssssssssssssssssssssssssss",
])

# The camp fire: flames over crossed logs in a ring of stones.
picture("fire", {
    'K': OUTLINE, 'R': 0xD8301E, 'O': 0xF57A1C, 'Y': 0xFFD23C, 'W': 0xFFF6B0,
    'B': 0x6E4424, 'b': 0x9A6232, 'G': 0x8C8C94, 'g': 0x5C5C66,
}, [
    ".......R........",
    "......RR....R...",
    "..R...ROR..RR...",
    "..RR.ROOR..RR...",
    "..ROROOYOR.ROR..",
    "...ROOYYOORROR..",
    "...ROYYWYOOOR...",
    "..ROOYWWWYYOR...",
    "..ROYYWWWWYOOR..",
    "..ROYWWWWWYYOR..",
    "...RKBBBOBBBKR..",
    "..KbbBBKKBBbbK..",
    ".KBBbbKBBKbbBBK.",
    "KBBKKBBBBBBKKBBK",
    ".GGgGGgGGgGGgGG.",
    "gGGgGGgGGgGGgGGg",
])

# A piece of meat on the bone.
picture("food", {
    'K': OUTLINE, 'M': 0xB23A26, 'm': 0x7E2418, 'H': 0xE8745A, 'F': 0xF4D2B0,
    'C': 0xFFF8EC, 'c': 0xC8BCA8,
}, [
    "...KKKKK........",
    "..KMHHMMK.......",
    ".KMHHMMMMK......",
    "KMHMMMMMMMK.....",
    "KMMMMMMMMmK.KK..",
    "KMMMMMMMmmKKCCK.",
    "KmMMMMMmmFCCCcK.",
    ".KmmmmmmKKCcKCK.",
    "..KKmmmK..KKcK..",
    "....KKK.....K...",
])

# The hunting ground: a deer between snowy pines, a spear in the snow and
# the deer's tracks.
def compose(width, height, parts):
    """Pastes grids onto a transparent canvas; later parts lie over earlier ones."""
    canvas = [["."] * width for _ in range(height)]
    for grid, left, top in parts:
        for j, row in enumerate(grid):
            for i, ch in enumerate(row):
                if ch != ".":
                    canvas[top + j][left + i] = ch
    return ["".join(row) for row in canvas]


PINE = [
    ".....K.....",
    "....KSK....",
    "...KTSTK...",
    "...KSTTK...",
    "..KTTSTTK..",
    "..KSTTTSK..",
    ".KTTSTTTTK.",
    ".KTTTTSTTK.",
    "KTSTTTTTSTK",
    "KKKKKnKKKKK",
    ".....n.....",
    ".....n.....",
]
DEER = [
    ".A..A...........",
    ".AA.A.A.........",
    "..AAAA..........",
    "...KKK..........",
    "..KDDDK.........",
    ".KDEDDK.........",
    "KDDDDDDK........",
    ".KKKKDDKKKKKKKK.",
    "....KDDDDDDDDDDK",
    "....KDDDDDDDDDDK",
    "....KdddddddddK.",
    "....KDKDK..KDKDK",
    "....KDKDK..KDKDK",
    "....KKKKK..KKKKK",
]
SPEAR = [
    ".p.",
    "Kpp",
    ".P.",
    ".P.",
    ".P.",
    ".P.",
    ".P.",
    ".P.",
    ".P.",
    "sPs",
]
TRACKS = ["s.s...s.s...s.s"]

picture("hunt", {
    'K': OUTLINE, 'T': 0x2E6B3A, 'S': 0xFFFFFF, 'n': 0x5A3A1E, 'A': 0x6E4A2A,
    'D': 0x9A5E2E, 'd': 0xD2A066, 'E': 0x1A1A1A, 'P': 0x8A6A44, 'p': 0xB0B6BE,
    's': 0xB8CCE0,
}, compose(40, 22, [
    (PINE, 0, 2), (PINE, 29, 0), (DEER, 11, 6), (SPEAR, 27, 9), (TRACKS, 2, 21),
]))

# The wood-collecting place: a pile of cut logs with an axe.
picture("seek", {
    'K': OUTLINE, 'B': 0x6E4424, 'b': 0x8E5C30, 'E': 0xE2B877, 'e': 0xB88A4E,
    'H': 0x7A5230, 'A': 0xA8B0BA, 'a': 0x6E7680,
}, [
    "..........KKKK......",
    ".........KEeeEK.....",
    ".........KeEEeKBBK..",
    ".........KEeeEKbbK..",
    "......KKKKKKKKKKK...",
    ".....KEeeEKKEeeEK...",
    ".....KeEEeKKeEEeKBK.",
    ".....KEeeEKKEeeEKbK.",
    "..KKKKKKKKKKKKKKKKK.",
    "..KEeeEKKEeeEKKEeeEK",
    "..KeEEeKKeEEeKKeEEeK",
    "..KEeeEKKEeeEKKEeeEK",
    "KAAKKKKKKKKKKKKKKKK.",
    "KAaHHHHHHHH.........",
    ".KK.................",
])

# A caveman: wild hair and beard, a spotted fur, a club over his shoulder.
picture("man", {
    'K': OUTLINE, 'H': 0x3A2414, 'S': 0xE8B48A, 's': 0xC48C62, 'E': 0x1A1A1A,
    'F': 0xD88A3A, 'f': 0x8A4E1E, 'C': 0x8C5A2E,
}, [
    "....KKKKKK.......",
    "...KHHHHHHK......",
    "..KHHHHHHHHK.....",
    "..KHSSSSSSHK..KK.",
    "..KHSESSESHK.KCCK",
    "..KHSSssSSHK.KCCK",
    "..KHHSSSSHHK.KCK.",
    "...KHHHHHHK.KCK..",
    "..KSKFFfFFKKSCK..",
    ".KSKFfFFFfFKSK...",
    ".KSKFFFfFFFKK....",
    ".KSKFfFFFfFK.....",
    "..KKKFFFFFFK.....",
    "....KSKKKSK......",
    "....KSK.KSK......",
    "...KSSK.KSSK.....",
    "...KKKK.KKKK.....",
])


# A grave: a headstone with a cross over a low mound, on a canvas of the
# caveman's size, so that it takes his place exactly.
picture("grave", {
    'K': OUTLINE, 'G': 0x9A9EA8, 'g': 0x6C707A, 'L': 0xC4C8D0, 'M': 0x7A6A5A,
    'm': 0x5A4C40,
}, [
    "....KKKK....",
    "...KLGGGK...",
    "..KLGGGGgK..",
    "..KLGKKGgK..",
    "..KLKKKKgK..",
    "..KLGKKGgK..",
    "..KLGKKGgK..",
    "..KLGGGGgK..",
    "..KLGGGGgK..",
    ".KKKKKKKKKK.",
    "KMMmMMMmMMMK",
    "KKKKKKKKKKKK",
], canvas=(17, 17))


def png(width, height, pixels):
    """pixels: rows of 0xAARRGGBB values."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for p in row:
            raw += bytes(((p >> 16) & 255, (p >> 8) & 255, p & 255, (p >> 24) & 255))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write_pictures():
    for name, (palette, rows) in PICTURES.items():
        pixels = [[0 if ch == '.' else 0xFF000000 | palette[ch] for ch in row] for row in rows]
        path = os.path.join(OUT, name + ".png")
        with open(path, "wb") as f:
            f.write(png(len(rows[0]), len(rows), pixels))
        print(f"{path}: {len(rows[0])} x {len(rows)}")


def write_title():
    tool = os.path.join("/tmp", "kaldora-title-tool")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "pangocairo"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["c++", "-std=c++20", "-O2", "-I/usr/include/stb", os.path.join(HERE, "title.cpp"), "-o", tool]
                   + flags, check=True)
    subprocess.run([tool, OUT, os.path.join(OUT, "title.jpg")], check=True)


if __name__ == "__main__":
    write_pictures()
    if "--title" in sys.argv[1:]:
        write_title()
