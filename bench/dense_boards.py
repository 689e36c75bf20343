#!/usr/bin/env python3
"""dense_boards.py OUT_DIR: writes two made copper layers of the kind that
try the offset engine's neighbour searches, in millimetres (4.6 format):

pads.gbr  a pad-dense layer: 40 fine-pitch packages of 100 rectangular pads
          (0.3 x 1.5 mm at 0.5 mm) each fanned out by a short track to a
          round via, a field of 1,300 round test pads, and buses of tracks
          that join rows of vias (groups of a few hundred elements that
          reach across the board): about 5,300 flashes.
arcs.gbr  an arc-dense layer: 2,100 round and oval pads in rows, joined
          pairwise by serpentine tracks drawn as chains of short arcs
          (15 to 30 degrees each), and rounded-corner tracks between the rows.
octagons.gbr  1,000 octagonal through-hole pads (an aperture macro, which
          the reader fills with three dozen strokes each) in rows of a
          header, every other pair joined by a track.
"""
import math
import sys

out_dir = sys.argv[1]


def um(v):
    return int(round(v * 1e6))


def xy(x, y):
    return f"X{um(x)}Y{um(y)}"


def pads_board():
    out = ["%FSLAX46Y46*%", "%MOMM*%", "%LPD*%", "G01*",
           "%ADD10R,0.300000X1.500000*%", "%ADD11R,1.500000X0.300000*%",
           "%ADD12C,0.600000*%", "%ADD13C,0.200000*%", "%ADD14C,1.000000*%",
           "%ADD15C,0.250000*%"]
    flashes = 0
    strokes = []   # (aperture, x0, y0, x1, y1)
    pads = []      # (aperture, x, y)
    # 40 packages in 8 columns x 5 rows, 25 mm apart; 25 pads a side.
    for pc in range(8):
        for pr in range(5):
            cx, cy = 20 + pc * 25.0, 20 + pr * 25.0
            for side in range(4):
                for k in range(25):
                    t = (k - 12) * 0.5
                    if side == 0:
                        p, dirv, ap = (cx + t, cy - 7.5), (0, -1), 10
                    elif side == 1:
                        p, dirv, ap = (cx + t, cy + 7.5), (0, 1), 10
                    elif side == 2:
                        p, dirv, ap = (cx - 7.5, cy + t), (-1, 0), 11
                    else:
                        p, dirv, ap = (cx + 7.5, cy + t), (1, 0), 11
                    pads.append((ap, p[0], p[1]))
                    # Fan-out: every other pad runs out to a via, staggered.
                    if k % 2 == 0:
                        reach = 2.0 + (k % 4) * 0.6
                        v = (p[0] + dirv[0] * reach, p[1] + dirv[1] * reach)
                        strokes.append((13, p[0], p[1], v[0], v[1]))
                        pads.append((12, v[0], v[1]))
    # A field of round test pads between the packages, 1.25 mm apart.
    for i in range(26):
        for j in range(50):
            x, y = 8 + j * 3.9, 8.0 + i * 5.0 + 2.5 * (j % 2)
            # Clear of the packages and their fan-out.
            if abs((x - 20) % 25.0 - 12.5) < 2.4 or abs((y - 20) % 25.0 - 12.5) < 2.4:
                pads.append((14, x + 0.3, y + 0.3))
    # Buses: long tracks that join a row of test pads, each a group of
    # about a hundred elements that reaches across the board.
    for i in range(0, 26, 5):
        y = 8.0 + i * 5.0 + 0.3
        strokes.append((15, 8.3, y, 8.3 + 49 * 3.9, y))
    cur = None
    for ap, x0, y0, x1, y1 in strokes:
        if ap != cur:
            out.append(f"D{ap}*")
            cur = ap
        out += [f"{xy(x0, y0)}D02*", f"{xy(x1, y1)}D01*"]
    for ap, x, y in pads:
        if ap != cur:
            out.append(f"D{ap}*")
            cur = ap
        out.append(f"{xy(x, y)}D03*")
        flashes += 1
    out.append("M02*")
    return out, flashes


