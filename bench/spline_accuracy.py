#!/usr/bin/python3
"""Spline accuracy judge: how far what the DXF import lands of each spline lies from the spline itself.

For every SPLINE entity of the DXF files given (or of every .dxf below the
folders given), in model space, paper space and block definitions alike (the
entity in its own coordinates, not its placed copies), ezdxf flattens the
spline far finer than the import may stray (its construction tool's curve in
chords within a fiftieth of T below, at least 16 a knot span, each looked at
in its middle and quarters: ezdxf's own flattening looks at the middle alone,
which misses an inflection's stray).
The spline alone is written to a DXF file of its own and read by bench's
spline_landed program, the converter's DXF read into the store; what the
painters draw of it (a curve in its chords, or lines) is measured against
ezdxf's polyline by the two-sided (Hausdorff) distance, point to segment both
ways: every vertex of either side, and on the landed strokes the feet of
ezdxf's vertices and the midpoints between, where a chord strays most.

The allowance is the import's rule, read from the sources so that it follows
their constants: T(extent) = max(kImportTolerance, kImportRelativeTolerance *
extent), extent the larger of the width and height of the
spline's control points (ezdxf's, for a spline of fit points); where the
spline landed as a curve, plus what the store's floats for its points hold
no finer: two float steps of the largest coordinate (2 * 2^-23 * max |x|,
|y|). Lines keep doubles.

Prints per file the splines checked, the samples the import took, the
elements landed, the worst distance and its ratio to the allowance, and every
spline beyond its allowance (handle, extent, distance, allowance, and the
distance of the samples the import fitted its figure to); then the totals.
Exit status 1 when any spline lies beyond, 2 on a usage or tool error.
Run by hand with Debian's python3 (it has ezdxf):

  /usr/bin/python3 bench/spline_accuracy.py --tool build/bin/spline_landed [--jobs N]
      [--import converter|window] [--copies] [--source DIR] [--per-spline TSV] FILE_OR_FOLDER...

--copies judges the placed copies instead: every INSERT in model space of a
block that holds one SPLINE alone, the block and that insert written to a
file of their own (a copy lands as the shape of its size's class, whatever
other copies come before), measured against ezdxf's spline placed by the
insert, within the allowance of the placed spline's control points' extent.

--import window reads as DXF読込み does, its extents corner taken off (each
one-spline file's $EXTMIN set to the spline's corner), so that the floats'
slack is that of the spline's own size instead of its place.
"""

import argparse
import math
import multiprocessing
import os
import re
import subprocess
import sys
import tempfile

import ezdxf
from ezdxf import recover

FINE_SHARE = 50  # the reference within T / FINE_SHARE of the curve
FINE_SEGMENTS = 16  # its chords a knot span at least
CHUNK = 60  # splines a job
TOOL_SECONDS = 1800
FLOAT_SLACK = 2 * 2.0 ** -23


def read_constants(source):
    """kImportTolerance and kImportRelativeTolerance as the sources define them."""
    found = {}
    for rel, names in (("files/import/CurveImport.h", ("kImportTolerance", "kImportRelativeTolerance")),):
        with open(os.path.join(source, rel), encoding="utf-8") as f:
            text = f.read()
        for name in names:
            m = re.search(r"constexpr\s+double\s+" + name + r"\s*=\s*([0-9.eE+-]+)\s*;", text)
            if not m:
                sys.exit(f"spline_accuracy: no {name} in {rel}")
            found[name] = float(m.group(1))
    return found


def allowance(consts, extent):
    return max(consts["kImportTolerance"], consts["kImportRelativeTolerance"] * extent)


# --- the distance -----------------------------------------------------------

def seg_gap(px, py, ax, ay, bx, by):
    """Distance of p from segment a-b, and the parameter of its foot along a-b."""
    dx, dy = bx - ax, by - ay
    len2 = dx * dx + dy * dy
    s = ((px - ax) * dx + (py - ay) * dy) / len2 if len2 > 0 else 0.0
    s = 0.0 if s < 0 else 1.0 if s > 1 else s
    ex, ey = ax + s * dx - px, ay + s * dy - py
    return math.sqrt(ex * ex + ey * ey), s


