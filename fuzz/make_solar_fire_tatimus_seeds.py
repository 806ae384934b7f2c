#!/usr/bin/env python3
"""Writes the Solar Fire and Tatimus seeds from the formats' field tables."""
import os, struct

here = os.path.dirname(os.path.abspath(__file__))

def fixed(s, n):
    b = s.encode('latin-1')[:n]
    return b + b'\0' * (n - len(b))

def pstr(s, n):
    b = s.encode('latin-1')[:n]
    return bytes([len(b)]) + b + b'\0' * (n - len(b))

def sf_record(name, subcharts=(), notes='note'):
    r = struct.pack('<H', 257) + fixed(name, 50) + fixed('New York', 20) + fixed('USA', 20)
    r += struct.pack('<ff', 73.98, 40.75) + struct.pack('<hBBBBB', 1975, 3, 5, 14, 30, 15)
    r += struct.pack('<f', 5.0) + fixed('EST', 5) + bytes([0, 2]) + fixed('AA', 32) + b'\0' + bytes([26])
    r += b'\0' * 10 + fixed('Second', 50) + b'\0' * 80 + struct.pack('<I', len(subcharts))
    for p in subcharts:
        r += b'\0' * 115 + struct.pack('<I', p) + b'\0' * p
    return r + struct.pack('<I', len(notes)) + notes.encode('latin-1')

sf = struct.pack('<H', 3) + fixed('Clients', 80) + struct.pack('<H', 2) + b'\0\0'
sf += sf_record('Anna', (10, 0)) + sf_record('Bela')
os.makedirs(os.path.join(here, 'corpus', 'solar_fire'), exist_ok=True)
open(os.path.join(here, 'corpus', 'solar_fire', 'charts.sfcht'), 'wb').write(sf)
open(os.path.join(here, 'corpus', 'solar_fire', 'charts.dat'), 'wb').write(
    b'Anna,1975,3,5,14,30,15,x,x,x,"1,5","Budapest, XI.",HU,"-19,05","47,5"\r\n')

adb = struct.pack('<4i', 100, 19750305, 143015000, 1101030307) + b'\0' * 56 + pstr('', 42) + pstr('', 29)
adb += pstr('Anna', 39) + pstr('Budapest', 29) + pstr('', 10) + pstr('client', 29)
ees = struct.pack('<3i', 100, 19751605, 100000000) + pstr('Wedding', 29) + pstr('Delhi', 29)
ese = pstr('wedding', 31) + struct.pack('<i', 1020300)
fec = struct.pack('<i', 7) + pstr('Family', 31)
hel = pstr('Budapest', 29) + pstr('HU', 29) + struct.pack('<3i', 10, 68580, 171000)
hel += pstr('Delhi', 29) + pstr('IN', 29) + struct.pack('<3i', 53, 277200, 102600)
meg = struct.pack('<i', 101) + pstr('First note', 251)
parts = [adb, ees, ese, fec, hel, meg]
head = bytes([(len(p) + 99) // 100 for p in parts])
body = b''.join(p + b'\0' * (((len(p) + 99) // 100) * 100 - len(p)) for p in parts)
os.makedirs(os.path.join(here, 'corpus', 'tatimus'), exist_ok=True)
open(os.path.join(here, 'corpus', 'tatimus', 'database.bin'), 'wb').write(head + body)
