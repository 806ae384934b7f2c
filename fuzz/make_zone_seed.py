#!/usr/bin/env python3
"""Writes a small zone asset in the layout of tools/tz/build_zone_asset.js, as the seed of
zone_asset_fuzzer: three zones, one zone list, and two polygon cells at the grid squares the
fuzzer looks up (Budapest's square split between two zones; a 40-sided zone in Vienna's
square, enough edges for several slabs).

Usage: python3 fuzz/make_zone_seed.py fuzz/corpus/zone_asset/small.bin
"""
import math
import struct
import sys
import zlib

SIDE = 512
SCALE = 1e5
LAT_SPAN, LON_SPAN = 2 * 89.9999, 2 * 179.9999

# Grid squares, as in zone_asset_fuzzer.cpp.
BUDAPEST = (391, 283)  # (row, column)
VIENNA = (389, 278)
LISTED = (100, 100)


def square(row, col):
    """South-west corner and size of a grid square in asset units."""
    lat0 = -89.9999 + row * LAT_SPAN / SIDE
    lon0 = -179.9999 + col * LON_SPAN / SIDE
    return lon0 * SCALE, lat0 * SCALE, LON_SPAN / SIDE * SCALE, LAT_SPAN / SIDE * SCALE


def varint(n):
    out = bytearray()
    while True:
        b = n & 0x7F
        n >>= 7
        if n:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def zigzag(n):
    return (n << 1) if n >= 0 else ((-n) << 1) - 1


def cell(zones, borders):
    out = bytearray(varint(len(zones)))
    for z in zones:
        out += varint(z)
    out += varint(len(borders))
    px = py = 0
    for mask, points in borders:
        out += varint(len(points) * 64 + mask)
        for x, y in points:
            x, y = round(x), round(y)
            out += varint(zigzag(x - px)) + varint(zigzag(y - py))
            px, py = x, y
    return bytes(out)


def main(path):
    zones = [b"Europe/Budapest", b"Europe/Vienna", b"Europe/Bratislava"]
    out = bytearray(b"OTZ1")
    out += struct.pack("<I", len(zones))
    for z in zones:
        out += bytes([len(z)]) + z
    out += struct.pack("<I", 1) + bytes([1]) + struct.pack("<H", 2)

    grid = [0xFFFFFFFF] * (SIDE * SIDE)
    grid[BUDAPEST[0] * SIDE + BUDAPEST[1]] = 0
    grid[VIENNA[0] * SIDE + VIENNA[1]] = 1
    grid[LISTED[0] * SIDE + LISTED[1]] = 0x80000000
    plain = struct.pack("<%dI" % len(grid), *grid)
    packed = struct.pack(">I", len(plain)) + zlib.compress(plain, 9)
    out += struct.pack("<I", len(packed)) + packed

    x0, y0, w, h = square(*BUDAPEST)
    mid = x0 + w / 2
    west = [(x0, y0), (mid, y0), (mid, y0 + h), (x0, y0 + h), (x0, y0)]
    east = [(mid, y0), (x0 + w, y0), (x0 + w, y0 + h), (mid, y0 + h)]
    # The shared border carries both zones' bits, the outer borders one each.
    budapest = cell([0, 1], [(3, [(mid, y0), (mid, y0 + h)]), (1, west[2:] + west[:2]), (2, east)])

    x0, y0, w, h = square(*VIENNA)
    ring = [(x0 + w / 2 + w / 3 * math.cos(2 * math.pi * k / 40), y0 + h / 2 + h / 3 * math.sin(2 * math.pi * k / 40))
            for k in range(41)]
    vienna = cell([1], [(1, ring)])

    cells = [budapest, vienna]
    out += struct.pack("<I", len(cells))
    offset = 0
    for c in cells:
        out += struct.pack("<I", offset)
        offset += len(c)
    out += struct.pack("<I", offset)
    for c in cells:
        out += c
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
