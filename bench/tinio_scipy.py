#!/usr/bin/python3
"""Runs the TIN insertion and location benchmarks and, where python3-scipy is installed,
times scipy.spatial.Delaunay and find_simplex on the same points, side by side.

Usage: bench/tinio_scipy.py [--same-run] [BUILD_DIR]
  BUILD_DIR: a Release build with GAV_BENCH=ON (default build-rel).
  --same-run: only the comparisons made in one run, in CPU time: the insertion of 100,000 and
  1,000,000 points in Hilbert order and in the order drawn against scipy's Delaunay of the same
  points in alternating rounds (TIN_BENCH_ROUNDS, default 3), and random against sorted
  location (locateOrders).
"""
import json
import os
import subprocess
import sys
import tempfile
import time

same_run = "--same-run" in sys.argv[1:]
args = [a for a in sys.argv[1:] if not a.startswith("--")]
build = args[0] if args else "build-rel"
bench = os.path.join(build, "bench", "tinio_bench")
points = tempfile.mkdtemp(prefix="tinbench")
env = dict(os.environ, TIN_BENCH_POINTS=points)


def run(pattern):
    out = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                         env=env, check=True, capture_output=True, text=True).stdout
    return {b["name"]: b for b in json.loads(out)["benchmarks"]}


def find_in(table, prefix):
    return next(b for n, b in table.items() if n.startswith(prefix))


try:
    import numpy as np
    from scipy.spatial import Delaunay
except ImportError:
    print("python3-scipy is not installed: no scipy figures")
    Delaunay = None


def same_run_insertion():
    """The TIN insertion of 100,000 and 1,000,000 points, in Hilbert order and in the order
    drawn, each in a process of its own, then scipy's Delaunay of the same points, in CPU time
    and alternating rounds, so that a loaded machine slows both alike."""
    rounds = int(os.environ.get("TIN_BENCH_ROUNDS", "3"))
    for n in (100000, 1000000):
        theirs = {1: [], 0: []}
        ours = {1: [], 0: []}
        for _ in range(rounds):
            for order in (1, 0):
                name = f"insert/{n}/{order}/"
                ours[order].append(find_in(run(name), name)["cpu_s"])
                pts = np.fromfile(os.path.join(points, f"insert-{n}"), dtype=np.float64).reshape(-1, 2)
                t0 = time.process_time()
                Delaunay(pts)
                theirs[order].append(time.process_time() - t0)
        for order, label in ((1, "Hilbert order"), (0, "order drawn")):
            ratios = sorted(t / o for t, o in zip(theirs[order], ours[order]))
            print(f"{n:>9,} points, {label:13}: TIN {[round(o, 3) for o in ours[order]]} s, "
                  f"scipy {[round(t, 3) for t in theirs[order]]} s CPU; "
                  f"median TIN/scipy speed = {ratios[len(ratios) // 2]:.2f}x (aim: at least 5)")


def same_run_location():
    for name, b in run("locateOrders/").items():
        print(f"{name}: one TIN, alternating rounds, medians: random {b['random_us']:.3f} us, "
              f"sorted {b['sorted_us']:.3f} us, random / sorted {b['ratio']:.2f} (aim: at most 2)")


if same_run:
    if Delaunay is not None:
        same_run_insertion()
    same_run_location()
    sys.exit(0)

# One process per case, so that each peak memory figure is its own.
rows = {}
for pattern in ["insert/100000/1/", "insert/1000000/1/", "insert/100000/0/",
                "insert/1000000/0/", "locateInserted/1000000/1/0/", "locateInserted/1000000/1/1/",
                "locateInserted/1000000/0/0/", "locateInserted/1000000/0/1/"]:
    rows.update(run(pattern))


def seconds(b):
    return b["real_time"] / 1000.0  # milliseconds


print(f"{'case':58} {'seconds':>9} {'us/item':>9} {'peak MB':>9}")
for name, b in rows.items():
    per = b.get("us_per_point", b.get("us_per_query"))
    print(f"{name:58} {seconds(b):9.3f} {per:9.3f} {b['peak_MB']:9.1f}")


def find(prefix):
    return find_in(rows, prefix)


i100, i1m = find("insert/100000/1/"), find("insert/1000000/1/")
growth = seconds(i1m) / seconds(i100)
print(f"insertion 100,000 -> 1,000,000 points: time x{growth:.2f} "
      f"(n log n would be x{10 * 6 / 5:.2f})")
rnd, srt = find("locateInserted/1000000/1/0/"), find("locateInserted/1000000/1/1/")
print(f"location with the battery, random / sorted: {rnd['us_per_query'] / srt['us_per_query']:.2f}")
wr, ws = find("locateInserted/1000000/0/0/"), find("locateInserted/1000000/0/1/")
print(f"location without the battery, random / sorted: {wr['us_per_query'] / ws['us_per_query']:.2f}")
same_run_location()
if Delaunay is None:
    sys.exit(0)

pts = np.fromfile(os.path.join(points, "insert-1000000"), dtype=np.float64).reshape(-1, 2)
t0 = time.perf_counter()
tri = Delaunay(pts)
t_del = time.perf_counter() - t0
q = np.fromfile(os.path.join(points, "queries-1000000"), dtype=np.float64).reshape(-1, 2)
t0 = time.perf_counter()
tri.find_simplex(q)
t_rand = time.perf_counter() - t0
band = q[:, 1].astype(np.int64)
order = np.lexsort((np.where(band % 2 == 0, q[:, 0], -q[:, 0]), band))
qs = q[order]
t0 = time.perf_counter()
tri.find_simplex(qs)
t_sort = time.perf_counter() - t0
print(f"scipy Delaunay of 1,000,000 points: {t_del:.3f} s; TIN insertion {seconds(i1m):.3f} s; "
      f"scipy / TIN = {t_del / seconds(i1m):.2f}")
print(f"scipy find_simplex, 1,000,000 random: {t_rand:.3f} s, sorted: {t_sort:.3f} s; "
      f"TIN with battery random {seconds(rnd):.3f} s, sorted {seconds(srt):.3f} s")
print(f"scipy / TIN location: random {t_rand / seconds(rnd):.2f}, sorted {t_sort / seconds(srt):.2f}")
same_run_insertion()
