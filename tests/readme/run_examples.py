#!/usr/bin/env python3
"""Runs the examples of a guide as a new user would, on an installation of the programs.

usage: run_examples.py SOURCE_DIR BUILD_DIR CMAKE [GUIDE]

The build is installed with `cmake --install` into a scratch prefix, which is then moved (an
installation must work wherever it lands), and GAVHOME is unset: the programs find their data
from their own directory. A scratch directory stands for a fresh checkout: README.md, tests/,
share/ and scripts/ are copied into it and build/bin is the installed bin/, the programs that
scripts/demo builds (the CMake target "programs" is the installed set). Where `unshare -rm`
works, the examples run with the source and build trees hidden under an empty directory, as if
they had been moved away.

The ```sh blocks of GUIDE (default README.md) run there in order in one shell (so `cd` and
`export` carry over), each ending with status 0; a line "#=> TEXT" in a block is text its
output must contain. A block that calls a program which is not installed (ogrinfo, sqlite3,
psql) is skipped with its reason. A block that names $PGCONN runs on a throwaway PostgreSQL
server (initdb and pg_ctl of the postgresql package, on a free port of 127.0.0.1, its password
in a password file only), PGCONN naming its database; where no such server starts, the block
is skipped with the reason. For README.md the directories named in the Layout section must exist, and
`scripts/demo --bin` must leave demo-out/ with the coverage, its GeoJSON (which ogr2ogr copies
into a GeoPackage) and the DGN.
"""
import glob
import json
import os
import pwd
import re
import secrets
import shutil
import socket
import subprocess
import sys
import tempfile

OPTIONAL = ["ogrinfo", "ogr2ogr", "sqlite3", "psql"]


class ThrowawayPostgres:
    """A PostgreSQL server for the examples that name $PGCONN, or why none started."""

    def __init__(self, top):
        self.why, self.dir, self.stop = "", None, None
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin"), reverse=True)
        bin_dir = next((b for b in bins if all(os.access(f"{b}/{t}", os.X_OK) for t in ("initdb", "pg_ctl"))), None)
        if not bin_dir:
            self.why = "the postgresql package is not installed (no initdb and pg_ctl)"
            return
        # PostgreSQL refuses to run as root: the server runs as the package's own user, in a
        # directory of its own (the examples' directory is root's alone).
        as_user = []
        if os.geteuid() == 0:
            try:
                pw = pwd.getpwnam("postgres")
            except KeyError:
                self.why = "running as root without a postgres user to run the server"
                return
            as_user = ["/usr/sbin/runuser", "-u", "postgres", "--"]
        self.dir = tempfile.mkdtemp(prefix="gavpg.", dir="/tmp")
        password = secrets.token_hex(16)
        pwfile = os.path.join(self.dir, "pwfile")
        with open(pwfile, "w") as f:
            f.write(password + "\n")
        if as_user:
            os.chown(self.dir, pw.pw_uid, pw.pw_gid)
            os.chown(pwfile, pw.pw_uid, pw.pw_gid)
        os.chmod(pwfile, 0o600)
        r = subprocess.run(as_user + [f"{bin_dir}/initdb", "-D", f"{self.dir}/data", "-U", "gav", f"--pwfile={pwfile}",
                                      "-A", "scram-sha-256", "--no-sync", "-E", "UTF8", "--locale=C"],
                           capture_output=True, text=True, cwd=self.dir)
        os.remove(pwfile)
        if r.returncode != 0:
            self.why = "initdb failed: " + (r.stdout + r.stderr)[-400:]
            return
        passfile = os.path.join(top, ".pgpass")
        for _ in range(3):
            with socket.socket() as sock:
                sock.bind(("127.0.0.1", 0))
                port = sock.getsockname()[1]
            with open(passfile, "w") as f:
                f.write(f"127.0.0.1:{port}:*:gav:{password}\n")
            os.chmod(passfile, 0o600)
            r = subprocess.run(as_user + [f"{bin_dir}/pg_ctl", "-D", f"{self.dir}/data", "-w", "-t", "30", "-l",
                                          f"{self.dir}/data/server.log", "-o",
                                          f"-p {port} -k {self.dir} -c listen_addresses=127.0.0.1 -c fsync=off",
                                          "start"], capture_output=True, text=True, cwd=self.dir)
            if r.returncode == 0:
                break
        if r.returncode != 0:
            self.why = "the server did not start: " + (r.stdout + r.stderr)[-400:]
            return
        self.stop = as_user + [f"{bin_dir}/pg_ctl", "-D", f"{self.dir}/data", "-m", "immediate", "stop"]
        self.env = {"PGPASSFILE": passfile, "PGCONN": f"host=127.0.0.1 port={port} dbname=postgres user=gav"}

    def close(self):
        if self.stop:
            subprocess.run(self.stop, capture_output=True, cwd="/")
        if self.dir:
            shutil.rmtree(self.dir, ignore_errors=True)


