#!/usr/bin/env python3
"""Writes the Placidus seed: a chart block with two life events, from the format's field table."""
import struct, sys, os

def text(s, n):
    b = s.encode('latin-1')[:n]
    return b + b'\0' * (n - len(b))

out = text('PLACIDUS v4.0 Horoscope File', 28) + b'\0' * 4 + text('Anna', 41) + text('x', 11)
out += b'\0' * 3 + struct.pack('<bh4bd', 0, 0, 0, 0, 0, 0, 0.0)
out += struct.pack('<bbbd', 19, 0, 2, 30.0) + struct.pack('<bbbd', 47, 0, 30, 0.0)
out += struct.pack('<5b', 2, 1, 0, 0, 1) + struct.pack('<hbbbbd', 1975, 3, 5, 14, 30, 15.0)
out += text('Budapest, HU', 31) + struct.pack('<b', 2) + text('note', 2001)
assert len(out) == 2176
out += b'\0\0' + struct.pack('<h', 2)
for flag, name, y, m, d in [(1, 'Wedding', 2001, 2, 30), (1, 'Move', 2003, 13, 0)]:
    out += struct.pack('<b', flag) + text(name, 31) + b'\0' + struct.pack('<hbb', y, m, d)
folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), 'corpus', 'placidus')
os.makedirs(folder, exist_ok=True)
open(os.path.join(folder, 'chart.hor'), 'wb').write(out)
