#!/usr/bin/python3
"""The program that converts (korvo-convert) needs none of the libraries only
the window uses: loading and relocating them and the ones they bring cost a
small file's conversion a seventh of its time. The program a user starts
(korvo), which starts the converter or the window, needs no library but the C
library (none where linked statically), so that neither start pays for it.

usage: converter_libraries.py CONVERTER STARTER
"""
import subprocess
import sys

WINDOW_ONLY = ("libQt6Network", "libQt6PrintSupport", "libQt6SerialPort", "libqscintilla2")
STARTER_ONLY = ("libc.so.6",)


def needed(program):
    dynamic = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]


def main():
    libraries = needed(sys.argv[1])
    if not any(name.startswith("libQt6Core") for name in libraries):
        print(f"no Qt Core among the libraries read: {libraries}")
        return 1
    window = [name for name in libraries if name.startswith(WINDOW_ONLY)]
    if window:
        print(f"the converter needs the window's libraries: {window}")
        return 1
    starter = [name for name in needed(sys.argv[2]) if name not in STARTER_ONLY]
    if starter:
        print(f"the starter needs more than the C library: {starter}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
