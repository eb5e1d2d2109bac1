#!/usr/bin/env python3
"""Writes the Tiled test maps, their tilesets, templates and images into a folder.

Usage: make_maps.py OUT_FOLDER

Every image has asymmetric marks so that a wrong flip, rotation, margin or spacing shows in
a picture comparison. The maps are TMX as Tiled 1.8 writes them; the JSON forms are made by
Tiled itself (tiled --export-map) in the tests.
"""
import base64
import gzip
import os
import struct
import sys
import zlib

try:
    import zstandard  # not in Debian's default set; zstd data then comes from the zstd tool
except ImportError:
    zstandard = None


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(pixel(x, y)))
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


PALETTE = [(200, 60, 50), (60, 170, 70), (50, 90, 200), (220, 190, 40), (150, 70, 190), (40, 180, 180),
           (230, 120, 30), (110, 110, 110), (180, 40, 120), (90, 160, 30), (30, 60, 120), (240, 200, 160),
           (120, 70, 30), (20, 120, 80), (200, 200, 230), (90, 20, 40)]


def tile_pixel(colour, x, y, size):
    # A white mark in the top-left corner and a darker lower-left triangle: every flip differs.
    if x < size // 3 and y < size // 4:
        return (255, 255, 255, 255)
    if x < y:
        return (colour[0] // 2, colour[1] // 2, colour[2] // 2, 255)
    return colour + (255,)


def atlas(path, columns, rows, size, margin, spacing, colours):
    width = 2 * margin + columns * size + (columns - 1) * spacing
    height = 2 * margin + rows * size + (rows - 1) * spacing
    def pixel(x, y):
        cx, cy = x - margin, y - margin
        if cx < 0 or cy < 0:
            return (255, 0, 255, 255)
        col, ix = divmod(cx, size + spacing)
        row, iy = divmod(cy, size + spacing)
        if col >= columns or row >= rows or ix >= size or iy >= size:
            return (255, 0, 255, 255)
        return tile_pixel(colours[(row * columns + col) % len(colours)], ix, iy, size)
    png(path, width, height, pixel)
    return width, height


def figure(path, width, height, colour):
    def pixel(x, y):
        if y < height // 5 and x < width // 2:
            return (255, 255, 255, 255)
        if (x - width // 2) ** 2 * height * height + (y - height // 2) ** 2 * width * width > (width * height // 2) ** 2:
            return (0, 0, 0, 0)
        return colour + (255,) if x >= y * width // height else (colour[0] // 3, colour[1] // 3, colour[2] // 3, 200)
    png(path, width, height, pixel)


def encode(gids, encoding, compression=""):
    if encoding == "csv":
        return "\n" + ",\n".join(",".join(str(g) for g in gids[i:i + WIDTH]) for i in range(0, len(gids), WIDTH)) + "\n"
    raw = b"".join(struct.pack("<I", g) for g in gids)
    if compression == "zlib":
        raw = zlib.compress(raw)
    elif compression == "gzip":
        raw = gzip.compress(raw)
    elif compression == "zstd":
        raw = zstd(raw)
    return base64.b64encode(raw).decode()


def zstd(raw):
    if zstandard:
        return zstandard.ZstdCompressor().compress(raw)
    import subprocess
    return subprocess.run(["zstd", "-q", "-c"], input=raw, stdout=subprocess.PIPE, check=True).stdout


H, V, D = 0x80000000, 0x40000000, 0x20000000
WIDTH, HEIGHT, TILE = 12, 10, 16


def data(encoding, compression, gids):
    attrs = f' encoding="{encoding}"' + (f' compression="{compression}"' if compression else "")
    return f"  <data{attrs}>{encode(gids, encoding, compression)}</data>\n"


def layer(lid, name, gids, encoding="csv", compression="", extra=""):
    return (f' <layer id="{lid}" name="{name}" width="{WIDTH}" height="{HEIGHT}"{extra}>\n'
            + data(encoding, compression, gids) + " </layer>\n")


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def main(out):
    # Tilesets: an atlas with margin and spacing in a subfolder whose image lies in another,
    # an image collection, and tiles twice the grid's size.
    w, h = atlas(f"{out}/images/terrain.png", 4, 4, TILE, 3, 2, PALETTE)
    write(f"{out}/tilesets/terrain.tsx", f'''<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="terrain" tilewidth="16" tileheight="16" spacing="2" margin="3" tilecount="16" columns="4">
 <image source="../images/terrain.png" width="{w}" height="{h}"/>
 <tile id="5"><properties><property name="solid" type="bool" value="true"/></properties></tile>
 <tile id="6"><animation><frame tileid="9" duration="100"/><frame tileid="6" duration="100"/></animation></tile>
</tileset>
''')
    figure(f"{out}/images/hero.png", 24, 40, (40, 120, 220))
    figure(f"{out}/images/gem.png", 16, 16, (230, 60, 90))
    write(f"{out}/tilesets/sprites.tsx", '''<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="sprites" tilewidth="24" tileheight="40" tilecount="2" columns="0">
 <grid orientation="orthogonal" width="1" height="1"/>
 <tile id="0"><properties><property name="kind" value="hero"/></properties><image width="24" height="40" source="../images/hero.png"/></tile>
 <tile id="1"><image width="16" height="16" source="../images/gem.png"/></tile>
</tileset>
''')
    w, h = atlas(f"{out}/images/big.png", 2, 1, 32, 0, 0, [(250, 160, 40), (70, 200, 240)])
    write(f"{out}/big.tsx", f'''<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.8" tiledversion="1.8.2" name="big" tilewidth="32" tileheight="32" tilecount="2" columns="2">
 <image source="images/big.png" width="{w}" height="{h}"/>
</tileset>
''')
    figure(f"{out}/images/backdrop.png", 96, 64, (90, 200, 120))
    write(f"{out}/templates/gem.tx", '''<?xml version="1.0" encoding="UTF-8"?>
<template>
 <tileset firstgid="1" source="../tilesets/sprites.tsx"/>
 <object name="gem" gid="2" width="16" height="16"><properties><property name="value" type="int" value="10"/></properties></object>
</template>
''')

    cells = WIDTH * HEIGHT
    ground = [1 + (x * 3 + y * 5) % 16 for y in range(HEIGHT) for x in range(WIDTH)]
    flips = [0, H, V, D, H | V, H | D, V | D, H | V | D]
    deco = [0] * cells
    for i in range(0, cells, 3):
        deco[i] = (1 + i % 16) | flips[(i // 3) % 8]
    top = [0] * cells
    for i in range(5, cells, 7):
        top[i] = 1 + (i * 7) % 16

    tilesets = ''' <tileset firstgid="1" source="tilesets/terrain.tsx"/>
 <tileset firstgid="17" source="tilesets/sprites.tsx"/>
 <tileset firstgid="19" source="big.tsx"/>
'''
    head = f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" height="{HEIGHT}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" nextlayerid="20" nextobjectid="40">
'''
    # Layers: CSV and zlib, opacity, every flip, a tinted group with an offset.
    write(f"{out}/layers.tmx", head + tilesets
          + layer(1, "ground", ground)
          + layer(2, "deco", deco, "base64", "zlib", ' opacity="0.6"')
          + ' <group id="3" name="group" opacity="0.8" offsetx="5" offsety="3">\n'
          + layer(4, "top", top, "base64", "gzip", ' tintcolor="#ff8080"')
          + " </group>\n"
          + layer(5, "hidden", ground, "base64", "", ' visible="0"')
          + "</map>\n")

    big = [0] * cells
    for i, g in [(13, 19), (17, 20 | H), (40, 19 | V), (44, 20 | D), (75, 19 | H | V | D), (100, 20)]:
        big[i] = g
    objects = '''  <object id="1" gid="17" x="20" y="100" width="24" height="40"/>
  <object id="2" gid="2147483665" x="60" y="110" width="36" height="60"/>
  <object id="3" gid="18" x="120" y="60" width="16" height="16" rotation="30"/>
  <object id="4" gid="1073741842" x="150" y="40" width="24" height="24" rotation="90"/>
  <object id="5" template="templates/gem.tx" x="100" y="150"/>
  <object id="6" template="templates/gem.tx" gid="3221225490" x="170" y="150" rotation="-45"/>
  <object id="7" gid="17" x="40" y="60" width="24" height="40" rotation="180"/>
'''
    write(f"{out}/objects.tmx", head + tilesets
          + ' <imagelayer id="1" name="backdrop" offsetx="10" offsety="8" opacity="0.5">\n'
          + '  <image source="images/backdrop.png" width="96" height="64"/>\n </imagelayer>\n'
          + layer(2, "ground", ground, "base64", "zstd", ' opacity="0.7"')
          + layer(3, "big", big, "csv")
          + ' <objectgroup id="4" name="things" draworder="index">\n' + objects + " </objectgroup>\n"
          + "</map>\n")

    # Layers to pick from with --hide-layer, --show-layer and --ignore-visibility: groups within
    # groups, hidden layers and a hidden group, opacity, tints and offsets on layers and groups.
    band = [0] * cells
    for i in range(cells):
        if (i // WIDTH) % 3 == 1:
            band[i] = 1 + (i * 5) % 16
    sparse = [0] * cells
    for i in range(2, cells, 5):
        sparse[i] = 1 + (i * 3) % 16
    stack_objects = '''  <object id="1" gid="17" x="30" y="120" width="24" height="40"/>
  <object id="2" gid="18" x="110" y="70" width="16" height="16"/>
  <object id="3" gid="18" x="150" y="140" width="32" height="32"/>
'''
    write(f"{out}/stack.tmx", head + tilesets
          + ' <imagelayer id="1" name="sky" offsetx="6" offsety="10" opacity="0.7">\n'
          + '  <image source="images/backdrop.png" width="96" height="64"/>\n </imagelayer>\n'
          + layer(2, "ground", ground)
          + ' <group id="3" name="front" opacity="0.8" tintcolor="#c0ffa0" offsetx="4" offsety="6">\n'
          + layer(4, "band", band, "csv", "", ' tintcolor="#ff8080" offsetx="-3" offsety="2"')
          + ' <group id="5" name="inner" visible="0">\n'
          + layer(6, "secret", sparse, "csv", "", ' opacity="0.6"')
          + " </group>\n"
          + ' <objectgroup id="7" name="things" opacity="0.5" draworder="index">\n' + stack_objects + " </objectgroup>\n"
          + " </group>\n"
          + layer(8, "hidden", sparse, "csv", "", ' visible="0" offsetx="8"')
          + layer(9, "top", top, "csv", "", ' tintcolor="#8080ff"')
          + "</map>\n")

    # Shapes, text and properties: read back by the unit tests, not pictures.
    write(f"{out}/shapes.tmx", head + ' <properties><property name="music" value="theme.ogg"/></properties>\n'
          + tilesets + ''' <objectgroup id="1" name="shapes" color="#00ff00">
  <object id="1" name="door" type="Door" x="10" y="20" width="30" height="40"><properties><property name="target" type="object" value="2"/><property name="speed" type="float" value="2.5"/><property name="tint" type="color" value="#ff102030"/></properties></object>
  <object id="2" name="spot" x="50" y="60" width="20" height="10"><ellipse/></object>
  <object id="3" name="area" x="70" y="80"><polygon points="0,0 10,0 10,10"/></object>
  <object id="4" name="path" x="5" y="5"><polyline points="0,0 20,5 40,0"/></object>
  <object id="5" name="spawn" x="9" y="9"><point/></object>
  <object id="6" name="label" x="30" y="100" width="80" height="20"><text pixelsize="12" color="#ff0000" bold="1">Hello</text></object>
 </objectgroup>
</map>
''')

    # An infinite map in chunks, one of them left and above the origin.
    chunk_a = [1 + i % 16 for i in range(256)]
    chunk_b = [(2 + i % 15) | (H if i % 2 else 0) for i in range(256)]
    write(f"{out}/infinite.tmx", f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="30" height="20" tilewidth="16" tileheight="16" infinite="1" nextlayerid="2" nextobjectid="1">
{tilesets} <layer id="1" name="chunks" width="30" height="20">
  <data encoding="base64" compression="zlib">
   <chunk x="-16" y="-16" width="16" height="16">{encode(chunk_a, "base64", "zlib")}</chunk>
   <chunk x="0" y="0" width="16" height="16">{encode(chunk_b, "base64", "zlib")}</chunk>
  </data>
 </layer>
</map>
''')

    # Animated tiles with frames of different lengths, and tile data: collision shapes of each
    # kind, types and properties. Written by hand as Tiled 1.8 writes them.
    w, h = atlas(f"{out}/images/water.png", 4, 2, TILE, 0, 0, PALETTE)
    gids = [[1, 5, 3, 2, 1 | H, 5, 8, 3, 1, 5 | V, 3, 4][(x + 3 * y) % 12] for y in range(HEIGHT) for x in range(WIDTH)]
    write(f"{out}/animated.tmx", f'''<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="{WIDTH}" height="{HEIGHT}" tilewidth="16" tileheight="16" infinite="0" nextlayerid="2" nextobjectid="1">
 <tileset firstgid="1" name="water" tilewidth="16" tileheight="16" tilecount="8" columns="4">
  <image source="images/water.png" width="{w}" height="{h}"/>
  <tile id="0" type="water">
   <properties><property name="depth" type="int" value="3"/><property name="deadly" type="bool" value="false"/></properties>
   <animation><frame tileid="1" duration="100"/><frame tileid="2" duration="250"/><frame tileid="3" duration="50"/></animation>
  </tile>
  <tile id="1" type="slope">
   <objectgroup draworder="index" id="2">
    <object id="1" name="ramp" x="0" y="16"><polygon points="0,0 16,-16 16,0"/></object>
    <object id="2" x="4" y="2" width="6" height="5"><ellipse/></object>
    <object id="3" name="spawn" x="8" y="8"><point/></object>
   </objectgroup>
  </tile>
  <tile id="2"><animation><frame tileid="0" duration="17"/><frame tileid="3" duration="83"/></animation></tile>
  <tile id="4">
   <properties><property name="tint" type="color" value="#ff102030"/><property name="speed" type="float" value="1.5"/></properties>
   <objectgroup draworder="index" id="2"><object id="1" x="0" y="0" width="16" height="16"/></objectgroup>
   <animation><frame tileid="5" duration="700"/><frame tileid="6" duration="30"/><frame tileid="7" duration="333"/><frame tileid="4" duration="1000"/></animation>
  </tile>
 </tileset>
 <layer id="1" name="sea" width="{WIDTH}" height="{HEIGHT}">
{data("csv", "", gids)} </layer>
</map>
''')


if __name__ == "__main__":
    main(sys.argv[1])
