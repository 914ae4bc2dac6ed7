#!/usr/bin/env python3
"""Start-up of the seven commands through gavexec, beside /bin/true and `jimsh -e`, as whole
processes in interleaved runs (one run of every row per round, ROUNDS rounds, medians shown).

Two runs of each command, each in a fresh copy of one small workspace (made once, not timed):
  start  the command's arguments naming an input that is not there: start-up, the arguments,
         the failure message and the end (status file and reply), nothing converted
  tiny   a conversion of the bundled fixtures: the two-layer drawing (dxfdescribe, dxfimport of
         its ROADS layer), the design file igdsexport writes from it (igdsimport), the coverage
         made from it (igdsexport, dlgconvert, dimeconvert), the three-coverage VDX set
         (vdxconvert)
Wall time as a user waits for it, the processes' CPU time (user and system) beside it, which
the load of a shared machine moves less, and each row's wall time over the fastest command's.

Usage: bench/startup.py [BUILD_DIR] [ROUNDS] [OTHER_BUILD_DIR]   (default build-bench and 15; a
Release build). With OTHER_BUILD_DIR the commands of that build (an older one) run in the same
rounds, each right after the same command of BUILD_DIR, and are shown below them.
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build-bench"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
other = sys.argv[3] if len(sys.argv) > 3 else None
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
gavexec = os.path.join(os.path.abspath(build), "bin", "gavexec")
builds = [("", gavexec)] + ([(" (other)", os.path.join(os.path.abspath(other), "bin", "gavexec"))] if other else [])
env = dict(os.environ, GAVHOME=os.environ.get("GAVHOME", os.path.join(root, "share")))
env.pop("GAV_SESSION", None)

# name: (arguments after gavexec, standard input, the exit statuses it may end with)
START = {
    "dxfdescribe": (["dxfdescribe", "nothere.dxf"], "", (1, 2)),
    "dxfimport": (["dxfimport", "nothere.dxf", "out"], "", (1, 2)),
    "igdsimport": (["igdsimport", "nothere.dgn", "out"], "", (1, 2)),
    "igdsexport": (["igdsexport", "nothere", "out.dgn"], "", (1, 2)),
    "dlgconvert": (["dlgconvert", "1", "out.dlg", "nothere"], "", (1, 2)),
    "dimeconvert": (["dimeconvert", "1", "nothere", "out.dime"], "", (1, 2)),
    "vdxconvert": (["vdxconvert", "VDX", "nothere.abc", "out"], "", (1, 2)),
}
TINY = {
    "dxfdescribe": (["dxfdescribe", "two_layers.dxf"], "", (0,)),
    "dxfimport": (["dxfimport", "two_layers.dxf", "out"], "roads arcs\nend\ny\n", (0,)),
    "igdsimport": (["igdsimport", "sites.dgn", "out"], "$rest\ny\n", (0,)),
    "igdsexport": (["igdsexport", "sites", "out.dgn"], "", (0,)),
    "dlgconvert": (["dlgconvert", "1", "out.dlg", "sites"], "", (0,)),
    "dimeconvert": (["dimeconvert", "1", "sites", "out.dime"], "", (0,)),
    "vdxconvert": (["vdxconvert", "VDX", "set.abc", "out"], "", (0,)),
}


def child_cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime


def run(argv, cwd, stdin, expect):
    t, c = time.perf_counter(), child_cpu()
    p = subprocess.run(argv, cwd=cwd, env=env, input=stdin, capture_output=True, text=True)
    t, c = time.perf_counter() - t, child_cpu() - c
    if p.returncode not in expect:
        sys.exit(f"{' '.join(argv)} ended with status {p.returncode}, not {expect}:\n{(p.stdout + p.stderr)[-2000:]}")
    return t, c


def prepare(work):
    """The workspace every command run starts from: the fixtures, a coverage, a design file
    and the session the commands leave."""
    ws = os.path.join(work, "template")
    os.mkdir(ws)
    shutil.copy(os.path.join(root, "tests", "dxf", "fixtures", "two_layers.dxf"), ws)
    vdx = os.path.join(root, "tests", "vdx", "fixtures")
    for f in os.listdir(vdx):
        shutil.copy(os.path.join(vdx, f), ws)
    run([gavexec, "dxfimport", "two_layers.dxf", "sites"], ws, "roads arcs\nwells points textannotations\nend\ny\n", (0,))
    run([gavexec, "igdsexport", "sites", "sites.dgn"], ws, "", (0,))
    return ws


def main():
    jimsh = shutil.which("jimsh")
    rows = [("/bin/true", None), ("jimsh -e", None)] if jimsh else [("/bin/true", None)]
    rows += [(f"{n} start{b}", (g, START[n])) for n in START for b, g in builds]
    rows += [(f"{n} tiny{b}", (g, TINY[n])) for n in TINY for b, g in builds]
    with tempfile.TemporaryDirectory() as work:
        ws = prepare(work)
        times = {name: [] for name, _ in rows}
        for r in range(rounds):
            for name, how in rows:
                if how is None:
                    argv = ["/bin/true"] if name == "/bin/true" else [jimsh, "-e", "set a 1"]
                    times[name].append(run(argv, work, "", (0,)))
                    continue
                d = os.path.join(work, f"run{r}")
                shutil.copytree(ws, d, symlinks=True)
                program, (args, stdin, expect) = how
                times[name].append(run([program] + args, d, stdin, expect))
                shutil.rmtree(d)
    med = {name: (statistics.median(t for t, _ in v), statistics.median(c for _, c in v)) for name, v in times.items()}
    for kind in ("start", "tiny"):
        names = [n for n, _ in rows if n.endswith(kind)]
        shown = [n for n, _ in rows if f" {kind}" in n]
        fastest = min(med[n][0] for n in names)
        slowest = max(med[n][0] for n in names)
        print(f"-- {kind}: slowest/fastest {slowest / fastest:.2f}")
        for n in [n for n, _ in rows if n in ("/bin/true", "jimsh -e")] + shown:
            w, c = med[n]
            print(f"{n:26s} wall {w * 1000:6.1f} ms  cpu {c * 1000:6.1f} ms  /fastest {w / fastest:5.2f}")
    print(f"(medians of {rounds} interleaved rounds)")


main()
