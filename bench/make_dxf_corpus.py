#!/usr/bin/python3
"""Writes a corpus of DXF files of every 2D kind with ezdxf, for the recall sweep (bench/dxf_recall.py).

A file a group of kinds and DXF version, R12 to R2018 wherever the version has
the kinds: lines, arcs, circles, ellipses and elliptic arcs, points; splines by
control points (rational, closed) and by fit points (with and without end
tangents); light-weight and old-style polylines with bulges; solids, traces
and 3D faces; hatches of patterns, solid fills, islands and edge loops; texts
of every justification and generation, multi-line texts of every attachment;
attribute definitions and attributes; inserts nested, mirrored, of unequal
scales and in arrays; entities seen from below (extrusion 0,0,-1); dimensions
of every kind; leaders, multi-leaders of text and of a block, multi-lines and
tolerances. Run by hand or from a test:

  /usr/bin/python3 bench/make_dxf_corpus.py FOLDER
  /usr/bin/python3 bench/dxf_recall.py --tool build/bin/dxf_recall --root FOLDER
"""

import math
import os
import sys

import ezdxf
from ezdxf import const
from ezdxf.enums import TextEntityAlignment
from ezdxf.math import Vec2
from ezdxf.render import mleader

VERSIONS = ("R12", "R2000", "R2004", "R2007", "R2010", "R2013", "R2018")


def curves(msp, doc):
    msp.add_line((0, 0), (100, 40))
    msp.add_line((-20, 70), (130, 70))
    msp.add_arc((50, 20), 30, 15, 200)
    msp.add_arc((150, 20), 12.5, 300, 60)  # across the zero angle
    msp.add_circle((200, 50), 25)
    msp.add_circle((1000.5, -700.25), 0.75)
    msp.add_point((10, 90))
    msp.add_point((-40.125, 12.5))
    if doc.dxfversion > "AC1009":
        msp.add_ellipse((0, 150), major_axis=(60, 20), ratio=0.4)
        msp.add_ellipse((150, 150), major_axis=(0, 40), ratio=0.5, start_param=0.5, end_param=4.0)
        # An elliptic arc whose start lies above its end runs through zero.
        msp.add_ellipse((250, 150), major_axis=(-30, 30), ratio=0.3, start_param=5.5, end_param=1.2)


def splines(msp, doc):
    msp.add_open_spline([(0, 0), (30, 60), (80, -20), (120, 40), (160, 0)], degree=3)
    msp.add_open_spline([(0, 100), (40, 160), (90, 100)], degree=2)
    msp.add_rational_spline([(200, 0), (200, 80), (280, 80), (280, 0)], weights=[1, 3, 0.5, 1], degree=3)
    msp.add_open_spline([(300, 100), (360, 160), (420, 100), (360, 40), (300, 100)], degree=3)  # closed
    # Fit points alone, and fit points with their end tangents.
    msp.add_spline([(0, 300), (50, 360), (120, 310), (200, 380), (4800, 300)])
    t = msp.add_spline([(0, 500), (60, 560), (140, 520), (220, 590)])
    t.dxf.start_tangent = (1, 1, 0)
    t.dxf.end_tangent = (1, -0.5, 0)


def polylines(msp, doc):
    if doc.dxfversion > "AC1009":
        msp.add_lwpolyline([(0, 0, 0), (50, 0, 0.5), (50, 40, -1), (0, 40, 0)], format="xyb")
        msp.add_lwpolyline([(100, 0, 0.3), (160, 20, 0), (140, 70, 2), (110, 60, 0)], format="xyb", close=True)
        msp.add_lwpolyline([(200, 0), (260, 30), (300, 0)], dxfattribs={"const_width": 2})
    p = msp.add_polyline2d([(0, 100), (60, 100), (60, 150), (0, 150)], close=True)
    p.vertices[0].dxf.bulge = 0.4
    p.vertices[2].dxf.bulge = -0.7
    msp.add_polyline2d([(100, 100), (150, 130), (200, 100), (250, 150)])


def fills(msp, doc):
    msp.add_solid([(0, 0), (40, 0), (0, 30), (40, 30)])
    msp.add_solid([(60, 0), (100, 10), (70, 40)])
    msp.add_trace([(120, 0), (180, 0), (120, 8), (180, 8)])
    msp.add_3dface([(200, 0), (260, 0), (260, 50), (200, 40)])
    msp.add_3dface([(300, 0), (340, 0), (320, 40), (320, 40)])


