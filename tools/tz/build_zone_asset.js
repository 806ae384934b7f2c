#!/usr/bin/env node
// Builds assets/tz/zones.bin, the coordinates-to-zone asset, from the comprehensive boundary set
// shipped by the npm package geo-tz (zones kept apart wherever they differ, before 1970 too).
//
// Usage: (cd tools/tz && npm install && node build_zone_asset.js [output])
//
// The source is a quadtree over [-179.9999, 179.9999] x [-89.9999, 89.9999] whose leaves either
// name the zone(s) filling the whole cell, hold the zone polygons clipped to the cell, or are
// absent (open sea). The asset keeps that tree flattened into a 512 x 512 grid of cells, and for
// every cell with polygons the zone borders drawn once each (a border shared by two zones is
// stored once, tagged with a bit per zone it bounds), quantised to 1e-5 degree and delta-coded.
//
// Layout, little-endian:
//   "OTZ1"
//   u32 zone count, then per zone: u8 byte length, UTF-8 name
//   u32 zone-list count, then per list: u8 n, n x u16 zone index
//   u32 byte length of the grid block, then the grid: Qt's qCompress format (u32 big-endian
//       plain length + zlib stream) of 512 x 512 u32 cells, row-major from the south-west corner
//       (row = latitude step, column = longitude step). A cell is 0xFFFFFFFF for open sea,
//       0x80000000 | list for a cell inside the zones of a zone list, else a polygon-cell index.
//   u32 polygon-cell count, then (count + 1) x u32 offsets into the polygon block, then the block.
// A polygon cell is a varint stream: the zone count k (1..6) and k zone indices; the border
// count; per border: varint (points * 64 + zone mask) and the points as zigzag varint deltas of
// (x, y) in 1e-5 degree, continuing from the previous point (the first from 0, 0).
'use strict'

const fs = require('fs')
const path = require('path')
const zlib = require('zlib')
const geobuf = require('geobuf')
const Pbf = require('pbf')

const DATA = path.join(__dirname, 'node_modules', 'geo-tz', 'data')
const OUT = process.argv[2] || path.join(__dirname, '..', '..', 'assets', 'tz', 'zones.bin')
const DEPTH = 9
const SIDE = 1 << DEPTH
const SCALE = 1e5 // quantum: 1e-5 degree, about 1.1 m
const NAUTICAL = []
for (let h = 12; h >= -12; --h)
  NAUTICAL.push(h === 0 ? 'Etc/GMT' : h > 0 ? `Etc/GMT-${h}` : `Etc/GMT+${-h}`)

const index = JSON.parse(fs.readFileSync(path.join(DATA, 'timezones.geojson.index.json')))
const features = fs.readFileSync(path.join(DATA, 'timezones.geojson.geo.dat'))

const zones = index.timezones.slice()
for (const z of NAUTICAL) if (!zones.includes(z)) zones.push(z)
const zoneIndex = new Map(zones.map((z, i) => [z, i]))

const OCEAN = 0xffffffff
const grid = new Uint32Array(SIDE * SIDE).fill(OCEAN)
const zoneLists = []
const zoneListIndex = new Map()
const polygonCells = []

function listId(ids) {
  const key = ids.join(',')
  if (!zoneListIndex.has(key)) {
    zoneListIndex.set(key, zoneLists.length)
    zoneLists.push(ids)
  }
  return zoneListIndex.get(key)
}

function zz(n) { return n >= 0 ? 2 * n : -2 * n - 1 }
function varint(out, n) {
  if (!Number.isSafeInteger(n) || n < 0) throw new Error(`bad varint ${n}`)
  while (n >= 128) { out.push((n % 128) | 128); n = Math.floor(n / 128) }
  out.push(n)
}

// Snaps a coordinate lying on the cell's edge a quantum outwards, so that the quantised polygons
// still cover every point the descent places in this cell.
function quantise(v, lo, hi) {
  const q = v * SCALE
  if (Math.abs(v - lo) < 2e-6) return Math.floor(lo * SCALE)
  if (Math.abs(v - hi) < 2e-6) return Math.ceil(hi * SCALE)
  return Math.round(q)
}

