#!/usr/bin/env python3
"""Writes the game's battle files.

    make_battles.py demo OUTDIR [--manifest FILE]
        the demo battle: "Loads.dat", "Weapons.dat", "Vehicles.dat", demo.map,
        demo.oob, demo.par and demo.scn; with --manifest also the list of what
        the files declare (sides, counters, groups, schedules, scripts).

    make_battles.py bench OUTDIR [--size WxH ...] [--contact WxH:UNITS ...]
                           [--density N] [--nationalities WORD,WORD] [--seed N]
        benchmark battles (default sizes 30x20, 100x60, 200x200, 300x300, about
        10 counters per 100 hexes per side) and contact battles (default
        100x60 with 150 units a side and 200x200 with 1000, the sides close
        enough to meet within two turns), with the shared data and parameter
        files. Giving --size or --contact writes only the battles given.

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


def parse_contact(text):
    try:
        size, units = text.split(":")
        width, height = parse_size(size)
        return width, height, int(units)
    except (ValueError, argparse.ArgumentTypeError):
        raise argparse.ArgumentTypeError("%r is no contact battle of the form WIDTHxHEIGHT:UNITS"
                                         % text) from None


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
    p_bench.add_argument("--contact", type=parse_contact, action="append",
                         help="contact battle WIDTHxHEIGHT:UNITS (units a side); may be given "
                              "several times")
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
            if args.size or args.contact:
                sizes, contacts = args.size or [], args.contact or []
            else:
                sizes, contacts = bench.SIZES, bench.CONTACTS
            words = tuple(w.strip() for w in args.nationalities.split(","))
            bench.write(args.out, sizes, args.density, words, args.seed, contacts)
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
