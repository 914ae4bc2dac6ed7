#!/usr/bin/python3
"""Compares a TIN list (tinio_review's NAME.tri: "n x y", "t a b c") with scipy's Delaunay.
Prints "same N"; or, where they differ, decides exactly (rational arithmetic) which side's
differing triangles are Delaunay: "differ K, ours exact" when no node of the differing
triangles lies strictly inside the circle of any of ours (scipy's qhull is then the one off),
else "DIFFER K: ours not Delaunay" with the triangles. Exit status 0, 1 (ours wrong), 3 (no scipy)."""
import sys
from fractions import Fraction as F
try:
    import numpy as np
    from scipy.spatial import Delaunay
except ImportError:
    print("python3-scipy is not installed"); sys.exit(3)
nodes, tris = [], set()
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == "n": nodes.append((float(f[1]), float(f[2])))
    elif f[0] == "t": tris.add(frozenset(int(v) - 1 for v in f[1:4]))
theirs = {frozenset(int(v) for v in s) for s in Delaunay(np.array(nodes)).simplices}
if theirs == tris:
    print(f"same {len(tris)}"); sys.exit(0)
ours_only, theirs_only = tris - theirs, theirs - tris
def P(v): return (F(nodes[v][0]), F(nodes[v][1]))
def orient(a, b, c): return (b[0]-a[0])*(c[1]-a[1]) - (b[1]-a[1])*(c[0]-a[0])
def inside(tri, d):
    a, b, c = (P(v) for v in tri); d = P(d)
    if orient(a, b, c) < 0: b, c = c, b
    m = [(p[0]-d[0], p[1]-d[1]) for p in (a, b, c)]
    m = [(x, y, x*x + y*y) for x, y in m]
    (a1, a2, a3), (b1, b2, b3), (c1, c2, c3) = m
    return a1*(b2*c3-b3*c2) - a2*(b1*c3-b3*c1) + a3*(b1*c2-b2*c1) > 0
region = set().union(*ours_only, *theirs_only)
bad = [sorted(v + 1 for v in t) for t in ours_only if any(inside(sorted(t), d) for d in region - t)]
degenerate = any(orient(*(P(v) for v in sorted(t))) == 0 for t in ours_only)
if bad or degenerate:
    print(f"DIFFER {len(ours_only)}/{len(theirs_only)}: ours not Delaunay {bad[:5]}"
          f"{' (zero area)' if degenerate else ''}")
    sys.exit(1)
theirs_bad = sum(any(inside(sorted(t), d) for d in region - t) for t in theirs_only)
print(f"differ {len(ours_only)}/{len(theirs_only)} of {len(tris)}, ours exact"
      f" ({theirs_bad} of scipy's have a node strictly inside)")
