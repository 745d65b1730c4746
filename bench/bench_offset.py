#!/usr/bin/env python3
"""Offset error on three seeded paths: horalink-sync against ntpdig -p 4 and chronyd -Q, side by side.

Usage: bench/bench_offset.py [--seeds 9] [--first-seed 1] [--offset 0.75] [--paths return,both,clean]
                             [--address-base 127.0.123] [--tool build/native/bin/horalink-sync]
Three paths, each served by bench/delayed_sntp_server.py on its own loopback address, port 123
(ntpdig has no port option, so this needs root): "return", jitter on the way back only
(exponential, mean 15 ms); "both", jitter both ways (mean 8 ms each); "clean", no added delay (the
server's own scheduling only). For each path and seed every client meets a fresh server with that
seed, so all three see the same delays: horalink-sync as the Agent's daily sync samples (without
--set), `ntpdig -p 4` (four samples, the least delay kept) and `chronyd -Q` (iburst, measure only).
A client's error is the offset it reports less the server's. Prints each run, then per path each
client's median absolute error, the ratio of horalink-sync's to the best peer's, and each client's
median time per attempt. The paths run at once, one thread each. Builds nothing: build horalink-sync
first; ntpdig and chronyd come with `bash scripts/setup.sh bench`. No client touches the clock.
"""
import argparse
import concurrent.futures
import errno
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

from delayed_sntp_server import DelayedSntpServer

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
PORT = 123  # the only port ntpdig asks
NTPDIG_SAMPLES = 4
# Each path: its mean added delay (ms) per slow direction.
PATH_MEANS_MS = {"return": 15.0, "both": 8.0, "clean": 0.0}
PATH_TITLES = {"return": "one-way jitter on the return (mean 15 ms)",
               "both": "jitter both ways (mean 8 ms each)",
               "clean": "clean path"}
CLIENTS = ("horalink-sync", "ntpdig -p 4", "chronyd -Q")

# "Offset:      +0.123 s" or "Offset:      +0.123456 s"; with several such lines the last one is
# the result.
HORALINK_OFFSET = re.compile(r"^Offset:\s+([-+]?\d+\.\d+) s\s*$", re.MULTILINE)
# "System clock wrong by 0.750123 seconds (ignored)": positive when the clock is behind.
CHRONYD_OFFSET = re.compile(r"System clock wrong by (-?\d+\.\d+) seconds")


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


def parse_chronyd_offset(output):
    """The offset in seconds that chronyd -Q measured, or None."""
    found = CHRONYD_OFFSET.findall(output)
    return float(found[-1]) if found else None


def run_client(command, parse):
    """The client's offset and the wall time it took."""
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=180)
    took = time.perf_counter() - start
    offset = parse(result.stdout)
    if result.returncode != 0 or offset is None:
        raise RuntimeError(f"{' '.join(command)} gave no offset (exit {result.returncode}):\n{result.stdout}")
    return offset, took


def commands(tool, ntpdig, address, workdir):
    return {
        "horalink-sync": ([tool, "--server", address, "--port", str(PORT), "--timeout", "2000"],
                          parse_horalink_offset),
        "ntpdig -p 4": ([ntpdig, "-j", "-t", "2", "-p", str(NTPDIG_SAMPLES), address], parse_ntpdig_offset),
        "chronyd -Q": (["chronyd", "-Q", "-f", "/dev/null", f"server {address} port {PORT} iburst",
                        f"pidfile {workdir}/chronyd.pid", "cmdport 0"], parse_chronyd_offset),
    }


def start_server(address, offset, mean_delay_s, seed, path):
    """A server on address port 123; a port still held a moment (a client just gone) is tried again."""
    for attempt in range(50):
        try:
            return DelayedSntpServer(address, PORT, offset, mean_delay_s, seed, path)
        except OSError as error:
            if error.errno != errno.EADDRINUSE or attempt == 49:
                raise
            time.sleep(0.1)


def run_path(path, address, args, ntpdig, lines):
    """Every seed of one path with every client: {client: ([abs errors], [times])}."""
    results = {client: ([], []) for client in CLIENTS}
    with tempfile.TemporaryDirectory() as workdir:
        runs = commands(args.tool, ntpdig, address, workdir)
        for seed in range(args.first_seed, args.first_seed + args.seeds):
            row = []
            for client in CLIENTS:
                command, parse = runs[client]
                server = start_server(address, args.offset, PATH_MEANS_MS[path] / 1000, seed, path)
                with server:
                    offset, took = run_client(command, parse)
                error = offset - args.offset
                results[client][0].append(abs(error))
                results[client][1].append(took)
                row.append(f"{error * 1000:+9.3f} ms {took:5.1f} s")
            lines.append(f"{path:>6} {seed:>4}  " + "  ".join(row))
            print(lines[-1], flush=True)
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seeds", type=int, default=9)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--offset", type=float, default=0.75, help="seconds the server's time is ahead")
    parser.add_argument("--paths", default="return,both,clean")
    parser.add_argument("--address-base", default="127.0.123",
                        help="the paths listen on .1, .2, .3 of this loopback net, port 123")
    parser.add_argument("--tool", default=os.path.join(ROOT, "build", "native", "bin", "horalink-sync"))
    args = parser.parse_args()
    paths = [p for p in args.paths.split(",") if p]
    if any(p not in PATH_MEANS_MS for p in paths):
        sys.exit(f"--paths takes some of {','.join(PATH_MEANS_MS)}")
    if not os.path.exists(args.tool):
        sys.exit(f"no {args.tool}: cmake --build --preset native --target horalink-sync")
    ntpdig = shutil.which("ntpdig")
    if ntpdig is None or shutil.which("chronyd") is None:
        sys.exit("ntpdig or chronyd missing: bash scripts/setup.sh bench")

    print(f"server offset {args.offset:+.6f} s, {args.seeds} seeds from {args.first_seed}; per run: error, time")
    print(f"{'path':>6} {'seed':>4}  " + "  ".join(f"{c:>22}" for c in CLIENTS))
    lines = []
    addresses = {p: f"{args.address_base}.{i + 1}" for i, p in enumerate(paths)}
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(paths)) as pool:
            futures = {p: pool.submit(run_path, p, addresses[p], args, ntpdig, lines) for p in paths}
            results = {p: f.result() for p, f in futures.items()}
    except PermissionError:
        sys.exit(f"cannot listen on port {PORT}: run as root")
    except OSError as error:
        sys.exit(f"cannot listen on port {PORT}: {error.strerror}; try another --address-base")

    for path in paths:
        print(f"\n{PATH_TITLES[path]} ({addresses[path]}), {args.seeds} runs:")
        medians = {c: statistics.median(results[path][c][0]) * 1000 for c in CLIENTS}
        for client in CLIENTS:
            times = results[path][client][1]
            print(f"  {client:<14} median error {medians[client]:7.3f} ms   "
                  f"time per attempt median {statistics.median(times):5.1f} s, max {max(times):5.1f} s")
        best_peer = min(CLIENTS[1:], key=lambda c: medians[c])
        ratio = (f"{medians['horalink-sync'] / medians[best_peer]:.2f}" if medians[best_peer] > 0 else "-")
        print(f"  horalink-sync against the best peer ({best_peer}): ratio {ratio}, "
              f"difference {medians['horalink-sync'] - medians[best_peer]:+.3f} ms")
        for peer in CLIENTS[1:]:
            if medians[peer] > 0:
                print(f"  ratio horalink-sync / {peer}: {medians['horalink-sync'] / medians[peer]:.2f}")


if __name__ == "__main__":
    main()
