#!/usr/bin/env python3
"""Prints song values stored in a song picture, decoded with nothing but Python's zlib.

A song picture is a 512 x 512 PNG; pattern p fills the 64 x 64 block whose top-left corner is
((p mod 8) * 64, (p div 8) * 64), and inside it the pixel (channel * 8 + column, row) holds the
value as blue = value * 8. The value at song index p * 4096 + ch * 512 + r * 8 + c is therefore
blue div 8 of that pixel. The figures are read from the program's own layout (ROADS_LAYOUT, the
output of the build's print_screen_layout), so this reader follows the program's format.

  png_values.py SONG.png INDEX...   prints "INDEX VALUE" for each index
  png_values.py SONG.png --nonzero  prints every index whose value is not 0, then "count N"
  png_values.py SONG.png --info     prints width, height, bit depth, colour type and the first
                                    pixel's red, green, blue and alpha
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def read_layout():
    """The song picture's layout as the program has it: the NAME=VALUE lines of the build's
    print_screen_layout, in the file that ROADS_LAYOUT names (roads_png passes it)."""
    path = os.environ.get("ROADS_LAYOUT")
    if not path:
        raise SystemExit("ROADS_LAYOUT names no layout file: run through roads_png after roads_init")
    layout = {}
    with open(path) as f:
        for line in f:
            name, _, value = line.strip().partition("=")
            if name.startswith("SONG_"):
                layout[name] = int(value)
    return layout


LAYOUT = read_layout()
SONG_SIZE = LAYOUT["SONG_SIDE"]
PATTERN_ROWS = LAYOUT["SONG_ROWS"]
BLOCK_SIDE = LAYOUT["SONG_BLOCK_SIDE"]                # one pattern's block across and down
PATTERNS_ACROSS = SONG_SIZE // BLOCK_SIDE
CHANNEL_COLUMNS = LAYOUT["SONG_COLUMNS"]
CHANNELS = LAYOUT["SONG_CHANNELS"]
CHANNEL_VALUES = PATTERN_ROWS * CHANNEL_COLUMNS        # one channel of one pattern
VALUES_PER_PATTERN = CHANNELS * CHANNEL_VALUES
SONG_VALUES = LAYOUT["SONG_PATTERNS"] * VALUES_PER_PATTERN
BLUE_STEP = LAYOUT["SONG_BLUE_STEP"]
# Samples per pixel of each PNG colour type: grey, RGB, palette, grey + alpha, RGBA.
CHANNELS_OF_TYPE = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunks(data, path):
    if data[:8] != SIGNATURE:
        raise SystemExit(f"{path}: not a PNG")
    at = 8
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack(">I", data[at + 8 + length:at + 12 + length])[0]
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise SystemExit(f"{path}: bad CRC in a {kind.decode(errors='replace')} chunk")
        yield kind, body
        at += 12 + length
        if kind == b"IEND":
            return
    raise SystemExit(f"{path}: no IEND chunk")


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def unfilter_line(kind, line, previous, pixel_bytes):
    n = pixel_bytes
    if kind == 0:
        return
    if kind == 1:
        for i in range(n, len(line)):
            line[i] = (line[i] + line[i - n]) & 0xFF
    elif kind == 2:
        for i in range(len(line)):
            line[i] = (line[i] + previous[i]) & 0xFF
    elif kind == 3:
        for i in range(len(line)):
            left = line[i - n] if i >= n else 0
            line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
    elif kind == 4:
        for i in range(len(line)):
            if i >= n:
                line[i] = (line[i] + paeth(line[i - n], previous[i], previous[i - n])) & 0xFF
            else:
                line[i] = (line[i] + previous[i]) & 0xFF
    else:
        raise SystemExit(f"unknown PNG filter {kind}")


def unfilter(raw, width, height, pixel_bytes):
    stride = width * pixel_bytes
    rows = []
    previous = bytearray(stride)
    at = 0
    for _ in range(height):
        kind = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        unfilter_line(kind, line, previous, pixel_bytes)
        rows.append(line)
        previous = line
    return rows


class SongPicture:
    def __init__(self, path):
        with open(path, "rb") as f:
            data = f.read()
        header, idat, palette = None, bytearray(), None
        for kind, body in chunks(data, path):
            if kind == b"IHDR":
                header = struct.unpack(">IIBBBBB", body)
            elif kind == b"IDAT":
                idat += body
            elif kind == b"PLTE":
                palette = body
        if header is None:
            raise SystemExit(f"{path}: no IHDR")
        self.width, self.height, self.depth, self.colour_type, _, _, interlace = header
        if self.depth != 8 or interlace != 0 or self.colour_type not in CHANNELS_OF_TYPE:
            raise SystemExit(f"{path}: only 8-bit non-interlaced pictures are read here")
        self.channels = CHANNELS_OF_TYPE[self.colour_type]
        self.palette = palette
        self.rows = unfilter(zlib.decompress(bytes(idat)), self.width, self.height, self.channels)

    def rgba(self, x, y):
        row, n = self.rows[y], self.channels
        sample = row[x * n:(x + 1) * n]
        if self.colour_type == 6:
            return tuple(sample)
        if self.colour_type == 2:
            return (*sample, 255)
        if self.colour_type == 0:
            return (sample[0],) * 3 + (255,)
        if self.colour_type == 4:
            return (sample[0],) * 3 + (sample[1],)
        i = sample[0] * 3
        return (*self.palette[i:i + 3], 255)

    def value(self, index):
        pattern, within = divmod(index, VALUES_PER_PATTERN)
        channel, within = divmod(within, CHANNEL_VALUES)
        row, column = divmod(within, CHANNEL_COLUMNS)
        x = (pattern % PATTERNS_ACROSS) * BLOCK_SIDE + channel * CHANNEL_COLUMNS + column
        y = (pattern // PATTERNS_ACROSS) * BLOCK_SIDE + row
        return self.rgba(x, y)[2] // BLUE_STEP


def main(argv):
    if len(argv) < 3:
        raise SystemExit(__doc__)
    song = SongPicture(argv[1])
    if argv[2] == "--info":
        print(song.width, song.height, song.depth, song.colour_type, *song.rgba(0, 0))
        return
    if (song.width, song.height) != (SONG_SIZE, SONG_SIZE):
        raise SystemExit(f"{argv[1]}: {song.width} x {song.height}, not a song picture")
    if argv[2] == "--nonzero":
        count = 0
        for index in range(SONG_VALUES):
            v = song.value(index)
            if v:
                print(index, v)
                count += 1
        print("count", count)
        return
    for text in argv[2:]:
        index = int(text)
        if not 0 <= index < SONG_VALUES:
            raise SystemExit(f"index {index} outside the song")
        print(index, song.value(index))


if __name__ == "__main__":
    main(sys.argv)