class SegmentGrid:
    """Segments in the cells of a uniform grid their boxes cover: the nearest
    one to a point is found among the cells within a square about it that
    grows until it holds a segment within its half-width, so exactly."""

    def __init__(self, segs):
        self.segs = segs
        lengths = [math.hypot(b[0] - a[0], b[1] - a[1]) for a, b in segs]
        mean = sum(lengths) / len(lengths)
        xs = [c for a, b in segs for c in (a[0], b[0])]
        ys = [c for a, b in segs for c in (a[1], b[1])]
        span = max(max(xs) - min(xs), max(ys) - min(ys))
        # A long segment covers at most some 16 x 16 cells.
        self.cell = max(mean, max(lengths) / 16, span * 1e-9, 1e-300)
        self.box = (min(xs), min(ys), max(xs), max(ys))
        self.cells = {}
        c = self.cell
        for k, (a, b) in enumerate(segs):
            for ix in range(math.floor(min(a[0], b[0]) / c), math.floor(max(a[0], b[0]) / c) + 1):
                for iy in range(math.floor(min(a[1], b[1]) / c), math.floor(max(a[1], b[1]) / c) + 1):
                    self.cells.setdefault((ix, iy), []).append(k)

    def nearest(self, px, py):
        """(distance, segment, foot parameter) of the segment nearest p."""
        c, segs, cells = self.cell, self.segs, self.cells
        x0, y0, x1, y1 = self.box
        # Beyond this half-width the square holds every segment.
        whole = max(abs(px - x0), abs(px - x1), abs(py - y0), abs(py - y1)) + c
        r = c
        while True:
            best = (math.inf, -1, 0.0)
            seen = set()
            for ix in range(math.floor((px - r) / c), math.floor((px + r) / c) + 1):
                for iy in range(math.floor((py - r) / c), math.floor((py + r) / c) + 1):
                    for k in cells.get((ix, iy), ()):
                        if k in seen:
                            continue
                        seen.add(k)
                        (ax, ay), (bx, by) = segs[k]
                        g, s = seg_gap(px, py, ax, ay, bx, by)
                        if g < best[0]:
                            best = (g, k, s)
            if best[0] <= r or r >= whole:
                return best
            r *= 2


def hausdorff(landed, fine):
    """The two-sided distance between the landed segments and ezdxf's polyline,
    and the point of the worst gap."""
    fine_segs = list(zip(fine, fine[1:])) or [(fine[0], fine[0])]
    landed_grid, fine_grid = SegmentGrid(landed), SegmentGrid(fine_segs)
    worst, where = 0.0, fine[0]
    feet = [[0.0, 1.0] for _ in landed]
    for p in fine:
        g, k, s = landed_grid.nearest(p[0], p[1])
        feet[k].append(s)
        if g > worst:
            worst, where = g, p
    # Along each landed stroke: its ends, the feet of ezdxf's vertices and the
    # midpoints between, where a stroke strays most from the curve.
    for (a, b), ss in zip(landed, feet):
        ss = sorted(set(ss))
        ts = ss + [(u + v) / 2 for u, v in zip(ss, ss[1:])]
        for t in ts:
            x, y = a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1])
            g = fine_grid.nearest(x, y)[0]
            if g > worst:
                worst, where = g, (x, y)
    return worst, where


# --- the reference ----------------------------------------------------------

def fine_polyline(ct, distance, per_span=FINE_SEGMENTS):
    """The curve of ezdxf's construction tool in chords within distance of it
    in the plane. ezdxf's own flattening looks at each chord's middle alone,
    which an inflection puts on the chord however far the curve strays on
    either side: the quarters are looked at too, which bound a cubic piece's
    stray from its chord."""
    point = ct.evaluator.point
    knots = list(ct.knots())
    lo, hi = knots[ct.degree], knots[ct.count]
    breaks = sorted({k for k in knots if lo <= k <= hi})
    at = lambda t: (lambda v: (v.x, v.y))(point(t))
    out = [at(lo)]
    for a, b in zip(breaks, breaks[1:]):
        ts = [a + (b - a) * k / per_span for k in range(per_span)] + [b]
        for t0, t1 in zip(ts, ts[1:]):
            # Pieces (t0, t1, end point, middle point, depth), the first half on top.
            stack = [(t0, t1, at(t1), at((t0 + t1) / 2), 0)]
            while stack:
                t0, t1, pb, pm, depth = stack.pop()
                pa, tm = out[-1], (t0 + t1) / 2
                q1, q3 = at((t0 + tm) / 2), at((tm + t1) / 2)
                if depth >= 40 or max(seg_gap(q[0], q[1], pa[0], pa[1], pb[0], pb[1])[0]
                                      for q in (q1, pm, q3)) <= distance:
                    out.append(pb)
                    continue
                stack.append((tm, t1, pb, q3, depth + 1))
                stack.append((t0, tm, pm, q1, depth + 1))
    return out


