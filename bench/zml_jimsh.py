#!/usr/bin/env python3
"""Times a 1,000,000-pass counted &DO loop with one &SETVAR, run from a ZML file by the
interpreter (zml_bench), and the same loop in jimsh (Debian's jimsh), in one run, and prints
the ratio.

Usage: bench/zml_jimsh.py [BUILD_DIR]   (default build-rel; a Release build with GAV_BENCH=ON)
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

build = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
bench = os.path.join(build, "bench", "zml_bench")
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
env = dict(os.environ, GAVHOME=os.environ.get("GAVHOME", os.path.join(root, "share")))
passes = 1000000


def zml_seconds():
    out = subprocess.run([bench, "--benchmark_format=json", f"--benchmark_filter=countedLoop/{passes}/"], env=env, check=True,
                         capture_output=True, text=True).stdout
    b = json.loads(out)["benchmarks"][0]
    return b["real_time"] / 1000.0  # milliseconds per iteration


def jim_seconds():
    jimsh = shutil.which("jimsh")
    if not jimsh:
        return None
    script = ("set t [clock milliseconds]\n"
              f"for {{set i 1}} {{$i <= {passes}}} {{incr i}} {{ set x $i }}\n"
              "puts [expr {[clock milliseconds] - $t}]\n")
    with tempfile.NamedTemporaryFile("w", suffix=".tcl", delete=False) as f:
        f.write(script)
    try:
        runs = [int(subprocess.run([jimsh, f.name], check=True, capture_output=True,
                                   text=True).stdout.strip()) for _ in range(3)]
    finally:
        os.unlink(f.name)
    return min(runs) / 1000.0


zml = zml_seconds()
jim = jim_seconds()
print(f"ZML  &DO 1..{passes} with one &SETVAR: {zml:7.3f} s  ({zml * 1e9 / passes:7.1f} ns per pass)")
if jim is None:
    print("jimsh is not installed (scripts/install-deps installs it): no comparison")
    sys.exit(0)
print(f"jimsh for-loop with one set:             {jim:7.3f} s  ({jim * 1e9 / passes:7.1f} ns per pass)")
print(f"ratio ZML / jimsh: {zml / jim:.2f}" + ("  (ZML faster)" if zml < jim else "  (jimsh faster)"))
