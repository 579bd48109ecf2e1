#!/usr/bin/python3
"""DXF recall sweep: how much of each DXF file the two DXF imports bring in, and how much of what they
bring lies on the file's drawing.

For every DXF file below a folder, ezdxf decomposes model space (blocks and
dimensions exploded) into simple entities; points sampled along every figure
count as recalled when they lie on the drawing that an import made of the
file (within a tolerance), and the texts of the decomposition as recalled when
the import's notes hold them. Precision turns recall round: points sampled
along the ink the import made, per kind of its elements, count when they lie
on ezdxf's decomposition within the same tolerance. A text (TEXT, ATTRIB,
ATTDEF, and an MTEXT's line where its attachment point fixes it: a text of one
line, or the first line of one attached at its top) counts as placed when a
note holding it runs along the text's base line and has, at the point of its
box that the text's justification names, the alignment point the file gives
as ezdxf reads it (aligned and fit texts the middle of their two points),
within the tolerance and the note record's single precision. Both imports run through bench's dxf_recall
program, a process per file and import.

Prints per-kind tables (points, texts and placed texts, recalled and all;
imported ink on the reference and all), pooled figures, and the files below
90 % with the kinds they lose or add most and what the import itself said it
left out. Run by hand with Debian's python3 (it has ezdxf):

  /usr/bin/python3 bench/dxf_recall.py --tool build/bin/dxf_recall [--root DIR] [--jobs N]
      [--sample N] [--json OUT]

--sample N takes every k-th file so that N files are read; exit status 0
unless a file made the tool crash or hang.
"""

import argparse
import collections
import itertools
import json
import math
import multiprocessing
import os
import re
import subprocess
import sys
import unicodedata

import ezdxf
from ezdxf import disassemble, path, recover
from ezdxf.render import hatching

IMPORTS = ("viewer", "rescue")
# Kinds that stay out by design: unbounded lines, pictures, masks, 3D bodies, views.
EXCLUDED = {"XLINE", "RAY", "IMAGE", "WIPEOUT", "3DSOLID", "REGION", "BODY", "SURFACE", "VIEWPORT",
            "MESH", "OLE2FRAME", "ACAD_PROXY_ENTITY", "UNDERLAY", "PDFUNDERLAY"}
TEXT_KINDS = {"TEXT", "MTEXT", "ATTRIB", "ATTDEF"}
MAX_POINTS = 20000  # samples per file at most
TOOL_SECONDS = 120


def unicode_escapes(s):
    r"""A string's "\U+XXXX" escapes as their characters, of either case of hex digits."""
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda m: chr(int(m.group(1), 16)), s)


# This ezdxf takes an escape of small hex digits for no number and gives up the file.
recover.decode_dxf_unicode = unicode_escapes


def text_key(s):
    """A text as both sides can hold it: Shift-JIS characters, no blanks, one diameter sign."""
    # This ezdxf leaves an MTEXT's non-breaking space "\~" in its plain text.
    s = unicodedata.normalize("NFKC", s.replace("\\~", " "))
    # This ezdxf leaves a text's "\U+XXXX" escapes as they are.
    s = unicode_escapes(s)
    out = []
    for ch in s:
        if ch.isspace() or ch == "\x00":
            continue
        if ch in "ØøΦφ⌀∅":
            ch = "φ"
        try:
            ch.encode("cp932")
        except UnicodeEncodeError:
            ch = "・"
        out.append(ch)
    return "".join(out)


def figure_paths(e):
    """Polylines (lists of (x, y)) of an entity of the decomposition, or None when it has no figure."""
    t = e.dxftype()
    if t == "POINT":
        p = e.dxf.location
        return [[(p.x, p.y)]]
    if t == "HATCH":
        try:
            if e.dxf.solid_fill:
                raise ValueError
            lines = []
            pattern = hatching.hatch_entity(e)
            if e.ocs().transform:
                # This ezdxf yields each line of a hatch seen from below also as it lies in the hatch's plane.
                pattern = itertools.islice(pattern, 0, None, 2)
            for n, (a, b) in enumerate(pattern):
                lines.append([(a.x, a.y), (b.x, b.y)])
                if n > 20000:
                    break
            if lines:
                return lines
        except Exception:
            pass
        polys = []
        for p in path.from_hatch(e):
            polys.append([(v.x, v.y) for v in p.flattening(0.001)])
        return polys
    if t == "ELLIPSE" and abs(math.remainder(e.dxf.end_param - e.dxf.start_param, math.tau)) < 1e-9:
        # This ezdxf takes a whole ellipse of an insert for one of no length.
        e.dxf.start_param, e.dxf.end_param = 0, math.tau
    if t in ("ARC", "CIRCLE", "ELLIPSE"):
        # Their own flattening lies on the true figure; a path's Bezier
        # curves stray from a large circle by hundredths.
        pts = [(v.x, v.y) for v in e.flattening(0.001)]
        if pts:
            return [pts]
    p = path.make_path(e)
    pts = [(v.x, v.y) for v in p.flattening(0.001)] if len(p) else [(p.start.x, p.start.y)]
    return [pts]


