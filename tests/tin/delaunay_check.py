#!/usr/bin/env python3
"""Compares a triangulation with scipy's Delaunay triangulation of the same points.

Usage: delaunay_check.py FILE, where FILE holds "n x y" lines for the nodes and "t a b c"
lines for the triangles (node numbers from 1). Prints "same N" when both hold the same N
triangles, otherwise the counts of triangles found on one side only; exit status 3 when
scipy is missing."""
import sys

try:
    import numpy as np
    from scipy.spatial import Delaunay
except ImportError:
    print("python3-scipy is not installed")
    sys.exit(3)

nodes, triangles = [], set()
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "n":
        nodes.append((float(f[1]), float(f[2])))
    elif f[0] == "t":
        triangles.add(frozenset(int(v) - 1 for v in f[1:4]))
tri = Delaunay(np.array(nodes))
theirs = {frozenset(int(v) for v in s) for s in tri.simplices}
if theirs == triangles:
    print(f"same {len(triangles)}")
else:
    print(f"ours only {len(triangles - theirs)} scipy only {len(theirs - triangles)}")
