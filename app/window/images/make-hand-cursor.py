#!/usr/bin/env python3
"""Writes HAND-M.CUR, the window's hand pointer: a 32 x 32 cursor drawn below
('#' outline, 'o' fill, anything else clear), hot spot at the fingertip."""
import struct
import sys

HAND = """
      ##
     #oo#
     #oo#
     #oo#
     #oo#
     #oo###
     #oo#oo###
     #oo#oo#oo##
     #oo#oo#oo#o#
  ## #oo#oo#oo#o#
 #oo##oooooooooo#
 #ooo#oooooooooo#
  #oooooooooooooo#
   #ooooooooooooo#
   #oooooooooooo#
    #ooooooooooo#
    #oooooooooo#
     #ooooooooo#
     #ooooooooo#
     ###########
"""
SIZE = 32
HOT_SPOT = (6, 1)


def pixels():
    rows = HAND.strip("\n").split("\n")
    grid = [[" "] * SIZE for _ in range(SIZE)]
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            grid[y][x] = c
    return grid


def cursor_bytes():
    grid = pixels()
    colour = bytearray()
    mask = bytearray()
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        bits = 0
        for x in range(SIZE):
            c = grid[y][x]
            if c == "#":
                colour += bytes((0, 0, 0, 255))
            elif c == "o":
                colour += bytes((255, 255, 255, 255))
            else:
                colour += bytes((0, 0, 0, 0))
                bits |= 1 << (SIZE - 1 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, HOT_SPOT[0], HOT_SPOT[1], len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "HAND-M.CUR", "wb") as out:
        out.write(cursor_bytes())