# The share of a text's box (along its base line, up) at its alignment point.
SHARES = {"LEFT": (0, 0), "CENTER": (.5, 0), "RIGHT": (1, 0), "MIDDLE": (.5, .5),
          "BOTTOM_LEFT": (0, 0), "BOTTOM_CENTER": (.5, 0), "BOTTOM_RIGHT": (1, 0),
          "MIDDLE_LEFT": (0, .5), "MIDDLE_CENTER": (.5, .5), "MIDDLE_RIGHT": (1, .5),
          "TOP_LEFT": (0, 1), "TOP_CENTER": (.5, 1), "TOP_RIGHT": (1, 1)}


def placement(e):
    """Where a single-line text stands: (alignment point, share along, share up, direction, up, height), in
    the drawing's coordinates; aligned and fit texts by the middle of their base line."""
    ocs = e.ocs()
    align, p1, p2 = e.get_placement()
    p1 = ocs.to_wcs(p1)
    u = ocs.to_wcs(ezdxf.math.Vec3.from_deg_angle(e.dxf.rotation))
    v = ocs.to_wcs(ezdxf.math.Vec3.from_deg_angle(e.dxf.rotation + 90))
    # Generated backward it runs the other way, upside down its up turns.
    generation = e.dxf.get("text_generation_flag", 0)
    if generation & 2:
        u = -u
    if generation & 4:
        v = -v
    h = e.dxf.get("height", 2.5)
    if p2 is None:
        fx, fy = SHARES.get(align.name, (0, 0))
        return (p1.x, p1.y), fx, fy, (u.x, u.y), (v.x, v.y), h
    p2 = ocs.to_wcs(p2)
    d = p2 - p1
    if d.magnitude > 0:
        side = 1 if d.x * v.y - d.y * v.x > 0 else -1
        u = d.normalize()
        v = ezdxf.math.Vec3(-side * u.y, side * u.x, 0)
    m = p1.lerp(p2)
    return (m.x, m.y), .5, 0, (u.x, u.y), (v.x, v.y), h


def mtext_placement(e, lines):
    """Where the line of a multi-line text that its attachment point fixes stands, as placement gives it, and
    which line that is: the only one, or the first of a text attached at its top; None for the others."""
    attachment = e.dxf.get("attachment_point", 1)
    row, column = divmod(attachment - 1, 3)
    if len(lines) != 1 and row != 0:
        return None
    ucs = e.ucs()
    p, u, v = ucs.origin, ucs.ux, ucs.uy
    return (0, ((p.x, p.y), column / 2, 1 - row / 2, (u.x, u.y), (v.x, v.y), e.dxf.get("char_height", 2.5)))


def expected(doc):
    """Per kind: polylines, texts and single-line texts' placements (key, placement) of the decomposition
    of model space; and the kinds passed over."""
    figures = collections.defaultdict(list)
    texts = collections.defaultdict(list)
    placed = collections.defaultdict(list)
    excluded = collections.Counter()
    for e in disassemble.recursive_decompose(doc.modelspace()):
        t = e.dxftype()
        if t in EXCLUDED:
            excluded[t] += 1
            continue
        if t in TEXT_KINDS:
            try:
                # A definition outside a block shows its tag.
                lines = (e.plain_text(split=True) if t == "MTEXT" else [e.dxf.tag] if t == "ATTDEF"
                         else [e.plain_text()])
            except Exception:
                lines = [e.dxf.get("text", "")]
            try:
                fixed = mtext_placement(e, lines) if t == "MTEXT" else (0, placement(e))
            except Exception:
                fixed = None
            for n, line in enumerate(lines):
                k = text_key(line)
                if k:
                    texts[t].append(k)
                    if fixed and fixed[0] == n:
                        placed[t].append((k, fixed[1]))
            continue
        try:
            polys = figure_paths(e)
        except Exception:
            polys = None
        if not polys:
            excluded[t + " (no figure)"] += 1
            continue
        figures[t].extend(polys)
    return figures, texts, placed, excluded


