#!/usr/bin/python3
"""Writes the DXF fixtures of the CAD-import tests with ezdxf (python3-ezdxf).

Run from this folder: /usr/bin/python3 make_cad_fixtures.py
"""
import ezdxf
from ezdxf import colors

# Pens by colour: index 1, true red, true grey 128, index 8, an RGB outside the
# pen table; a thick line followed by a circle that must stay thin.
doc = ezdxf.new("R2010")
msp = doc.modelspace()
msp.add_line((0, 0), (10, 0), dxfattribs={"color": 1})
red = msp.add_line((0, 10), (10, 10))
red.rgb = (255, 0, 0)
grey = msp.add_line((0, 20), (10, 20))
grey.rgb = (128, 128, 128)
msp.add_line((0, 30), (10, 30), dxfattribs={"color": 8})
odd = msp.add_line((0, 40), (10, 40))
odd.rgb = (18, 52, 86)
msp.add_line((0, 50), (10, 50), dxfattribs={"color": 7, "thickness": 2})
msp.add_circle((50, 50), 5, dxfattribs={"color": 7})
doc.saveas("cadkit/colors.dxf")

# A block with an arc of 0-90 degrees, a circle and a text, inserted mirrored
# in x and scaled by two; BYBLOCK parts take the reference's colour, parts on
# layer 0 its layer; a dimension; a triangle solid; an ellipse; a closed
# polyline with a bulge; a text in Japanese.
doc = ezdxf.new("R2010")
doc.layers.add("WALLS", color=3, linetype="DASHED")
doc.layers.add("NOTES", color=5)
blk = doc.blocks.new("PART")
blk.add_arc((0, 0), 10, 0, 90, dxfattribs={"layer": "0", "color": 0})
blk.add_circle((0, 0), 5, dxfattribs={"layer": "0", "color": 256})
blk.add_text("AB", dxfattribs={"insert": (1, 1), "height": 2.5, "layer": "NOTES"})
msp = doc.modelspace()
msp.add_blockref("PART", (100, 0), dxfattribs={"xscale": -1, "layer": "WALLS", "color": 1})
msp.add_blockref("PART", (200, 0), dxfattribs={"xscale": 2, "yscale": 2, "zscale": 2, "layer": "WALLS"})
msp.add_solid([(0, 100), (10, 100), (5, 110), (5, 110)])
msp.add_ellipse((300, 0), major_axis=(20, 0), ratio=0.5)
msp.add_lwpolyline([(0, 200, 0), (10, 200, 1), (10, 210, 0)], format="xyb", close=True)
msp.add_text("寸法%%c10", dxfattribs={"insert": (0, 300), "height": 3.5, "rotation": 30})
dim = msp.add_linear_dim(base=(0, 420), p1=(0, 400), p2=(50, 400))
dim.render()
doc.saveas("cadkit/blocks.dxf")
