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

# Multi-line texts and attributes, in an R2000 file (its Japanese as "\U+"
# escapes, its Ø as a byte of code page 1252) and an R2018 file (UTF-8):
# formatting codes, stacked fractions (a caret as DXF files hold it, "^ "), each attachment point (two lines each,
# some turned by code 50 or by their direction vector), a wider line spacing;
# a block with a visible and an invisible attribute definition inserted turned
# and mirrored; a definition outside any block; diameter signs.
for version, name in (("R2000", "texts2000"), ("R2018", "texts2018")):
    doc = ezdxf.new(version)
    msp = doc.modelspace()
    msp.add_mtext(
        "\\A1;{\\fArial|b1|i0;Bold} \\H2.5x;Big\\~Text\\P"
        "a\\\\b\\{c\\} \\Lunder\\l \\Oover\\o \\Kstrike\\k \\C1;red \\W0.8;\\Q15;\\T1.1;slant\\P"
        "\\S1^ 2; \\S3/4; \\S5#6;\\P%%c10 %%d %%p 日本語テキスト",
        dxfattribs={"insert": (0, 0), "char_height": 2.5, "attachment_point": 1},
    )
    for point in range(1, 10):
        attribs = {"insert": (100 * point, 100), "char_height": 2, "attachment_point": point}
        if point == 5:
            attribs["rotation"] = 30
        mtext = msp.add_mtext("ABCD\\Pxy", dxfattribs=attribs)
        if point == 9:
            mtext.dxf.text_direction = (0, 1, 0)
    msp.add_mtext("one\\Ptwo", dxfattribs={"insert": (0, 200), "char_height": 3, "line_spacing_factor": 1.5})
    msp.add_text("Ø25 ⌀8", dxfattribs={"insert": (0, 300), "height": 2.5})
    blk = doc.blocks.new("TAGGED")
    blk.add_line((0, 0), (10, 0))
    blk.add_attdef("TAG", (2, 3), dxfattribs={"height": 2})
    blk.add_attdef("HIDDEN", (2, 6), dxfattribs={"height": 2, "flags": 1})
    turned = msp.add_blockref("TAGGED", (500, 0), dxfattribs={"rotation": 30})
    turned.add_auto_attribs({"TAG": "VAL1", "HIDDEN": "SECRET"})
    mirrored = msp.add_blockref("TAGGED", (600, 0), dxfattribs={"xscale": -1, "rotation": 30})
    mirrored.add_auto_attribs({"TAG": "VAL2", "HIDDEN": "SECRET"})
    msp.add_attdef("FREE", (700, 0), dxfattribs={"height": 2, "text": "default"})
    doc.saveas(f"cadkit/{name}.dxf")

# A leader with its arrowhead and a multi-leader with two lines of text.
from ezdxf.math import Vec2
from ezdxf.render import mleader

doc = ezdxf.new("R2018")
msp = doc.modelspace()
msp.add_leader([(0, 0), (10, 10), (20, 10)])
ml = msp.add_multileader_mtext("Standard")
ml.set_content("Line1\\PLine2", char_height=2.5, alignment=mleader.TextAlignment.left)
ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(-20, -15)])
ml.build(insert=Vec2(40, 15))
doc.saveas("cadkit/leaders.dxf")

# Single-line texts justified every way: each horizontal with each vertical
# justification (their insertion points left at 0, as ezdxf writes them),
# aligned, fit (stretched and squeezed) and middle; texts seen from below
# (extrusion 0,0,-1) at five angles and centred; a block's centred top
# attribute inserted plainly and mirrored; free right-aligned and top
# definitions; one-line multi-line texts seen from below; texts generated
# backward (2), upside down (4) or both (6), left, right at the top and
# middle, aligned or fit, and one backward seen from below.
doc = ezdxf.new("R2000")
msp = doc.modelspace()
for h in range(3):
    for v in range(4):
        at = (40 * h, 20 * v)
        msp.add_text(f"J{h}{v}", dxfattribs={"height": 2, "rotation": 20, "halign": h, "valign": v,
                                             "align_point": at, "insert": at if h == v == 0 else (0, 0)})
