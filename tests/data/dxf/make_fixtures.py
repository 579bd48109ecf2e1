#!/usr/bin/python3
"""Writes the DXF fixtures of the viewer reader tests (run with python3-ezdxf).

    /usr/bin/python3 tests/data/dxf/make_fixtures.py tests/data/dxf
"""
import math
import os
import sys

import ezdxf

out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))


def save(doc, name):
    doc.saveas(os.path.join(out, name))


# A block holding a circle and a text, inserted rotated by 90 degrees and
# scaled by 2 at (100, 50); its base point is (10, 0).
doc = ezdxf.new("R2000")
blk = doc.blocks.new(name="PART", base_point=(10, 0))
blk.add_circle((20, 0), 5)
blk.add_text("AB", dxfattribs={"height": 3.0, "rotation": 0}).set_placement((10, 0))
msp = doc.modelspace()
msp.add_blockref("PART", (100, 50), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})
save(doc, "insert_rotated.dxf")

# A block that inserts another, which holds one line.
doc = ezdxf.new("R2000")
inner = doc.blocks.new(name="INNER")
inner.add_line((0, 0), (10, 0))
outer = doc.blocks.new(name="OUTER")
outer.add_blockref("INNER", (5, 5))
outer.add_blockref("INNER", (5, 10), dxfattribs={"rotation": 90})
doc.modelspace().add_blockref("OUTER", (100, 0))
save(doc, "insert_nested.dxf")

# A closed polyline of a straight run and a half circle (bulge 1).
doc = ezdxf.new("R2000")
doc.modelspace().add_lwpolyline([(0, 0, 0), (10, 0, 1), (10, 10, 0), (0, 10, 0)], format="xyb",
                                dxfattribs={"closed": True})
save(doc, "lwpolyline_bulge.dxf")

# An R2018 file: UTF-8 texts with Japanese, a diameter escape, a layer named in Japanese.
doc = ezdxf.new("R2018")
doc.layers.add("寸法", color=1)
msp = doc.modelspace()
msp.add_text("日本語テキスト", dxfattribs={"height": 5, "layer": "寸法"}).set_placement((0, 0))
msp.add_text("\\U+2205" + "20", dxfattribs={"height": 3.5}).set_placement((0, 10))
msp.add_text("\\U+03A9 Ω ☃", dxfattribs={"height": 3.5}).set_placement((0, 20))
msp.add_line((0, 0), (50, 0), dxfattribs={"layer": "寸法"})
save(doc, "r2018_utf8.dxf")
