#!/usr/bin/env python3
"""Prints the number of triangles of scipy's Delaunay triangulation (Qhull without joggling)
of the distinct points in FILE (one "x y" line each), the number of points it leaves out, and
the number of triangles that any triangulation of exactly these points has, 2n - 2 - h with h
the points on the convex hull's boundary, found in exact rational arithmetic. Qhull merges
nearly collinear hull points; the exact count does not.

Usage: scipy_count.py FILE. Prints "triangles N unused M exact E"; exit status 3 when scipy is
missing."""
import sys
from fractions import Fraction

try:
    import numpy as np
    from scipy.spatial import Delaunay
except ImportError:
    print("python3-scipy is not installed")
    sys.exit(3)


def boundary_points(points):
    """Points on the convex hull's boundary, collinear ones on its edges included."""
    p = sorted(set((Fraction(x), Fraction(y)) for x, y in points))

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])

    def chain(seq):
        out = []
        for q in seq:
            while len(out) >= 2 and cross(out[-2], out[-1], q) < 0:
                out.pop()
            out.append(q)
        return out

    if len(p) < 3:
        return len(p)
    lower, upper = chain(p), chain(reversed(p))
    return len(set(lower) | set(upper))


pts = np.unique(np.loadtxt(sys.argv[1], ndmin=2), axis=0)
tri = Delaunay(pts)
used = len(np.unique(tri.simplices))
exact = 2 * len(pts) - 2 - boundary_points(pts.tolist())
print(f"triangles {len(tri.simplices)} unused {len(pts) - used} exact {exact}")
