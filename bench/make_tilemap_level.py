#!/usr/bin/env python3
"""Writes a project folder holding one level with one tile map, for the render measurements.

    make_tilemap_level.py FOLDER SIZE [CENTER_X CENTER_Y]

FOLDER/map.rux holds a SIZE x SIZE map of 32-pixel tiles and the main camera centred on
(CENTER_X, CENTER_Y), by default (640, 360): a 1280 x 720 view of the map's top left corner.
The camera "Whole" shows the whole map in a 1280 x 720 image (`rux-level render --camera Whole`).
Its atlas, FOLDER/map/atlas.png (the level's project folder), has 8 x 8 cells of 32 pixels.
"""
import os
import struct
import sys
import zlib


def s(text):
    b = text.encode()
    return struct.pack('<I', len(b)) + b


def png(width, height, pixel):
    rows = b''.join(b'\0' + b''.join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data))

    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')


def main():
    folder, size = sys.argv[1], int(sys.argv[2])
    center = (float(sys.argv[3]), float(sys.argv[4])) if len(sys.argv) > 4 else (640.0, 360.0)
    os.makedirs(os.path.join(folder, 'map'), exist_ok=True)
    with open(os.path.join(folder, 'map', 'atlas.png'), 'wb') as f:
        f.write(png(256, 256, lambda x, y: (x, y, (x // 32 + y // 32) * 16 % 256, 255)))

    ids = struct.pack('<%dH' % (size * size), *(((x * 7 + y * 3) % 64) for x in range(size) for y in range(size)))
    level = s('#1.7') + struct.pack('<i', 1) + struct.pack('<i', 3) + s('atlas.png') + bytes((0, 0))
    tiles = (s('Map') + bytes((255, 255, 255, 255)) + struct.pack('<iiiiiii', 1, 0, -1, -1, 1, 0, 2) +
             struct.pack('<7f', 0, 0, 0, 1, 1, 0, 0) + b'\0' +
             struct.pack('<8I', 0, 0, 32, 32, size, size, 32, 32) + ids)
    camera = (s('[Main Camera]') + bytes((255, 255, 255, 255)) + struct.pack('<iiiiiii', 10, -1, -1, -1, 1, 0, 2) +
              b'\0' + struct.pack('<3f', center[0], center[1], 1))
    side = 32.0 * size
    whole = (s('Whole') + bytes((255, 255, 255, 255)) + struct.pack('<iiiiiii', 10, -1, -1, -1, 1, 0, 2) +
             b'\0' + struct.pack('<6f', side / 2, side / 2, side * 16 / 9, side, 0, 1280 / (side * 16 / 9)))
    level += struct.pack('<i', 3) + tiles + camera + whole
    with open(os.path.join(folder, 'map.rux'), 'wb') as f:
        f.write(level)


if __name__ == '__main__':
    main()
