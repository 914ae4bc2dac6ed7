#!/usr/bin/env python3
"""Reads a TIN data set with nothing but struct, as docs/tin.md describes it.

Usage: readtin.py HEADER NODES ZVALUES TRIANGLES; prints the counts, then one line per node
(x y z) and one per triangle (three node numbers)."""
import struct
import sys

header, xy, zv, tri = (open(p, "rb").read() for p in sys.argv[1:5])
nodes, triangles = struct.unpack(">ii", header[0:8])
version_int = struct.unpack(">i", header[88:92])[0]
version = version_int if 60000 <= version_int <= 70001 else struct.unpack(">f", header[88:92])[0]
print(f"nodes {nodes} triangles {triangles} version {version}")
for n in range(nodes):
    x, y = struct.unpack(">dd", xy[16 * n:16 * n + 16])
    (z,) = struct.unpack(">f", zv[4 * n:4 * n + 4])
    print(f"{x:g} {y:g} {z:g}")
for t in range(triangles):
    print(*struct.unpack(">iii", tri[12 * t:12 * t + 12]))
