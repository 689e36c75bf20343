#!/usr/bin/env python3
"""Writes the small Gerber layers of the copper constructs the import must
read as the file means them: overlapping dark regions, clear polarity over
pours, pads redrawn in their clearances, every macro primitive with its
exposure on and off, apertures with holes and arcs whose G code is modal.
Run it in this folder; the layers are kept beside it."""

import math


def xy(x, y):
    # mil to the 2.5 inch format
    return "X%dY%d" % (round(x * 100), round(y * 100))


def ij(i=None, j=None):
    # arc centre offsets, mil, in the same format; either may be left out
    return ("" if i is None else "I%d" % round(i * 100)) + ("" if j is None else "J%d" % round(j * 100))


class Layer:
    def __init__(self, name, metric=False):
        self.name = name
        self.metric = metric
        self.lines = ["G04 %s*" % name, "%FSLAX25Y25*%" if not metric else "%FSLAX34Y34*%",
                      "%MOMM*%" if metric else "%MOIN*%"]

    def add(self, *lines):
        self.lines.extend(lines)

    def region(self, points, arcs=None):
        self.add("G36*", xy(*points[0]) + "D02*", "G01*")
        for p in points[1:] + [points[0]]:
            self.add(xy(*p) + "D01*")
        self.add("G37*")

    def rect(self, x1, y1, x2, y2):
        self.region([(x1, y1), (x2, y1), (x2, y2), (x1, y2)])

    def dark(self):
        self.add("%LPD*%")

    def clear(self):
        self.add("%LPC*%")

    def save(self):
        self.add("M02*")
        with open(self.name, "w") as out:
            out.write("\n".join(self.lines) + "\n")


def overlapping_regions():
    g = Layer("overlapping_regions.gbr")
    g.add("%ADD10C,0.010*%")
    # Two dark squares overlapping by a third.
    g.rect(0, 0, 300, 300)
    g.rect(200, 100, 500, 400)
    # A pour drawn in overlapping pieces, one piece with an arc edge.
    g.rect(0, 500, 400, 800)
    g.rect(350, 550, 900, 750)
    g.add("G36*", xy(800, 500) + "D02*", "G01*", xy(1000, 500) + "D01*",
          "G75*", "G03*", xy(1000, 900) + ij(0, 200) + "D01*", "G01*", xy(800, 900) + "D01*",
          xy(800, 500) + "D01*", "G37*")
    # SMD pads drawn as regions on the pour and half off it.
    g.rect(100, 600, 160, 700)
    g.rect(870, 700, 940, 980)
    # Nested contours of one region drawn the same way round: all copper.
    g.add("G36*", xy(0, 1000) + "D02*", "G01*", xy(300, 1000) + "D01*", xy(300, 1300) + "D01*",
          xy(0, 1300) + "D01*", xy(0, 1000) + "D01*", xy(100, 1100) + "D02*", xy(200, 1100) + "D01*",
          xy(200, 1200) + "D01*", xy(100, 1200) + "D01*", xy(100, 1100) + "D01*", "G37*")
    g.save()


def clear_regions():
    g = Layer("clear_regions.gbr")
    g.rect(0, 0, 1200, 800)
    g.clear()
    # Clearances of a pour: rectangles, a triangle, a ring's outline made
    # of arcs and two clear regions that overlap each other.
    g.rect(100, 100, 300, 200)
    g.region([(400, 100), (600, 100), (500, 300)])
    g.add("G36*", xy(800, 200) + "D02*", "G75*", "G03*", xy(800, 200) + ij(100, 0) + "D01*", "G01*", "G37*")
    g.rect(100, 400, 400, 500)
    g.rect(300, 450, 500, 700)
    # A 10-mil ring round where a pad will stand.
    g.add("G36*", xy(900, 550) + "D02*", "G75*", "G03*", xy(900, 550) + ij(60, 0) + "D01*", "G01*", "G37*")
    g.dark()
    g.add("%ADD10C,0.100*%", "D10*", xy(960, 550) + "D03*")
    # Copper refilled over part of a cut.
    g.rect(150, 420, 250, 480)
    g.save()