msp.add_text("Aligned", dxfattribs={"height": 9, "halign": 3, "insert": (0, 100), "align_point": (30, 110)})
msp.add_text("Fit", dxfattribs={"height": 2, "halign": 5, "insert": (50, 100), "align_point": (80, 100)})
msp.add_text("Squeezed", dxfattribs={"height": 5, "halign": 5, "insert": (100, 100), "align_point": (110, 105)})
msp.add_text("Mid", dxfattribs={"height": 3, "halign": 4, "align_point": (150, 100)})
for i, angle in enumerate((0, 30, 90, 180, 270)):
    msp.add_text("Below", dxfattribs={"height": 2, "rotation": angle, "insert": (200 + 30 * i, 0),
                                      "extrusion": (0, 0, -1)})
msp.add_text("BelowC", dxfattribs={"height": 2, "halign": 1, "valign": 2, "align_point": (200, 50),
                                   "extrusion": (0, 0, -1)})
blk = doc.blocks.new("JUST")
blk.add_line((0, 0), (10, 0))
blk.add_attdef("TAG", (0, 0), dxfattribs={"height": 2, "halign": 1, "valign": 3, "align_point": (5, 3)})
msp.add_attdef("TOP", (0, 0), dxfattribs={"height": 2, "halign": 0, "valign": 3, "align_point": (450, 0)})
msp.add_blockref("JUST", (300, 0)).add_auto_attribs({"TAG": "Centred"})
msp.add_blockref("JUST", (400, 0), dxfattribs={"xscale": -1}).add_auto_attribs({"TAG": "Mirrored"})
msp.add_attdef("FREE", (0, 0), dxfattribs={"height": 2, "halign": 2, "align_point": (500, 0), "text": "x"})
for point, angle in ((5, 30), (7, 180)):
    msp.add_mtext("Under", dxfattribs={"insert": (600, 20 * point), "char_height": 2, "attachment_point": point,
                                       "rotation": angle, "extrusion": (0, 0, -1)})
for k, flag in enumerate((2, 4, 6)):
    for j, (h, v) in enumerate(((0, 0), (2, 3), (4, 0))):
        at = (700 + 40 * j, 20 * k)
        msp.add_text(f"G{flag}{h}", dxfattribs={"height": 2, "rotation": 15, "halign": h, "valign": v, "insert": at,
                                                "align_point": at, "text_generation_flag": flag})
    msp.add_text(f"Span{flag}", dxfattribs={"height": 2, "halign": 5 if flag == 6 else 3, "insert": (820, 20 * k),
                                            "align_point": (850, 20 * k + 5), "text_generation_flag": flag})
msp.add_text("BelowG", dxfattribs={"height": 2, "halign": 2, "align_point": (900, 0), "extrusion": (0, 0, -1),
                                   "text_generation_flag": 2})
doc.saveas("cadkit/justified.dxf")

# A text in an insert mirrored in x nested in one mirrored in y, and in an
# insert mirrored in both: each turns it by half a turn, mirroring nothing.
doc = ezdxf.new("R2010")
inner = doc.blocks.new("INNER")
inner.add_text("AB", dxfattribs={"insert": (2, 1), "height": 2.5, "rotation": 40})
outer = doc.blocks.new("OUTER")
outer.add_blockref("INNER", (10, 5), dxfattribs={"xscale": -1})
msp = doc.modelspace()
msp.add_blockref("OUTER", (100, 50), dxfattribs={"yscale": -1})
msp.add_blockref("INNER", (200, 50), dxfattribs={"xscale": -1, "yscale": -1, "rotation": 30})
doc.saveas("cadkit/nested_mirrors.dxf")
