#!/usr/bin/env python3
"""Generates platform/gfx/font_glyphs.cpp, the glyphs of the three fonts of
the graphics services, from free bitmap fonts packaged in Debian:

  8 x 8    the VGA 8x8 console font (console-setup-linux: Uni2-VGA8.psf.gz),
           with the few code page 437 signs it lacks taken from misc-fixed 5x8
  10 x 11  misc-fixed 8x13 (xfonts-base), fitted to 11 rows, one blank
           column on each side
  16 x 12  misc-fixed 8x13, fitted to 12 rows, every column doubled

Only needed to regenerate the tables; the build uses the committed output.
  apt-get install console-setup-linux xfonts-base
  scripts/make_fonts.py > platform/gfx/font_glyphs.cpp
"""

import argparse
import gzip
import struct
import sys

VGA8 = "/usr/share/consolefonts/Uni2-VGA8.psf.gz"
MISC = "/usr/share/fonts/X11/misc/"

# The graphic signs that code page 437 shows for the control codes 00h-1Fh
# (00h shows blank).
CP437_LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"

# Other names a font may give the same sign.
ALTERNATES = {0x25BA: [0x25B6, 0x25B8], 0x25C4: [0x25C0, 0x25C2]}


def cp437_unicode(code):
    if code < 0x20:
        return ord(CP437_LOW[code])
    if code == 0x7F:
        return 0x2302  # house
    return ord(bytes([code]).decode("cp437"))


def is_box(code):
    """Shades, box drawing and blocks: they must meet their neighbours."""
    return 0xB0 <= code <= 0xDF


# A glyph is a list of rows, each a list of 0/1 pixels, left to right.


def read_psf(path):
    """A Linux console font (PSF 1 or 2) with its Unicode table."""
    data = gzip.open(path).read()
    if data[:2] == b"\x36\x04":
        mode, height = data[2], data[3]
        count, width, offset, stride = (512 if mode & 1 else 256), 8, 4, height
        has_table = mode & 6
    else:
        magic, _, offset, flags, count, stride, height, width = struct.unpack("<8I", data[:32])
        if magic != 0x864AB572:
            sys.exit(f"{path}: not a console font")
        has_table = flags & 1
    row_bytes = (width + 7) // 8
    glyphs = []
    for i in range(count):
        raw = data[offset + i * stride : offset + (i + 1) * stride]
        rows = []
        for y in range(height):
            bits = int.from_bytes(raw[y * row_bytes : (y + 1) * row_bytes], "big")
            rows.append([bits >> (row_bytes * 8 - 1 - x) & 1 for x in range(width)])
        glyphs.append(rows)
    if not has_table:
        sys.exit(f"{path}: no Unicode table")
    table = {}
    pos = offset + count * stride
    if data[:2] == b"\x36\x04":
        i = 0
        while i < count:
            (u,) = struct.unpack("<H", data[pos : pos + 2])
            pos += 2
            if u == 0xFFFF:
                i += 1
            elif u != 0xFFFE:
                table.setdefault(u, glyphs[i])
    else:
        for i, entry in enumerate(data[pos:].split(b"\xff")[:count]):
            for u in entry.split(b"\xfe")[0].decode("utf-8"):
                table.setdefault(ord(u), glyphs[i])
    return width, height, table


