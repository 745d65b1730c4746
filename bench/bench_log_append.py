#!/usr/bin/env python3
"""Times one append to the Agent's result log at the largest cap (99 999 lines).

Usage: bench/bench_log_append.py [--runs N] [--tool build/native/bin/log_append_bench]
Builds nothing: run `cmake --build --preset native --target log_append_bench`
first. The log lives in a temporary directory; each append reads, caps and
replaces the whole file (about 5 MB) while holding it. Prints the median.
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=21)
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "native", "bin", "log_append_bench"))
    args = parser.parse_args()
    if not os.path.exists(args.tool):
        sys.exit(f"no {args.tool}: cmake --build --preset native --target log_append_bench")
    with tempfile.TemporaryDirectory(prefix="horalink-log-bench-") as directory:
        result = subprocess.run([args.tool, directory, str(args.runs)], stdout=subprocess.PIPE, text=True)
        if result.returncode != 0:
            sys.exit(f"{args.tool} failed ({result.returncode})")
    times = [float(line) for line in result.stdout.split()]
    print(f"append at cap 99999: median {statistics.median(times):.1f} ms over {len(times)} runs "
          f"(min {min(times):.1f}, max {max(times):.1f})")


if __name__ == "__main__":
    main()
