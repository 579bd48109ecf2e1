#!/usr/bin/env python3
"""Writes the symbol file fixtures of the display tests (run from this folder).

BOLT.KVS: a cross of two lines (the vertical one dashed and thick), a circle
of radius 3, a quarter arc of radius 6 from 0 to pi/2, one record of an
unknown part kind (skipped by readers) and a partial record at the end
(ignored).
"""
import math
import struct


def record(kind, linetype, pen, width, *values):
    values = list(values) + [0.0] * (5 - len(values))
    return struct.pack('<BB5d', kind | (linetype << 4), pen | (width << 4), *values)


def main():
    data = b'KVSYMBOL V1\0'
    data += record(1, 0, 1, 0, -5.0, 0.0, 5.0, 0.0, 0.0)
    data += record(2, 0, 2, 0, 0.0, 0.0, 3.0, 0.0, 2 * math.pi)
    data += record(3, 0, 3, 0, 0.0, 0.0, 6.0, 0.0, math.pi / 2)
    data += record(7, 0, 0, 0, 100.0, 100.0, 50.0, 0.0, 0.0)
    data += record(1, 1, 4, 1, 0.0, -5.0, 0.0, 5.0, 0.0)
    data += record(1, 0, 0, 0, -50.0, -50.0, 50.0, 50.0)[:20]
    with open('BOLT.KVS', 'wb') as f:
        f.write(data)


if __name__ == '__main__':
    main()
