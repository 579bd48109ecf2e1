#!/usr/bin/python3
"""Converts copies of one wide spline turned step by step, in both orders, and counts what lands.

usage: turned_copies.py KORVO FOLDER [--copies N ...] [--memory M] [--runs R]

A block of one spline of 40 control points, 3,900 wide, is inserted N times
at the origin, turned from 0 to 45 degrees in even steps ("rising": each copy's
extent a little less than the last one's) and from 45 to 0 ("falling"); the
files are made with ezdxf in FOLDER. Each is converted by `KORVO --convert
IN OUT.dxf`, timed by /usr/bin/time, from a fresh program folder (its
Korvo6.ini setting Memory where --memory is given), and the table gives per
file the median CPU time (user + system) over R runs, the peak resident
memory, the exit status, the first line of what the program said on stderr
and the LINE and SPLINE entities of the DXF written, counted with ezdxf. A
file's two orders land the same figures, so their counts should agree.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import tempfile

import ezdxf

from convert_vs_librecad import fresh_program_folder

WIDTH = 3900.0
POINTS = 40


def make(path, copies, rising):
    if os.path.exists(path):
        return
    doc = ezdxf.new("R2000")
    rng = random.Random(77)
    block = doc.blocks.new("WIDE")
    block.add_open_spline([(WIDTH * k / (POINTS - 1), rng.uniform(-150, 150)) for k in range(POINTS)], degree=3)
    msp = doc.modelspace()
    for i in range(copies):
        step = i if rising else copies - 1 - i
        msp.add_blockref("WIDE", (0, 0), dxfattribs={"rotation": 45.0 * step / max(1, copies - 1)})
    doc.saveas(path + ".part")
    os.replace(path + ".part", path)


def convert(program, env, dxf, out):
    """CPU seconds, peak resident MB, exit status and the first line said, by /usr/bin/time: a child of this
    process would start from its resident memory (ezdxf's reads)."""
    if os.path.exists(out):
        os.remove(out)
    with tempfile.NamedTemporaryFile("r") as times:
        run = subprocess.run(["/usr/bin/time", "-f", "%U %S %M", "-o", times.name, program, "--convert", dxf, out],
                             env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        user, system, peak = times.read().split()[-3:]
    said = run.stderr.decode("utf-8", "replace").strip()
    return float(user) + float(system), int(peak) / 1024, run.returncode, said.splitlines()[0] if said else ""


def counts(out):
    if not os.path.exists(out):
        return "-", "-"
    msp = ezdxf.readfile(out).modelspace()
    return len(msp.query("LINE")), len(msp.query("SPLINE"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("korvo")
    parser.add_argument("folder")
    parser.add_argument("--copies", type=int, nargs="*", default=[200, 2000])
    parser.add_argument("--memory", type=int)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    korvo = os.path.abspath(args.korvo)
    os.makedirs(args.folder, exist_ok=True)
    runtime = tempfile.mkdtemp(prefix="turned-copies-runtime-")
    os.chmod(runtime, 0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_RUNTIME_DIR=runtime)
    print("| file | Memory | CPU | peak | exit | said | lines | splines |")
    print("|---|---:|---:|---:|---:|---|---:|---:|")
    with tempfile.TemporaryDirectory(prefix="turned-copies-") as scratch:
        for copies in args.copies:
            for rising in (True, False):
                name = f"turned_{copies}_{'rising' if rising else 'falling'}"
                dxf = os.path.join(args.folder, name + ".dxf")
                make(dxf, copies, rising)
                folder, program = fresh_program_folder(korvo, scratch)
                if args.memory:
                    with open(os.path.join(folder, "Korvo6.ini"), "w", newline="") as ini:
                        ini.write(f"[CONFIG]\r\nMemory={args.memory}\r\n")
                out = os.path.join(scratch, name + "_out.dxf")
                convert(program, env, dxf, out)  # the first start's folders and parts behind it
                runs = [convert(program, env, dxf, out) for _ in range(args.runs)]
                lines, splines = counts(out)
                shutil.rmtree(folder)
                cpu = statistics.median(r[0] for r in runs)
                peak = max(r[1] for r in runs)
                print(f"| {name} | {args.memory or 'default'} | {cpu:.2f} s | {peak:.0f} MB | {runs[-1][2]} | "
                      f"{runs[-1][3]} | {lines} | {splines} |", flush=True)
    shutil.rmtree(runtime)


if __name__ == "__main__":
    main()
