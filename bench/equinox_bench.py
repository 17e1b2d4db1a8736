#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""What --equinox=J2000 costs the whole program: the catalog of 1,000,000
lines of bench/run_bench.py (random names, positions uniform on the sky),
every line rewritten (field 1, full name, overwrite all), converted with and
without the option. The two runs are paired: each round runs both, in turn
first, each writing a new NEW.VNX. Prints the median wall time of each, the
median of the rounds' ratios and their spread, and the same for the CPU time
the program spent in itself (user), apart from the system's time, which the
writes dominate and which varies the most from run to run.

    bench/equinox_bench.py [BUILD_DIR] [ROUNDS]     (default: build, 15)
"""
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from run_bench import ANSWERS, generate

LINES = 1_000_000


def run_once(command, folder):
    """Wall seconds and the program's user seconds, writing a new NEW.VNX."""
    path = os.path.join(folder, "NEW.VNX")
    if os.path.exists(path):
        os.remove(path)
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime
    started = time.perf_counter()
    subprocess.run(command, cwd=folder, input=ANSWERS, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - started
    return elapsed, resource.getrusage(resource.RUSAGE_CHILDREN).ru_utime - before


def summary(name, plain, precessed):
    ratios = [b / a for a, b in zip(plain, precessed)]
    quartiles = statistics.quantiles(ratios, n=4)
    print(f"{name:5} without {statistics.median(plain) * 1000:7.1f} ms, with --equinox=J2000 "
          f"{statistics.median(precessed) * 1000:7.1f} ms (medians); ratio, median of the rounds "
          f"{statistics.median(ratios):.3f} (quartiles {quartiles[0]:.3f} to {quartiles[2]:.3f})")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    program = os.path.join(build, "skymarks")
    if not os.path.exists(program):
        sys.exit(f"{program} is missing: build the project first (cmake --build {build})")
    folder = tempfile.mkdtemp(prefix="skymarks-bench-")
    try:
        generate(os.path.join(folder, "GEN.VNX"), LINES)
        runs = {"plain": [], "J2000": []}
        for round_number in range(rounds):
            order = [("plain", []), ("J2000", ["--equinox=J2000"])]
            if round_number % 2:
                order.reverse()
            for name, arguments in order:
                runs[name].append(run_once([program] + arguments, folder))
        print(f"{LINES:,} lines, {rounds} paired rounds")
        summary("wall", [w for w, _ in runs["plain"]], [w for w, _ in runs["J2000"]])
        summary("user", [u for _, u in runs["plain"]], [u for _, u in runs["J2000"]])
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
