#!/usr/bin/env python3
"""Renders every row of the reference corpus with varnex and compares it with its reference image.

  conformance.py --varnex PATH [--shared DIR] [--out DIR] [--check LIST] [--update LIST]

Each row is rendered after `frames_run` advances at the row's viewport size (the stage size when
none is given) and quality, then compared by the corpus' own imgcompare at the row's tolerance.
One line per row, then 'N passed, M failed'.

--check LIST   render only the rows named in LIST and fail (exit 1) when one of them does not pass:
               what works stays working.
--update LIST  write the names of the passing rows to LIST.
Without the corpus folder the run is skipped (exit 0).
"""
import argparse
import concurrent.futures
import csv
import os
import subprocess
import sys


def render(varnex, corpus, out, row):
    name = row["name"]
    size = row["viewport"] or "%sx%s" % (row["stage_width"], row["stage_height"])
    target = os.path.join(out, name + ".png")
    if os.path.exists(target):
        os.remove(target)
    cmd = [varnex, "render", os.path.join(corpus, row["swf_file"]),
           "--advance", row["frames_run"], "--size", size,
           "--quality", row["quality"] or "high", "--out", target]
    try:
        done = subprocess.run(cmd, capture_output=True, text=True, timeout=300)
    except subprocess.TimeoutExpired:
        return name, "render timed out"
    if done.returncode != 0:
        return name, (done.stderr.strip().splitlines() or ["render failed"])[-1]
    return name, None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--varnex", required=True)
    ap.add_argument("--shared", default=os.environ.get("VARNEX_SHARED_DIR", "../shared"))
    ap.add_argument("--out", default="build/conformance")
    ap.add_argument("--check")
    ap.add_argument("--update")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    corpus = os.path.join(args.shared, "corpus")
    manifest = os.path.join(corpus, "manifest.tsv")
    imgcompare = os.path.join(args.shared, "tools", "imgcompare")
    if not os.path.exists(manifest):
        print("conformance: no corpus at %s; skipped" % corpus)
        return 0
    os.makedirs(args.out, exist_ok=True)
    with open(manifest, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))

    listed = None
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            listed = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        unknown = [n for n in listed if n not in {r["name"] for r in rows}]
        if unknown:
            print("conformance: listed rows not in the manifest: %s" % ", ".join(unknown))
            return 1
        rows = [r for r in rows if r["name"] in listed]

    render_errors = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name, error in pool.map(lambda r: render(args.varnex, corpus, args.out, r), rows):
            if error:
                render_errors[name] = error

    compared = subprocess.run([sys.executable, imgcompare, "--manifest", manifest,
                               "--rendered", args.out], capture_output=True, text=True)
    outcome = {}
    for line in compared.stdout.splitlines():
        parts = line.split()
        if len(parts) >= 2 and parts[0] in ("PASS", "FAIL", "MISSING", "ERROR"):
            outcome[parts[1].rstrip(":")] = (parts[0] == "PASS", line)

    passing = []
    for row in rows:
        name = row["name"]
        ok, line = outcome.get(name, (False, "MISSING %s" % name))
        if name in render_errors:
            line = "FAIL    %s render: %s" % (name, render_errors[name])
        print(line)
        if ok:
            passing.append(name)
    print("%d passed, %d failed" % (len(passing), len(rows) - len(passing)))

    if args.update:
        with open(args.update, "w", encoding="utf-8") as f:
            f.write("".join(n + "\n" for n in passing))
    if listed is not None:
        lost = [n for n in listed if n not in passing]
        if lost:
            print("conformance: rows that used to pass no longer do: %s" % ", ".join(lost))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
