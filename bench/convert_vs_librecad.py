#!/usr/bin/python3
"""Times `korvo --convert IN.dxf OUT.pdf` against LibreCAD's `librecad dxf2pdf -a`
on DXF files made with ezdxf, whole processes side by side.

usage: convert_vs_librecad.py KORVO FOLDER [--runs N] [--only NAME ...]

The files are made in FOLDER once (kept for later runs): 10k, 100k and 1M
lines, and 10k each of ellipses, splines, hatches and multi-line texts, all
within an A3 sheet at full size. Each converter runs N times per file (3 by
default); the table gives the median wall time of each and their ratio, and
how a converter failed when it did (exit code or signal).
"""
import argparse
import math
import os
import random
import statistics
import subprocess
import sys
import time

import ezdxf

SHEET = (10.0, 10.0, 410.0, 287.0)


def spot(rng):
    return rng.uniform(SHEET[0] + 5, SHEET[2] - 5), rng.uniform(SHEET[1] + 5, SHEET[3] - 5)


def lines(n):
    def make(msp, rng):
        for _ in range(n):
            x, y = spot(rng)
            msp.add_line((x, y), (x + rng.uniform(-5, 5), y + rng.uniform(-5, 5)))
    return make


def ellipses(msp, rng):
    for i in range(10000):
        x, y = spot(rng)
        a = rng.uniform(1, 4)
        angle = rng.uniform(0, math.pi)
        start, end = (0, math.tau) if i % 2 else (rng.uniform(0, 3), rng.uniform(3.5, 6))
        msp.add_ellipse((x, y), major_axis=(a * math.cos(angle), a * math.sin(angle)),
                        ratio=rng.uniform(0.2, 0.9), start_param=start, end_param=end)


def splines(msp, rng):
    for i in range(10000):
        x, y = spot(rng)
        points = [(x + 1.5 * k, y + rng.uniform(-2, 2)) for k in range(5)]
        if i % 2:
            msp.add_spline(points)
        else:
            msp.add_open_spline(points, degree=3)


def hatches(msp, rng):
    for _ in range(10000):
        x, y = spot(rng)
        w, h = rng.uniform(1, 4), rng.uniform(1, 4)
        hatch = msp.add_hatch()
        hatch.set_pattern_fill("ANSI31", scale=0.5)
        hatch.paths.add_polyline_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], is_closed=True)


def mtexts(msp, rng):
    for i in range(10000):
        x, y = spot(rng)
        msp.add_mtext(f"TEXT {i}\\PLINE TWO", dxfattribs={"insert": (x, y), "char_height": 1.5, "width": 30})


FILES = [
    ("lines_10k", lines(10000)),
    ("lines_100k", lines(100000)),
    ("lines_1m", lines(1000000)),
    ("ellipses_10k", ellipses),
    ("splines_10k", splines),
    ("hatches_10k", hatches),
    ("mtext_10k", mtexts),
]


def make(path, fill):
    if os.path.exists(path):
        return
    doc = ezdxf.new("R2000")
    fill(doc.modelspace(), random.Random(46))
    doc.saveas(path + ".part")
    os.replace(path + ".part", path)


def timed(command, env):
    """The wall time of a run, and how it failed (None when it did not)."""
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    if done.returncode < 0:
        return seconds, f"signal {-done.returncode}"
    return seconds, f"exit {done.returncode}" if done.returncode else None


def cell(runs):
    seconds = statistics.median(s for s, _ in runs)
    failures = {f for _, f in runs if f}
    return seconds, f"{seconds:.2f} s" + (f" ({', '.join(sorted(failures))})" if failures else "")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvo")
    parser.add_argument("folder")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print("| file | DXF size | korvo --convert | librecad dxf2pdf | ratio |")
    print("|---|---:|---:|---:|---:|")
    for name, fill in FILES:
        if args.only and name not in args.only:
            continue
        dxf = os.path.join(args.folder, name + ".dxf")
        make(dxf, fill)
        ours = [timed([args.korvo, "--convert", dxf, os.path.join(args.folder, name + "_korvo.pdf")], env)
                for _ in range(args.runs)]
        # Debian's LibreCAD leaves -o aside (it writes NAME.pdf beside the
        # file) and draws nothing at its default placement: -a fits the drawing.
        theirs = [timed(["librecad", "dxf2pdf", "-a", "-p", "420x297", dxf], env) for _ in range(args.runs)]
        (a, ours_text), (b, theirs_text) = cell(ours), cell(theirs)
        size = os.path.getsize(dxf) / 1e6
        print(f"| {name} | {size:.1f} MB | {ours_text} | {theirs_text} | {b / a:.1f}x |", flush=True)

if __name__ == "__main__":
    main()
