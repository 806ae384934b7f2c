# Builds the chart glyph font "Orvel" from the astrological symbols of free fonts.
#
#   fontforge -quiet -script tools/fonts/build_orvel.py [output.ttf]
#
# Needs the Debian packages fontforge, fonts-dejavu-core and fonts-noto-core.
# Every letter of the glyph vocabulary is mapped to a symbol that is scaled into one
# common box and centred on one common line, so any two glyphs line up when set
# side by side and a glyph centred on a point looks centred.
import math
import os
import sys

# A fixed date in the font's tables, so that a rebuild from the same sources gives the same bytes.
os.environ.setdefault("SOURCE_DATE_EPOCH", "1767225600")  # 2026-01-01

import fontforge  # noqa: E402
import psMat  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_OUTPUT = os.path.join(HERE, "..", "..", "assets", "fonts", "Orvel.ttf")

DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NOTO = "/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf"
NOTO2 = "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"

EM = 1000
ASCENT = 850
DESCENT = 150
# The symbol box: every symbol's larger side is scaled to BOX and centred on MIDLINE, so
# symbols sit on the baseline and are centred in the line box (ascent + descent).
BOX = 700
MIDLINE = (ASCENT - DESCENT) / 2
MAX_WIDTH = 900
BEARING = 60
# Stroke thickness of every symbol, in font units.
STEM = 58

# letter -> (source font, code point)
SYMBOLS = {
    # bodies, Sun .. Pluto, and the mean lunar nodes
    "A": (NOTO2, 0x2609),
    "B": (NOTO, 0x263D),
    "C": (NOTO, 0x263F),
    "D": (NOTO, 0x2640),
    "E": (NOTO, 0x2642),
    "F": (NOTO, 0x2643),
    "G": (NOTO, 0x2644),
    "H": (NOTO, 0x2645),
    "I": (NOTO, 0x2646),
    "J": (NOTO2, 0x2BD3),
    "K": (NOTO, 0x260A),
    "L": (NOTO, 0x260B),
    # aspects ("Q" and "U" are not used)
    "M": (NOTO, 0x260C),
    "N": (NOTO, 0x26BA),
    "O": (DEJAVU, 0x2220),
    "P": (NOTO, 0x26B9),
    "R": (NOTO2, 0x25A1),
    "S": (NOTO2, 0x25B3),
    "T": (NOTO, 0x26BC),
    "V": (NOTO, 0x26BB),
    "W": (NOTO, 0x260D),
    # declination: parallel and contra-parallel
    "X": (DEJAVU, 0x2225),
    "Y": (DEJAVU, 0x22D5),
    # motion marks: stationary and retrograde
    "r": (DEJAVU, 0x211E),
    # direction of a primary direction: direct and converse
    "u": (DEJAVU, 0x2192),
    "Z": (DEJAVU, 0x2190),
}
SIGNS = "abcdefghijkl"
SIGN_SOURCE = NOTO
# The crescent Moon is a shape of its own, not a stroke of even thickness.
KEEP_WEIGHT = {"B"}
# Height of the letters of the axes and the stationary mark.
CAPS = 560
# Stroke of the decans' ring and of their reduced sign.
DECAN_STEM = 44
DECANS = "".join(chr(33 + i) for i in range(12))
AXES = {"n": "AC", "o": "MC", "p": "DC", "q": "IC"}
TRUE_NODES = {"y": "K", "z": "L"}

_fonts = {}


def source(path):
    if path not in _fonts:
        _fonts[path] = fontforge.open(path)
    return _fonts[path]


def outline(path, codepoint):
    """The symbol's contours as a cubic layer, references resolved."""
    font = source(path)
    if codepoint not in font:
        raise SystemExit("%s has no U+%04X" % (path, codepoint))
    glyph = font[codepoint]
    glyph.unlinkRef()
    layer = glyph.foreground.dup()
    layer.is_quadratic = False
    return layer


def bounds(layer):
    return layer.boundingBox()


def flatten(contour, steps=12):
    """Points along a cubic contour, for measuring it."""
    pts = [(p.x, p.y, p.on_curve) for p in contour]
    start = next(i for i, p in enumerate(pts) if p[2])
    pts = pts[start:] + pts[:start]
    out, i, n = [], 0, len(pts)
    while i < n:
        x0, y0, _ = pts[i]
        nxt = pts[(i + 1) % n]
        if nxt[2]:
            out.append((x0, y0))
            i += 1
            continue
        c1, c2, end = pts[(i + 1) % n], pts[(i + 2) % n], pts[(i + 3) % n]
        for k in range(steps):
            t = k / steps
            u = 1 - t
            out.append((u**3 * x0 + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t**3 * end[0],
                        u**3 * y0 + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t**3 * end[1]))
        i += 3
    return out


def stem(layer):
    """Mean stroke thickness: for a shape made of strokes, area is about half the
    outline's length times the thickness."""
    area = perimeter = 0.0
    for contour in layer:
        pts = flatten(contour)
        for (x0, y0), (x1, y1) in zip(pts, pts[1:] + pts[:1]):
            area += x0 * y1 - x1 * y0
            perimeter += math.hypot(x1 - x0, y1 - y0)
    return 2 * abs(area / 2) / perimeter if perimeter else 0.0


def fit(layer, box=BOX, midline=MIDLINE, max_width=MAX_WIDTH, by_height=False):
    """Scale the layer so its larger side (or its height) is `box`, its width at most
    max_width, and move its centre onto (centre of the advance, midline). Returns the
    advance width."""
    x0, y0, x1, y1 = bounds(layer)
    w, h = x1 - x0, y1 - y0
    scale = box / (h if by_height else max(w, h))
    if w * scale > max_width:
        scale = max_width / w
    layer.transform(psMat.translate(-(x0 + x1) / 2, -(y0 + y1) / 2))
    layer.transform(psMat.scale(scale))
    advance = round(w * scale + 2 * BEARING)
    layer.transform(psMat.translate(advance / 2, midline))
    return advance