def hatches(msp, doc):
    h = msp.add_hatch(color=3)
    h.set_pattern_fill("ANSI31", scale=2)
    h.paths.add_polyline_path([(0, 0), (80, 0), (80, 60), (0, 60)], is_closed=True)
    h = msp.add_hatch(color=1)
    h.paths.add_polyline_path([(100, 0), (160, 0), (130, 50)], is_closed=True)
    # Islands: an outer loop, a hole, an island inside the hole.
    h = msp.add_hatch(color=5)
    h.set_pattern_fill("ANSI37", scale=3, angle=30)
    h.dxf.hatch_style = const.HATCH_STYLE_NESTED
    h.paths.add_polyline_path([(200, 0), (320, 0), (320, 100), (200, 100)], is_closed=True,
                              flags=const.BOUNDARY_PATH_EXTERNAL)
    h.paths.add_polyline_path([(220, 20), (300, 20), (300, 80), (220, 80)], is_closed=True,
                              flags=const.BOUNDARY_PATH_OUTERMOST)
    h.paths.add_polyline_path([(240, 40), (280, 40), (280, 60), (240, 60)], is_closed=True)
    # A loop of edges: lines, an arc, an elliptic arc.
    h = msp.add_hatch(color=2)
    h.set_pattern_fill("ANSI32", scale=4)
    e = h.paths.add_edge_path()
    e.add_line((0, 200), (60, 200))
    e.add_arc((60, 230), radius=30, start_angle=-90, end_angle=90)
    e.add_line((60, 260), (0, 260))
    e.add_ellipse((0, 230), major_axis=(0, 30), ratio=0.5, start_angle=0, end_angle=180)
    h = msp.add_hatch(color=4)
    h.paths.add_polyline_path([(100, 200, 0.5), (160, 200, 0), (160, 250, 0), (100, 250, 0)], is_closed=True)
    # A loop closed by a spline edge.
    h = msp.add_hatch(color=6)
    h.set_pattern_fill("ANSI31", scale=3, angle=45)
    e = h.paths.add_edge_path()
    e.add_line((200, 200), (300, 200))
    e.add_spline(control_points=[(300, 200), (320, 240), (260, 280), (200, 200)], degree=3)


JUSTIFIED = [a for a in TextEntityAlignment]


