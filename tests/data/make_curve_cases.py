# Writes the curve import cases into the folder given: for each case a DXF
# made with ezdxf (CASE.dxf), the same entities in the DWG reader's JSON
# (CASE.json), and ezdxf's own figure of the drawing, blocks exploded, as
# polylines of points on it (CASE.pts: one polyline a line, "x y x y ...").
# A case may return a change to make to the files after its figure is taken.
import json
import math
import os
import sys

import ezdxf
from ezdxf import disassemble

out = sys.argv[1]


def ellipses(msp, doc):
    msp.add_ellipse((0, 0), major_axis=(20, 10), ratio=0.4)
    msp.add_ellipse((60, 0), major_axis=(-15, 5), ratio=0.6, start_param=0.5, end_param=2.5)
    # The start parameter above the end: the arc runs on through zero.
    msp.add_ellipse((0, 50), major_axis=(20, 0), ratio=0.5, start_param=5.0, end_param=1.0)
    msp.add_ellipse((60, 50), major_axis=(0, 12), ratio=0.3, start_param=4.0, end_param=0.5)


def splines(msp, doc):
    # Control points, clamped and rational.
    msp.add_open_spline([(0, 0), (10, 20), (30, -10), (50, 15), (60, 0)], degree=3)
    msp.add_rational_spline([(0, 40), (10, 60), (30, 30), (50, 55), (60, 40)], [1, 3, 0.5, 2, 1], degree=3)
    # Fit points, without and with end tangents.
    msp.add_spline([(0, 80), (15, 95), (30, 78), (45, 96), (60, 82)])
    s = msp.add_spline([(0, 110), (20, 125), (40, 105), (60, 120)])
    s.dxf.start_tangent = (0, 1, 0)
    s.dxf.end_tangent = (1, -1, 0)
    # A zigzag of degree one: corners no smooth curve follows.
    msp.add_open_spline([(100, 80), (105, 95), (110, 80), (115, 95), (120, 80)], degree=1)


def fitpoints(msp, doc):
    # Fit points without end tangents, thousands of units across, in the
    # plane and lifted off it, and as few as three.
    msp.add_spline([(0, 0), (800, 1200), (1700, -300), (2600, 900), (3500, -800), (4100, 400), (4800, 0)])
    msp.add_spline([(0, 2000, 0), (900, 3100, 400), (2000, 1800, -250), (3100, 3000, 600), (4800, 2200, 0)])
    msp.add_spline([(0, 4000), (2400, 5200), (4800, 4100)])


