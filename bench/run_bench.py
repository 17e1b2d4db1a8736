#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The whole-program benchmark: converts generated catalogs of 10,000 and
1,000,000 lines (random names, positions uniform on the sky) rewriting every
line (field 1, full name, overwrite all), and copies the same catalogs with
copy_floor, a minimal program that writes each line with one system call.
Each program writes a new output file; seven runs in turn, the median time.
Prints lines per second, the ratio to the floor, the time a line costs each
(the floor's is about the cost of one write on this machine, since it does
little else) and what skymarks spends on a line beyond it, and the peak
memory.

    bench/run_bench.py [BUILD_DIR]        (default: build)
"""
import math
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ANSWERS = b"GEN\n1\nF\nY\n"
NAME_CHARS = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 -+"


def generate(path, count, seed=1875):
    rng = random.Random(seed)
    with open(path, "w", encoding="ascii", newline="") as f:
        for _ in range(count):
            names = "".join("".join(rng.choice(NAME_CHARS) for _ in range(12)) for _ in range(5))
            ra = rng.uniform(0, 24)
            dec = math.degrees(math.asin(rng.uniform(-1, 1)))
            f.write(f"{names[:59]}{ra:9.4f} {dec:9.4f}  {rng.uniform(-1, 15):5.2f}\r\n")


def run_once(command, folder, stdin_bytes, output):
    """Wall seconds and peak resident KiB of one run writing a new `output`.

    The memory comes from /usr/bin/time: a child of this (large) Python
    process would count the parent's pages it had before its exec."""
    path = os.path.join(folder, output)
    if os.path.exists(path):
        os.remove(path)
    report = os.path.join(folder, "time.txt")
    started = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-o", report, "-f", "%M"] + command, cwd=folder,
                   input=stdin_bytes, stdout=subprocess.DEVNULL, check=True)
    elapsed = time.perf_counter() - started
    with open(report) as f:
        return elapsed, int(f.read().split()[-1])


def measure_both(program, floor, folder, rounds=7):
    """Median wall time and peak memory of each, the two run in turn."""
    runs = {"skymarks": [], "floor": []}
    for _ in range(rounds):
        runs["skymarks"].append(run_once([program], folder, ANSWERS, "NEW.VNX"))
        runs["floor"].append(run_once([floor, "GEN.VNX", "FLOOR.VNX"], folder, b"", "FLOOR.VNX"))
    return {name: (statistics.median(t for t, _ in results), max(m for _, m in results))
            for name, results in runs.items()}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    program = os.path.join(build, "skymarks")
    floor = os.path.join(build, "bench", "copy_floor")
    for needed in (program, floor):
        if not os.path.exists(needed):
            sys.exit(f"{needed} is missing: build the project first (cmake --build {build})")
    folder = tempfile.mkdtemp(prefix="skymarks-bench-")
    try:
        print(f"{'lines':>10} {'skymarks lines/s':>17} {'floor lines/s':>14} {'ratio':>6} "
              f"{'floor ns/line':>14} {'above it':>9} {'skymarks KiB':>13} {'floor KiB':>10}")
        for count in (10_000, 1_000_000):
            source = os.path.join(folder, "GEN.VNX")
            generate(source, count)
            measured = measure_both(program, floor, folder)
            seconds, memory = measured["skymarks"]
            floor_seconds, floor_memory = measured["floor"]
            print(f"{count:>10} {count / seconds:>17,.0f} {count / floor_seconds:>14,.0f} "
                  f"{seconds / floor_seconds:>6.2f} {floor_seconds / count * 1e9:>14,.0f} "
                  f"{(seconds - floor_seconds) / count * 1e9:>9,.0f} {memory:>13,} {floor_memory:>10,}")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