def clear_pads_and_tracks():
    g = Layer("clear_pads_tracks.gbr")
    g.add("%ADD10C,0.060*%", "%ADD11R,0.080X0.050*%", "%ADD12O,0.120X0.060*%", "%ADD13C,0.020*%",
          "%ADD14C,0.040*%", "%ADD15R,0.030X0.030*%")
    g.rect(0, 0, 1500, 1000)
    # Tracks drawn dark before the clear shapes: the clear ones cut them too.
    g.add("D13*", xy(50, 950) + "D02*", xy(1450, 950) + "D01*")
    g.clear()
    g.add("D10*", xy(200, 200) + "D03*", xy(400, 200) + "D03*")
    g.add("D11*", xy(600, 200) + "D03*")
    g.add("D12*", xy(800, 200) + "D03*")
    g.add("D14*", xy(100, 500) + "D02*", xy(700, 500) + "D01*", xy(900, 700) + "D01*")
    g.add("G75*", xy(1100, 500) + "D02*", "G02*", xy(1300, 500) + ij(100, 0) + "D01*", "G01*")
    g.add("D15*", xy(100, 800) + "D02*", xy(500, 800) + "D01*")
    g.add("D13*", xy(700, 950) + "D02*", xy(700, 850) + "D01*")
    g.dark()
    # Pads redrawn inside their clearances, a track in its channel.
    g.add("%ADD16C,0.040*%", "D16*", xy(200, 200) + "D03*", xy(400, 200) + "D03*")
    g.add("%ADD17R,0.050X0.030*%", "D17*", xy(600, 200) + "D03*")
    g.add("D13*", xy(150, 500) + "D02*", xy(650, 500) + "D01*")
    g.clear()
    # A cut across a redrawn pad.
    g.add("D13*", xy(180, 150) + "D02*", xy(180, 250) + "D01*")
    g.dark()
    g.save()


