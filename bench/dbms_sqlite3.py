#!/usr/bin/env python3
"""The table load of the database link (bench/dbms_bench.cpp: 100,000 rows of five columns
through the statement areas to dbserver) beside Python's sqlite3 inserting the same rows into a
file of the same table: executemany of one prepared insert in one transaction, wall time, the
median of RUNS runs each.

Usage: bench/dbms_sqlite3.py [BUILD_DIR]     (a Release build with GAV_BENCH=ON, default build-rel)
  RUNS (default 5) and DBMS_BENCH_ROWS (default 100000) in the environment.
"""
import json
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
runs = int(os.environ.get("RUNS", "5"))
rows = int(os.environ.get("DBMS_BENCH_ROWS", "100000"))
bench = os.path.join(build, "bench", "dbms_bench")


def python_load():
    with tempfile.TemporaryDirectory(prefix="dbmspy") as d:
        db = sqlite3.connect(os.path.join(d, "bench.sqlite"), isolation_level=None)
        db.execute("pragma journal_mode=wal")
        db.execute("create table PARCELS (ID integer, NAME char(20), AREA double precision, "
                   "CODE integer, DAY date)")
        start = time.perf_counter()
        db.execute("begin")
        db.executemany("insert into PARCELS (ID, NAME, AREA, CODE, DAY) values (?, ?, ?, ?, ?)",
                       ((i, "parcel %d" % i, i * 1.5, i % 1000, "2026-01-%02d" % (1 + i % 28))
                        for i in range(1, rows + 1)))
        db.execute("commit")
        took = time.perf_counter() - start
        db.close()
        return took


def link_load():
    out = subprocess.run([bench, "--benchmark_format=json"], check=True, capture_output=True,
                         text=True, env=dict(os.environ, DBMS_BENCH_ROWS=str(rows))).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] / 1000.0  # milliseconds per load


py = statistics.median(python_load() for _ in range(runs))
link = statistics.median(link_load() for _ in range(runs))
print("rows %d: link %.3f s, python sqlite3 %.3f s, ratio %.2f" % (rows, link, py, link / py))