# --- the splines ------------------------------------------------------------

def spline_entities(doc):
    """(owner, entity) of every SPLINE in every layout and block definition."""
    for block in doc.blocks:
        for e in block:
            if e.dxftype() == "SPLINE":
                yield block.name, e


def placed_copies(doc):
    """(insert, its block's one spline placed by it) of every INSERT in model
    space whose block holds one SPLINE alone."""
    for insert in doc.modelspace().query("INSERT"):
        block = doc.blocks.get(insert.dxf.name)
        if block is None or len(block) != 1 or block[0].dxftype() != "SPLINE":
            continue
        placed = [e for e in insert.virtual_entities() if e.dxftype() == "SPLINE"]
        if len(placed) == 1:
            yield insert, block[0], placed[0]


def judged_items(doc, copies):
    """(owner, handle, the spline to measure against, how to write its file) of every spline or copy judged."""
    if not copies:
        for owner, e in spline_entities(doc):
            yield owner, e.dxf.get("handle", "?"), e, lambda path, corner, e=e: write_alone(e, path, corner)
        return
    for insert, e, placed in placed_copies(doc):
        yield (insert.dxf.name, insert.dxf.get("handle", "?"), placed,
               lambda path, corner, insert=insert, e=e: write_copy(insert, e, path, corner))


GEOMETRY_ATTRIBS = ("degree", "flags", "knot_tolerance", "control_point_tolerance", "fit_tolerance",
                    "start_tangent", "end_tangent", "extrusion")


def copy_spline(e, layout):
    """The spline's twin added to the layout."""
    s = layout.add_spline()
    # After the making, which sets a degree of its own.
    for k in GEOMETRY_ATTRIBS:
        if e.dxf.hasattr(k):
            s.dxf.set(k, e.dxf.get(k))
    s.control_points = list(e.control_points)
    s.knots = list(e.knots)
    s.weights = list(e.weights)
    s.fit_points = list(e.fit_points)


def new_doc(corner):
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    if corner is not None:
        # The saving writes $EXTMIN and $EXTMAX from model space's own.
        msp.dxf.extmin = (corner[0], corner[1], 0)
        msp.dxf.extmax = (corner[2], corner[3], 0)
    return doc, msp


def write_alone(e, path, corner):
    """The spline alone in model space of a DXF file of its own, on layer 0."""
    doc, msp = new_doc(corner)
    copy_spline(e, msp)
    doc.saveas(path)


def write_copy(insert, e, path, corner):
    """The block of the spline alone and the insert alone in model space, on layer 0."""
    doc, msp = new_doc(corner)
    copy_spline(e, doc.blocks.new("COPIED", base_point=insert.block().block.dxf.base_point))
    attribs = {k: insert.dxf.get(k) for k in ("xscale", "yscale", "zscale", "rotation", "extrusion")
               if insert.dxf.hasattr(k)}
    msp.add_blockref("COPIED", insert.dxf.insert, dxfattribs=attribs)
    doc.saveas(path)


def read_doc(path):
    try:
        return ezdxf.readfile(path)
    except ezdxf.DXFStructureError:
        return recover.readfile(path)[0]


def parse_landed(text):
    """Per file the tool read: its message, counts and strokes as segments."""
    out, cur = {}, None
    for line in text.splitlines():
        tag, _, rest = line.partition(" ")
        if tag == "F":
            cur = out[rest] = {"message": "", "counts": (0, 0, 0, 0), "segs": []}
        elif tag == "M":
            cur["message"] = rest
        elif tag == "N":
            cur["counts"] = tuple(int(v) for v in rest.split())
        elif tag == "L":
            cur["segs"].extend(chain_segments(rest))
        elif tag == "Q":
            cur.setdefault("samples", []).append(rest)  # read only for a spline beyond
    return out


