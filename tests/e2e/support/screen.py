#!/usr/bin/env python3
"""Reads the program's screen from a screenshot in binary PPM (P6) form, 8 or 16 bits.

The program draws every text in its built-in 8 x 16 font with no smoothing, so a text drawn in one
colour can be read back exactly: the pixels of that colour in each 8 x 16 cell must form the
glyph of one character. The glyphs come from the font header that the build generated
(<build>/generated/font8x16.h), so the check follows the font the program was built with.

  screen.py text   SHOT FONT X Y COUNT RRGGBB [ROWS]
                                                the COUNT characters whose cells start at (X, Y),
                                                '?' for a cell that is no glyph; only the top
                                                ROWS rows of each cell are compared (default 16),
                                                for a text with a line drawn just under it
  screen.py count  SHOT X Y W H RRGGBB          pixels of that colour in the rectangle
  screen.py diff   SHOT1 SHOT2 X Y W H          pixels that differ between two shots
  screen.py colours SHOT X Y W H                the rectangle's colours, most frequent first
"""
import re
import sys
from collections import Counter

GLYPH_WIDTH = 8
GLYPH_HEIGHT = 16
SPACE = 32


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    # Header: magic, width, height, maximum, each separated by whitespace (comments allowed).
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        start = at
        while not data[at:at + 1].isspace():
            at += 1
        fields.append(data[start:at])
    at += 1
    maximum = int(fields[3])
    if fields[0] != b"P6" or maximum not in (255, 65535):
        raise SystemExit(f"{path}: not a binary PPM of 8 or 16 bits")
    width, height = int(fields[1]), int(fields[2])
    sample_bytes = 1 if maximum == 255 else 2
    pixels = data[at:at + width * height * 3 * sample_bytes]
    if len(pixels) != width * height * 3 * sample_bytes:
        raise SystemExit(f"{path}: truncated")
    # 16-bit samples are big-endian and the screen's are 8-bit values scaled by 257: the high byte.
    return width, height, pixels if sample_bytes == 1 else pixels[0::2]


class Shot:
    def __init__(self, path):
        self.width, self.height, self.pixels = read_ppm(path)

    def colour(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return self.pixels[i:i + 3].hex().upper()

    def rectangle(self, x, y, w, h):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                yield self.colour(xx, yy)


def read_font(path):
    with open(path) as f:
        source = f.read()
    font = {}
    for body, code in re.findall(r"\{([^{}]*)\},\s*//\s*(\d+)", source):
        rows = [int(v, 16) for v in re.findall(r"0x([0-9A-Fa-f]{2})", body)]
        if len(rows) == GLYPH_HEIGHT:
            font[int(code)] = tuple(rows)
    if len(font) < 128:
        raise SystemExit(f"{path}: no 8 x 16 font table found")
    return font


def glyph_index(font):
    # Several codes may share a picture; the printable ASCII one wins.
    index = {}
    for code in sorted(font, key=lambda c: (not 32 <= c <= 126, c)):
        index.setdefault(font[code], code)
    return index


def cell_mask(shot, left, top, colour, rows_compared):
    rows = []
    for row in range(rows_compared):
        bits = 0
        for column in range(GLYPH_WIDTH):
            if shot.colour(left + column, top + row) == colour:
                bits |= 0x80 >> column
        rows.append(bits)
    return tuple(rows)


def read_text(shot, font, x, y, count, colour, rows_compared=GLYPH_HEIGHT):
    cut = {code: rows[:rows_compared] for code, rows in font.items()}
    index = glyph_index(cut)
    blank = cut.get(SPACE, (0,) * rows_compared)
    text = []
    for i in range(count):
        mask = cell_mask(shot, x + i * GLYPH_WIDTH, y, colour, rows_compared)
        if mask == blank:
            text.append(" ")
        else:
            code = index.get(mask)
            text.append(chr(code) if code is not None else "?")
    return "".join(text)


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command, args = argv[1], argv[2:]
    if command == "text" and len(args) in (6, 7):
        shot, font = Shot(args[0]), read_font(args[1])
        x, y, count = int(args[2]), int(args[3]), int(args[4])
        rows = int(args[6]) if len(args) == 7 else GLYPH_HEIGHT
        if not 1 <= rows <= GLYPH_HEIGHT:
            raise SystemExit(f"ROWS must lie in 1..{GLYPH_HEIGHT}")
        print(read_text(shot, font, x, y, count, args[5].upper(), rows))
    elif command == "count" and len(args) == 6:
        shot = Shot(args[0])
        x, y, w, h = map(int, args[1:5])
        colour = args[5].upper()
        print(sum(1 for c in shot.rectangle(x, y, w, h) if c == colour))
    elif command == "diff" and len(args) == 6:
        a, b = Shot(args[0]), Shot(args[1])
        x, y, w, h = map(int, args[2:6])
        print(sum(1 for ca, cb in zip(a.rectangle(x, y, w, h), b.rectangle(x, y, w, h)) if ca != cb))
    elif command == "colours" and len(args) == 5:
        shot = Shot(args[0])
        x, y, w, h = map(int, args[1:5])
        for colour, n in Counter(shot.rectangle(x, y, w, h)).most_common():
            print(colour, n)
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
