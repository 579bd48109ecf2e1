#!/usr/bin/python3
"""Writes two DXF files of large splines, made to the shape of real survey and site drawings, with ezdxf.

contours.dxf: a contour map, 1,100 splines of 20 fit points each (no control
points, as a survey program writes them), in millimetres at survey
coordinates (some 45 km east and 12 km north of the origin), each contour
meandering over 50 to 150 m, flat as a plan draws it; about 970 KB, no blocks.

large_splines.dxf: 1,600 cubic splines by control points (clamped uniform
knots) in model space, each 10 to 100 m across, over a site of 1 km; about
1 MB, which holds some 8 to 14 control points a spline.

Both are the same for the same seed. Run by hand:

  /usr/bin/python3 bench/make_survey_dxf.py FOLDER [--seed N]
  /usr/bin/python3 bench/spline_accuracy.py --tool build/bin/spline_landed FOLDER
"""

import argparse
import math
import os
import random

import ezdxf


def meander(rng, start, length, points, turn):
    """points points along a walk of about length, turning by up to turn radians a step."""
    x, y = start
    heading = rng.uniform(0, 2 * math.pi)
    step = length / (points - 1)
    out = [(x, y)]
    for _ in range(points - 1):
        heading += rng.gauss(0, turn)
        s = step * rng.uniform(0.7, 1.3)
        x, y = x + s * math.cos(heading), y + s * math.sin(heading)
        out.append((x, y))
    return out


def contours(path, rng, count=1100):
    doc = ezdxf.new("R2000")
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    east, north = 45_200_000.0, 12_300_000.0  # mm
    site = 1_500_000.0  # a 1.5 km sheet
    for _ in range(count):
        start = (east + rng.uniform(0, site), north + rng.uniform(0, site))
        fit = [(round(x, 1), round(y, 1)) for x, y in meander(rng, start, rng.uniform(50e3, 150e3), 20, 0.35)]
        msp.add_spline(fit_points=fit, dxfattribs={"layer": "CONTOUR"})
    doc.saveas(path)


def large_splines(path, rng, count=1600):
    doc = ezdxf.new("R2000")
    doc.units = ezdxf.units.MM
    msp = doc.modelspace()
    site = 1_000_000.0
    for _ in range(count):
        n = rng.randint(8, 14)
        start = (rng.uniform(0, site), rng.uniform(0, site))
        # A walk of n points whose hull spans some 10-100 m.
        length = rng.uniform(10e3, 100e3) * 1.5
        cps = [(round(x), round(y)) for x, y in meander(rng, start, length, n, 0.6)]
        msp.add_open_spline(cps, degree=3, dxfattribs={"layer": "SITE"})
    doc.saveas(path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("folder")
    ap.add_argument("--seed", type=int, default=65)
    a = ap.parse_args()
    os.makedirs(a.folder, exist_ok=True)
    contours(os.path.join(a.folder, "contours.dxf"), random.Random(a.seed))
    large_splines(os.path.join(a.folder, "large_splines.dxf"), random.Random(a.seed + 1))


if __name__ == "__main__":
    main()
