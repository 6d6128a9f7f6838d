#!/usr/bin/env python3
"""Checks scripts/bench/relay.py against an echo server: a round trip takes
the relay's round-trip time, a large transfer arrives whole and in order and
pays the delay once, and connections at once do not wait for each other.
Exit 0 when every check holds; runs in about a second."""

import os
import socket
import subprocess
import sys
import threading
import time

RTT = 0.050
failures = []


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures.append(what)


def echo_server():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)

    def serve(conn):
        with conn:
            while data := conn.recv(65536):
                conn.sendall(data)

    def accept():
        while True:
            conn, _ = listener.accept()
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return listener.getsockname()[1]


def round_trip(port):
    with socket.create_connection(("127.0.0.1", port)) as s:
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.sendall(b"x")  # connected: the first exchange below is timed alone
        s.recv(1)
        start = time.monotonic()
        s.sendall(b"ping")
        got = b""
        while len(got) < 4:
            got += s.recv(4 - len(got))
        return time.monotonic() - start, got


def transfer(port, payload):
    with socket.create_connection(("127.0.0.1", port)) as s:
        start = time.monotonic()
        sender = threading.Thread(target=s.sendall, args=(payload,))
        sender.start()
        got = bytearray()
        while len(got) < len(payload):
            data = s.recv(65536)
            if not data:
                break
            got += data
        sender.join()
        s.shutdown(socket.SHUT_WR)
        end_seen = s.recv(1) == b""
        return time.monotonic() - start, bytes(got), end_seen


def main():
    relay = subprocess.Popen(
        [sys.executable, os.path.join(os.path.dirname(__file__), "relay.py"),
         str(RTT * 1000), str(echo_server())],
        stdout=subprocess.PIPE, text=True)
    try:
        port = int(relay.stdout.readline())

        secs, got = round_trip(port)
        check(got == b"ping", "a round trip arrives unchanged")
        # The bound leaves room for a busy machine and still tells a delay paid twice.
        check(RTT <= secs < 2 * RTT, f"a round trip takes the round-trip time ({secs * 1000:.1f} ms)")

        # 16 MiB in chunks of at most 64 KiB: a relay that delayed chunk after
        # chunk would need 256 x 25 ms per direction at least.
        payload = os.urandom(16 << 20)
        secs, got, end_seen = transfer(port, payload)
        check(got == payload, "16 MiB arrive whole and in order")
        check(end_seen, "the end of the stream is relayed")
        check(secs < 3.0, f"16 MiB pay the delay once ({secs:.2f} s)")

        results = [None] * 8
        def one(i):
            results[i] = round_trip(port)
        start = time.monotonic()
        threads = [threading.Thread(target=one, args=(i,)) for i in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        secs = time.monotonic() - start
        check(all(r[1] == b"ping" and r[0] >= RTT for r in results),
              "8 connections at once each take the round-trip time")
        # Each call takes two round trips; one after the other they would take 16.
        check(secs < 8 * RTT, f"8 connections at once do not wait for each other ({secs * 1000:.0f} ms)")
    finally:
        relay.kill()
        relay.wait()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
