#!/usr/bin/env python3
"""Gerber files of many copies and long outlines, for bench/load/repeat_times.sh.

  make_repeats.py OUT_DIR [NAME...]
      Writes OUT_DIR/NAME.gbr for each NAME (all of them by default):
        sr-region-1k, -4k, -40k   one octagonal region of 12 x 12 mil copied
                                  by step and repeat 40 x 25, 80 x 50 and
                                  200 x 200 times, 1 mil apart: copies that
                                  overlap, one copper area in the end
        out-region-1k, -4k, -40k  the same regions written out one by one
        row-region-40k            the region copied 40,000 times along X,
                                  1 mil apart
        apart-region-40k          the region copied 200 x 200 times, 20 mil
                                  apart: copies that do not meet
        poly-100k, poly-1m        one region of 100,000 and 1,000,000 vertices:
                                  a disc of 8 inches
        comb-100k, comb-1m        one region of about 100,000 and 1,000,000
                                  vertices: a comb of 100 and 1,000 teeth
                                  1 inch long, 10 mil apart, each side of a
                                  tooth 500 vertices that step in and out
                                  by 0.1 mil
        sr-pads-40k               a step and repeat 200 x 200, 20 mil apart,
                                  of two round and one square flash and two
                                  tracks
The files are the same on every run.
"""
import math
import os
import sys

HEAD = "%FSLAX26Y26*%\n%MOIN*%\n%ADD10C,0.010*%\n%ADD11R,0.012X0.008*%\n%ADD12C,0.006*%\nG01*\nD10*\n"
UNIT = 1000000  # file units a inch
STEP = UNIT // 1000  # 1 mil


def octagon(cx, cy):
    r = 6 * UNIT // 1000
    pts = [(cx + round(r * math.cos(k * math.pi / 4 + math.pi / 8)),
            cy + round(r * math.sin(k * math.pi / 4 + math.pi / 8))) for k in range(8)]
    out = ["G36*", "X%dY%dD02*" % pts[0]]
    out += ["X%dY%dD01*" % p for p in pts[1:] + pts[:1]]
    out.append("G37*")
    return out


def sr(nx, ny, body, step=STEP):
    return (HEAD + "%%SRX%dY%dI%.3fJ%.3f*%%\n" % (nx, ny, step / UNIT, step / UNIT) +
            "\n".join(body) + "\n%SR*%\nM02*\n")


def written_out(nx, ny):
    out = []
    for j in range(ny):
        for i in range(nx):
            out += octagon(10 * UNIT // 1000 + i * STEP, 10 * UNIT // 1000 + j * STEP)
    return HEAD + "\n".join(out) + "\nM02*\n"


def disc(n):
    r = 4 * UNIT
    out = ["G36*"]
    for k in range(n):
        a = 2 * math.pi * k / n
        out.append("X%dY%d%s*" % (r + round(r * math.cos(a)), r + round(r * math.sin(a)),
                                  "D02" if k == 0 else "D01"))
    out.append("X%dY%dD01*" % (2 * r, r))
    out.append("G37*")
    return HEAD + "\n".join(out) + "\nM02*\n"


def comb(teeth):
    u = UNIT // 1000
    out = ["G36*"]
    for t in range(teeth):
        x0, x1 = t * 10 * u, t * 10 * u + 5 * u
        side = [(x0 + (u // 10 if k % 2 else 0), 20 * u + k * 2 * u) for k in range(500)]
        side += [(x1 - (u // 10 if k % 2 else 0), 1020 * u - k * 2 * u) for k in range(500)]
        side.append((x1, 20 * u))
        out += ["X%dY%d%s*" % (x, y, "D02" if not t and not k else "D01") for k, (x, y) in enumerate(side)]
    out += ["X%dY0D01*" % ((teeth - 1) * 10 * u + 5 * u), "X0Y0D01*", "X0Y%dD01*" % (20 * u), "G37*"]
    return HEAD + "\n".join(out) + "\nM02*\n"


def pads():
    u = UNIT // 1000
    return ["D10*", "X%dY%dD03*" % (4 * u, 4 * u), "D12*", "X%dY%dD03*" % (14 * u, 4 * u),
            "D11*", "X%dY%dD03*" % (9 * u, 14 * u), "D12*",
            "X%dY%dD02*" % (4 * u, 4 * u), "X%dY%dD01*" % (14 * u, 4 * u),
            "X%dY%dD01*" % (14 * u, 10 * u)]


FILES = {
    "sr-region-1k": lambda: sr(40, 25, octagon(10 * UNIT // 1000, 10 * UNIT // 1000)),
    "sr-region-4k": lambda: sr(80, 50, octagon(10 * UNIT // 1000, 10 * UNIT // 1000)),
    "sr-region-40k": lambda: sr(200, 200, octagon(10 * UNIT // 1000, 10 * UNIT // 1000)),
    "row-region-40k": lambda: sr(40000, 1, octagon(10 * UNIT // 1000, 10 * UNIT // 1000)),
    "apart-region-40k": lambda: sr(200, 200, octagon(10 * UNIT // 1000, 10 * UNIT // 1000), 20 * STEP),
    "out-region-1k": lambda: written_out(40, 25),
    "out-region-4k": lambda: written_out(80, 50),
    "out-region-40k": lambda: written_out(200, 200),
    "poly-100k": lambda: disc(100000),
    "poly-1m": lambda: disc(1000000),
    "comb-100k": lambda: comb(100),
    "comb-1m": lambda: comb(1000),
    "sr-pads-40k": lambda: sr(200, 200, pads(), 20 * STEP),
}


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    for name in argv[2:] or FILES:
        if name not in FILES:
            sys.stderr.write("unknown file %s\n" % name)
            return 2
        with open(os.path.join(argv[1], name + ".gbr"), "w", newline="") as f:
            f.write(FILES[name]())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