def contours(msp, doc):
    # A survey's contour lines: fit points in millimetres some 45 km and 12 km
    # from the origin, each line meandering 40 to 120 m across.
    for i in range(12):
        cx, cy, r = 45_000_000 + 150_000 * (i % 4), 12_000_000 + 150_000 * (i // 4), 20_000 + 3_500 * i
        msp.add_spline([(cx + r * (1 + 0.15 * math.sin(3 * a + i)) * math.cos(a),
                         cy + r * (1 + 0.15 * math.sin(3 * a + i)) * math.sin(a))
                        for a in (0.4 * i + 0.28 * k for k in range(20))])


def mirrored(msp, doc):
    b = doc.blocks.new("ARCS")
    b.add_arc((10, 0), 5, 90, 270)
    b.add_arc((20, 0), 4, 0, 90)
    b.add_line((0, 0), (10, 5))
    msp.add_blockref("ARCS", (0, 0), dxfattribs={"xscale": -1})
    msp.add_blockref("ARCS", (0, 30), dxfattribs={"xscale": -1, "rotation": 30})
    msp.add_blockref("ARCS", (50, 0), dxfattribs={"yscale": -2, "xscale": 2})


def extrusion(msp, doc):
    down = {"extrusion": (0, 0, -1)}
    msp.add_arc((10, 0), 5, 20, 160, dxfattribs=down)
    msp.add_circle((30, 0), 3, dxfattribs=down)
    msp.add_ellipse((0, 30), major_axis=(10, 4), ratio=0.5, start_param=0.3, end_param=2.0, dxfattribs=down)
    p = msp.add_lwpolyline([(0, 60, 0.5), (20, 60, 0), (20, 70, -1), (0, 75, 0)], format="xyb", dxfattribs=down)
    p.closed = True
    b = doc.blocks.new("PART")
    b.add_arc((5, 0), 3, 0, 120)
    b.add_line((0, 0), (8, 2))
    msp.add_blockref("PART", (40, 40), dxfattribs={"extrusion": (0, 0, -1), "rotation": 20})


def unequal(msp, doc):
    b = doc.blocks.new("ROUND")
    b.add_circle((0, 0), 5)
    b.add_arc((12, 0), 4, 30, 200)
    b.add_ellipse((0, 15), major_axis=(6, 2), ratio=0.5, start_param=5.5, end_param=2.0)
    b.add_open_spline([(0, 25), (5, 35), (10, 20), (15, 30)], degree=3)
    # Fit points with the control points drawn from them (ezdxf interpolates a
    # spline of fit points only after placing them, where the imports place
    # the curve built in the block, as drawing programs do).
    b.add_cad_spline_control_frame([(20, 25), (25, 35), (30, 20), (35, 30)])
    b.add_lwpolyline([(20, 0, 1), (30, 0, 0)], format="xyb")
    msp.add_blockref("ROUND", (0, 0), dxfattribs={"xscale": 2, "yscale": 0.5, "rotation": 30})
    msp.add_blockref("ROUND", (80, 0), dxfattribs={"xscale": -1.5, "yscale": 3})


def bulges(msp, doc):
    msp.add_lwpolyline([(0, 0, 0.4), (20, 0, -0.8), (30, 10, 0), (40, 10)], format="xyb")
    p = msp.add_lwpolyline([(0, 30, 1), (10, 30, 0.2), (10, 40, 0)], format="xyb")
    p.closed = True
    p2 = msp.add_polyline2d([(50, 0), (60, 0), (60, 10)])
    for v, bulge in zip(p2.vertices, (0.5, -0.3, 0)):
        v.dxf.bulge = bulge


def mlines(msp, doc):
    # Three elements (one BYBLOCK, one dashed) scaled and justified, with a
    # square start, a round end in two colours and miters shown; four
    # elements filled, with inner arcs and no caps; a closed one; one in a
    # turned insert (ezdxf draws a multi-line of a scaled or mirrored insert
    # anew from its style instead of placing its figure); and one whose
    # style is gone, drawn by its parameters alone: its figure is taken while
    # it has a style without caps, which is then cut off.
    doc.linetypes.add("DASHED", [0.6, 0.5, -0.1])
    three = doc.mline_styles.new("THREE")
    three.elements.append(1.0, 1, "DASHED")
    three.elements.append(0.0, 256, "BYLAYER")
    three.elements.append(-0.5, 3, "BYBLOCK")
    three.dxf.flags = three.START_SQUARE | three.END_ROUND | three.MITER
    four = doc.mline_styles.new("FOUR")
    for offset, color in ((2, 1), (0.5, 2), (-0.5, 2), (-2, 1)):
        four.elements.append(offset, color)
    four.dxf.flags = four.FILL | four.START_INNER_ARC | four.END_INNER_ARC
    four.dxf.fill_color = 5
    plain = doc.mline_styles.new("PLAIN")
    plain.elements.append(0.8)
    plain.elements.append(-0.3)
    msp.add_mline([(0, 0), (20, 0), (30, 10), (30, 25)],
                  dxfattribs={"style_name": "THREE", "scale_factor": 2, "justification": 1, "color": 4})
    msp.add_mline([(50, 0), (70, 5), (80, 20)], dxfattribs={"style_name": "FOUR", "justification": 0})
    msp.add_mline([(0, 40), (20, 40), (20, 55), (0, 55)], close=True,
                  dxfattribs={"style_name": "THREE", "justification": 2})
    gone = msp.add_mline([(50, 40), (70, 40), (75, 55)], dxfattribs={"style_name": "PLAIN"})
    b = doc.blocks.new("ML")
    b.add_mline([(0, 0), (10, 0), (10, 8)], dxfattribs={"style_name": "THREE", "scale_factor": 1.5})
    msp.add_blockref("ML", (100, 0), dxfattribs={"rotation": 20})

    def cut_off():
        gone.dxf.style_handle = "0"
        gone.dxf.style_name = "GONE"
    return cut_off


def mleaderblock(msp, doc):
    # A multi-leader whose content is a block, scaled, turned and coloured,
    # its leader without an arrowhead; the values it gives the block's
    # attribute definitions (centred in the middle, right on the base line,
    # top left and turned) show where the block puts the definitions, one
    # given no value nothing, an invisible one nothing.
    from ezdxf.math import Vec2
    from ezdxf.render import mleader
    b = doc.blocks.new("TAG", base_point=(1, 1))
    b.add_circle((0, 0), 3, dxfattribs={"color": 0})
    b.add_line((-3, 0), (3, 0))
    b.add_arc((0, 0), 4, 20, 160)
    b.add_attdef("NUM", (0, 0), dxfattribs={"height": 2, "halign": 1, "valign": 2, "align_point": (0, 1)})
    b.add_attdef("RIGHT", (0, 0), dxfattribs={"height": 1, "halign": 2, "align_point": (3, -5)})
    b.add_attdef("TOP", (0, 0), dxfattribs={"height": 1.5, "halign": 0, "valign": 3, "align_point": (-4, 6),
                                             "rotation": 30})
    b.add_attdef("EMPTY", (5, 5), dxfattribs={"height": 1})
    b.add_attdef("HIDDEN", (5, -5), dxfattribs={"height": 1, "flags": 1})
    ml = msp.add_multileader_block("Standard")
    ml.set_content(name="TAG", color=2, scale=1.5, alignment=mleader.BlockAlignment.insertion_point)
    for tag, value in (("NUM", "12"), ("RIGHT", "R5"), ("TOP", "Top"), ("HIDDEN", "no")):
        ml.set_attribute(tag, value)
    ml.set_arrow_properties(size=1e-9)
    ml.add_leader_line(mleader.ConnectionSide.left, [Vec2(-20, -15)])
    ml.build(insert=Vec2(40, 15), rotation=25)


def leaders(msp, doc):
    # Leaders whose path is a spline through their vertices, one with its
    # arrowhead, one of two vertices, one straight beside them.
    for path, arrow, points in ((1, 0, [(0, 0), (20, 10), (40, 0), (60, 15)]), (1, 1, [(0, 30), (25, 45), (50, 30)]),
                                (1, 0, [(0, 60), (30, 70)]), (0, 0, [(0, 90), (20, 100), (40, 90)])):
        msp.add_leader(points, dxfattribs={"path_type": path, "has_arrowhead": arrow})


def arrayed(msp, doc):
    # A block's splines and spline leader in copies alike, turned, scaled
    # eight times and mirrored, and a control-point spline's block at unequal
    # scales (fit points are drawn through where the copy puts them, which
    # no affine placement keeps): the import samples each curve once for the
    # copies of one scale and places those samples.
    b = doc.blocks.new("CURVES")
    b.add_open_spline([(0, 0), (10, 20), (30, -10), (50, 15), (60, 0)], degree=3)
    b.add_spline([(0, 30), (15, 45), (30, 28), (45, 46), (60, 32)])
    b.add_leader([(0, 60), (20, 70), (40, 60), (60, 75)], dxfattribs={"path_type": 1, "has_arrowhead": 0})
    c = doc.blocks.new("CONTROL")
    c.add_open_spline([(0, 0), (10, 20), (30, -10), (50, 15), (60, 0)], degree=3)
    for name, at, scale, rotation in (("CURVES", (0, 0), (1, 1), 0), ("CURVES", (100, 0), (1, 1), 0),
                                      ("CURVES", (100, 100), (1, 1), 40), ("CURVES", (400, 0), (8, 8), 30),
                                      ("CURVES", (1000, 0), (8, 8), 75), ("CURVES", (0, 300), (-1.5, 1.5), 15),
                                      ("CONTROL", (200, 300), (0.5, -1.5), 15), ("CONTROL", (300, 300), (-1.5, 0.5), 0)):
        msp.add_blockref(name, at, dxfattribs={"xscale": scale[0], "yscale": scale[1], "rotation": rotation})


def stretched(msp, doc):
    # A spline 1,000 tall of a unit's width placed a thousand times wider, and
    # its twin drawn where the copy lands: both 1,000 across, each within the
    # absolute tolerance of its course.
    zigzag = [((i % 2) * 1.0, i * 100.0) for i in range(11)]
    b = doc.blocks.new("TALL")
    b.add_open_spline(zigzag, degree=3)
    msp.add_blockref("TALL", (0, 0), dxfattribs={"xscale": 1000, "yscale": 1})
    msp.add_open_spline([(2000 + x * 1000, y) for x, y in zigzag], degree=3)


def stretchedhatch(msp, doc):
    # A solid hatch closed by the tall spline and a line, placed likewise.
    zigzag = [((i % 2) * 1.0, i * 100.0) for i in range(11)]
    b = doc.blocks.new("TALLHATCH")
    edges = b.add_hatch().paths.add_edge_path()
    edges.add_spline(control_points=zigzag, degree=3)
    edges.add_line((0, 1000), (0, 0))
    msp.add_blockref("TALLHATCH", (0, 0), dxfattribs={"xscale": 1000, "yscale": 1})


CASES = {"ellipses": ellipses, "splines": splines, "fitpoints": fitpoints, "contours": contours, "mirrored": mirrored, "extrusion": extrusion,
         "unequal": unequal, "bulges": bulges, "mlines": mlines, "mleaderblock": mleaderblock,
         "leaders": leaders, "arrayed": arrayed,
         "stretched": stretched, "stretchedhatch": stretchedhatch}


# How far ezdxf's figure of a case may stray, where not a thousandth: the
# contours are allowed a millimetre and more.
FLATNESS = {"contours": 0.05}


# The closed outline of the note a single-line text becomes, where ezdxf
# places the text: every character a square cell of its height, the
# alignment point at its share of the box.
def note_box(e):
    from ezdxf.math import Vec3
    text = e.dxf.text
    if not text or (e.dxftype() == "ATTRIB" and e.is_invisible):
        return []
    align, p1, p2 = e.get_placement()
    assert p2 is None, "aligned and fit texts are not drawn here"
    ocs, h = e.ocs(), e.dxf.height
    u, v = (ocs.to_wcs(Vec3.from_deg_angle(e.dxf.rotation + a)) for a in (0, 90))
    w = len(text) * h
    along = {0: 0, 1: 0.5, 2: 1, 4: 0.5}[e.dxf.halign]
    up = 0.5 if e.dxf.halign == 4 else {0: 0, 1: 0, 2: 0.5, 3: 1}[e.dxf.valign]
    o = ocs.to_wcs(p1) - u * (along * w) - v * (up * h)
    return [o, o + u * w, o + u * w + v * h, o + v * h, o]


def xyz(v):
    return {"x": v[0], "y": v[1], "z": v[2] if len(v) > 2 else 0}


# The DWG reader's JSON of an entity (radians where the reader gives them).
def to_json(e, owner=""):
    t = e.dxftype()
    doc = e.doc
    j = {"type": t, "layer": e.dxf.layer, "colorIndex": e.dxf.get("color", 256), "ownerBlockRecordSoftId": owner}
    if e.dxf.hasattr("extrusion"):
        j["extrusionDirection"] = xyz(e.dxf.extrusion)
    if t in ("ARC", "CIRCLE"):
        j.update(center=xyz(e.dxf.center), radius=e.dxf.radius)
        if t == "ARC":
            j.update(startAngle=math.radians(e.dxf.start_angle), endAngle=math.radians(e.dxf.end_angle))
    elif t == "LINE":
        j.update(startPoint=xyz(e.dxf.start), endPoint=xyz(e.dxf.end))
    elif t == "ELLIPSE":
        j.update(center=xyz(e.dxf.center), majorAxisEndPoint=xyz(e.dxf.major_axis), axisRatio=e.dxf.ratio,
                 startAngle=e.dxf.start_param, endAngle=e.dxf.end_param)
    elif t == "SPLINE":
        j.update(degree=e.dxf.degree, knots=list(e.knots), controlPoints=[xyz(p) for p in e.control_points],
                 fitPoints=[xyz(p) for p in e.fit_points])
        if len(e.weights):
            j["weights"] = list(e.weights)
        if e.dxf.hasattr("start_tangent") and e.dxf.hasattr("end_tangent"):
            j.update(startTangent=xyz(e.dxf.start_tangent), endTangent=xyz(e.dxf.end_tangent))
    elif t == "LWPOLYLINE":
        j.update(flag=512 if e.closed else 0,
                 vertices=[{"x": x, "y": y, "z": 0, "bulge": b} for x, y, s, w, b in e.get_points()])
    elif t == "POLYLINE":
        j.update(type="POLYLINE2D", flag=1 if e.is_closed else 0,
                 vertices=[dict(xyz(v.dxf.location), bulge=v.dxf.bulge) for v in e.vertices])
    elif t == "MLINE":
        j.update(flags=e.dxf.flags,
                 vertices=[{"vertex": xyz(v.location), "miterDirection": xyz(v.miter_direction),
                            "lines": [{"segmentParams": list(p)} for p in v.line_params]} for v in e.vertices])
        style = doc.entitydb.get(e.dxf.style_handle)
        if style is not None:
            j["mlineStyle"] = {"flags": style.dxf.flags, "fillColorIndex": style.dxf.fill_color,
                               "elements": [{"offset": o, "colorIndex": c, "lineType": lt}
                                            for o, c, lt in style.elements]}
    elif t == "ATTDEF":
        j.update(tag=e.dxf.tag, flags=e.dxf.flags, text={
            "startPoint": xyz(e.dxf.insert), "endPoint": xyz(e.dxf.get("align_point", (0, 0, 0))),
            "rotation": math.radians(e.dxf.rotation), "textHeight": e.dxf.height, "halign": e.dxf.halign,
            "valign": e.dxf.valign})
    elif t == "MULTILEADER":
        ctx = e.context
        j.update(arrowheadSize=ctx.arrow_head_size, hasMText=False, leaderSections=[
            {"lastLeaderLinePoint": xyz(ld.last_leader_point), "doglegVector": xyz(ld.dogleg_vector),
             "doglegLength": ld.dogleg_length, "leaderLines": [{"vertices": [xyz(v) for v in ln.vertices]}
                                                               for ln in ld.lines]} for ld in ctx.leaders])
        blk = ctx.block
        j["blockContent"] = {"blockContentId": blk.block_record_handle, "position": xyz(blk.insert),
                             "scale": xyz(blk.scale), "rotation": blk.rotation, "color": blk.color}
        j["blockAttributes"] = [{"tag": doc.entitydb[a.handle].dxf.tag, "text": a.text} for a in e.block_attribs]
    elif t == "LEADER":
        j.update(vertices=[xyz(v) for v in e.vertices], isArrowheadEnabled=bool(e.dxf.has_arrowhead),
                 isSpline=e.dxf.path_type == 1)
    elif t == "INSERT":
        j.update(name=e.dxf.name, insertionPoint=xyz(e.dxf.insert), rotation=math.radians(e.dxf.rotation),
                 xScale=e.dxf.xscale, yScale=e.dxf.yscale, zScale=e.dxf.zscale)
    return j


for name, make in CASES.items():
    doc = ezdxf.new("R2010")
    msp = doc.modelspace()
    after_figure = make(msp, doc)
    with open(os.path.join(out, name + ".pts"), "w") as f:
        for e in disassemble.recursive_decompose(msp):
            if e.dxftype() in ("TEXT", "ATTRIB"):
                points = note_box(e)
            else:
                points = [v for p in disassemble.to_primitives([e], max_flattening_distance=FLATNESS.get(name, 0.001))
                          for v in p.vertices()]
            if points:
                f.write(" ".join("%.12g %.12g" % (v.x, v.y) for v in points) + "\n")
    if after_figure:
        after_figure()
    doc.saveas(os.path.join(out, name + ".dxf"))
    blocks = [{"name": b.name, "basePoint": xyz(b.block.dxf.base_point), "entities": [to_json(e, b.block_record_handle) for e in b]}
              for b in doc.blocks if not b.name.startswith("*")]
    with open(os.path.join(out, name + ".json"), "w") as f:
        json.dump({"layers": [], "blocks": blocks, "entities": [to_json(e) for e in msp]}, f)
