#!/usr/bin/python3
"""Recall of the JWW import against a converter nobody here wrote.

Every Jw_cad drawing of the fixtures goes through the JWW import (bench's
dxf_recall program, "jww"), and what it draws is judged, as the DXF recall
sweep (bench/dxf_recall.py) judges a DXF import, against ezdxf's reading of
reference/: the DXF that another converter wrote from the same drawing, its
block references exploded. Geometry is sampled along every figure, texts
are found by string and by place. That converter writes arcs and circles as
chords of 3.75 degrees, which stray from the true curve by up to 0.82 % of
their length: a sample on a straight stroke whose two ends lie on the
import's drawing counts when it lies within that much of it. Pooled geometry recall at least 99.5 %,
text recall at least 99 %, and no file below 90 % in either.

The fixtures are shared/fixtures/jww up to three folders above the project.
Exits with 77 (skipped) when ezdxf or the fixtures are missing, unless CI is
"true": there the fixtures must be.

  /usr/bin/python3 tests/files/jww_recall.py build/bin/dxf_recall [FOLDER]
"""

import collections
import math
import multiprocessing
import os
import sys

SKIPPED = 77
GEOMETRY, TEXT, FILE = 0.995, 0.99, 0.9
CHORD = 0.0082  # the sagitta of a chord of 3.75 degrees to its length


def fixtures():
    """shared/fixtures/jww in one of the three folders above the project, or None."""
    up = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
    for _ in range(3):
        up = os.path.dirname(up)
        folder = os.path.join(up, "shared", "fixtures", "jww")
        if os.path.isdir(folder):
            return folder
    # A clone made elsewhere (a CI checkout) finds the workplace's shared folder.
    if os.path.isdir("/work/shared/fixtures/jww"):
        return "/work/shared/fixtures/jww"
    return None


def skip(reason):
    print(("FAIL: " if os.environ.get("CI") == "true" else "skipped: ") + reason)
    return 1 if os.environ.get("CI") == "true" else SKIPPED


def stroke_samples(figures, step):
    """Points along the figures as the sweep spaces them, each with the stroke it lies on."""
    import dxf_recall

    out = []
    for polys in figures.values():
        for poly in polys:
            if len(poly) == 1:
                out.append((poly[0], None))
                continue
            samples, end_apart = dxf_recall.along_strokes(poly, step)
            out += samples
            if end_apart:
                out.append((poly[-1], None))
    return out


def recalled(grid, point, stroke, tol):
    """Whether the sample lies on the drawing, or on a chord whose ends do, within the chord's sagitta."""
    x, y = point
    if grid.near(x, y, tol):
        return True
    if stroke is None:
        return False
    (ax, ay), (bx, by) = stroke
    return grid.near(ax, ay, tol) and grid.near(bx, by, tol) and grid.near(x, y, CHORD * math.dist(*stroke))


def measure(args):
    """Recall of one drawing: ({kind: [hit, total]} for geometry, texts and placed texts, what the import told)."""
    import dxf_recall
    from ezdxf import recover

    tool, jww, reference = args
    doc, _ = recover.readfile(reference)
    figures, texts, placed, _ = dxf_recall.expected(doc)
    xs = [x for polys in figures.values() for poly in polys for x, _ in poly]
    ys = [y for polys in figures.values() for poly in polys for _, y in poly]
    diag = math.hypot(max(xs) - min(xs), max(ys) - min(ys)) if xs else 0.0
    total = sum(math.dist(a, b) for polys in figures.values() for poly in polys for a, b in zip(poly, poly[1:]))
    step = max(diag / 2000, total / dxf_recall.MAX_POINTS, 1e-9)
    tol = max(0.01, diag * 2e-5)
    got, failure = dxf_recall.run_import(tool, "jww", jww)
    if failure:
        return {"file": jww, "failure": failure}
    segments, notes, middles, left, end = got
    grid = dxf_recall.Grid(segments, max(tol * 2, diag / 512, 1e-6))
    result = {"file": jww, "geo": {}, "txt": {}, "place": {}, "left": left, "end": end}
    for kind, polys in figures.items():
        kp = stroke_samples({kind: polys}, step)
        result["geo"][kind] = [sum(1 for p, stroke in kp if recalled(grid, p, stroke, tol)), len(kp)]
    result["txt"], result["place"] = dxf_recall.text_recall(texts, placed, notes, middles, tol)
    return result


def main():
    try:
        import ezdxf  # noqa: F401  the judge
    except ImportError:
        return skip("this python3 has no ezdxf (Debian's python3-ezdxf)")
    root = sys.argv[2] if len(sys.argv) > 2 else fixtures()
    reference = os.path.join(root or "", "reference")
    if not root or not os.path.isdir(reference):
        return skip("the JWW fixtures (shared/fixtures/jww with reference/) are missing")
    pairs = []
    for folder, _, names in os.walk(reference):
        for name in sorted(names):
            if name.lower().endswith(".dxf"):
                rel = os.path.relpath(os.path.join(folder, name), reference)
                pairs.append((os.path.join(root, rel[:-4] + ".jww"), os.path.join(folder, name)))
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
    tool = os.path.abspath(sys.argv[1])
    with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
        results = pool.map(measure, [(tool, jww, ref) for jww, ref in sorted(pairs)], chunksize=1)

    faults = []
    pooled = collections.defaultdict(lambda: [0, 0])
    for r in results:
        name = os.path.relpath(r["file"], root)
        if "failure" in r:
            faults.append("%s: %s" % (name, r["failure"]))
            continue
        line = []
        for what, table in (("geometry", r["geo"]), ("text", r["txt"]), ("placed", r["place"])):
            hit, total = sum(h for h, _ in table.values()), sum(n for _, n in table.values())
            pooled[what][0] += hit
            pooled[what][1] += total
            line.append("%s %d/%d" % (what, hit, total))
            if what != "placed" and total and hit < FILE * total:
                lost = ", ".join("%s %d of %d" % (k, n - h, n) for k, (h, n) in sorted(table.items()) if h < n)
                faults.append("%s: %s recall %.2f %% (lost %s; told %s)" % (
                    name, what, 100.0 * hit / total, lost, r["left"] or "nothing"))
        print("%s: %s" % (name, ", ".join(line)))
    for what, least in (("geometry", GEOMETRY), ("text", TEXT), ("placed", 0)):
        hit, total = pooled[what]
        print("pooled %s recall %d of %d (%.2f %%)" % (what, hit, total, 100.0 * hit / total if total else 100))
        if hit < least * total:
            faults.append("pooled %s recall %.2f %% is below %.1f %%" % (what, 100.0 * hit / total, 100 * least))
    for fault in faults:
        print("FAIL", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