def blocks(text):
    """The ```sh blocks, with the line each starts on."""
    out, cur, start = [], None, 0
    for n, line in enumerate(text.splitlines(), 1):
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


def hider(paths):
    """A command prefix that runs its command with the paths hidden, or None."""
    try:
        ok = subprocess.run(["unshare", "-rm", "true"], capture_output=True).returncode == 0
    except OSError:
        ok = False
    if not ok:
        return None
    mounts = " && ".join(f"mount -t tmpfs none '{p}'" for p in paths)
    return ["unshare", "-rm", "sh", "-c", mounts + ' && exec "$0" "$@"']


def install(build, cmake, top, failures):
    """Installs the build into a prefix, moves it, and checks its layout; the moved prefix."""
    prefix = os.path.join(top, "inst")
    r = subprocess.run([cmake, "--install", build, "--prefix", prefix], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append(f"cmake --install failed:\n{r.stdout}{r.stderr}")
        return None
    moved = os.path.join(top, "moved-prefix")
    os.rename(prefix, moved)
    for want in ("bin/gavexec", "bin/dxfimport", "bin/igdsimport", "bin/igdsexport", "bin/dxfdescribe",
                 "bin/dlgconvert", "bin/dimeconvert", "bin/vdxconvert", "bin/gvdump",
                 "libexec/gav/dbserver.exe", "libexec/gav/gvdispatch", "share/gav/seed2d.dgn",
                 "share/gav/tablo/gav.dir"):
        if not os.path.exists(os.path.join(moved, want)):
            failures.append(f"the installation has no {want}")
    return moved


def run_guide(name, text, top, env, prefix_cmd, failures, postgres):
    found = blocks(text)
    if len(found) < 5:
        failures.append(f"only {len(found)} runnable examples found in {name}")
    if postgres and postgres.stop:
        env = dict(env, **postgres.env)
    # One shell runs every block; each block's output goes to its own file.
    script = ["set -e -o pipefail"]
    runs = []
    for i, (line, body_text) in enumerate(found):
        missing = [p for p in OPTIONAL if re.search(rf"\b{p}\b", body_text) and not shutil.which(p)]
        if missing:
            print(f"{name} line {line}: skipped, {', '.join(missing)} is not installed")
            continue
        if "$PGCONN" in body_text and not (postgres and postgres.stop):
            print(f"{name} line {line}: skipped, no PostgreSQL server: {postgres.why if postgres else ''}")
            continue
        body = os.path.join(top, f".block{i}.sh")
        with open(body, "w") as f:
            f.write(body_text + "\n")
        outf = os.path.join(top, f".block{i}.out")
        script.append(f"echo {i} > {top}/.current")
        script.append(f". {body} > {outf} 2>&1")
        runs.append((i, line, body_text, outf))
    driver = os.path.join(top, ".driver.sh")
    with open(driver, "w") as f:
        f.write("\n".join(script) + "\n")
    r = subprocess.run(prefix_cmd + ["bash", driver], cwd=top, env=env, timeout=400)
    current = open(os.path.join(top, ".current")).read().strip() if r.returncode else None
    for i, line, body_text, outf in runs:
        out = open(outf, errors="replace").read() if os.path.exists(outf) else ""
        if current is not None and str(i) == current:
            failures.append(f"{name} line {line}: the example ended with status {r.returncode}:\n"
                            f"{body_text}\n--- its output:\n{out}")
            break
        for want in re.findall(r"^\s*#=> (.*)$", body_text, re.M):
            if want.strip() not in out:
                failures.append(f"{name} line {line}: output lacks {want.strip()!r}:\n{body_text}\n"
                                f"--- its output:\n{out}")
    return len(found)


def check_demo(top, bindir, env, prefix_cmd, failures):
    """The demo, without installing and building: its results stay in demo-out/."""
    d = subprocess.run(prefix_cmd + ["bash", os.path.join(top, "scripts", "demo"), "--bin", bindir], cwd=top,
                       env=env, capture_output=True, text=True, timeout=240)
    if d.returncode != 0:
        failures.append(f"scripts/demo --bin ended with {d.returncode}:\n{d.stdout}{d.stderr}")
    outdir = os.path.join(top, "demo-out")
    for name in ("sites", "tablo", "sites.geojson", "sites.dgn"):
        if not os.path.exists(os.path.join(outdir, name)):
            failures.append(f"the demo left no demo-out/{name}")
    try:
        with open(os.path.join(outdir, "sites.geojson")) as f:
            features = json.load(f)["features"]
        kinds = sorted(x["properties"]["class"] for x in features)
        if kinds != ["annotation", "arc", "arc", "label", "label"]:
            failures.append(f"demo-out/sites.geojson holds {kinds}")
        ids = [x.get("id") for x in features]
        if len(set(ids)) != len(ids) or None in ids:
            failures.append(f"demo-out/sites.geojson has feature ids {ids}, not unique")
    except (OSError, ValueError, KeyError) as e:
        failures.append(f"demo-out/sites.geojson cannot be read: {e}")
    if shutil.which("ogr2ogr"):
        g = subprocess.run(["ogr2ogr", "-f", "GPKG", "sites.gpkg", "sites.geojson"], cwd=outdir,
                           capture_output=True, text=True)
        if g.returncode != 0:
            failures.append(f"ogr2ogr -f GPKG of demo-out/sites.geojson failed:\n{g.stdout}{g.stderr}")
    if "demo-out" not in d.stdout[-600:]:
        failures.append("the demo does not say at its end where its results are")
    for args, code, want in ((["--help"], 0, "usage: scripts/demo"), (["--bin"], 2, "--bin needs the directory")):
        h = subprocess.run(["bash", os.path.join(top, "scripts", "demo")] + args, cwd=top, env=env,
                           capture_output=True, text=True, timeout=30)
        if h.returncode != code or want not in h.stdout + h.stderr:
            failures.append(f"scripts/demo {' '.join(args)} ended with {h.returncode}:\n{h.stdout}{h.stderr}")

def main():
    src, build, cmake = (os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), sys.argv[3])
    guide = sys.argv[4] if len(sys.argv) > 4 else "README.md"
    text = open(os.path.join(src, guide), encoding="utf-8").read()
    failures = []

    if guide == "README.md":
        dirs = layout_dirs(text)
        if not dirs:
            failures.append("README.md has no Layout section naming directories")
        for d in dirs or []:
            if not os.path.isdir(os.path.join(src, d)):
                failures.append(f"Layout names {d}/, which does not exist")

    top = tempfile.mkdtemp(prefix="guide-")
    count = 0
    postgres = None
    try:
        postgres = ThrowawayPostgres(top) if "$PGCONN" in text else None
        prefix = install(build, cmake, top, failures)
        if prefix:
            for d in ("tests", "share", "scripts"):
                shutil.copytree(os.path.join(src, d), os.path.join(top, d), symlinks=True)
            shutil.copy(os.path.join(src, "README.md"), top)
            os.makedirs(os.path.join(top, "build"))
            os.symlink(os.path.join(prefix, "bin"), os.path.join(top, "build", "bin"))
            env = dict(os.environ)
            for v in ("GAV_SESSION", "GAVHOME"):
                env.pop(v, None)
            hidden = [src] + ([build] if not build.startswith(src + os.sep) else [])
            prefix_cmd = None if any(top.startswith(h + os.sep) for h in hidden) else hider(hidden)
            if prefix_cmd is None:
                print("unshare -rm is not available: the source tree stays visible to the examples")
                prefix_cmd = []
            count = run_guide(guide, text, top, env, prefix_cmd, failures, postgres)
            if guide == "README.md":
                check_demo(top, os.path.join(top, "build", "bin"), env, prefix_cmd, failures)
    finally:
        if postgres:
            postgres.close()
        shutil.rmtree(top, ignore_errors=True)

    for f in failures:
        print("FAIL:", f, "\n")
    print(f"{count} {guide} examples, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