def along_strokes(poly, step):
    """Points about a step apart along one polyline of two points or more, the first half a step in (ends are
    where figures meet), each with the stroke (a, b) it lies on; and whether the polyline's end lies more than
    half a step past the last of them."""
    samples = []
    carry = step / 2
    for a, b in zip(poly, poly[1:]):
        d = math.dist(a, b)
        while carry <= d:
            f = carry / d
            samples.append(((a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f), (a, b)))
            carry += step
        carry -= d
    return samples, carry > step / 2


def along(polys, step):
    """Points about a step apart along polylines (along_strokes); a polyline shorter than that gives its end, a
    single point itself."""
    pts = []
    for poly in polys:
        if len(poly) == 1:
            pts.append(poly[0])
            continue
        samples, end_apart = along_strokes(poly, step)
        pts.extend(point for point, _ in samples)
        if len(pts) == 0 or end_apart:
            pts.append(poly[-1])
    return pts


def length(polys):
    return sum(math.dist(a, b) for poly in polys for a, b in zip(poly, poly[1:]))


def spacing(figures):
    """The diagonal of the figures' extents and the step between points along them: at most MAX_POINTS
    points in all, none closer than a 2000th of the diagonal."""
    xs = [x for polys in figures.values() for poly in polys for x, _ in poly]
    ys = [y for polys in figures.values() for poly in polys for _, y in poly]
    if not xs:
        return 0.0, 0.0
    diag = math.hypot(max(xs) - min(xs), max(ys) - min(ys))
    total = sum(length(polys) for polys in figures.values())
    return diag, max(diag / 2000, total / MAX_POINTS, 1e-9)


def samples(figures):
    """Points along the figures, per kind, a step of spacing apart, and the figures' diagonal."""
    diag, step = spacing(figures)
    return {kind: along(polys, step) for kind, polys in figures.items()} if step else {}, diag


def strokes(segments):
    """Segments joined into polylines where one starts at the end of the one before."""
    polys = []
    for x1, y1, x2, y2 in segments:
        if polys and polys[-1][-1] == (x1, y1) and (x1, y1) != (x2, y2):
            polys[-1].append((x2, y2))
        else:
            polys.append([(x1, y1)] if (x1, y1) == (x2, y2) else [(x1, y1), (x2, y2)])
    return polys


class Grid:
    """Imported strokes in square cells, for the nearest-stroke test of a point."""

    def __init__(self, segments, cell):
        self.cell = cell
        self.cells = collections.defaultdict(list)
        for s in segments:
            x1, y1, x2, y2 = s
            n = int(math.hypot(x2 - x1, y2 - y1) / (cell / 2)) + 1
            if n > 100000:
                n = 100000
            seen = set()
            for i in range(n + 1):
                f = i / n
                key = (math.floor((x1 + (x2 - x1) * f) / cell), math.floor((y1 + (y2 - y1) * f) / cell))
                if key not in seen:
                    seen.add(key)
                    self.cells[key].append(s)

    def near(self, x, y, tol):
        cx, cy = math.floor(x / self.cell), math.floor(y / self.cell)
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for x1, y1, x2, y2 in self.cells.get((cx + dx, cy + dy), ()):
                    vx, vy = x2 - x1, y2 - y1
                    ll = vx * vx + vy * vy
                    t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x1) * vx + (y - y1) * vy) / ll))
                    if math.hypot(x1 + vx * t - x, y1 + vy * t - y) <= tol:
                        return True
        return False


def reference_grid(figures, cell):
    """ezdxf's figures as a grid of their strokes, a point a stroke of no length."""
    segments = []
    for polys in figures.values():
        for poly in polys:
            if len(poly) == 1:
                segments.append(poly[0] + poly[0])
            segments.extend(a + b for a, b in zip(poly, poly[1:]))
    return Grid(segments, cell)


def precision(ink, reference, step, tol):
    """Per kind of the import's elements, [on the reference, all] of points along the ink it made, a step
    apart (farther where the ink is longer than MAX_POINTS steps)."""
    polys = {kind: strokes(s) for kind, s in ink.items()}
    step = max(step, sum(length(p) for p in polys.values()) / MAX_POINTS, 1e-9)
    out = {}
    for kind, p in polys.items():
        pts = along(p, step)
        out[kind] = [sum(1 for x, y in pts if reference.near(x, y, tol)), len(pts)]
    return out