function encodeCell(fc, q) {
  const featureZones = fc.features.map((f) => zoneIndex.get(f.properties.tzid))
  if (featureZones.length > 6) throw new Error('more than six zones in one cell')
  if (featureZones.some((z) => z === undefined)) throw new Error('unknown zone in a cell')
  const rings = []
  fc.features.forEach((f, fi) => {
    const g = f.geometry
    const polys = g.type === 'Polygon' ? [g.coordinates] : g.coordinates
    for (const poly of polys)
      for (const ring of poly)
        rings.push([fi, ring.map(([x, y]) => [quantise(x, q.left, q.right), quantise(y, q.bottom, q.top)])])
  })
  const key = (a, b) => {
    const ka = a[0] + ',' + a[1]
    const kb = b[0] + ',' + b[1]
    return ka < kb ? ka + '|' + kb : kb + '|' + ka
  }
  // Parity is what a crossing count needs: an edge drawn twice for one zone cancels out.
  const mask = new Map()
  for (const [fi, r] of rings)
    for (let i = 0; i + 1 < r.length; ++i) {
      if (r[i][0] === r[i + 1][0] && r[i][1] === r[i + 1][1]) continue
      const k = key(r[i], r[i + 1])
      mask.set(k, (mask.get(k) || 0) ^ (1 << fi))
    }
  const done = new Set()
  const borders = []
  for (const [, r] of rings) {
    let cur = null
    for (let i = 0; i + 1 < r.length; ++i) {
      if (r[i][0] === r[i + 1][0] && r[i][1] === r[i + 1][1]) continue
      const k = key(r[i], r[i + 1])
      const m = mask.get(k)
      if (!m || done.has(k)) { cur = null; continue }
      done.add(k)
      if (cur && cur.m === m && cur.last === i) { cur.pts.push(r[i + 1]); cur.last = i + 1 }
      else { cur = { m, pts: [r[i], r[i + 1]], last: i + 1 }; borders.push(cur) }
    }
  }
  const out = []
  varint(out, featureZones.length)
  for (const z of featureZones) varint(out, z)
  varint(out, borders.length)
  let px = 0, py = 0
  for (const b of borders) {
    varint(out, b.pts.length * 64 + b.m)
    for (const [x, y] of b.pts) {
      varint(out, zz(x - px)); varint(out, zz(y - py))
      px = x; py = y
    }
  }
  return Buffer.from(out)
}

// Walks the tree exactly as the source's own lookup descends it (same midpoints, same sides).
function walk(node, q, depth, col, row) {
  if (node === undefined) return
  const span = SIDE >> depth
  if (Array.isArray(node)) {
    const id = 0x80000000 + listId(node.map((t) => zoneIndex.get(index.timezones[t])))
    for (let r = row; r < row + span; ++r) grid.fill(id >>> 0, r * SIDE + col, r * SIDE + col + span)
    return
  }
  if (node.pos >= 0 && node.len) {
    if (depth !== DEPTH) throw new Error(`polygon cell at depth ${depth}`)
    const fc = geobuf.decode(new Pbf(features.subarray(node.pos, node.pos + node.len)))
    grid[row * SIDE + col] = polygonCells.length
    polygonCells.push(encodeCell(fc, q))
    return
  }
  const midLat = (q.top + q.bottom) / 2
  const midLon = (q.left + q.right) / 2
  const half = span >> 1
  walk(node.a, { top: q.top, bottom: midLat, left: midLon, right: q.right }, depth + 1, col + half, row + half)
  walk(node.b, { top: q.top, bottom: midLat, left: q.left, right: midLon }, depth + 1, col, row + half)
  walk(node.c, { top: midLat, bottom: q.bottom, left: q.left, right: midLon }, depth + 1, col, row)
  walk(node.d, { top: midLat, bottom: q.bottom, left: midLon, right: q.right }, depth + 1, col + half, row)
}

walk(index.lookup, { top: 89.9999, bottom: -89.9999, left: -179.9999, right: 179.9999 }, 0, 0, 0)

const parts = []
const u32 = (n) => { const b = Buffer.alloc(4); b.writeUInt32LE(n >>> 0); return b }
parts.push(Buffer.from('OTZ1'))
parts.push(u32(zones.length))
for (const z of zones) { const b = Buffer.from(z, 'utf8'); parts.push(Buffer.from([b.length]), b) }
parts.push(u32(zoneLists.length))
for (const l of zoneLists) {
  const b = Buffer.alloc(1 + 2 * l.length)
  b[0] = l.length
  l.forEach((z, i) => b.writeUInt16LE(z, 1 + 2 * i))
  parts.push(b)
}
const plainGrid = Buffer.from(grid.buffer)
const gridBlock = Buffer.concat([Buffer.alloc(4), zlib.deflateSync(plainGrid, { level: 9 })])
gridBlock.writeUInt32BE(plainGrid.length, 0)
parts.push(u32(gridBlock.length), gridBlock)
parts.push(u32(polygonCells.length))
let offset = 0
const offsets = Buffer.alloc(4 * (polygonCells.length + 1))
polygonCells.forEach((c, i) => { offsets.writeUInt32LE(offset, 4 * i); offset += c.length })
offsets.writeUInt32LE(offset, 4 * polygonCells.length)
parts.push(offsets, ...polygonCells)

fs.mkdirSync(path.dirname(OUT), { recursive: true })
const asset = Buffer.concat(parts)
fs.writeFileSync(OUT, asset)
console.log(`${OUT}: ${zones.length} zones, ${zoneLists.length} zone lists, ` +
  `${polygonCells.length} polygon cells, ${asset.length} bytes`)
