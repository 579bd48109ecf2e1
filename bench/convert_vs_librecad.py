#!/usr/bin/python3
"""Measures `korvo --convert IN.dxf OUT.pdf` against LibreCAD's `librecad dxf2pdf -a`
on DXF files made with ezdxf, whole processes, in CPU time and peak memory.

usage: convert_vs_librecad.py KORVO FOLDER [--runs N] [--only NAME ...] [--keep]

The files are made in FOLDER once (kept for later runs): 10k, 100k and 1M
lines, 10k each of ellipses, splines (fit-point and control-point ones mixed),
fit-point-only and control-point-only splines, pattern hatches, solid hatches,
multi-line texts and single-line texts, all within an A3 sheet at full size,
and one line alone (the cost of a start).

Each run converts the file with both programs, one after the other, the first
alternating run by run, so that a load on the machine falls on both alike.
korvo runs as a new user's copy would: from a fresh program folder, a copy of
the executable's own folder as the build makes it (the executable, its plotter
definitions and the parts it ships) without the settings file and the folders
a first start makes, so that no setting of the build's folder counts; one
folder a file. Each program first converts the file once unmeasured: korvo's
first start (its folders, the shipped parts it installs) is then behind it,
as LibreCAD's first start (its settings) is, and both find the file cached.
Every PDF written is checked: it exists, is not empty and passes `qpdf --check`.

The table gives, per file, the median CPU time (user + system) of each program
over N runs (3 by default), their ratio and the largest peak resident memory
of each. A program that failed in any run (a crash, an exit code, or a PDF that
fails the check) has that failure in its cell in place of a time, and the ratio
names it instead of comparing: a crash's time is no measure of the work.
"""
import argparse
import math
import os
import random
import shutil
import signal
import statistics
import subprocess
import tempfile

import ezdxf

SHEET = (10.0, 10.0, 410.0, 287.0)
# What the build puts beside the executable; the first start makes the rest.
BUILT = ("korvo-convert", "PLOTTER", "SHIPPED")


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


def splines(kinds):
    """10k splines of five points each; kinds says which: "fit", "control" or both, taking turns."""
    def make(msp, rng):
        for i in range(10000):
            x, y = spot(rng)
            points = [(x + 1.5 * k, y + rng.uniform(-2, 2)) for k in range(5)]
            if kinds[i % len(kinds)] == "fit":
                msp.add_spline(points)
            else:
                msp.add_open_spline(points, degree=3)
    return make


def hatches(solid):
    def make(msp, rng):
        for _ in range(10000):
            x, y = spot(rng)
            w, h = rng.uniform(1, 4), rng.uniform(1, 4)
            hatch = msp.add_hatch(color=rng.randint(1, 7))
            if solid:
                hatch.set_solid_fill(color=rng.randint(1, 7))
            else:
                hatch.set_pattern_fill("ANSI31", scale=0.5)
            hatch.paths.add_polyline_path([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], is_closed=True)
    return make


def mtexts(msp, rng):
    for i in range(10000):
        x, y = spot(rng)
        msp.add_mtext(f"TEXT {i}\\PLINE TWO", dxfattribs={"insert": (x, y), "char_height": 1.5, "width": 30})


def texts(msp, rng):
    for i in range(10000):
        x, y = spot(rng)
        msp.add_text(f"TEXT {i} LINE", dxfattribs={"insert": (x, y), "height": 1.5,
                                                   "rotation": rng.choice((0, 0, 90, 30))})


FILES = [
    ("line_1", lines(1)),
    ("lines_10k", lines(10000)),
    ("lines_100k", lines(100000)),
    ("lines_1m", lines(1000000)),
    ("ellipses_10k", ellipses),
    ("splines_10k", splines(("fit", "control"))),
    ("fit_splines_10k", splines(("fit",))),
    ("control_splines_10k", splines(("control",))),
    ("hatches_10k", hatches(solid=False)),
    ("solid_hatches_10k", hatches(solid=True)),
    ("mtext_10k", mtexts),
    ("text_10k", texts),
]


def make(path, fill):
    if os.path.exists(path):
        return
    doc = ezdxf.new("R2000")
    fill(doc.modelspace(), random.Random(46))
    doc.saveas(path + ".part")
    os.replace(path + ".part", path)


