#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The whole program against the floor, paired round by round: converts a
generated catalog of 1,000,000 lines (as run_bench.py generates it, every
line rewritten) with each of the given builds and copies it with copy_floor,
all of them once in each round, in turn first. Prints for each program the
median wall, user and system time, and for each build the median over the
rounds of its time above the floor's in the same round, per line, and of its
ratio to the floor (with the quartiles). Pairing the runs of a round keeps a
load that comes and goes on the machine out of the differences.

    bench/pair_bench.py [--rounds N] [--options] BUILD_DIR [OTHER_BUILD_DIR ...]

The floor is taken from the first build. With --options the builds run as
scripts run them, `skymarks --field=1 --write=name --overwrite=all GEN.VNX`,
without the dialog and its one write a line, and the floor copies through a
1 MiB buffer (copy_floor --buffered), as that run writes.
"""
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import tempfile
import time

import run_bench

LINES = 1_000_000


def run_once(command, folder, stdin_bytes, output):
    """Wall, user and system seconds of one run writing a new `output`."""
    path = os.path.join(folder, output)
    if os.path.exists(path):
        os.remove(path)
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.perf_counter()
    subprocess.run(command, cwd=folder, input=stdin_bytes, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return elapsed, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime


def quartiles(values):
    ordered = sorted(values)
    return ordered[len(ordered) // 4], statistics.median(ordered), ordered[(3 * len(ordered)) // 4]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=21)
    parser.add_argument("--options", action="store_true", help="the options' run against the buffered floor")
    parser.add_argument("builds", nargs="+")
    args = parser.parse_args()
    builds = [os.path.abspath(b) for b in args.builds]
    floor = os.path.join(builds[0], "bench", "copy_floor")
    programs = {b: os.path.join(b, "skymarks") for b in builds}
    for needed in [floor, *programs.values()]:
        if not os.path.exists(needed):
            raise SystemExit(f"{needed} is missing: build the project first")
    folder = tempfile.mkdtemp(prefix="skymarks-pair-")
    try:
        run_bench.generate(os.path.join(folder, "GEN.VNX"), LINES)
        names = ["floor", *builds]
        runs = {name: [] for name in names}
        for round_number in range(args.rounds):
            shift = round_number % len(names)
            for name in names[shift:] + names[:shift]:
                if name == "floor":
                    buffered = ["--buffered"] if args.options else []
                    runs[name].append(run_once([floor, *buffered, "GEN.VNX", "FLOOR.VNX"], folder, b"", "FLOOR.VNX"))
                elif args.options:
                    command = [programs[name], "--field=1", "--write=name", "--overwrite=all", "GEN.VNX"]
                    runs[name].append(run_once(command, folder, b"", "NEW.VNX"))
                else:
                    runs[name].append(run_once([programs[name]], folder, run_bench.ANSWERS, "NEW.VNX"))
        print(f"{'program':<40} {'wall ms':>8} {'user ms':>8} {'sys ms':>8}")
        for name in names:
            wall, user, system = (statistics.median(r[i] for r in runs[name]) * 1e3 for i in range(3))
            print(f"{name[-40:]:<40} {wall:>8.0f} {user:>8.0f} {system:>8.0f}")
        print(f"{'build':<40} {'ns/line above the floor':>24} {'ratio (quartiles)':>26}")
        for name in builds:
            above = [(r[0] - f[0]) / LINES * 1e9 for r, f in zip(runs[name], runs["floor"])]
            ratio = quartiles([r[0] / f[0] for r, f in zip(runs[name], runs["floor"])])
            print(f"{name[-40:]:<40} {statistics.median(above):>24.0f} "
                  f"{ratio[1]:>10.3f} ({ratio[0]:.3f} to {ratio[2]:.3f})")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
