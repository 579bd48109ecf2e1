#!/usr/bin/python3
"""A fixed sample of the DXF recall sweep (bench/dxf_recall.py) as a test.

Real files of librecad-data, each chosen for a kind the imports bring, and the
files bench/make_dxf_corpus.py writes of the kinds both imports bring whole
(in R12, R2000 and R2018), go through both DXF imports and are judged against
ezdxf's decomposition as the sweep judges them: pooled geometry recall and
precision at least 99.5 %, text recall and placement at least 99 % in each
import, and no file below 90 % in either. Exits with 77 (skipped) when ezdxf
or librecad-data is missing.

  /usr/bin/python3 tests/files/dxf_recall_sample.py build/bin/dxf_recall
"""

import multiprocessing
import os
import sys
import tempfile

SKIPPED = 77
ROOT = "/usr/share/librecad/library"
SAMPLE = (
    "plan/architect/Table-coffee-E.dxf",  # ellipses alone
    "elektro/grounding/gr1.dxf",  # elliptic arcs whose start parameter lies above their end
    "elektro/motor/gen1.dxf",  # elliptic arcs beside circles and lines
    "plan/air_water/aw19.dxf",  # hatches of edge loops with arcs
    "elektro/grounding/point.dxf",  # hatches inside circles
    "plan/vegetation/v29.dxf",  # hatches with islands
    "misc/a3.dxf",  # a pattern hatch; multi-line texts with formatting codes
    "kinetics/kin39.dxf",  # splines
    "plan/air_water/aw21.dxf",  # a spline beside arcs
    "elektro/opto/ve16.dxf",  # arcs in mirrored inserts of unequal scales
    "elektro/electro-vacuum-iso/Valve-ECF80.dxf",  # multi-line texts
    "plan/architect/Complete-Lib-V.dxf",  # inserts, texts, an image left out
    "block/blk1.dxf",  # polyline bulges
    "elektro/transformer/at2.dxf",  # points
)
# The generated files held: their groups of kinds and versions.
GROUPS = ("curves", "splines", "polylines", "fills", "hatches", "texts", "below", "mlines")
VERSIONS = ("R12", "R2000", "R2018")
LEAST = {"geometry": 0.995, "precision": 0.995, "text": 0.99, "placement": 0.99}
FILE = 0.9


def main():
    try:
        import ezdxf  # noqa: F401  the judge
    except ImportError:
        print("skipped: this python3 has no ezdxf (Debian's python3-ezdxf)")
        return SKIPPED
    files = [os.path.join(ROOT, f) for f in SAMPLE]
    missing = [f for f in files if not os.path.isfile(f)]
    if missing:
        print("skipped: librecad-data is not installed (%s)" % missing[0])
        return SKIPPED
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench"))
    import dxf_recall
    import make_dxf_corpus

    tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as corpus:
        generated = make_dxf_corpus.write(corpus, VERSIONS, [g for g in make_dxf_corpus.GROUPS
                                                             if g.__name__ in GROUPS])
        with multiprocessing.Pool(min(4, os.cpu_count() or 1)) as pool:
            results = pool.map(dxf_recall.measure, [(tool, f) for f in files + generated], chunksize=1)

    faults = []
    for which in dxf_recall.IMPORTS:
        pooled = {what: [0, 0] for what in LEAST}
        for res in results:
            name = os.path.basename(res["file"])
            r = res.get(which)
            if r is None:
                faults.append("%s: ezdxf cannot read it: %s" % (name, res.get("error")))
                continue
            if "failure" in r:
                faults.append("%s %s: %s" % (which, name, r["failure"]))
            for what, table in (("geometry", r["geo"]), ("precision", r["ink"]), ("text", r["txt"]),
                                ("placement", r["place"])):
                hit, total = sum(h for h, _ in table.values()), sum(n for _, n in table.values())
                pooled[what][0] += hit
                pooled[what][1] += total
                if total and hit < FILE * total:
                    short = ", ".join("%s %d of %d" % (k, n - h, n) for k, (h, n) in sorted(table.items()) if h < n)
                    faults.append("%s %s: %s %.2f %% (short: %s; told %s)" % (
                        which, name, what, 100.0 * hit / total, short, r["left"] or "nothing"))
        for what, least in LEAST.items():
            hit, total = pooled[what]
            print("%s: %s %d of %d" % (which, what, hit, total))
            if hit < least * total:
                faults.append("%s: pooled %s %.2f %% is below %.1f %%" % (which, what, 100.0 * hit / total, 100 * least))
    for fault in faults:
        print("FAIL", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
