#!/usr/bin/python3
# Writes, with an independent DXF library (Debian's python3-ezdxf):
# - ezdxf_edge_*.dxf: a drawing each with a sound LINE on layer GOOD and
#   one entity whose numbers no drawing can have: a NaN end, an infinite
#   centre, a radius of 1e300, a negative radius on a HOLE layer, a
#   polyline vertex at minus infinity, a POLYLINE vertex that is NaN;
# - ezdxf_planes.dxf: arcs and circles seen from below (extrusion
#   (0, 0, -1)) and the right way up, on a path layer each reader takes
#   (TOPT1ISO), with ezdxf_planes.points: for each, where the library itself
#   puts it in the drawing's coordinates: "layer kind cx cy r sx sy ex ey
#   mx my" (centre, radius, start, end and middle of the arc as the library
#   gives them; a circle's start, end and middle are its point at angle 0);
# - ezdxf_planes_tilted.dxf: the same layer with an arc whose plane is
#   tilted out of the drawing's.
# Run once by hand; the outputs are committed.
import math
import os

import ezdxf
from ezdxf.math import Vec3

here = os.path.dirname(os.path.abspath(__file__))
nan, inf = float("nan"), float("inf")


def edge(name, add):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "GOOD"})
    add(msp)
    doc.saveas(os.path.join(here, f"ezdxf_edge_{name}.dxf"))


edge("nan", lambda m: m.add_line((0, 0), (nan, 5), dxfattribs={"layer": "NANLINE"}))
edge("inf", lambda m: m.add_circle((inf, 0), 5, dxfattribs={"layer": "INFCIRCLE"}))
edge("huge", lambda m: m.add_arc((10, 10), 1e300, 0, 90, dxfattribs={"layer": "HUGEARC"}))
edge("negative", lambda m: m.add_circle((10, 10), -5, dxfattribs={"layer": "NEGHOLE"}))
edge("lwpolyline",
     lambda m: m.add_lwpolyline([(0, 0), (10, -inf), (20, 0)], dxfattribs={"layer": "LWINF"}))
edge("polyline",
     lambda m: m.add_polyline2d([(0, 0), (nan, 5), (20, 0)], dxfattribs={"layer": "POLNAN"}))

below = {"extrusion": (0, 0, -1)}
planes = ezdxf.new("R2000")
msp = planes.modelspace()
layer = {"layer": "TOPT1ISO"}
entities = [
    msp.add_arc((300, 50), 20, 20, 110, dxfattribs={**layer, **below}),
    msp.add_circle((200, 50), 15, dxfattribs={**layer, **below}),
    msp.add_arc((-120, -40), 18, 300, 60, dxfattribs={**layer, **below}),
    msp.add_arc((120, 140), 12, 200, 340, dxfattribs=layer),
    msp.add_circle((-60, 90), 10, dxfattribs=layer),
]
planes.saveas(os.path.join(here, "ezdxf_planes.dxf"))

with open(os.path.join(here, "ezdxf_planes.points"), "w") as out:
    for e in ezdxf.readfile(os.path.join(here, "ezdxf_planes.dxf")).modelspace():
        ocs = e.ocs()
        c = Vec3(ocs.to_wcs(e.dxf.center))
        r = e.dxf.radius
        if e.dxftype() == "ARC":
            s, t = e.dxf.start_angle, e.dxf.end_angle
            if t < s:
                t += 360.0
            mid = math.radians((s + t) / 2.0)
            m = Vec3(ocs.to_wcs((e.dxf.center.x + r * math.cos(mid),
                                 e.dxf.center.y + r * math.sin(mid), e.dxf.center.z)))
            a, b = e.start_point, e.end_point
        else:
            a = b = m = Vec3(ocs.to_wcs((e.dxf.center.x + r, e.dxf.center.y, e.dxf.center.z)))
        out.write(f"{e.dxf.layer} {e.dxftype()} {c.x:.9f} {c.y:.9f} {r:.9f} "
                  f"{a.x:.9f} {a.y:.9f} {b.x:.9f} {b.y:.9f} {m.x:.9f} {m.y:.9f}\n")

tilted = ezdxf.new("R2000")
msp = tilted.modelspace()
msp.add_line((0, 0), (100, 0), dxfattribs=layer)
msp.add_arc((50, 50), 20, 0, 90, dxfattribs={**layer, "extrusion": (0.6, 0, 0.8)})
tilted.saveas(os.path.join(here, "ezdxf_planes_tilted.dxf"))