def macros():
    g = Layer("macros.gbr")
    g.add("%AMRING*1,1,0.080,0,0*1,0,0.040,0,0*%",
          "%AMBOXES*21,1,0.100,0.060,0,0,30*20,0,0.010,-0.050,0,0.050,0,30*%",
          "%AMLL*22,1,0.080,0.040,-0.040,-0.020,0*22,0,0.020,0.020,-0.010,-0.010,0*%",
          "%AMOUT*4,1,4,-0.040,-0.040,0.040,-0.040,0.040,0.040,-0.040,0.040,-0.040,-0.040,15*"
          "4,0,3,-0.020,-0.020,0.020,-0.020,0,0.020,-0.020,-0.020,15*%",
          "%AMPOLY*5,1,6,0,0,0.100,10*5,0,3,0,0,0.040,0*%",
          "%AMTHERM*7,0,0,0.100,0.070,0.015,0*%",
          "%AMTHERM45*7,0,0,0.100,0.060,0.020,45*%",
          "%AMMOIRE*6,0,0,0.150,0.015,0.015,3,0.005,0.180,0*%",
          "%AMPARAM*1,1,$1,0,0*1,0,$2,0,0*21,1,$1,$3,0,0,$4*%",
          "%ADD10RING*%", "%ADD11BOXES*%", "%ADD12LL*%", "%ADD13OUT*%", "%ADD14POLY*%",
          "%ADD15THERM*%", "%ADD16THERM45*%", "%ADD17MOIRE*%", "%ADD18PARAM,0.090X0.050X0.020X60*%")
    for k, d in enumerate(range(10, 19)):
        g.add("D%d*" % d, xy(150 + 200 * (k % 5), 150 + 250 * (k // 5)) + "D03*")
    # Thermals on a pour, in their clearances.
    g.rect(0, 600, 1000, 900)
    g.clear()
    g.add("%ADD20C,0.120*%", "D20*", xy(200, 750) + "D03*", xy(500, 750) + "D03*")
    g.dark()
    g.add("D15*", xy(200, 750) + "D03*", "D16*", xy(500, 750) + "D03*")
    g.save()


def metric_macros():
    g = Layer("macros_metric.gbr", metric=True)
    mm = lambda v: "%.4f" % v

    def xymm(x, y):
        return "X%dY%d" % (round(x * 10000), round(y * 10000))
    g.add("%AMROT*21,1,$1,$2,0,0,$3*1,0,0.5,0,0*%",
          "%AMTH*7,0,0,2.5,1.8,0.4,$1*%",
          "%ADD10ROT,2.0X1.0X30*%", "%ADD11TH,45*%", "%ADD12ROT,3.0X0.6X90*%")
    g.add("D10*", xymm(3, 3) + "D03*", "D11*", xymm(8, 3) + "D03*", "D12*", xymm(13, 3) + "D03*")
    g.save()


def holes():
    g = Layer("aperture_holes.gbr")
    g.add("%ADD10C,0.080X0.030*%", "%ADD11R,0.100X0.060X0.030*%", "%ADD12O,0.120X0.060X0.025*%",
          "%ADD13P,0.100X6X0X0.040*%", "%ADD14R,0.100X0.100X0.040X0.020*%")
    for k, d in enumerate(range(10, 15)):
        g.add("D%d*" % d, xy(100 + 200 * k, 100) + "D03*")
    g.save()


def modal_arcs():
    g = Layer("modal_arcs.gbr")
    g.add("%ADD10C,0.010*%", "D10*", "G75*")
    g.add(xy(0, 0) + "D02*", "G02*", xy(200, 0) + ij(100, 0) + "D01*")
    # The same clockwise arcs, without their G code, one offset only.
    g.add(xy(400, 0) + ij(100, None) + "D01*", xy(600, 0) + ij(100, None) + "D01*")
    g.add("G03*", xy(600, 300) + ij(0, 150) + "D01*", xy(600, 600) + ij(None, 150) + "D01*")
    g.add("G01*", xy(0, 600) + "D01*")
    g.add("G74*", xy(0, 800) + "D02*", "G02*", xy(100, 900) + ij(100, 0) + "D01*", xy(200, 800) + ij(0, 100) + "D01*")
    g.save()


def necked_pour():
    g = Layer("necked_pour.gbr")
    # A pour that round clearances bite into until only necks are left of
    # it, from a few tenths of a mil (which the fill's strokes cannot pass)
    # to a few mil, between two clearances and between a clearance and the
    # pour's edge.
    g.rect(0, 0, 1000, 500)
    g.clear()
    g.add("%ADD11C,0.0600*%", "D11*")
    for k, gap in enumerate([0.3, 0.8, 1.5, 2.5, 2.9, 3.1, 3.5, 5.0]):
        x = 60 + k * 115
        g.add(xy(x, 100) + "D03*", xy(x + 60 + gap, 100) + "D03*", xy(x, 470 - gap) + "D03*")
    # An island of pour inside a clear frame, held by a bridge 1 mil wide.
    g.rect(300, 200, 500, 220)
    g.rect(300, 380, 500, 400)
    g.rect(300, 220, 320, 380)
    g.rect(480, 220, 500, 299.5)
    g.rect(480, 300.5, 500, 380)
    g.dark()
    # A pour strip drawn as one region whose outline has its clearances'
    # curves in short straight pieces, as CAD tools write them: at two
    # places a bite from above and one from below leave `gap` between them.
    bottom, top = [], []
    for cx, gap in ((300, 0.6), (700, 2.0)):
        depth, half = 35 - gap / 2, 30.0
        for k in range(13):
            t = math.pi * k / 12
            bottom.append((cx - half * math.cos(t), 550 + depth * math.sin(t)))
    for cx, gap in ((700, 2.0), (300, 0.6)):
        depth, half = 35 - gap / 2, 30.0
        for k in range(13):
            t = math.pi * k / 12
            top.append((cx + half * math.cos(t), 620 - depth * math.sin(t)))
    g.region([(0, 550)] + bottom + [(1000, 550), (1000, 620)] + top + [(0, 620)])
    g.save()


def single_quadrant_arcs():
    g = Layer("single_quadrant_arcs.gbr")
    g.add("%ADD10C,0.010*%", "D10*", "G74*")

    def arc(cx, cy, r, quadrant, offset, sweep, ccw):
        # From `offset` degrees into the quadrant on, `sweep` degrees, the
        # offsets written without their signs.
        low, high = math.radians(90 * quadrant + offset), math.radians(90 * quadrant + offset + sweep)
        a1, a2 = (low, high) if ccw else (high, low)
        sx, sy = cx + r * math.cos(a1), cy + r * math.sin(a1)
        ex, ey = cx + r * math.cos(a2), cy + r * math.sin(a2)
        g.add(xy(sx, sy) + "D02*", "G03*" if ccw else "G02*",
              xy(ex, ey) + ij(abs(cx - sx), abs(cy - sy)) + "D01*", "G01*")
    # Arcs of 30 to 90 degrees each way round in every quadrant: the
    # offsets' signs are the file's to leave out, the arc's direction and
    # span decide them. (gerbv draws an arc that crosses an axis about its
    # centre wrongly, so these keep within their quadrant.)
    k = 0
    for quadrant in range(4):
        for offset, sweep in ((0, 90), (0, 30), (10, 80), (30, 60), (60, 30), (20, 45)):
            for ccw in (True, False):
                arc(150 + 200 * (k % 12), 150 + 200 * (k // 12), 70, quadrant, offset, sweep, ccw)
                k += 1
    # Short arcs of a wide aperture, as rounded track corners are written:
    # there the radii of several sign choices agree within the rounding a
    # file's numbers allow, and only the span tells the centre.
    g.add("%ADD11C,0.020*%", "D11*")
    k = 0
    for r in (4, 6, 8):
        for quadrant in range(4):
            for offset, sweep in ((10, 80), (60, 30), (20, 45), (5, 40), (45, 45)):
                for ccw in (True, False):
                    arc(100 + 60 * (k % 40), 1000 + 60 * (k // 40), r, quadrant, offset, sweep, ccw)
                    k += 1
    g.save()


def region_contours():
    g = Layer("region_contours.gbr")
    g.add("%ADD10C,0.010*%")
    # One region, four contours: an outer square counter-clockwise, a
    # square inside it clockwise, a square apart and two that overlap, one
    # each way round. Every contour is copper; none is a hole.
    g.add("G36*", xy(0, 0) + "D02*", "G01*", xy(400, 0) + "D01*", xy(400, 400) + "D01*", xy(0, 400) + "D01*",
          xy(0, 0) + "D01*",
          xy(100, 100) + "D02*", xy(100, 300) + "D01*", xy(300, 300) + "D01*", xy(300, 100) + "D01*",
          xy(100, 100) + "D01*",
          xy(600, 0) + "D02*", xy(600, 200) + "D01*", xy(800, 200) + "D01*", xy(800, 0) + "D01*", xy(600, 0) + "D01*",
          xy(600, 300) + "D02*", xy(900, 300) + "D01*", xy(900, 500) + "D01*", xy(600, 500) + "D01*",
          xy(600, 300) + "D01*",
          xy(700, 400) + "D02*", xy(700, 600) + "D01*", xy(1000, 600) + "D01*", xy(1000, 400) + "D01*",
          xy(700, 400) + "D01*", "G37*")
    # A ring drawn as two contours of arcs, the inner one the other way.
    g.add("G36*", xy(1300, 200) + "D02*", "G75*", "G03*", xy(1300, 200) + ij(-150, 0) + "D01*",
          xy(1250, 200) + "D02*", "G02*", xy(1250, 200) + ij(-100, 0) + "D01*", "G01*", "G37*")
    g.save()


def polygon_apertures():
    for metric in (False, True):
        g = Layer("polygon_apertures%s.gbr" % ("_metric" if metric else ""), metric)
        scale = 25.4 if metric else 1.0

        def size(inches):
            return "%.4f" % (inches * scale)
        # Hexagons square and turned, an octagon, a triangle and a polygon
        # of many corners, each flashed as the polygon it is.
        g.add("%%ADD10P,%sX6*%%" % size(0.100), "%%ADD11P,%sX6X30*%%" % size(0.100),
              "%%ADD12P,%sX8X22.5*%%" % size(0.120), "%%ADD13P,%sX3X90*%%" % size(0.100),
              "%%ADD14P,%sX5X-18*%%" % size(0.150), "%%ADD15P,%sX12X15*%%" % size(0.200))
        for k, d in enumerate(range(10, 16)):
            x, y = 150 + 250 * k, 150
            g.add("D%d*" % d, ("X%dY%d" % (round(x * 0.0254 * 10000), round(y * 0.0254 * 10000)) if metric
                               else xy(x, y)) + "D03*")
        g.save()


def rectangle_strokes():
    g = Layer("rectangle_strokes.gbr")
    g.add("%ADD10R,0.060X0.020*%", "%ADD11R,0.020X0.060*%", "%ADD12R,0.040X0.040*%")
    # Strokes along X, along Y and at several angles, with rectangles wider
    # than high, higher than wide and square: each covers what its
    # rectangle sweeps.
    for k, d in enumerate((10, 11, 12)):
        y = 100 + 600 * k
        g.add("D%d*" % d, xy(100, y) + "D02*", xy(500, y) + "D01*")
        g.add(xy(700, y) + "D02*", xy(700, y + 400) + "D01*")
        g.add(xy(900, y) + "D02*", xy(1300, y + 400) + "D01*")
        g.add(xy(1500, y + 400) + "D02*", xy(1900, y) + "D01*")
        g.add(xy(2100, y) + "D02*", xy(2500, y + 150) + "D01*", xy(2600, y + 450) + "D01*")
        g.add(xy(2700, y + 450) + "D02*", xy(2750, y) + "D01*")
    # A stroke drawn clear across a pour.
    g.rect(0, 1900, 1000, 2300)
    g.clear()
    g.add("D10*", xy(100, 1950) + "D02*", xy(900, 2250) + "D01*", xy(100, 2100) + "D02*", xy(900, 2100) + "D01*")
    g.dark()
    g.save()


def eagle_comments():
    # Attributes written as comments that hold a '%', as Eagle 9 writes
    # them: each comment runs to its '*'.
    g = Layer("eagle_comments.gbr")
    g.lines[1:1] = ["G04 #@! %TF.GenerationSoftware,Autodesk,EAGLE,9.6.2*",
                    "G04 #@! %TF.FileFunction,Copper,L1,Top*", "G04 #@! %TF.FilePolarity,Positive*"]
    g.add("%ADD10C,0.060*%", "%ADD11C,0.012*%")
    g.add("G04 #@! %TA.AperFunction,ComponentPad*", "D10*", xy(100, 100) + "D03*", xy(300, 100) + "D03*")
    g.add("G04 #@! %TD*", "D11*", xy(100, 100) + "D02*", xy(300, 300) + "D01*", xy(500, 300) + "D01*")
    g.save()


def metric_macro_arithmetic():
    # Macros whose operands carry arithmetic, in a metric file: every
    # expression is worked out in millimetres and its length converted
    # once, and x and / bind before + and -.
    g = Layer("macros_arith_metric.gbr", metric=True)

    def xymm(x, y):
        return "X%dY%d" % (round(x * 10000), round(y * 10000))
    g.add("%AMHALF*1,1,$1/2,0,0*%",
          "%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%",
          "%AMTWICE*1,1,$1x2-0.5,0,0*%",
          "%AMLESS*21,1,2.5-$1-0.5,0.8,0,0,0*%",
          "%AMSET*$2=$1x3/2*1,1,$2+0.2,0,0*21,0,$2,$1/4,0,0,45*%",
          "%ADD10HALF,2.0*%", "%ADD11OC8,1.6*%", "%ADD12TWICE,1.25*%", "%ADD13LESS,0.5*%",
          "%ADD14SET,1.2*%")
    for k, d in enumerate(range(10, 15)):
        g.add("D%d*" % d, xymm(3 + 4 * k, 3) + "D03*")
    g.save()


def inch_macro_arithmetic():
    # The same in inches, with the widths CAD tools write: $1x2-0.02 with
    # $1 = 0.05 is 0.08 across, 0.1-$1-0.02 is 0.03. (A signed factor, as in
    # -$1x-2, gerbv draws as nothing; the reader's own tests hold it.)
    g = Layer("macros_arith_inch.gbr")
    # A ring whose macro carries comments among primitives that clear.
    g.add("%AMTWICE*1,1,$1x2-0.02,0,0*%",
          "%AMLESS*21,1,0.1-$1-0.02,0.02,0,0,0*%",
          "%AMRING*0 dark disc*1,1,$1-0.02,0,0*0 clear hole*1,0,$1/2-0.01,0,0*%",
          "%ADD10TWICE,0.05*%", "%ADD11LESS,0.05*%", "%ADD12RING,0.08*%")
    for k, d in enumerate(range(10, 13)):
        g.add("D%d*" % d, xy(100 + 200 * k, 100) + "D03*")
    g.save()


def macro_names_of_two_files():
    # Two layers of one job that both define OC8, each its own way: the
    # second layer's pads are its own octagons, not the first one's dots.
    a = Layer("macro_name_first.gbr")
    a.add("%AMOC8*1,1,0.010,0,0*%", "%ADD10OC8*%", "D10*", xy(100, 100) + "D03*")
    a.save()
    b = Layer("macro_name_second.gbr")
    b.add("%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%", "%ADD10OC8,0.080*%", "D10*",
          xy(100, 100) + "D03*", xy(300, 100) + "D03*")
    b.save()


def apertures_of_two_files():
    # A side drawn from two files that both define D10, D11 and D12, each
    # its own way: the second file's pads and strokes take its own
    # apertures, the first file's keep theirs.
    for name, x, definitions in (
            ("apertures_first.gbr", 0, ("%AMDOT*1,1,0.020,0,0*%", "%ADD10C,0.040*%", "%ADD11R,0.080X0.030*%")),
            ("apertures_second.gbr", 600, ("%AMDOT*5,1,6,0,0,0.090,0*%", "%ADD10R,0.100X0.030*%", "%ADD11C,0.016*%"))):
        g = Layer(name)
        g.add(*definitions)
        g.add("%ADD12DOT*%", "D10*", xy(x + 100, 100) + "D03*", xy(x + 300, 100) + "D03*",
              "D11*", xy(x + 100, 300) + "D03*", xy(x + 100, 500) + "D02*", xy(x + 500, 500) + "D01*",
              "D12*", xy(x + 300, 300) + "D03*")
        g.save()


def rectangle_arcs(reference=False):
    # Arcs stroked with rectangles wider than high, higher than wide and
    # square, each way round, short and long, in both quadrant modes: each
    # covers what its rectangle sweeps along the arc. gerbv strokes such an
    # arc as a band of the rectangle's width whatever its height, so its
    # reference is the same layer with each arc written as the short
    # straight strokes of the rectangle that follow it, which gerbv sweeps
    # as the rectangle does.
    g = Layer("rectangle_arcs_reference.gbr" if reference else "rectangle_arcs.gbr")
    g.add("%ADD10R,0.060X0.020*%", "%ADD11R,0.020X0.060*%", "%ADD12R,0.040X0.040*%")

    def arc(cx, cy, r, a1, a2, ccw, multi=True):
        # a1 to a2 in degrees, turning the way ccw says
        s = (cx + r * math.cos(math.radians(a1)), cy + r * math.sin(math.radians(a1)))
        e = (cx + r * math.cos(math.radians(a2)), cy + r * math.sin(math.radians(a2)))
        if not reference:
            i, j = cx - s[0], cy - s[1]
            g.add("G75*" if multi else "G74*", xy(*s) + "D02*", "G03*" if ccw else "G02*",
                  xy(*e) + (ij(i, j) if multi else ij(abs(i), abs(j))) + "D01*", "G01*")
            return
        sweep = (a2 - a1) % 360 if ccw else -((a1 - a2) % 360)
        if sweep == 0:
            sweep = 360 if ccw else -360
        n = max(8, int(abs(math.radians(sweep)) * r))  # about a mil a piece
        g.add(xy(*s) + "D02*", "G01*")
        for k in range(1, n + 1):
            a = math.radians(a1 + sweep * k / n)
            g.add(xy(cx + r * math.cos(a), cy + r * math.sin(a)) + "D01*")

    for k, d in enumerate((10, 11, 12)):
        y = 150 + 550 * k
        g.add("D%d*" % d)
        arc(150, y, 100, 0, 90, True)
        arc(420, y, 100, 90, 0, False)
        arc(690, y, 90, 30, 250, True)
        arc(960, y, 60, 200, 340, False)
        arc(1230, y, 100, 0, 0, True)
        arc(1500, y, 90, 100, 170, True, multi=False)
        arc(1770, y, 90, 280, 190, False, multi=False)
    # Arcs drawn clear across a pour cut what the rectangle sweeps.
    g.rect(0, 1450, 1000, 1850)
    g.clear()
    g.add("D10*")
    arc(300, 1650, 120, 20, 160, True)
    g.add("D12*")
    arc(700, 1650, 120, 340, 200, False)
    g.dark()
    g.save()


def sharp_regions():
    # Regions with sharp tips, as pours cut to a point are: triangles whose
    # tip is 8 to 45 degrees, pointing eight ways, and kites with a sharp
    # tip at each end.
    g = Layer("sharp_regions.gbr")
    length = 120.0
    for row, angle in enumerate([8, 10, 15, 20, 30, 45]):
        for col in range(8):
            d = math.radians(45 * col + 10)
            h = math.radians(angle / 2)
            tip = (col * 160 + 80 + length / 2 * math.cos(d), row * 160 + 80 + length / 2 * math.sin(d))
            base = [(tip[0] - length * math.cos(d + s * h) / math.cos(h),
                     tip[1] - length * math.sin(d + s * h) / math.cos(h)) for s in (1, -1)]
            g.region([tip] + base)
    for col, (a, b) in enumerate([(10, 20), (12, 30), (16, 16), (20, 40)]):
        d = math.radians(30 * col + 5)
        cx, cy = col * 320 + 160, 6 * 160 + 60
        # Tips of a and b degrees, 240 mil apart; the sides meet halfway.
        half = 120.0
        wa = half * math.tan(math.radians(a / 2))
        wb = half * math.tan(math.radians(b / 2))
        w = min(wa, wb)
        ux, uy, vx, vy = math.cos(d), math.sin(d), -math.sin(d), math.cos(d)
        g.region([(cx + half * ux, cy + half * uy), (cx + w * vx, cy + w * vy),
                  (cx - half * ux, cy - half * uy), (cx - w * vx, cy - w * vy)])
    g.save()


if __name__ == "__main__":
    overlapping_regions()
    clear_regions()
    clear_pads_and_tracks()
    macros()
    metric_macros()
    holes()
    modal_arcs()
    necked_pour()
    single_quadrant_arcs()
    region_contours()
    polygon_apertures()
    rectangle_strokes()
    eagle_comments()
    metric_macro_arithmetic()
    inch_macro_arithmetic()
    macro_names_of_two_files()
    apertures_of_two_files()
    rectangle_arcs()
    rectangle_arcs(reference=True)
    sharp_regions()
