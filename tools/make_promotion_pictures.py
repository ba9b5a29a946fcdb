#!/usr/bin/env python3
"""Draws the pictures of promoted apps: for each "PACKAGE R G B" argument after the folder, an
icon FOLDER/PACKAGE.png (a 256 x 256 badge of the app's colour with a white mark of its own
shape) and a full-screen picture FOLDER/full/PACKAGE.png (180 x 320, stripes of the colour).
Python 3's standard library only.

    tools/make_promotion_pictures.py FOLDER "com.example.game 40 120 220" ...
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixel):
    rows = b"".join(b"\0" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
                  + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main(folder, apps):
    os.makedirs(os.path.join(folder, "full"), exist_ok=True)
    for index, app in enumerate(apps):
        package, r, g, b = app.split()
        colour = bytes((int(r), int(g), int(b)))
        light = bytes(min(255, c + 90) for c in colour)

        def icon(x, y, size=256):
            cx, cy = x - size / 2, y - size / 2
            u, v = cx / (size / 2), cy / (size / 2)
            if max(abs(cx), abs(cy)) > size / 2 - 6:
                return b"\xff\xff\xff"
            shapes = [u * u + v * v < 0.30,                      # a circle
                      abs(u) < 0.55 and abs(v) < 0.55,           # a square
                      v > -0.55 and abs(u) < (v + 0.55) * 0.55,  # a triangle
                      abs(u) + abs(v) < 0.70]                    # a diamond
            if shapes[index % len(shapes)]:
                return b"\xff\xff\xff"
            return light if (x // 32 + y // 32) % 2 else colour

        png(os.path.join(folder, package + ".png"), 256, 256, icon)
        png(os.path.join(folder, "full", package + ".png"), 180, 320,
            lambda x, y: light if (y // 40) % 2 else colour)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
