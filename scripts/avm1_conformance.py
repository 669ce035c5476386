#!/usr/bin/env python3
"""Runs every ActionScript test movie of ../shared/avm1 with varnex trace and compares its trace
output with the output the original player recorded.

  avm1_conformance.py --varnex PATH [--shared DIR] [--check LIST] [--update LIST] [--show NAME]

A test runs for its `num_frames` frames; its trace lines must equal `output.txt` exactly, after
line endings are made '\\n' and one trailing newline on each side is ignored. One line per test,
then 'N passed, M failed'.

--check LIST   run only the tests named in LIST and fail (exit 1) when one of them does not pass.
--update LIST  write the names of the passing tests to LIST.
--show NAME    print the expected and the actual output of one test side by side.
Without the test folder the run is skipped (exit 0).
"""
import argparse
import concurrent.futures
import csv
import difflib
import os
import subprocess
import sys


def normalise(text):
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    if text.endswith("\n"):
        text = text[:-1]
    return text


def run(varnex, folder, row):
    name = row["name"]
    cmd = [varnex, "trace", os.path.join(folder, row["swf_file"]), "--frames", row["num_frames"]]
    try:
        done = subprocess.run(cmd, capture_output=True, timeout=60)
    except subprocess.TimeoutExpired:
        return name, False, "timed out", ""
    if done.returncode != 0:
        reason = done.stderr.decode("utf-8", "replace").strip().splitlines() or ["failed"]
        return name, False, "exit %d: %s" % (done.returncode, reason[-1]), ""
    actual = normalise(done.stdout.decode("utf-8", "replace"))
    with open(os.path.join(folder, row["expected_output"]), encoding="utf-8", newline="") as f:
        expected = normalise(f.read())
    if actual == expected:
        return name, True, "", actual
    exp_lines, act_lines = expected.split("\n"), actual.split("\n")
    for i, (e, a) in enumerate(zip(exp_lines, act_lines)):
        if e != a:
            return name, False, "line %d: expected %r, got %r" % (i + 1, e[:60], a[:60]), actual
    return name, False, "expected %d lines, got %d" % (len(exp_lines), len(act_lines)), actual


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--varnex", required=True)
    ap.add_argument("--shared", default=os.environ.get("VARNEX_SHARED_DIR", "../shared"))
    ap.add_argument("--check")
    ap.add_argument("--update")
    ap.add_argument("--show")
    ap.add_argument("--jobs", type=int, default=2)
    args = ap.parse_args()

    folder = os.path.join(args.shared, "avm1")
    manifest = os.path.join(folder, "manifest.tsv")
    if not os.path.exists(manifest):
        print("avm1 conformance: no tests at %s; skipped" % folder)
        return 0
    with open(manifest, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f, delimiter="\t"))

    if args.show:
        row = next((r for r in rows if r["name"] == args.show), None)
        if row is None:
            print("no test named %s" % args.show)
            return 1
        name, ok, why, actual = run(args.varnex, folder, row)
        with open(os.path.join(folder, row["expected_output"]), encoding="utf-8") as f:
            expected = normalise(f.read())
        for line in difflib.unified_diff(expected.split("\n"), actual.split("\n"),
                                         "expected", "actual", lineterm=""):
            print(line)
        return 0 if ok else 1

    listed = None
    if args.check:
        with open(args.check, encoding="utf-8") as f:
            listed = [l.strip() for l in f if l.strip() and not l.startswith("#")]
        unknown = [n for n in listed if n not in {r["name"] for r in rows}]
        if unknown:
            print("avm1 conformance: listed tests not in the manifest: %s" % ", ".join(unknown))
            return 1
        rows = [r for r in rows if r["name"] in listed]

    passing = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        for name, ok, why, _ in pool.map(lambda r: run(args.varnex, folder, r), rows):
            print("%s %s%s" % ("PASS" if ok else "FAIL", name, "" if ok else "  " + why))
            if ok:
                passing.append(name)
    print("%d passed, %d failed" % (len(passing), len(rows) - len(passing)))

    if args.update:
        with open(args.update, "w", encoding="utf-8") as f:
            f.write("".join(n + "\n" for n in sorted(passing)))
    if listed is not None:
        lost = [n for n in listed if n not in passing]
        if lost:
            print("avm1 conformance: tests that used to pass no longer do: %s" % ", ".join(lost))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