def read_pcf(path):
    """An X11 PCF font: each Unicode sign drawn into its full character cell."""
    data = gzip.open(path).read()
    if data[:4] != b"\x01fcp":
        sys.exit(f"{path}: not a PCF font")
    (tables,) = struct.unpack("<I", data[4:8])
    toc = {}
    for i in range(tables):
        kind, _, _, offset = struct.unpack("<4I", data[8 + 16 * i : 24 + 16 * i])
        toc[kind] = offset

    def table(kind):
        offset = toc[kind]
        (fmt,) = struct.unpack("<I", data[offset : offset + 4])
        return fmt, ">" if fmt & 4 else "<", offset + 4

    fmt, e, p = table(1 << 2)  # metrics
    metrics = []
    if fmt & 0x100:
        (n,) = struct.unpack(e + "H", data[p : p + 2])
        p += 2
        for i in range(n):
            left, right, width, ascent, descent = (b - 0x80 for b in data[p + 5 * i : p + 5 * i + 5])
            metrics.append((left, right, width, ascent, descent))
    else:
        (n,) = struct.unpack(e + "I", data[p : p + 4])
        p += 4
        for i in range(n):
            left, right, width, ascent, descent, _ = struct.unpack(
                e + "5hH", data[p + 12 * i : p + 12 * i + 12]
            )
            metrics.append((left, right, width, ascent, descent))

    fmt, e, p = table(1 << 3)  # bitmaps
    (n,) = struct.unpack(e + "I", data[p : p + 4])
    p += 4
    offsets = struct.unpack(e + "%dI" % n, data[p : p + 4 * n])
    p += 4 * n + 16
    pad, unit, msb_first = 1 << (fmt & 3), 1 << (fmt >> 4 & 3), bool(fmt & 8)
    bitmaps = data[p:]

    fmt, e, p = table(1 << 8 if 1 << 8 in toc else 1 << 1)  # accelerators
    font_ascent, font_descent = struct.unpack(e + "2i", data[p + 8 : p + 16])

    fmt, e, p = table(1 << 5)  # encodings
    min2, max2, min1, max1, _ = struct.unpack(e + "5H", data[p : p + 10])
    span = max2 - min2 + 1
    index = struct.unpack(e + "%dH" % (span * (max1 - min1 + 1)), data[p + 10 :][: 2 * span * (max1 - min1 + 1)])

    cell_w = metrics[index[(0 - min1) * span + 0x41 - min2]][2]  # a fixed font: the width of "A"
    height = font_ascent + font_descent
    glyphs = {}
    for i, g in enumerate(index):
        if g == 0xFFFF:
            continue
        u = (min1 + i // span) << 8 | (min2 + i % span)
        left, right, _, ascent, descent = metrics[g]
        stride = ((right - left + 7) // 8 + pad - 1) // pad * pad
        cell = [[0] * cell_w for _ in range(height)]
        for y in range(ascent + descent):
            raw = bytearray(bitmaps[offsets[g] + y * stride : offsets[g] + (y + 1) * stride])
            if e == "<" and unit > 1:
                for k in range(0, len(raw), unit):
                    raw[k : k + unit] = raw[k : k + unit][::-1]
            if not msb_first:
                raw = bytearray(int(f"{b:08b}"[::-1], 2) for b in raw)
            bits = int.from_bytes(raw, "big")
            for x in range(right - left):
                cx, cy = left + x, font_ascent - ascent + y
                if bits >> (len(raw) * 8 - 1 - x) & 1 and 0 <= cx < cell_w and 0 <= cy < height:
                    cell[cy][cx] = 1
        glyphs[u] = cell
    return cell_w, height, glyphs


def lookup(table, code):
    u = cp437_unicode(code)
    for candidate in [u] + ALTERNATES.get(u, []):
        if candidate in table:
            return table[candidate]
    return None


def fit_rows(glyph, code, height):
    """Takes `height` rows of a taller glyph, keeping its baseline: the
    lowest rows when the ink fits there, else the ink down to the bottom
    with repeated rows (the middle of straight strokes) taken out, so an
    accent stays above its letter. Box drawing keeps one window for all, so
    that its lines meet."""
    src = len(glyph)
    if is_box(code):
        start = (src - height + 1) // 2
        return glyph[start : start + height]
    ink = [y for y, row in enumerate(glyph) if any(row)]
    if not ink or ink[0] >= src - height:
        return glyph[src - height :]
    rows = glyph[ink[0] :]
    last = ink[-1] - ink[0]
    while len(rows) > height:
        repeats = [y for y in range(1, last) if rows[y] == rows[y + 1]]
        del rows[repeats[len(repeats) // 2] if repeats else 0]
        last -= 1
    return rows


def widen(glyph, code, width):
    """Centres a glyph in a wider cell; box drawing runs on to the edges."""
    left = (width - len(glyph[0])) // 2
    out = []
    for row in glyph:
        new = [0] * left + row + [0] * (width - left - len(row))
        if is_box(code):
            new[:left] = [row[0]] * left
            new[left + len(row) :] = [row[-1]] * (width - left - len(row))
        out.append(new)
    return out


def double(glyph):
    return [[b for b in row for _ in range(2)] for row in glyph]


# The console font gives the solid triangles of 10h, 11h, 1Eh and 1Fh the
# glyphs of the arrows 1Ah, 1Bh, 18h and 19h; these are code page 437's.
TRIANGLES_8X8 = {
    0x10: [0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00],
    0x11: [0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00],
    0x1E: [0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00],
    0x1F: [0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00],
}


def font_8x8(vga, fallback):
    glyphs = []
    for code in range(256):
        if code in TRIANGLES_8X8:
            glyphs.append([[r >> (7 - x) & 1 for x in range(8)] for r in TRIANGLES_8X8[code]])
            continue
        g = lookup(vga, code)
        if g is None:
            g = lookup(fallback, code)
            if g is None:
                sys.exit(f"8x8: no glyph for {code:02X}h")
            g = widen(g, code, 8)
        glyphs.append(g)
    return glyphs


def font_from_8x13(table, width, height, doubled):
    glyphs = []
    for code in range(256):
        g = lookup(table, code)
        if g is None:
            sys.exit(f"{width}x{height}: no glyph for {code:02X}h")
        g = fit_rows(g, code, height)
        glyphs.append(double(g) if doubled else widen(g, code, width))
    return glyphs


def emit(name, width, height, glyphs, out):
    out.write(f"const uint16_t {name}[256][{height}] = {{\n")
    for code, g in enumerate(glyphs):
        assert len(g) == height and all(len(r) == width for r in g), (name, code)
        words = ", ".join(f"0x{sum(b << (15 - x) for x, b in enumerate(r)):04X}" for r in g)
        out.write(f"    {{{words}}}, // {code:02X}\n")
    out.write("};\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawTextHelpFormatter)
    parser.add_argument("--vga8", default=VGA8)
    parser.add_argument("--misc", default=MISC, help="folder of the misc-fixed PCF fonts")
    args = parser.parse_args()

    _, _, vga = read_psf(args.vga8)
    w, h, fixed5x8 = read_pcf(args.misc + "5x8.pcf.gz")
    w, h, fixed8x13 = read_pcf(args.misc + "8x13.pcf.gz")
    if (w, h) != (8, 13):
        sys.exit("8x13.pcf.gz: unexpected cell")

    out = sys.stdout
    out.write("// Generated by scripts/make_fonts.py; see font_glyphs_license.txt.\n")
    out.write("// One word per pixel row, bit 15 the leftmost pixel.\n")
    out.write('#include "platform/gfx/font_glyphs.h"\n\n// clang-format off\nnamespace gfx {\n\n')
    emit("kGlyphs8x8", 8, 8, font_8x8(vga, fixed5x8), out)
    out.write("\n")
    emit("kGlyphs10x11", 10, 11, font_from_8x13(fixed8x13, 10, 11, False), out)
    out.write("\n")
    emit("kGlyphs16x12", 16, 12, font_from_8x13(fixed8x13, 16, 12, True), out)
    out.write("\n} // namespace gfx\n// clang-format on\n")


if __name__ == "__main__":
    main()
