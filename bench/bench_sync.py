#!/usr/bin/env python3
"""Times whole-process queries of a local chronyd: horalink-sync against chronyd -Q.

Usage: bench/bench_sync.py [--runs N] [--tool build/native/bin/horalink-sync]
Prints each client's median wall time, their ratio, and horalink-sync's peak
memory (maximum resident set size, from /usr/bin/time). Neither client
touches the clock: horalink-sync runs without --set, chronyd -Q only prints.
"""
import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def free_udp_port():
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def timed_runs(command, runs):
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        times.append(time.perf_counter() - start)
        if result.returncode != 0:
            sys.exit(f"{command[0]} failed ({result.returncode}):\n{result.stdout}")
    return times


def peak_memory_kib(command):
    result = subprocess.run(["/usr/bin/time", "-f", "%M"] + command, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True, check=True)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--tool", default=os.path.join(ROOT, "build/native/bin/horalink-sync"))
    args = parser.parse_args()

    workdir = tempfile.mkdtemp()
    port = free_udp_port()
    helper = os.path.join(ROOT, "tests/peer/chronyd-local.sh")
    subprocess.run(["bash", helper, "start", workdir, str(port)], check=True)
    try:
        ours = [args.tool, "--server", "127.0.0.1", "--port", str(port), "--timeout", "2000"]
        # Warm up: chronyd answers once its local reference is in force.
        for _ in range(20):
            if subprocess.run(ours, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0:
                break
            time.sleep(0.2)
        peer = ["chronyd", "-Q", "-f", "/dev/null",
                f"server 127.0.0.1 port {port} iburst maxsamples 1",
                f"pidfile {workdir}/peer.pid"]

        ours_times = timed_runs(ours, args.runs)
        peer_times = timed_runs(peer, args.runs)
        ours_median = statistics.median(ours_times)
        peer_median = statistics.median(peer_times)
        print(f"runs each:                    {args.runs}")
        print(f"horalink-sync median:         {ours_median * 1000:.2f} ms")
        print(f"chronyd -Q median:            {peer_median * 1000:.2f} ms")
        print(f"ratio (peer / horalink-sync): {peer_median / ours_median:.1f}")
        print(f"horalink-sync peak memory:    {peak_memory_kib(ours)} KiB")
    finally:
        subprocess.run(["bash", helper, "stop", workdir])
        shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
