#!/usr/bin/python3
"""Runs the TIN insertion and location benchmarks and, where python3-scipy is installed,
times scipy.spatial.Delaunay and find_simplex on the same points, side by side.

Usage: bench/tinio_scipy.py [--same-run] [BUILD_DIR]
  BUILD_DIR: a Release build with GAV_BENCH=ON (default build-rel).
  --same-run: only the comparisons made in one run, in CPU time: the insertion of 100,000 and
  1,000,000 points in Hilbert order and in the order drawn against delaunator (node, installed
  with `npm install delaunator@5` into BUILD_DIR/delaunator on first use, bench/tinio_delaunator.mjs)
  and scipy's Delaunay of the same points in alternating rounds (TIN_BENCH_ROUNDS, default 3),
  with the peak memory of each, and random against sorted location (locateOrders).
"""
import json
import os
import shutil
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


def delaunator_dir():
    """delaunator 5, installed with npm into the build tree on first use; None without node."""
    where = os.path.join(build, "delaunator")
    if os.path.isfile(os.path.join(where, "node_modules", "delaunator", "index.js")):
        return where
    if not shutil.which("node") or not shutil.which("npm"):
        print("node/npm are not installed: no delaunator figures")
        return None
    os.makedirs(where, exist_ok=True)
    r = subprocess.run(["npm", "install", "--no-audit", "--no-fund", "delaunator@5"], cwd=where,
                       capture_output=True, text=True)
    if r.returncode != 0:
        print("npm install delaunator@5 failed: no delaunator figures\n" + r.stderr[-500:])
        return None
    return where


SCIPY_RUN = """
import json, resource, sys, time
import numpy as np
from scipy.spatial import Delaunay
pts = np.fromfile(sys.argv[1], dtype=np.float64).reshape(-1, 2)
t0 = time.process_time()
Delaunay(pts)
cpu = time.process_time() - t0
print(json.dumps({"cpu_s": cpu, "peak_MB": resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024}))
"""


def same_run_insertion():
    """The TIN insertion of 100,000 and 1,000,000 points, in Hilbert order and in the order
    drawn, beside delaunator and scipy's Delaunay of the same points as drawn (the TIN's Hilbert
    time includes its sort), each in a process of its own so that every peak memory figure is
    its own, in CPU time and alternating rounds (TIN_BENCH_ROUNDS, default 3), so that a loaded
    machine slows all alike. Reading the points is not timed. TIN/peer is the TIN's time over
    the peer's (median of the rounds' ratios; aim: at most 1.0 against delaunator)."""
    rounds = int(os.environ.get("TIN_BENCH_ROUNDS", "3"))
    ddir = delaunator_dir()
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "tinio_delaunator.mjs")
    print(f"{'points':>9} {'order':7} {'TIN s':>7} {'MB':>6} {'delaun. s':>9} {'MB':>6} "
          f"{'scipy s':>8} {'MB':>6} {'TIN/delaunator':>14} {'TIN/scipy':>9}")
    med = lambda v: sorted(v)[len(v) // 2] if v else float("nan")
    for n in (100000, 1000000):
        ours = {1: [], 0: []}
        dl, sc = [], []
        for _ in range(rounds):
            for order in (0, 1):
                name = f"insert/{n}/{order}/"
                b = find_in(run(name), name)
                ours[order].append((b["cpu_s"], b["peak_MB"]))
                pts = os.path.join(points, f"insert-{n}")
                if order == 0 and ddir:
                    out = subprocess.run(["node", script, ddir, pts], check=True,
                                         capture_output=True, text=True).stdout
                    r = json.loads(out)
                    dl.append((r["cpu_s"], r["peak_MB"]))
                if order == 1 and Delaunay is not None:
                    out = subprocess.run([sys.executable, "-c", SCIPY_RUN, pts], check=True,
                                         capture_output=True, text=True).stdout
                    r = json.loads(out)
                    sc.append((r["cpu_s"], r["peak_MB"]))
        for order, label in ((0, "drawn"), (1, "Hilbert")):
            o = ours[order]
            rd = [a[0] / b[0] for a, b in zip(o, dl)]
            rs = [a[0] / b[0] for a, b in zip(o, sc)]
            print(f"{n:>9,} {label:7} {med([a[0] for a in o]):7.3f} {max(a[1] for a in o):6.1f} "
                  f"{med([a[0] for a in dl]):9.3f} {max([a[1] for a in dl], default=0):6.1f} "
                  f"{med([a[0] for a in sc]):8.3f} {max([a[1] for a in sc], default=0):6.1f} "
                  f"{med(rd):14.2f} {med(rs):9.2f}")


def same_run_location():
    for name, b in run("locateOrders/").items():
        print(f"{name}: one TIN, alternating rounds, medians: random {b['random_us']:.3f} us, "
              f"sorted {b['sorted_us']:.3f} us, random / sorted {b['ratio']:.2f} (aim: at most 2)")


if same_run:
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
