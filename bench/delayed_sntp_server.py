#!/usr/bin/env python3
"""An SNTP server on loopback whose time is the real clock plus a fixed offset, and whose path can be
slow either way: a request may wait a random forward delay before its Receive time is stamped, and
a reply is held back a random return delay after its Transmit time is stamped.

With the return path slow and the forward one instant (the default, as on busy Wi-Fi or a VPN), a
client that takes the midpoint of the round trip errs by half the return delay; with both slow
(--path both) the errors of each direction cancel in part; with neither (--path clean) only the
server's own scheduling is left. The offset a client reports, less the server's offset, is that
client's error. The delays are exponential with a chosen mean, drawn from a generator seeded by the
caller, in the order requests arrive (forward then return for each), so two clients run against
servers with the same seed meet the same delays. Nobody's clock is changed.

Usage: bench/delayed_sntp_server.py [--address 127.0.123.1] [--port 123] [--offset 0.75]
                                    [--mean-delay-ms 15] [--path return|both|clean] [--seed 1]
Runs until interrupted; bench/bench_offset.py starts it in-process instead.
"""
import argparse
import heapq
import random
import select
import socket
import struct
import threading
import time

NTP_EPOCH_OFFSET = 2208988800  # seconds from 1900-01-01 to 1970-01-01
PACKET_SIZE = 48
MODE_CLIENT = 3
MODE_SERVER = 4
PATHS = ("return", "both", "clean")  # which directions of the path are slow
PRECISION_LOG2 = -20  # about a microsecond: clients then print their offset to the microsecond


def ntp_timestamp(unix_ns):
    """The 64-bit NTP timestamp of a time in nanoseconds since 1970."""
    seconds, ns = divmod(unix_ns, 1_000_000_000)
    fraction = (ns << 32) // 1_000_000_000
    return struct.pack("!II", (seconds + NTP_EPOCH_OFFSET) & 0xFFFFFFFF, fraction)


def make_reply(request, receive_ns, transmit_ns):
    """The server reply to a client request, or None when the datagram is not a client request."""
    if len(request) < PACKET_SIZE:
        return None
    version = (request[0] >> 3) & 0x7
    if request[0] & 0x7 != MODE_CLIENT or not 1 <= version <= 4:
        return None
    header = struct.pack("!BBbbII4s", (0 << 6) | (version << 3) | MODE_SERVER,
                         1,                  # stratum 1: a primary server
                         request[2],         # poll, as the client asked
                         PRECISION_LOG2,
                         0,                  # root delay
                         0x00000010,         # root dispersion, about 0.24 ms
                         b"BNCH")
    reference = ntp_timestamp(transmit_ns - 1_000_000_000)
    originate = request[40:48]  # the client's own Transmit, echoed back
    return header + reference + originate + ntp_timestamp(receive_ns) + ntp_timestamp(transmit_ns)


class DelayedSntpServer:
    """Serves SNTP on (address, port) from a thread until stop()."""

    def __init__(self, address, port, offset_s, mean_delay_s, seed, path="return"):
        family = socket.AF_INET6 if ":" in address else socket.AF_INET
        self._socket = socket.socket(family, socket.SOCK_DGRAM)
        self._socket.bind((address, port))
        self._offset_ns = round(offset_s * 1e9)
        self._mean_delay_s = mean_delay_s
        self._random = random.Random(seed)
        if path not in PATHS:
            raise ValueError(f"path is one of {', '.join(PATHS)}")
        self._path = path
        self._due = []  # heap of (send time on the monotonic clock, order, reply, client address)
        self._held = []  # heap of (stamp time on the monotonic clock, order, request, client address)
        self._order = 0
        self._stopping = threading.Event()
        self._thread = threading.Thread(target=self._serve, daemon=True)
        self.delays_s = []  # (forward, return) delays given to each request, in order

    def start(self):
        self._thread.start()
        return self

    def stop(self):
        self._stopping.set()
        self._thread.join()
        self._socket.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def _serve(self):
        while not self._stopping.is_set():
            now = time.monotonic()
            while self._held and self._held[0][0] <= now:
                _, _, request, client, back = heapq.heappop(self._held)
                self._stamp(request, client, back)
            while self._due and self._due[0][0] <= now:
                _, _, reply, client = heapq.heappop(self._due)
                self._socket.sendto(reply, client)
            next_due = min([h[0] for h in self._held[:1]] + [d[0] for d in self._due[:1]], default=None)
            wait = 0.05 if next_due is None else min(0.05, next_due - now)
            readable, _, _ = select.select([self._socket], [], [], max(wait, 0))
            if readable:
                self._answer()

    def _draw(self, slow):
        return self._random.expovariate(1 / self._mean_delay_s) if slow else 0.0

    def _answer(self):
        request, client = self._socket.recvfrom(1024)
        forward = self._draw(self._path == "both")
        back = self._draw(self._path in ("return", "both"))
        self.delays_s.append((forward, back))
        if forward == 0.0:
            self._stamp(request, client, back)
            return
        # The request is still on its way: Receive is stamped once it has come.
        self._order += 1
        heapq.heappush(self._held, (time.monotonic() + forward, self._order, request, client, back))

    def _stamp(self, request, client, back):
        receive_ns = time.time_ns() + self._offset_ns
        transmit_ns = time.time_ns() + self._offset_ns
        reply = make_reply(request, receive_ns, transmit_ns)
        if reply is None:
            return
        if back == 0.0:
            self._socket.sendto(reply, client)
            return
        # The delay starts once Transmit is stamped: all of it lies on the way back.
        self._order += 1
        heapq.heappush(self._due, (time.monotonic() + back, self._order, reply, client))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--address", default="127.0.123.1")
    parser.add_argument("--port", type=int, default=123)
    parser.add_argument("--offset", type=float, default=0.75, help="seconds the served time is ahead")
    parser.add_argument("--mean-delay-ms", type=float, default=15.0)
    parser.add_argument("--path", choices=PATHS, default="return")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    server = DelayedSntpServer(args.address, args.port, args.offset, args.mean_delay_ms / 1000, args.seed, args.path)
    print(f"serving on {args.address} port {args.port}: offset {args.offset:+.6f} s, "
          f"path {args.path}, mean delay {args.mean_delay_ms} ms, seed {args.seed}; Ctrl+C stops", flush=True)
    with server:
        try:
            while True:
                time.sleep(3600)
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