def chain_segments(text):
    v = [float(x) for x in text.split()]
    pts = list(zip(v[0::2], v[1::2]))
    return list(zip(pts, pts[1:]))


def judge_chunk(job):
    """The splines first, first + step, ... of one file, measured."""
    path, first, step, opts = job
    consts, tool, window = opts["consts"], opts["tool"], opts["window"]
    doc = read_doc(path)
    results = []
    with tempfile.TemporaryDirectory(prefix="spline_accuracy") as tmp:
        todo = []
        for n, (owner, handle, e, write) in enumerate(judged_items(doc, opts["copies"])):
            if n < first or (n - first) % step:
                continue
            try:
                ct = e.construction_tool()
                cps = [(p.x, p.y) for p in ct.control_points]
            except Exception as err:  # noqa: BLE001 - ezdxf's own refusal of the data
                results.append({"handle": handle, "owner": owner, "skip": f"ezdxf: {err}"})
                continue
            xs, ys = [p[0] for p in cps], [p[1] for p in cps]
            extent = max(max(xs) - min(xs), max(ys) - min(ys))
            corner = (min(xs), min(ys), max(xs), max(ys)) if window else None
            base = (corner[0], corner[1]) if window else (0.0, 0.0)
            reach = max(max(abs(x - base[0]) for x in xs), max(abs(y - base[1]) for y in ys))
            rule = allowance(consts, extent)
            try:
                fine = fine_polyline(ct, rule / FINE_SHARE)
            except Exception as err:  # noqa: BLE001
                results.append({"handle": handle, "owner": owner, "skip": f"ezdxf: {err}"})
                continue
            alone = os.path.join(tmp, f"{n:07d}.dxf")
            write(alone, corner)
            todo.append((alone, {"handle": handle, "owner": owner, "extent": extent, "rule": rule,
                                 "slack": FLOAT_SLACK * reach, "fine": fine}))
        if todo:
            run = subprocess.run([tool, "window" if window else "converter", "--samples", "-"], capture_output=True,
                                 text=True, input="\n".join(a for a, _ in todo), timeout=TOOL_SECONDS)
            if run.returncode != 0:
                raise RuntimeError(f"{tool} failed on {path}: {run.stderr[-500:]}")
            landed = parse_landed(run.stdout)
            if len(landed) != len(todo):
                raise RuntimeError(f"{tool} told {len(landed)} of {len(todo)} files of {path}")
        for alone, r in todo:
            got = landed.get(alone)
            fine = r.pop("fine")
            r["samples"], r["records"], r["curve_points"], r["lines"] = got["counts"] if got else (0, 0, 0, 0)
            r["message"] = got["message"] if got else "not read"
            # The store keeps a curve's points as floats, a line's as doubles.
            r["allowed"] = r.pop("rule") + (r.pop("slack") if r["curve_points"] else 0.0)
            spread = max(math.dist(fine[0], p) for p in fine)
            if not got or not got["segs"]:
                # Nothing landed: true only of a spline that is a point.
                r["distance"] = spread
            else:
                r["distance"], r["where"] = hausdorff(got["segs"], fine)
            r["ratio"] = r["distance"] / r["allowed"]
            # Beyond: how much of it the samples the figure was fitted to already strayed.
            if r["ratio"] > 1 and got and got.get("samples"):
                segs = [seg for text in got["samples"] for seg in chain_segments(text)]
                if segs:
                    r["sampled"] = hausdorff(segs, fine)[0]
            results.append(r)
    return path, first, results


def dxf_files(args):
    for a in args:
        if os.path.isdir(a):
            for root, _, names in os.walk(a):
                for name in sorted(names):
                    if name.lower().endswith(".dxf"):
                        yield os.path.join(root, name)
        else:
            yield a