def circle(cx, cy, r, clockwise=False):
    c = fontforge.unitShape(0)
    c.is_quadratic = False
    c.transform(psMat.compose(psMat.scale(r), psMat.translate(cx, cy)))
    if c.isClockwise() != clockwise:
        c.reverseDirection()
    return c


def put(font, letter, layer, name, box=BOX, max_width=MAX_WIDTH, weight=STEM, by_height=False):
    """Make the glyph of `letter`: fitted into the symbol box and, unless weight is None,
    with its strokes brought to `weight` so symbols from different fonts and of different
    natural sizes look equally heavy."""
    glyph = font.createChar(ord(letter), name)
    glyph.foreground = layer
    glyph.removeOverlap()
    glyph.correctDirection()
    for _ in range(2 if weight else 1):
        fitted = glyph.foreground
        glyph.width = fit(fitted, box, max_width=max_width, by_height=by_height)
        glyph.foreground = fitted
        if weight:
            delta = weight - stem(fitted)
            if abs(delta) > 3:
                glyph.changeWeight(delta)
                glyph.removeOverlap()
                glyph.correctDirection()
    glyph.round()
    return glyph


def text_layer(text, path=DEJAVU, tracking=-30):
    """Letters of a text font set side by side as one layer."""
    font = source(path)
    layer = fontforge.layer()
    layer.is_quadratic = False
    x = 0
    for ch in text:
        glyph = font[ord(ch)]
        part = glyph.foreground.dup()
        part.is_quadratic = False
        part.transform(psMat.translate(x, 0))
        layer += part
        x += glyph.width + tracking
    return layer


def build(output):
    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = EM
    font.ascent = ASCENT
    font.descent = DESCENT
    font.familyname = "Orvel"
    font.fontname = "Orvel-Regular"
    font.fullname = "Orvel"
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = (
        "Orvel glyph font. Symbols derived from DejaVu Sans (Copyright (c) 2003 by Bitstream, Inc.; "
        "DejaVu changes are in public domain) and Noto Sans Symbols / Noto Sans Symbols 2 "
        "(Copyright 2010-2020 Google Inc./LLC, SIL Open Font License 1.1).")
    for attr, value in (("os2_winascent", ASCENT), ("os2_windescent", DESCENT),
                        ("os2_typoascent", ASCENT), ("os2_typodescent", -DESCENT),
                        ("os2_typolinegap", 0), ("hhea_ascent", ASCENT),
                        ("hhea_descent", -DESCENT), ("hhea_linegap", 0)):
        setattr(font, attr, value)
    for attr in ("os2_winascent_add", "os2_windescent_add", "os2_typoascent_add",
                 "os2_typodescent_add", "hhea_ascent_add", "hhea_descent_add"):
        setattr(font, attr, False)

    space = font.createChar(32, "space")
    space.width = 300

    for letter, (path, cp) in SYMBOLS.items():
        put(font, letter, outline(path, cp), "orvel_%04X" % ord(letter),
            weight=None if letter in KEEP_WEIGHT else STEM)

    for i, letter in enumerate(SIGNS):
        put(font, letter, outline(SIGN_SOURCE, 0x2648 + i), "sign_%s" % letter)

    build_decans(font)
    build_true_nodes(font)

    for letter, text in AXES.items():
        put(font, letter, text_layer(text), "axis_%s" % letter, box=CAPS, max_width=1400,
            weight=None, by_height=True)

    put(font, "s", text_layer("S", DEJAVU), "stationary", box=CAPS, weight=None)

    font.generate(output)
    return font


def build_decans(font):
    """A decan glyph is its sign's glyph reduced inside a ring: the sign stays legible and
    the ring tells it from the sign at a glance."""
    outer = BOX / 2
    inner_box = 0.6 * BOX
    cx, cy = outer + BEARING, MIDLINE
    for i, letter in enumerate(DECANS):
        glyph = font.createChar(ord(letter), "decan_%d" % (i + 1))
        sign = font[ord(SIGNS[i])].foreground.dup()
        x0, y0, x1, y1 = bounds(sign)
        scale = inner_box / max(x1 - x0, y1 - y0)
        sign.transform(psMat.translate(-(x0 + x1) / 2, -(y0 + y1) / 2))
        sign.transform(psMat.scale(scale))
        sign.transform(psMat.translate(cx, cy))
        glyph.foreground = sign
        glyph.changeWeight(DECAN_STEM - STEM * scale)
        ring = glyph.foreground
        ring += circle(cx, cy, outer, clockwise=True)
        ring += circle(cx, cy, outer - DECAN_STEM, clockwise=False)
        glyph.foreground = ring
        glyph.width = round(2 * outer + 2 * BEARING)
        glyph.removeOverlap()
        glyph.correctDirection()
        glyph.round()


def build_true_nodes(font):
    """The true nodes: the node symbol with a solid dot inside its arch."""
    for letter, node in TRUE_NODES.items():
        mean = font[ord(node)]
        layer = mean.foreground.dup()
        x0, y0, x1, y1 = bounds(layer)
        dot_y = y0 + (y1 - y0) * (0.45 if node == "K" else 0.55)
        layer += circle((x0 + x1) / 2, dot_y, 1.2 * STEM, clockwise=True)
        glyph = font.createChar(ord(letter), "true_node_%s" % letter)
        glyph.foreground = layer
        glyph.width = mean.width
        glyph.removeOverlap()
        glyph.correctDirection()
        glyph.round()


if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_OUTPUT
    build(os.path.abspath(out))
    print("wrote", os.path.abspath(out))
