#!/usr/bin/env python3
"""Runs the generator into a temporary folder and compares its output byte for
byte with the committed demo battle and manifest.

    check_demo.py DATA_DIR      (the repository's data/ folder)
"""

import os
import subprocess
import sys
import tempfile


def first_difference(a, b):
    lines_a, lines_b = a.split(b"\n"), b.split(b"\n")
    for n, (x, y) in enumerate(zip(lines_a, lines_b), start=1):
        if x != y:
            return "line %d: committed %r, generated %r" % (n, x, y)
    return "committed %d lines, generated %d" % (len(lines_a), len(lines_b))


def main():
    if len(sys.argv) != 2:
        print("usage: check_demo.py DATA_DIR", file=sys.stderr)
        return 2
    data = sys.argv[1]
    committed_dir = os.path.join(data, "demo")
    tools = os.path.join(data, "demo-tools")
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "demo")
        os.mkdir(out)
        manifest = os.path.join(tmp, "demo-manifest.txt")
        run = subprocess.run([sys.executable, os.path.join(tools, "make_battles.py"), "demo", out,
                              "--manifest", manifest])
        if run.returncode != 0:
            print("the generator failed", file=sys.stderr)
            return 1
        pairs = [(os.path.join(committed_dir, n), os.path.join(out, n))
                 for n in sorted(os.listdir(out))]
        pairs.append((os.path.join(tools, "demo-manifest.txt"), manifest))
        extra = sorted(set(os.listdir(committed_dir)) - set(os.listdir(out)))
        for name in extra:
            failures.append("%s: committed but not generated" % os.path.join(committed_dir, name))
        for committed, generated in pairs:
            if not os.path.exists(committed):
                failures.append("%s: generated but not committed" % committed)
                continue
            with open(committed, "rb") as f:
                a = f.read()
            with open(generated, "rb") as f:
                b = f.read()
            if a != b:
                failures.append("%s differs from the generator's output, %s"
                                % (committed, first_difference(a, b)))
    for f in failures:
        print(f, file=sys.stderr)
    if failures:
        print("regenerate with: python3 data/demo-tools/make_battles.py demo data/demo "
              "--manifest data/demo-tools/demo-manifest.txt", file=sys.stderr)
        return 1
    print("the committed demo battle is the generator's output (%d files)" % len(pairs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
