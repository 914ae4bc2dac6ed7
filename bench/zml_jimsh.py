#!/usr/bin/env python3
"""ZML against jimsh (Debian's jimsh) on the same loops, as whole processes: each ZML loop is a
ZML file run at dxfimport's layer prompt (through gavexec, in a fresh workspace), each jimsh
loop a script; the runs are paired (ZML, then jimsh, RUNS times) and the medians compared. The
ZML file then answers END at the layer prompt, so dxfimport converts nothing and ends with its
"nothing was converted" error: the figures are the interpreter's and the process's, without the
conversion's file writes and syncs.

  set      1,000,000 passes of a counted &DO loop with one &SETVAR of the index
  arith    1,000,000 passes of &sv n = %n% + 1 (braced expr in jimsh)
  string   100,000 passes of a concatenation, [SUBSTR], [INDEX], [LENGTH] and [CALC]
  nested   100,000 passes of a concatenation and three nested calls: a [CALC] over a [LENGTH],
           a [SUBSTR] at a position computed from the [LENGTH], an [INDEX] on a [SUBSTR]

Usage: bench/zml_jimsh.py [BUILD_DIR] [RUNS] [LOOP ...]   (default build-rel, 7 and every loop;
a Release build)
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build-rel"
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 7
chosen = sys.argv[3:]
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
gavexec = os.path.join(build, "bin", "gavexec")
dxf = os.path.join(root, "tests", "dxf", "fixtures", "two_layers.dxf")
env = dict(os.environ, GAVHOME=os.environ.get("GAVHOME", os.path.join(root, "share")))

LOOPS = {
    "set": ("&do i = 1 &to 1000000\n  &setvar x %i%\n&end\n&type x is %x%\n",
            "for {set i 1} {$i <= 1000000} {incr i} { set x $i }\nputs \"x is $x\"\n",
            "x is 1000000"),
    "arith": ("&sv n = 0\n&do i = 1 &to 1000000\n  &sv n = %n% + 1\n&end\n&type n is %n%\n",
              "set n 0\nfor {set i 1} {$i <= 1000000} {incr i} { set n [expr {$n + 1}] }\nputs \"n is $n\"\n",
              "n is 1000000"),
    "string": ("&sv s = abc\n&do i = 1 &to 100000\n  &sv t = %s%%i%\n  &sv u = [SUBSTR %t% 2 3]\n"
               "  &sv k = [INDEX %t% c]\n  &sv l = [LENGTH %t%]\n  &sv m = [CALC %l% * 2]\n&end\n"
               "&type %t% %u% %k% %l% %m%\n",
               "set s abc\nfor {set i 1} {$i <= 100000} {incr i} {\n  set t $s$i\n  set u [string range $t 1 3]\n"
               "  set k [expr {[string first c $t] + 1}]\n  set l [string length $t]\n  set m [expr {$l * 2}]\n}\n"
               "puts \"$t $u $k $l $m\"\n",
               "abc100000 bc1 3 9 18"),
    "nested": ("&sv s = abc\n&do i = 1 &to 100000\n  &sv t = %s%%i%\n  &sv m = [CALC [LENGTH %t%] * 2]\n"
               "  &sv u = [SUBSTR %t% [CALC [LENGTH %t%] - 2] 3]\n  &sv k = [INDEX [SUBSTR %t% 2 4] c]\n&end\n"
               "&type %t% %m% %u% %k%\n",
               "set s abc\nfor {set i 1} {$i <= 100000} {incr i} {\n  set t $s$i\n  set m [expr {[string length $t] * 2}]\n"
               "  set u [string range $t [expr {[string length $t] - 3}] [expr {[string length $t] - 1}]]\n"
               "  set k [expr {[string first c [string range $t 1 4]] + 1}]\n}\n"
               "puts \"$t $m $u $k\"\n",
               "abc100000 18 000 2"),
}


def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def zml_run(work, body, expect):
    d = tempfile.mkdtemp(dir=work)
    shutil.copy(dxf, d)
    with open(os.path.join(d, "loop.zml"), "w") as f:
        f.write(body + "end\n")
    t, c = time.perf_counter(), child_cpu()
    out = subprocess.run([os.path.abspath(gavexec), "dxfimport", "two_layers.dxf", "cov"], cwd=d, env=env,
                         input="&run loop.zml\n", capture_output=True, text=True).stdout
    t, c = time.perf_counter() - t, child_cpu() - c
    if expect not in out:
        sys.exit(f"the ZML loop did not end as it should:\n{out[-2000:]}")
    shutil.rmtree(d)
    return t, c


def jim_run(jimsh, script, expect):
    t, c = time.perf_counter(), child_cpu()
    out = subprocess.run([jimsh, script], capture_output=True, text=True).stdout
    t, c = time.perf_counter() - t, child_cpu() - c
    if expect not in out:
        sys.exit(f"the jimsh loop did not end as it should: {out}")
    return t, c


jimsh = shutil.which("jimsh")
if not jimsh:
    print("jimsh is not installed (scripts/install-deps installs it): no comparison")
    sys.exit(0)
with tempfile.TemporaryDirectory() as work:
    for name, (zml, tcl, expect) in LOOPS.items():
        if chosen and name not in chosen:
            continue
        script = os.path.join(work, name + ".tcl")
        with open(script, "w") as f:
            f.write(tcl)
        z, j = [], []
        for _ in range(runs):
            z.append(zml_run(work, zml, expect))
            j.append(jim_run(jimsh, script, expect))
        # Wall time as asked for; the processes' CPU time (user and system) beside it, which the
        # load of a shared machine moves less.
        for kind, k in (("wall", 0), ("cpu", 1)):
            zm, jm = statistics.median(a[k] for a in z), statistics.median(b[k] for b in j)
            ratios = sorted(a[k] / b[k] for a, b in zip(z, j))
            print(f"{name:7s} {kind:4s} ZML {zm:6.3f} s  jimsh {jm:6.3f} s  ZML/jimsh {zm / jm:5.2f}"
                  f"  (median of {runs} paired runs; pair ratios {ratios[0]:.2f} to {ratios[-1]:.2f})")
