#!/usr/bin/env python3
"""Writes the seeds of nrbf_fuzzer and astrosky_fuzzer: MS-NRBF streams put together record by
record as the published format lays them out (one data-sheet collection with a life event, and
a small graph with a forward reference, a null run and a cycle)."""
import struct

class W:
    def __init__(self):
        self.b = bytearray()
        self.next = 1
    def byte(self, v): self.b.append(v & 0xFF); return self
    def i32(self, v): self.b += struct.pack('<i', v); return self
    def f64(self, v): self.b += struct.pack('<d', v); return self
    def s(self, text):
        data = text.encode('utf-8'); n = len(data)
        while True:
            self.byte((n & 0x7F) | (0x80 if n > 0x7F else 0)); n >>= 7
            if not n: break
        self.b += data; return self
    def id(self):
        self.next += 1; return self.next - 1
    def header(self): return self.byte(0).i32(1).i32(-1).i32(1).i32(0)
    def obj(self, name, members):
        self.byte(3).i32(self.id()).s(name).i32(len(members))
        for m in members: self.s(m[0])
        self.i32(2)
        for m in members: m[1]()
    def text(self, t): return self.byte(6).i32(self.id()).s(t)
    def int(self, v): return self.byte(8).byte(8).i32(v)
    def real(self, v): return self.byte(8).byte(6).f64(v)
    def lst(self, name, items):
        self.byte(3).i32(self.id()).s(name).i32(3).s('_items').s('_size').s('_version').i32(2)
        self.byte(16).i32(self.id()).i32(len(items))
        for item in items: item()
        self.int(len(items)); self.int(1)

def date(w, y, mo, d, h, mi, s):
    w.obj('ASTRO.DateTime', [('year', lambda: w.int(y)), ('month', lambda: w.int(mo)), ('day', lambda: w.int(d)),
                             ('hour', lambda: w.int(h)), ('min', lambda: w.int(mi)), ('sec', lambda: w.int(s))])

def geo(w, lon, lat, loc):
    w.obj('ASTRO.Geo', [('lonDec', lambda: w.real(lon)), ('latDec', lambda: w.real(lat)),
                        ('locality', lambda: w.text(loc)), ('country', lambda: w.text('Magyarorszag'))])

def enum(w, v): w.obj('ASTRO.Enum', [('value__', lambda: w.int(v))])

def event(w):
    w.obj('ASTRO.EventItem', [('eventType', lambda: enum(w, 2)), ('notes', lambda: w.text('Pecs')),
        ('spaceTime', lambda: w.obj('ASTRO.SpaceTime', [
            ('dateTime', lambda: w.obj('ASTRO.DT', [('zoneDateTime', lambda: date(w, 2001, 3, 4, 5, 6, 7))])),
            ('geo', lambda: geo(w, 18.23, 46.07, 'Pecs'))]))])

def sheet(w):
    w.obj('ASTRO.DataSheet', [
        ('person', lambda: w.obj('ASTRO.Person', [
            ('name', lambda: w.text('Anna')), ('gender', lambda: enum(w, 1)), ('type', lambda: enum(w, 0)),
            ('telephoneNumber', lambda: w.text('+36 1 234')),
            ('spaceTime', lambda: w.obj('ASTRO.SpaceTime', [
                ('dateTime', lambda: w.obj('ASTRO.DT', [('zoneDateTime', lambda: date(w, 1961, 4, 12, 9, 7, 0)),
                                                        ('gmtDateTime', lambda: date(w, 1961, 4, 12, 8, 7, 0))])),
                ('geo', lambda: geo(w, 19.04, 47.5, 'Budapest')),
                ('timeZone', lambda: w.obj('ASTRO.TZ', [('type', lambda: enum(w, 1))]))]))])),
        ('events', lambda: w.obj('ASTRO.Events', [
            ('eventList', lambda: w.lst('System.Collections.Generic.List`1[[ASTRO.EventItem]]', [lambda: event(w)]))]))])

w = W()
w.header().byte(12).i32(2).s('AstroSky')
w.lst('System.Collections.Generic.List`1[[ASTRO.DataSheet, AstroSky]]', [lambda: sheet(w), lambda: w.byte(10)])
w.byte(11)
open('corpus/astrosky/one_sheet.asd', 'wb').write(w.b)

g = W()
g.header()
g.byte(3).i32(1).s('A').i32(3).s('later').s('self').s('items').i32(2)
g.byte(9).i32(5)          # forward reference
g.byte(9).i32(1)          # itself
g.byte(16).i32(3).i32(5).int(1).byte(13).byte(3).text('x')
g.byte(5).i32(5).s('B').i32(1).s('n').byte(0).byte(8).i32(2).i32(7)
g.byte(11)
open('corpus/nrbf/graph.bin', 'wb').write(g.b)
