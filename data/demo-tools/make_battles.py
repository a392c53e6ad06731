#!/usr/bin/env python3
"""Writes the game's battle files.

    make_battles.py demo OUTDIR [--manifest FILE]
        the demo battle: "Loads.dat", "Weapons.dat", "Vehicles.dat", demo.map,
        demo.oob, demo.par and demo.scn; with --manifest also the list of what
        the files declare (sides, counters, groups, schedules, scripts).

    make_battles.py bench OUTDIR [--size WxH ...] [--density N]
                           [--nationalities WORD,WORD] [--seed N]
        benchmark battles (default sizes 30x20, 100x60, 200x200, 300x300, about
        10 counters per 100 hexes per side), with the shared data and
        parameter files.

A battle that would give an invalid file is refused with a message naming the
item, and nothing is written.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from battlefiles import BattleError  # noqa: E402
import bench  # noqa: E402
import demo  # noqa: E402


def parse_size(text):
    try:
        w, h = text.lower().split("x")
        return int(w), int(h)
    except ValueError:
        raise argparse.ArgumentTypeError("%r is no size of the form WIDTHxHEIGHT" % text) from None


def main(argv=None):
    parser = argparse.ArgumentParser(prog="make_battles.py",
                                     description="Writes the demo battle or benchmark battles.")
    sub = parser.add_subparsers(dest="command", required=True)
    p_demo = sub.add_parser("demo", help="the demo battle")
    p_demo.add_argument("out", help="folder to write into (must exist)")
    p_demo.add_argument("--manifest", help="also write what the files declare into this file")
    p_bench = sub.add_parser("bench", help="benchmark battles")
    p_bench.add_argument("out", help="folder to write into (made when missing)")
    p_bench.add_argument("--size", type=parse_size, action="append",
                         help="map size WIDTHxHEIGHT; may be given several times")
    p_bench.add_argument("--density", type=int, default=10,
                         help="counters per 100 hexes per side (default 10)")
    p_bench.add_argument("--nationalities", default="Republican,Nationalist",
                         help="the two nationality words, comma-separated")
    p_bench.add_argument("--seed", type=int, default=1)
    args = parser.parse_args(argv)
    try:
        if args.command == "demo":
            if not os.path.isdir(args.out):
                raise BattleError("output folder %r does not exist" % args.out)
            names, manifest = demo.write(args.out)
            if args.manifest:
                with open(args.manifest, "w", encoding="ascii", newline="\n") as f:
                    f.write(manifest)
        else:
            sizes = args.size or bench.SIZES
            words = tuple(w.strip() for w in args.nationalities.split(","))
            bench.write(args.out, sizes, args.density, words, args.seed)
    except BattleError as e:
        print("make_battles.py: %s" % e, file=sys.stderr)
        return 1
    except OSError as e:
        print("make_battles.py: cannot write %s: %s" % (e.filename or args.out, e.strerror),
              file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
