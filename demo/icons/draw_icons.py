#!/usr/bin/env python3
"""Draws the demo drive's icon pictures, 45 x 31 pixels each, as PNG files
beside this script (black on white). The build turns each into an ".ICN"
file with the icn converter. Only needed to change the pictures; the build
uses the committed PNG files.

  demo/icons/draw_icons.py
"""

import os
import struct
import zlib

W, H = 45, 31


class Picture:
    def __init__(self):
        self.px = [[0] * W for _ in range(H)]

    def dot(self, x, y):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = 1

    def clear(self, x, y):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = 0

    def hline(self, x1, x2, y):
        for x in range(x1, x2 + 1):
            self.dot(x, y)

    def vline(self, x, y1, y2):
        for y in range(y1, y2 + 1):
            self.dot(x, y)

    def box(self, x1, y1, x2, y2):
        self.hline(x1, x2, y1)
        self.hline(x1, x2, y2)
        self.vline(x1, y1, y2)
        self.vline(x2, y1, y2)

    def fill(self, x1, y1, x2, y2, on=True):
        for y in range(y1, y2 + 1):
            for x in range(x1, x2 + 1):
                (self.dot if on else self.clear)(x, y)

    def line(self, x1, y1, x2, y2):
        dx, dy = abs(x2 - x1), -abs(y2 - y1)
        sx, sy = (1 if x1 < x2 else -1), (1 if y1 < y2 else -1)
        err = dx + dy
        while True:
            self.dot(x1, y1)
            if (x1, y1) == (x2, y2):
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x1 += sx
            if e2 <= dx:
                err += dx
                y1 += sy

    def circle(self, cx, cy, r):
        x, y, err = r, 0, 1 - r
        while x >= y:
            for px, py in ((x, y), (y, x), (-y, x), (-x, y), (-x, -y), (-y, -x), (y, -x), (x, -y)):
                self.dot(cx + px, cy + py)
            y += 1
            if err < 0:
                err += 2 * y + 1
            else:
                x -= 1
                err += 2 * (y - x) + 1

    def png(self, path):
        rows = b"".join(b"\0" + bytes(0 if p else 255 for p in row) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n")
            f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 0, 0, 0, 0)))
            f.write(chunk(b"IDAT", zlib.compress(rows, 9)))
            f.write(chunk(b"IEND", b""))


def page(p, x1, y1, x2, y2, fold=5):
    """A sheet of paper with its top right corner folded."""
    p.hline(x1, x2 - fold, y1)
    p.vline(x1, y1, y2)
    p.hline(x1, x2, y2)
    p.vline(x2, y1 + fold, y2)
    p.line(x2 - fold, y1, x2, y1 + fold)
    p.vline(x2 - fold, y1, y1 + fold)
    p.hline(x2 - fold, x2, y1 + fold)


def view():
    p = Picture()
    page(p, 6, 2, 28, 28)
    for y in range(10, 25, 3):
        p.hline(10, 24, y)
    p.circle(31, 18, 7)
    p.circle(31, 18, 6)
    for i in range(6):
        p.line(36 + i, 23 + i, 37 + i, 23 + i)
        p.line(36 + i, 24 + i, 37 + i, 24 + i)
    return p


def cal():
    p = Picture()
    p.box(6, 4, 38, 29)
    p.fill(6, 4, 38, 10)
    for x in (12, 32):
        p.fill(x, 1, x + 1, 6)
        p.clear(x, 7)
    for x in range(11, 36, 6):
        for y in range(14, 28, 4):
            p.fill(x, y, x + 1, y + 1)
    p.box(21, 17, 26, 22)
    return p


def memo():
    p = Picture()
    p.box(5, 4, 30, 29)
    for x in range(8, 29, 4):
        p.vline(x, 1, 5)
    for y in range(11, 27, 4):
        p.hline(8, 27, y)
    # a pencil across the pad
    for i in range(3):
        p.line(20 + i, 26, 38 + i, 8)
    p.line(19, 27, 21, 27)
    p.line(37, 7, 41, 9)
    return p


def tools():
    p = Picture()
    p.box(4, 12, 40, 28)
    p.hline(4, 40, 17)
    p.box(17, 6, 27, 12)
    p.fill(19, 15, 25, 19)
    p.fill(21, 16, 23, 18, False)
    return p


def spark():
    p = Picture()
    bolt = [(26, 1), (10, 17), (20, 17), (14, 30), (34, 12), (23, 12), (30, 1)]
    for (x1, y1), (x2, y2) in zip(bolt, bolt[1:] + bolt[:1]):
        p.line(x1, y1, x2, y2)
    for y in range(2, 30):
        inside = [x for x in range(W) if p.px[y][x]]
        if len(inside) >= 2:
            p.hline(inside[0], inside[-1], y)
    return p


def command():
    p = Picture()
    p.box(3, 3, 41, 27)
    p.fill(3, 3, 41, 7)
    # the prompt, drawn twice as thick
    for dx in (0, 1):
        p.line(7 + dx, 12, 11 + dx, 15)
        p.line(11 + dx, 15, 7 + dx, 18)
    p.hline(14, 22, 18)
    return p


def menu():
    p = Picture()
    # an arrow back to the main menu
    p.fill(12, 13, 36, 17)
    for i in range(9):
        p.vline(12 - i, 15 - i, 15 + i)
    p.fill(32, 5, 36, 17)
    return p


def filer():
    p = Picture()
    p.hline(4, 16, 6)
    p.line(16, 6, 19, 9)
    p.hline(19, 40, 9)
    p.vline(4, 6, 27)
    p.vline(40, 9, 27)
    p.hline(4, 40, 27)
    p.hline(4, 40, 12)
    return p


def appt():
    p = Picture()
    p.circle(22, 16, 13)
    p.circle(22, 16, 12)
    p.vline(22, 7, 16)
    p.line(22, 16, 28, 20)
    for x, y in ((22, 5), (33, 16), (22, 27), (11, 16)):
        p.fill(x - 1, y - 1, x, y)
    return p


def sysinfo():
    p = Picture()
    # a chip with its legs
    p.box(12, 7, 32, 23)
    p.box(15, 10, 29, 20)
    for x in range(14, 32, 4):
        p.vline(x, 3, 6)
        p.vline(x, 24, 27)
    for y in range(9, 23, 4):
        p.hline(8, 11, y)
        p.hline(33, 36, y)
    return p


def chars():
    p = Picture()
    # a screen with a grid of character cells
    p.box(2, 2, 42, 28)
    for row in range(4):
        for col in range(7):
            x, y = 6 + col * 5, 6 + row * 5
            p.fill(x, y, x + 2, y + 2)
    return p


def sketch():
    p = Picture()
    # a frame, a fan of lines and a pencil
    p.box(2, 2, 42, 28)
    for x in range(8, 40, 6):
        p.line(5, 25, x, 6)
    p.fill(30, 18, 40, 25, on=False)
    p.line(30, 25, 40, 17)
    p.line(32, 26, 41, 19)
    p.line(30, 25, 32, 26)
    return p


PICTURES = {
    "view": view, "cal": cal, "memo": memo, "tools": tools, "spark": spark,
    "command": command, "menu": menu, "filer": filer, "appt": appt,
    "sysinfo": sysinfo, "chars": chars, "sketch": sketch,
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in PICTURES.items():
        draw().png(os.path.join(here, name + ".png"))