def run_import(tool, which, file, ink=None):
    """What an import made of a file: its strokes and point marks (x1, y1, x2, y2), its notes by text key,
    each note's placement (x, y, angle, height, characters) by key, what it said it left out, and its end
    line; with ink, the strokes go there too by the kind of element that drew them. Or None and the failure."""
    try:
        r = subprocess.run([tool, which, file], capture_output=True, timeout=TOOL_SECONDS,
                           env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    except subprocess.TimeoutExpired:
        return None, "hang"
    if r.returncode != 0:
        return None, "crash %d" % r.returncode
    segments, notes, left, end = [], collections.Counter(), {}, ""
    middles = collections.defaultdict(list)  # by text key: (x, y, angle, height, characters) of each note
    text = ""
    drawn = segments if ink is None else ink.setdefault("?", [])
    for line in r.stdout.decode("utf-8", "replace").splitlines():
        tag, _, rest = line.partition(" ")
        if tag == "S" or tag == "P":
            v = tuple(float(v) for v in rest.split())
            s = v if tag == "S" else v + v
            segments.append(s)
            if ink is not None:
                drawn.append(s)
        elif tag == "K":
            if ink is not None:
                drawn = ink.setdefault(rest, [])
        elif tag == "T":
            text = rest
            notes[text_key(rest)] += 1
        elif tag == "A":
            middles[text_key(text)].append(tuple(float(v) for v in rest.split()) + (len(text),))
        elif tag == "L":
            kind, _, n = rest.rpartition(" ")
            left[kind] = int(n)
        elif tag == "E":
            end = rest
    if ink is not None and not ink.get("?"):
        ink.pop("?", None)
    return (segments, notes, middles, left, end), None


# How far a note's base line may turn from the text's, as a sine.
TURN = 1e-3


def is_placed(place, notes, tol):
    """Whether one of the notes (taken off when it is) runs along the text's base line (either way) and has
    the text's alignment point where the text's justification puts it on the note's box: its characters'
    square cells from its start, read in the note's own direction (a readable note of a mirrored text runs
    the other way or hangs the other side)."""
    (px, py), fx, fy, (ux, uy), (vx, vy), _ = place
    for i, (x, y, a, nh, n) in enumerate(notes):
        cx, cy = math.cos(a), math.sin(a)
        if abs(cx * uy - cy * ux) > TURN:
            continue
        gx = fx if cx * ux + cy * uy >= 0 else 1 - fx
        gy = fy if -cy * vx + cx * vy >= 0 else 1 - fy
        w = n * nh
        ax = x + gx * w * cx - gy * nh * cy
        ay = y + gx * w * cy + gy * nh * cx
        # A note keeps its numbers in single precision.
        if math.hypot(ax - px, ay - py) <= tol + (abs(x) + abs(y) + w) * 2 ** -22:
            del notes[i]
            return True
    return False


def text_recall(texts, placed, notes, middles, tol):
    """Per kind, [found, all] of the texts among the import's notes (each note found once), and [placed, all]
    of the single-line texts."""
    found, place = {}, {}
    for kind, kt in texts.items():
        hit = 0
        for k in kt:
            if notes[k] > 0:
                notes[k] -= 1
                hit += 1
        found[kind] = [hit, len(kt)]
    for kind, kp in placed.items():
        place[kind] = [sum(1 for k, p in kp if is_placed(p, middles.get(k, []), tol)), len(kp)]
    return found, place


def measure(args):
    tool, file = args
    result = {"file": file}
    try:
        doc, _ = recover.readfile(file)
        figures, texts, placed, excluded = expected(doc)
    except Exception as exc:  # ezdxf cannot read it: nothing to measure
        result["error"] = "ezdxf: %s" % exc
        return result
    diag, step = spacing(figures)
    pts = {kind: along(polys, step) for kind, polys in figures.items()} if step else {}
    tol = max(0.01, diag * 2e-5)
    cell = max(tol * 2, diag / 512, 1e-6)
    reference = reference_grid(figures, cell)
    result["excluded"] = dict(excluded)
    for which in IMPORTS:
        ink = {}
        got, failure = run_import(tool, which, file, ink)
        r = {"geo": {}, "txt": {}, "place": {}, "ink": {}}
        if failure:
            r["failure"] = failure
            segments, notes, middles, r["left"], r["end"] = [], collections.Counter(), {}, {}, failure
        else:
            segments, notes, middles, r["left"], r["end"] = got
        grid = Grid(segments, cell)
        r["ink"] = precision(ink, reference, step, tol)
        for kind, kp in pts.items():
            r["geo"][kind] = [sum(1 for x, y in kp if grid.near(x, y, tol)), len(kp)]
        r["txt"], r["place"] = text_recall(texts, placed, notes, middles, tol)
        result[which] = r
    return result


def pct(hit, total):
    return "%6.2f%%" % (100.0 * hit / total) if total else "      -"


def print_table(out, heads, rows, measure="recall"):
    """Per kind and pooled: counted, all, their share."""
    print("%-14s %10s %10s %9s" % (heads + (measure,)), file=out)
    for kind in sorted(rows):
        h, n = rows[kind]
        print("%-14s %10d %10d %9s" % (kind, h, n, pct(h, n)), file=out)
    h, n = sum(v[0] for v in rows.values()), sum(v[1] for v in rows.values())
    print("%-14s %10d %10d %9s" % ("pooled", h, n, pct(h, n)), file=out)


def share(table):
    """The pooled share of a per-kind table, 1 when it counts nothing."""
    h, n = sum(h for h, _ in table.values()), sum(n for _, n in table.values())
    return h / n if n else 1.0


def report(results, out, root="/usr/share/librecad"):
    for which in IMPORTS:
        geo, txt, place, ink = (collections.defaultdict(lambda: [0, 0]) for _ in range(4))
        low, failures = [], []
        for res in results:
            r = res.get(which)
            if r is None:
                continue
            if "failure" in r:
                failures.append((res["file"], r["failure"]))
            for table, dst in ((r["geo"], geo), (r["txt"], txt), (r.get("place", {}), place),
                               (r.get("ink", {}), ink)):
                for kind, (h, n) in table.items():
                    dst[kind][0] += h
                    dst[kind][1] += n
            g, t, p = share(r["geo"]), share(r["txt"]), share(r.get("ink", {}))
            if g < 0.9 or t < 0.9 or p < 0.9:
                lost = sorted(((n - h, k) for k, (h, n) in list(r["geo"].items()) + list(r["txt"].items()) if n > h),
                              reverse=True)[:3]
                added = sorted(((n - h, k) for k, (h, n) in r.get("ink", {}).items() if n > h), reverse=True)[:3]
                low.append((min(g, t, p), res["file"], g, t, p, lost, added, r["left"], r["end"]))
        print("== %s: %d files" % ("DXF読込み (viewer)" if which == "viewer" else "DXF救済読込み (cadkit)",
                                   sum(1 for res in results if which in res)), file=out)
        print_table(out, ("geometry", "recalled", "points"), geo)
        print_table(out, ("ink", "on file", "points"), ink, "precision")
        print_table(out, ("text", "found", "texts"), txt)
        print_table(out, ("placement", "placed", "texts"), place, "placed")
        print("files below 90%%: %d" % len(low), file=out)
        for _, file, g, t, p, lost, added, left, end in sorted(low)[:40]:
            print("  %s  geometry %s text %s precision %s  lost: %s  adds: %s  told: %s%s" % (
                os.path.relpath(file, root), pct(g, 1), pct(t, 1), pct(p, 1),
                ", ".join("%s %d" % (k, m) for m, k in lost) or "-",
                ", ".join("%s %d" % (k, m) for m, k in added) or "-",
                ", ".join("%s %d" % kv for kv in sorted(left.items())) or "-",
                "  [%s]" % end.split("|", 1)[1] if "|" in end and end.split("|", 1)[1] else ""), file=out)
        for file, failure in failures:
            print("  FAILED %s: %s" % (file, failure), file=out)
        print(file=out)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True)
    ap.add_argument("--root", default="/usr/share/librecad/library")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--sample", type=int, default=0)
    ap.add_argument("--json")
    a = ap.parse_args()
    files = sorted(os.path.join(d, f) for d, _, fs in os.walk(a.root) for f in fs if f.lower().endswith(".dxf"))
    if a.sample and len(files) > a.sample:
        stride = len(files) / a.sample
        files = [files[int(i * stride)] for i in range(a.sample)]
    tool = os.path.abspath(a.tool)
    with multiprocessing.Pool(a.jobs) as pool:
        results = pool.map(measure, [(tool, f) for f in files], chunksize=1)
    errors = [r for r in results if "error" in r]
    for r in errors:
        print("ezdxf cannot read %s: %s" % (r["file"], r["error"]))
    report([r for r in results if "error" not in r], sys.stdout, a.root)
    if a.json:
        with open(a.json, "w") as f:
            json.dump(results, f)
    failed = any("failure" in r.get(w, {}) for r in results for w in IMPORTS)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