def count_splines(path, copies):
    try:
        return path, sum(1 for _ in judged_items(read_doc(path), copies)), ""
    except Exception as err:  # noqa: BLE001 - a file ezdxf cannot read is told, not judged
        return path, 0, str(err)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("paths", nargs="+", help="DXF files or folders")
    ap.add_argument("--tool", default="build/bin/spline_landed")
    ap.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."),
                    help="the source tree whose constants give the allowance")
    ap.add_argument("--import", dest="read", choices=("converter", "window"), default="converter")
    ap.add_argument("--copies", action="store_true", help="judge the placed copies of blocks of one spline")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--per-spline", help="write every spline's figures here (tab-separated)")
    a = ap.parse_args()
    if not os.access(a.tool, os.X_OK):
        print(f"spline_accuracy: no tool at {a.tool}", file=sys.stderr)
        return 2
    consts = read_constants(a.source)
    print("constants: " + ", ".join(f"{k} {v:g}" for k, v in consts.items()))
    opts = {"consts": consts, "tool": os.path.abspath(a.tool), "window": a.read == "window", "copies": a.copies}
    files = sorted(set(dxf_files(a.paths)))
    with multiprocessing.Pool(a.jobs) as pool:
        counts = pool.starmap(count_splines, [(f, a.copies) for f in files])
        jobs = []
        for path, n, err in counts:
            chunks = max(1, math.ceil(n / CHUNK))
            jobs += [(path, k, chunks, opts) for k in range(chunks) if n]
        by_file = {}
        for path, _, results in pool.imap_unordered(judge_chunk, jobs):
            by_file.setdefault(path, []).extend(results)
    beyond_any = False
    total = {"splines": 0, "samples": 0, "records": 0, "curve_points": 0, "lines": 0}
    worst = (0.0, None, None)
    per = []
    print(f"{'file':60} {'splines':>7} {'samples':>9} {'elements':>8} {'worst':>11} {'ratio':>7}")
    for path, n, err in counts:
        if err:
            print(f"{path:60} ezdxf cannot read it: {err}")
            continue
        rs = by_file.get(path, [])
        if not rs:
            continue
        judged = [r for r in rs if "skip" not in r]
        w = max(judged, key=lambda r: r["ratio"], default=None)
        samples, records = sum(r["samples"] for r in judged), sum(r["records"] for r in judged)
        total["splines"] += len(judged)
        for k in ("samples", "records", "curve_points", "lines"):
            total[k] += sum(r[k] for r in judged)
        name = path if len(path) <= 60 else "..." + path[-57:]
        print(f"{name:60} {len(judged):7} {samples:9} {records:8} "
              f"{(w['distance'] if w else 0):11.4g} {(w['ratio'] if w else 0):7.3f}")
        if w and w["ratio"] > worst[0]:
            worst = (w["ratio"], path, w)
        for r in rs:
            per.append((path, r))
            if "skip" in r:
                print(f"    skipped {r['handle']} ({r['owner']}): {r['skip']}")
            elif r["ratio"] > 1:
                beyond_any = True
                at = r.get("where")
                where = f" near ({at[0]:.6g}, {at[1]:.6g})" if at else ""
                sampled = f", its samples {r['sampled']:.6g}" if "sampled" in r else ""
                print(f"    BEYOND {r['handle']} ({r['owner']}): extent {r['extent']:.6g}, distance "
                      f"{r['distance']:.6g} > allowed {r['allowed']:.6g}{where}{sampled}"
                      f"{', ' + r['message'] if r['message'] else ''}")
    print(f"total: {total['splines']} splines, {total['samples']} samples, {total['records']} elements landed "
          f"({total['curve_points']} curve points, {total['lines']} lines); worst ratio {worst[0]:.4f}"
          + (f" ({worst[1]} handle {worst[2]['handle']})" if worst[1] else ""))
    if a.per_spline:
        with open(a.per_spline, "w", encoding="utf-8") as f:
            f.write("file\thandle\towner\textent\tallowed\tdistance\tratio\tsamples\telements\tcurve_points\tlines\n")
            for path, r in per:
                if "skip" not in r:
                    f.write(f"{path}\t{r['handle']}\t{r['owner']}\t{r['extent']:.9g}\t{r['allowed']:.6g}\t"
                            f"{r['distance']:.6g}\t{r['ratio']:.5f}\t{r['samples']}\t{r['records']}\t"
                            f"{r['curve_points']}\t{r['lines']}\n")
    return 1 if beyond_any else 0


if __name__ == "__main__":
    sys.exit(main())