def arcs_board():
    out = ["%FSLAX46Y46*%", "%MOMM*%", "%LPD*%", "G01*",
           "%ADD10C,1.600000*%", "%ADD11O,1.600000X1.600000*%",
           "%ADD12C,0.250000*%", "%ADD13O,1.200000X2.000000*%", "G75*"]
    flashes = 0
    rows, cols, pitch, rowgap = 30, 70, 2.54, 6.0
    for r in range(rows):
        y = 10 + r * rowgap
        out.append("D10*" if r % 2 else "D11*")
        for c in range(cols):
            out.append(f"{xy(10 + c * pitch, y)}D03*")
            flashes += 1
    out.append("D12*")
    # Serpentines: from each pad of an even row to the pad below, a chain of
    # short arcs swinging left and right.
    for r in range(0, rows - 1, 2):
        y0 = 10 + r * rowgap
        for c in range(0, cols, 2):
            x = 10 + c * pitch
            out.append(f"G01*{xy(x, y0)}D02*")
            y = y0
            radius, seg = 0.6, 0
            step_deg = 15 + (c % 3) * 7.5
            # Half turns of radius 0.6 down the gap, each cut in short arcs.
            turns = 4
            for t in range(turns):
                cx = x + (radius if t % 2 == 0 else -radius)
                cy = y + radius * 0  # centre beside the current point
                start = 180.0 if t % 2 == 0 else 0.0
                n = int(round(180.0 / step_deg))
                cw = t % 2 == 0
                px, py = x, y
                for s in range(1, n + 1):
                    a = math.radians(start + (-1 if cw else 1) * s * 180.0 / n)
                    qx, qy = cx + radius * math.cos(a), cy + radius * math.sin(a)
                    g = "G02" if cw else "G03"
                    out.append(f"{g}{xy(qx, qy)}I{um(cx - px)}J{um(cy - py)}D01*")
                    px, py = qx, qy
                    seg += 1
                # A short straight down to the next half turn.
                y = py + 0.0
                x = px
                out.append(f"G01*{xy(x, y + 0.8)}D01*")
                y += 0.8
            out.append(f"G01*{xy(x, y0 + rowgap)}D01*")
    # Rounded-corner tracks between the odd rows: a track with a 90 degree
    # bend of radius 1 mm drawn in three arcs.
    for r in range(1, rows - 1, 2):
        y = 10 + r * rowgap
        for c in range(1, cols - 2, 2):
            x = 10 + c * pitch
            out.append(f"G01*{xy(x, y)}D02*{xy(x, y + 2.0)}D01*")
            cx, cy = x + 1.0, y + 2.0
            px, py = x, y + 2.0
            for s in range(1, 4):
                a = math.radians(180 - s * 30)
                qx, qy = cx + math.cos(a), cy + math.sin(a)
                out.append(f"G02{xy(qx, qy)}I{um(cx - px)}J{um(cy - py)}D01*")
                px, py = qx, qy
            out.append(f"G01*{xy(px + 0.5, py)}D01*")
    out.append("D13*")
    for c in range(0, cols, 5):
        out.append(f"{xy(10 + c * pitch + 1.27, 10 + (rows - 1) * rowgap + 3.0)}D03*")
        flashes += 1
    out.append("M02*")
    return out, flashes


def octagons_board():
    out = ["%FSLAX24Y24*%", "%MOIN*%", "%AMOC8*", "5,1,8,0,0,1.08239X$1,22.5*%",
           "%ADD10OC8,0.0600*%", "%ADD13C,0.0100*%", "D10*"]
    flashes = 0
    for r in range(20):
        for c in range(50):
            out.append(f"X{10000 + c * 1000}Y{10000 + r * 2000}D03*")
            flashes += 1
    out.append("D13*")
    for r in range(20):
        for c in range(0, 50, 2):
            x, y = 10000 + c * 1000, 10000 + r * 2000
            out.append(f"X{x}Y{y}D02*X{x}Y{y + 1000}D01*X{x + 1000}Y{y + 1000}D01*")
    out.append("M02*")
    return out, flashes


for name, make in (("pads.gbr", pads_board), ("arcs.gbr", arcs_board),
                   ("octagons.gbr", octagons_board)):
    lines, flashes = make()
    with open(f"{out_dir}/{name}", "w") as f:
        f.write("\n".join(lines) + "\n")
    print(f"{name}: {flashes} flashes, {len(lines)} lines", file=sys.stderr)
