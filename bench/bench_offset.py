#!/usr/bin/env python3
"""Offset error over an asymmetric path: horalink-sync against ntpdig, on the same delayed server.

Usage: bench/bench_offset.py [--seeds 12] [--first-seed 1] [--offset 0.75] [--mean-delay-ms 15]
                             [--address 127.0.123.1] [--tool build/native/bin/horalink-sync]
For each seed it starts bench/delayed_sntp_server.py's server on ADDRESS port 123 (ntpdig has no
port option, so this needs root) and asks it with horalink-sync (without --set), then with a fresh
server of the same seed, with `ntpdig -p 4`. The error of a client is the offset it reports less the
server's offset. Prints each seed's errors, then the median absolute error of each client in ms and
their ratio. Builds nothing: run `cmake --build --preset native --target horalink-sync` first; ntpdig
comes with `bash scripts/setup.sh bench`. Neither client touches the clock.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys

from delayed_sntp_server import DelayedSntpServer

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PORT = 123  # the only port ntpdig asks
NTPDIG_SAMPLES = 4

# "Offset:      +0.123 s" or "Offset:      +0.123456 s"; with several such lines the last one is
# the result.
HORALINK_OFFSET = re.compile(r"^Offset:\s+([-+]?\d+\.\d+) s\s*$", re.MULTILINE)


def parse_horalink_offset(output):
    """The offset in seconds that horalink-sync printed, or None."""
    found = HORALINK_OFFSET.findall(output)
    return float(found[-1]) if found else None


def parse_ntpdig_offset(output):
    """The offset in seconds of ntpdig's JSON record (-j), or None."""
    for line in reversed(output.splitlines()):
        try:
            record = json.loads(line)
        except ValueError:
            continue
        if isinstance(record, dict) and isinstance(record.get("offset"), (int, float)):
            return float(record["offset"])
    return None


def run_client(command, parse):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
    offset = parse(result.stdout)
    if result.returncode != 0 or offset is None:
        sys.exit(f"{' '.join(command)} gave no offset (exit {result.returncode}):\n{result.stdout}")
    return offset


def horalink_command(tool, address):
    command = [tool, "--server", address, "--port", str(PORT), "--timeout", "2000"]
    # Several samples once the tool takes them; today's tool refuses an option it does not know.
    usage = subprocess.run([tool, "--help"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True).stdout
    if "--samples" in usage:
        command += ["--samples", "4"]
    return command


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=int, default=12)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--offset", type=float, default=0.75, help="seconds the server's time is ahead")
    parser.add_argument("--mean-delay-ms", type=float, default=15.0)
    parser.add_argument("--address", default="127.0.123.1", help="a loopback address free on port 123")
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "native", "bin", "horalink-sync"))
    args = parser.parse_args()
    if not os.path.exists(args.tool):
        sys.exit(f"no {args.tool}: cmake --build --preset native --target horalink-sync")
    ntpdig = shutil.which("ntpdig")
    if ntpdig is None:
        sys.exit("no ntpdig on PATH: bash scripts/setup.sh bench")

    ours = horalink_command(args.tool, args.address)
    theirs = [ntpdig, "-j", "-t", "2", "-p", str(NTPDIG_SAMPLES), args.address]
    print(f"server {args.address} port {PORT}: offset {args.offset:+.6f} s, "
          f"return delay exponential, mean {args.mean_delay_ms} ms")
    print(f"horalink-sync: {' '.join(ours[1:])}")
    print(f"ntpdig:        {' '.join(theirs[1:])}")
    print(f"{'seed':>4}  {'horalink-sync error':>20}  {'ntpdig error':>13}")
    ours_errors, theirs_errors = [], []
    for seed in range(args.first_seed, args.first_seed + args.seeds):
        errors = []
        for command, parse in ((ours, parse_horalink_offset), (theirs, parse_ntpdig_offset)):
            try:
                server = DelayedSntpServer(args.address, PORT, args.offset, args.mean_delay_ms / 1000, seed)
            except PermissionError:
                sys.exit(f"cannot listen on {args.address} port {PORT}: run as root")
            except OSError as error:
                sys.exit(f"cannot listen on {args.address} port {PORT}: {error.strerror}; try another --address")
            with server:
                errors.append(run_client(command, parse) - args.offset)
        ours_errors.append(abs(errors[0]))
        theirs_errors.append(abs(errors[1]))
        print(f"{seed:>4}  {errors[0] * 1000:>+17.3f} ms  {errors[1] * 1000:>+10.3f} ms")

    ours_median = statistics.median(ours_errors) * 1000
    theirs_median = statistics.median(theirs_errors) * 1000
    print(f"median absolute offset error over {args.seeds} seeds:")
    print(f"  horalink-sync: {ours_median:.3f} ms")
    print(f"  ntpdig:        {theirs_median:.3f} ms")
    if theirs_median > 0:
        print(f"  ratio (horalink-sync / ntpdig): {ours_median / theirs_median:.2f}")


if __name__ == "__main__":
    main()
