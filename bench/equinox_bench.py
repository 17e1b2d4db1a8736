#!/usr/bin/env python3
"""What --equinox=J2000 costs the whole program: the catalog of 1,000,000
lines of bench/run_bench.py (random names, positions uniform on the sky),
every line rewritten (field 1, full name, overwrite all), converted with and
without the option. The two runs are paired: each round runs both, in turn
first, each writing a new NEW.VNX. Prints the median time of each, the
median of the rounds' ratios and their spread.

    bench/equinox_bench.py [BUILD_DIR] [ROUNDS]     (default: build, 15)
"""
import os
import shutil
import statistics
import sys
import tempfile

from run_bench import ANSWERS, generate, run_once

LINES = 1_000_000


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    program = os.path.join(build, "skymarks")
    if not os.path.exists(program):
        sys.exit(f"{program} is missing: build the project first (cmake --build {build})")
    folder = tempfile.mkdtemp(prefix="skymarks-bench-")
    try:
        generate(os.path.join(folder, "GEN.VNX"), LINES)
        plain, precessed, ratios = [], [], []
        for round_number in range(rounds):
            order = [("plain", []), ("J2000", ["--equinox=J2000"])]
            if round_number % 2:
                order.reverse()
            times = {}
            for name, arguments in order:
                times[name], _ = run_once([program] + arguments, folder, ANSWERS, "NEW.VNX")
            plain.append(times["plain"])
            precessed.append(times["J2000"])
            ratios.append(times["J2000"] / times["plain"])
        quartiles = statistics.quantiles(ratios, n=4)
        print(f"{LINES:,} lines, {rounds} paired rounds")
        print(f"without --equinox     {statistics.median(plain) * 1000:8.1f} ms (median)")
        print(f"with --equinox=J2000  {statistics.median(precessed) * 1000:8.1f} ms (median)")
        print(f"ratio, median of the rounds {statistics.median(ratios):.3f} "
              f"(quartiles {quartiles[0]:.3f} to {quartiles[2]:.3f})")
    finally:
        shutil.rmtree(folder)


if __name__ == "__main__":
    main()
