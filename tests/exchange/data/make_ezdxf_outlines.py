#!/usr/bin/python3
# Writes, with an independent DXF library (Debian's python3-ezdxf),
# ezdxf_outlines.dxf: on layer TOP two closed LWPOLYLINEs that give no width
# (no group 43, as CAD programs write board outlines) and one open
# LWPOLYLINE 0.3 units wide. The library reads the file back and must find
# the widths as written: 0 where the file gives none.
# Run once by hand; the output is committed.
import os
import ezdxf

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "ezdxf_outlines.dxf")

doc = ezdxf.new("R2000")
msp = doc.modelspace()
msp.add_lwpolyline([(0, 0), (20, 0), (20, 10), (0, 10)], close=True, dxfattribs={"layer": "TOP"})
msp.add_lwpolyline([(30, 0), (40, 0), (35, 8)], close=True, dxfattribs={"layer": "TOP"})
msp.add_lwpolyline([(0, 20), (40, 20)], dxfattribs={"layer": "TOP", "const_width": 0.3})
doc.saveas(out)

back = ezdxf.readfile(out).modelspace()
widths = [(e.dxf.layer, e.closed, e.dxf.hasattr("const_width"), e.dxf.const_width)
          for e in back.query("LWPOLYLINE")]
assert widths == [("TOP", True, False, 0), ("TOP", True, False, 0), ("TOP", False, True, 0.3)], widths