def fresh_program_folder(korvo, parent):
    """A new user's copy of the program, the executable and what the build puts beside it; and the executable's path."""
    folder = tempfile.mkdtemp(prefix="korvo-", dir=parent)
    shutil.copy2(korvo, folder)
    for name in BUILT:
        source = os.path.join(os.path.dirname(korvo), name)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(folder, name))
        elif os.path.isfile(source):
            shutil.copy2(source, folder)
    return folder, os.path.join(folder, os.path.basename(korvo))


def pdf_fault(path):
    """Why the PDF is not sound, or None."""
    if not os.path.isfile(path):
        return "no PDF"
    if os.path.getsize(path) == 0:
        return "empty PDF"
    if subprocess.run(["qpdf", "--check", path], stdout=subprocess.DEVNULL,
                      stderr=subprocess.DEVNULL).returncode:
        return "qpdf --check fails"
    return None


def measured(command, env, pdf):
    """CPU seconds (user + system), peak resident MB and the fault of one run (None when it wrote a sound PDF)."""
    if os.path.exists(pdf):
        os.remove(pdf)
    child = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    cpu = usage.ru_utime + usage.ru_stime
    peak = usage.ru_maxrss / 1024
    if child.returncode < 0:
        return cpu, peak, f"crash ({signal.Signals(-child.returncode).name})"
    if child.returncode:
        return cpu, peak, f"exit {child.returncode}"
    return cpu, peak, pdf_fault(pdf)


def cell(runs):
    """The median CPU seconds (None when a run failed), the largest peak and the cell's text."""
    faults = sorted({f for _, _, f in runs if f})
    peak = max(p for _, p, _ in runs)
    if faults:
        return None, peak, ", ".join(faults)
    cpu = statistics.median(c for c, _, _ in runs)
    return cpu, peak, f"{cpu:.2f} s"


def ratio(ours, theirs):
    """LibreCAD's CPU time over korvo's, or what failed; ours and theirs are cells."""
    failed = [f"{name} {text}" for name, (cpu, _, text) in (("korvo", ours), ("LibreCAD", theirs)) if cpu is None]
    return "; ".join(failed) if failed else f"{theirs[0] / ours[0]:.1f}x"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvo")
    parser.add_argument("folder")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", nargs="*")
    parser.add_argument("--keep", action="store_true", help="keep the PDFs written")
    args = parser.parse_args()
    korvo = os.path.abspath(args.korvo)
    os.makedirs(args.folder, exist_ok=True)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    print("| file | DXF size | korvo CPU | LibreCAD CPU | ratio | korvo peak | LibreCAD peak |")
    print("|---|---:|---:|---:|---:|---:|---:|")
    with tempfile.TemporaryDirectory(prefix="convert-vs-librecad-") as scratch:
        for name, fill in FILES:
            if args.only and name not in args.only:
                continue
            dxf = os.path.join(args.folder, name + ".dxf")
            make(dxf, fill)
            ours_pdf = os.path.join(args.folder, name + "_korvo.pdf")
            # Debian's LibreCAD leaves -o aside (it writes NAME.pdf beside the
            # file) and draws nothing at its default placement: -a fits the drawing.
            theirs_pdf = os.path.join(args.folder, name + ".pdf")
            folder, program = fresh_program_folder(korvo, scratch)
            ours_command = [program, "--convert", dxf, ours_pdf]
            theirs_command = ["librecad", "dxf2pdf", "-a", "-p", "420x297", dxf]
            ours, theirs = [], []
            measured(ours_command, env, ours_pdf)
            measured(theirs_command, env, theirs_pdf)
            for run in range(args.runs):
                korvo_run = lambda: ours.append(measured(ours_command, env, ours_pdf))
                librecad_run = lambda: theirs.append(measured(theirs_command, env, theirs_pdf))
                for step in ((korvo_run, librecad_run) if run % 2 == 0 else (librecad_run, korvo_run)):
                    step()
            shutil.rmtree(folder)
            if not args.keep:
                for pdf in (ours_pdf, theirs_pdf):
                    if os.path.exists(pdf):
                        os.remove(pdf)
            ours, theirs = cell(ours), cell(theirs)
            size = os.path.getsize(dxf) / 1e6
            print(f"| {name} | {size:.2f} MB | {ours[2]} | {theirs[2]} | {ratio(ours, theirs)} | "
                  f"{ours[1]:.0f} MB | {theirs[1]:.0f} MB |", flush=True)


if __name__ == "__main__":
    main()
