#!/usr/bin/env python3
"""Runs the README's examples as a new user would, and the demo without its build.

usage: run_examples.py SOURCE_DIR BIN_DIR

A scratch directory stands for the checkout: tests/, share/ and scripts/ of the source tree and
build/bin (the built programs) are linked into it. The ```sh blocks of README.md run there in
order in one shell (so `cd` and `export` carry over), each ending with status 0; a line
"#=> TEXT" in a block is text its output must contain. A block that calls a program which is
not installed (ogrinfo) is skipped with its reason. The directories named in the Layout section
must exist. `scripts/demo --bin` must leave demo-out/ with the coverage, its GeoJSON and the DGN.
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

OPTIONAL = ["ogrinfo"]


def blocks(readme):
    """The ```sh blocks, with the line each starts on."""
    out, cur, start = [], None, 0
    for n, line in enumerate(readme.splitlines(), 1):
        if cur is None and line.strip() == "```sh":
            cur, start = [], n
        elif cur is not None and line.strip() == "```":
            out.append((start, "\n".join(cur)))
            cur = None
        elif cur is not None:
            cur.append(line)
    return out


def layout_dirs(readme):
    m = re.search(r"^## Layout\n(.*?)(?=^## |\Z)", readme, re.S | re.M)
    if not m:
        return None
    return re.findall(r"`([A-Za-z0-9_./-]+)/`", m.group(1))


def main():
    src, bindir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    readme = open(os.path.join(src, "README.md"), encoding="utf-8").read()
    failures = []

    dirs = layout_dirs(readme)
    if not dirs:
        failures.append("README.md has no Layout section naming directories")
    for d in dirs or []:
        if not os.path.isdir(os.path.join(src, d)):
            failures.append(f"Layout names {d}/, which does not exist")

    found = blocks(readme)
    if len(found) < 5:
        failures.append(f"only {len(found)} runnable examples found in README.md")

    top = tempfile.mkdtemp(prefix="readme-")
    try:
        for d in ("tests", "share", "scripts"):
            os.symlink(os.path.join(src, d), os.path.join(top, d))
        os.makedirs(os.path.join(top, "build"))
        os.symlink(bindir, os.path.join(top, "build", "bin"))
        env = dict(os.environ)
        env.pop("GAV_SESSION", None)

        # One shell runs every block; each block's output goes to its own file.
        script = ["set -e -o pipefail"]
        runs = []
        for i, (line, text) in enumerate(found):
            missing = [p for p in OPTIONAL if re.search(rf"\b{p}\b", text) and not shutil.which(p)]
            if missing:
                print(f"README line {line}: skipped, {', '.join(missing)} is not installed")
                continue
            body = os.path.join(top, f".block{i}.sh")
            with open(body, "w") as f:
                f.write(text + "\n")
            outf = os.path.join(top, f".block{i}.out")
            script.append(f"echo {i} > {top}/.current")
            script.append(f". {body} > {outf} 2>&1")
            runs.append((i, line, text, outf))
        driver = os.path.join(top, ".driver.sh")
        with open(driver, "w") as f:
            f.write("\n".join(script) + "\n")
        r = subprocess.run(["bash", driver], cwd=top, env=env, timeout=240)
        current = open(os.path.join(top, ".current")).read().strip() if r.returncode else None
        for i, line, text, outf in runs:
            out = open(outf, errors="replace").read() if os.path.exists(outf) else ""
            if current is not None and str(i) == current:
                failures.append(f"README line {line}: the example ended with status {r.returncode}:\n"
                                f"{text}\n--- its output:\n{out}")
                break
            for want in re.findall(r"^\s*#=> (.*)$", text, re.M):
                if want.strip() not in out:
                    failures.append(f"README line {line}: output lacks {want.strip()!r}:\n{text}\n"
                                    f"--- its output:\n{out}")

        # The demo, without installing and building: its results stay in demo-out/.
        d = subprocess.run(["bash", os.path.join(top, "scripts", "demo"), "--bin", bindir], cwd=top,
                           env=env, capture_output=True, text=True, timeout=240)
        if d.returncode != 0:
            failures.append(f"scripts/demo --bin ended with {d.returncode}:\n{d.stdout}{d.stderr}")
        outdir = os.path.join(top, "demo-out")
        for name in ("sites", "tablo", "sites.geojson", "sites.dgn"):
            if not os.path.exists(os.path.join(outdir, name)):
                failures.append(f"the demo left no demo-out/{name}")
        try:
            with open(os.path.join(outdir, "sites.geojson")) as f:
                kinds = sorted(x["properties"]["class"] for x in json.load(f)["features"])
            if kinds != ["annotation", "arc", "arc", "label", "label"]:
                failures.append(f"demo-out/sites.geojson holds {kinds}")
        except (OSError, ValueError, KeyError) as e:
            failures.append(f"demo-out/sites.geojson cannot be read: {e}")
        if "demo-out" not in d.stdout[-600:]:
            failures.append("the demo does not say at its end where its results are")
    finally:
        shutil.rmtree(top, ignore_errors=True)

    for f in failures:
        print("FAIL:", f, "\n")
    print(f"{len(found)} README examples, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