def texts(msp, doc):
    for n, align in enumerate(JUSTIFIED):
        x, y = (n % 4) * 80, (n // 4) * 30
        t = msp.add_text("J%d%s" % (n, align.name[:3]), dxfattribs={"height": 3.5, "rotation": 15 * (n % 3)})
        if align in (TextEntityAlignment.ALIGNED, TextEntityAlignment.FIT):
            t.set_placement((x, y), (x + 40, y + 5), align=align)
        else:
            t.set_placement((x, y), align=align)
    for n, generation in enumerate((2, 4, 6)):
        for m, align in enumerate((TextEntityAlignment.LEFT, TextEntityAlignment.MIDDLE_RIGHT)):
            t = msp.add_text("G%d%d" % (generation, m), dxfattribs={"height": 2.5, "text_generation_flag": generation,
                                                                  "rotation": 30})
            t.set_placement((n * 60, 150 + m * 20), align=align)
    msp.add_text("注記%%c20", dxfattribs={"height": 5, "insert": (0, 200)})
    if doc.dxfversion <= "AC1009":
        return
    for attachment in range(1, 10):
        x, y = ((attachment - 1) % 3) * 100, 250 + ((attachment - 1) // 3) * 50
        msp.add_mtext("M%d one" % attachment, dxfattribs={"char_height": 3, "attachment_point": attachment,
                                                            "insert": (x, y)})
        msp.add_mtext("M%d first\\Psecond line\\Pthird" % attachment,
                      dxfattribs={"char_height": 2.5, "attachment_point": attachment, "insert": (x + 40, y),
                                  "rotation": 10})
    msp.add_mtext("{\\fArial|b1;Bold} \\H2x;big\\P\\S1/2; stack \\C1;red",
                  dxfattribs={"char_height": 2, "insert": (0, 420)})


def attributes(msp, doc):
    blk = doc.blocks.new("TAGGED")
    blk.add_circle((0, 0), 10)
    blk.add_attdef("NAME", (-8, 12), "name", dxfattribs={"height": 3})
    blk.add_attdef("PART", (0, -15), "part", dxfattribs={"height": 2.5}).set_placement(
        (0, -15), align=TextEntityAlignment.MIDDLE_CENTER)
    msp.add_attdef("LOOSE", (0, -40), "loose", dxfattribs={"height": 2})
    for n, (scale, rotation) in enumerate(((1, 0), (2, 30), (-1, 0), (1.5, 200))):
        ref = msp.add_blockref("TAGGED", (n * 60, 0), dxfattribs={"xscale": scale, "yscale": abs(scale),
                                                                 "rotation": rotation})
        ref.add_auto_attribs({"NAME": "N%d" % n, "PART": "P-%d" % n})


def inserts(msp, doc):
    inner = doc.blocks.new("INNER")
    inner.add_line((0, 0), (20, 0))
    inner.add_arc((10, 0), 10, 0, 120)
    inner.add_circle((20, 10), 3)
    inner.add_text("IN", dxfattribs={"height": 2, "insert": (2, 2)})
    outer = doc.blocks.new("OUTER")
    outer.add_blockref("INNER", (0, 0))
    outer.add_blockref("INNER", (30, 0), dxfattribs={"xscale": -1})  # mirrored in x
    outer.add_blockref("INNER", (0, 30), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
    outer.add_line((0, -5), (50, -5))
    msp.add_blockref("OUTER", (0, 0))
    msp.add_blockref("OUTER", (100, 0), dxfattribs={"yscale": -1})  # the x mirror nested in a y mirror
    # A turned insert inside one of unequal scales is sheared, which ezdxf cannot decompose: unequal
    # scales go on the outer insert alone.
    msp.add_blockref("OUTER", (200, 0), dxfattribs={"xscale": 1.5, "yscale": 1.5, "rotation": 45})
    msp.add_blockref("INNER", (200, -60), dxfattribs={"xscale": 1.5, "yscale": 0.75, "rotation": 45})
    msp.add_blockref("INNER", (250, -60), dxfattribs={"xscale": -0.5, "yscale": 2, "rotation": 100})
    msp.add_blockref("OUTER", (300, 0), dxfattribs={"xscale": -1, "yscale": -1, "rotation": 10})
    msp.add_blockref("INNER", (0, 100), dxfattribs={"column_count": 4, "row_count": 3, "column_spacing": 30,
                                                    "row_spacing": 25})
    msp.add_blockref("INNER", (200, 100), dxfattribs={"column_count": 2, "row_count": 2, "column_spacing": 35,
                                                      "row_spacing": -30, "rotation": 20, "xscale": 0.8})


def below(msp, doc):
    down = {"extrusion": (0, 0, -1)}
    msp.add_circle((10, 10), 5, dxfattribs=down)
    msp.add_arc((40, 10), 8, 20, 160, dxfattribs=down)
    msp.add_text("DOWN", dxfattribs=dict(down, height=3, insert=(60, 10)))
    msp.add_solid([(80, 0), (100, 0), (80, 20)], dxfattribs=down)
    p = msp.add_polyline2d([(0, 40), (30, 40), (30, 70)], dxfattribs=down)
    p.vertices[0].dxf.bulge = 0.5
    blk = doc.blocks.new("DOWNBLOCK")
    blk.add_line((0, 0), (10, 5))
    blk.add_arc((0, 0), 6, 0, 90)
    msp.add_blockref("DOWNBLOCK", (120, 20), dxfattribs=dict(down, rotation=30))
    if doc.dxfversion <= "AC1009":
        return
    msp.add_lwpolyline([(0, 100, 0.5), (40, 100, 0), (40, 130, 0)], format="xyb", dxfattribs=down)
    msp.add_ellipse((100, 100), major_axis=(20, 5), ratio=0.5, start_param=0.3, end_param=3.5,
                    dxfattribs=down)
    h = msp.add_hatch(color=2, dxfattribs=down)
    h.set_pattern_fill("ANSI31", scale=1)
    h.paths.add_polyline_path([(150, 100), (190, 100), (190, 130)], is_closed=True)


def dimensions(msp, doc):
    style = "EZDXF"
    msp.add_linear_dim(base=(0, 20), p1=(0, 0), p2=(50, 0), dimstyle=style).render()
    msp.add_linear_dim(base=(80, 30), p1=(70, 0), p2=(120, 20), angle=90, dimstyle=style).render()
    msp.add_aligned_dim(p1=(150, 0), p2=(200, 30), distance=10, dimstyle=style).render()
    msp.add_radius_dim(center=(0, 100), radius=25, angle=45, dimstyle=style).render()
    msp.add_diameter_dim(center=(80, 100), radius=20, angle=120, dimstyle=style).render()
    if doc.dxfversion <= "AC1009":
        return
    msp.add_angular_dim_2l(base=(180, 120), line1=((150, 80), (200, 80)), line2=((150, 80), (190, 120)),
                           dimstyle=style).render()
    msp.add_angular_dim_3p(base=(260, 120), center=(250, 80), p1=(290, 80), p2=(250, 120),
                           dimstyle=style).render()
    msp.add_ordinate_x_dim(feature_location=(300, 20), offset=(0, 20), dimstyle=style).render()
    msp.add_ordinate_y_dim(feature_location=(300, 20), offset=(20, 0), dimstyle=style).render()
    msp.add_arc_dim_3p(base=(360, 110), center=(350, 60), p1=(390, 60), p2=(350, 100)).render()


def leaders(msp, doc):
    msp.add_leader([(0, 0), (20, 20), (40, 20)])
    msp.add_leader([(60, 0), (70, 30), (100, 30)], override={"dimasz": 5})
    msp.add_leader([(120, 0), (140, 15), (160, 10), (180, 30)], dxfattribs={"path_type": 1})
    ml = msp.add_multileader_mtext("Standard")
    ml.set_content("MLTEXT", char_height=3, alignment=mleader.TextAlignment.left)
    ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(200, 0)])
    ml.build(insert=Vec2(230, 20))
    blk = doc.blocks.new("MARK")
    blk.add_circle((0, 0), 5)
    blk.add_attdef("NUM", (0, 0), "num", dxfattribs={"height": 3}).set_placement(
        (0, 0), align=TextEntityAlignment.MIDDLE_CENTER)
    ml = msp.add_multileader_block("Standard")
    ml.set_content(name="MARK", scale=1.5, alignment=mleader.BlockAlignment.center_extents)
    ml.set_attribute("NUM", "7")
    ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(300, 0)])
    ml.build(insert=Vec2(340, 30))
    msp.new_entity("TOLERANCE", dict(dimstyle="Standard", insert=(0, 100), content="{\\Fgdt;j}%%v0.05%%vA",
                                     x_axis_vector=(1, 0, 0)))


