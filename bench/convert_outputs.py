#!/usr/bin/python3
"""Measures `korvo --convert` of large outputs against the goal that an output
of any size is written within 1 GB, in 5 s plus 1 s for each 100 MB it writes.

usage: convert_outputs.py KORVO FOLDER [--only NAME ...]

The files are made in FOLDER with ezdxf once (kept for later runs): 320,000
small and 250,000 large ellipses to PDF, 90,000 texts of 254 characters to
HP-GL (.PLT, some 3 GB in the stroke font), and lines of 1 MB and 100 MB to
PDF, all within an A3 sheet. Each is converted once from a fresh program
folder (the executable and what the build puts beside it), as a new user's
copy would; the output is removed after. The table gives the CPU time (user +
system), the peak resident memory, the output's size and whether the goal holds.
"""
import argparse
import math
import os
import shutil
import subprocess

from convert_vs_librecad import fresh_program_folder, lines, make, spot


def ellipses(n, lo, hi):
    def make(msp, rng):
        for _ in range(n):
            x, y = spot(rng)
            a, angle = rng.uniform(lo, hi), rng.uniform(0, math.pi)
            msp.add_ellipse((x, y), major_axis=(a * math.cos(angle), a * math.sin(angle)), ratio=rng.uniform(0.2, 0.9))
    return make


def texts(n, length):
    def make(msp, rng):
        letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
        for i in range(n):
            x, y = spot(rng)
            body = "T%06d " % i + "".join(rng.choice(letters) for _ in range(length - 8))
            msp.add_text(body, dxfattribs={"insert": (x, y), "height": 1.5})
    return make


FILES = [
    ("ellipses_small_320k", ellipses(320000, 0.5, 1.5), "pdf"),
    ("ellipses_large_250k", ellipses(250000, 50, 150), "pdf"),
    ("texts254_90k", texts(90000, 254), "plt"),
    ("lines_1mb", lines(6200), "pdf"),
    ("lines_100mb", lines(685000), "pdf"),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvo")
    parser.add_argument("folder")
    parser.add_argument("--only", nargs="*")
    args = parser.parse_args()
    os.makedirs(args.folder, exist_ok=True)
    print("| file | output | CPU | peak | goal CPU | goal holds |")
    print("|---|---|---|---|---|---|")
    for name, fill, form in FILES:
        if args.only and name not in args.only:
            continue
        dxf = os.path.join(args.folder, name + ".dxf")
        make(dxf, fill)
        program, korvo = fresh_program_folder(args.korvo, args.folder)
        out = os.path.join(args.folder, name + "." + form)
        child = subprocess.Popen([korvo, "--convert", dxf, out],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        cpu, peak = usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024
        size = os.path.getsize(out) if os.path.exists(out) else 0
        goal = 5 + size / 100e6
        holds = code == 0 and cpu <= goal and peak <= 1024
        print(f"| {name} | {size / 1e6:.1f} MB {form.upper()}{'' if code == 0 else f' (exit {code})'} | "
              f"{cpu:.2f} s | {peak:.0f} MB | {goal:.1f} s | {'yes' if holds else 'NO'} |", flush=True)
        shutil.rmtree(program)
        if os.path.exists(out):
            os.remove(out)


if __name__ == "__main__":
    main()