def mlines(msp, doc):
    msp.add_mline([(0, 0), (60, 0), (60, 40), (120, 60)], dxfattribs={"scale_factor": 4})
    style = doc.mline_styles.new("THREE")
    style.elements.append(1.0, 1)
    style.elements.append(0.0, 2)
    style.elements.append(-1.0, 3)
    style.dxf.flags = 16 | 256  # square caps at both ends
    msp.add_mline([(0, 100), (80, 100), (80, 160)], dxfattribs={"style_name": "THREE", "scale_factor": 5})
    msp.add_mline([(150, 100), (200, 100), (220, 150), (150, 150)], close=True,
                  dxfattribs={"scale_factor": 3, "justification": 1})


GROUPS = (curves, splines, polylines, fills, hatches, texts, attributes, inserts, below, dimensions, leaders,
          mlines)
# Groups of kinds that came after R12 (the others leave out of an R12 file what it cannot hold).
LATER = (splines, hatches, leaders, mlines)


def write(folder, versions=VERSIONS, groups=GROUPS):
    """Each group in each version that has its kinds; the names of the files written."""
    os.makedirs(folder, exist_ok=True)
    written = []
    for version in versions:
        for group in groups:
            if version == "R12" and group in LATER:
                continue
            doc = ezdxf.new(version, setup=True)
            msp = doc.modelspace()
            group(msp, doc)
            name = os.path.join(folder, "%s_%s.dxf" % (version, group.__name__))
            doc.saveas(name)
            written.append(name)
    return written


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    print("\n".join(write(sys.argv[1])))
