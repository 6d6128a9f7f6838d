#!/usr/bin/env python3
"""TCP relay on 127.0.0.1 that puts a distance between a client and a server.

  relay.py RTT_MS TARGET_PORT

Listens on a free port of 127.0.0.1, prints it on one line, then relays every
connection to 127.0.0.1:TARGET_PORT until it is killed. Each chunk read in
either direction is written RTT_MS / 2 milliseconds after it was read. The
chunks behind it are read meanwhile, so a stream pays the delay once, not once
per chunk, and the order and the throughput of each direction stay as they
were. Each connection has its own threads: connections do not wait for each
other.
"""

import ctypes
import queue
import socket
import sys
import threading
import time

CHUNK = 65536
# Chunks on their way per direction; a reader ahead by that many waits.
IN_FLIGHT = 1024


def tight_timers():
    """Lets this thread's sleeps end on time: Linux rounds them up by the
    thread's timer slack, 50 microseconds by default, a tenth of 1 ms / 2."""
    try:
        ctypes.CDLL(None).prctl(29, 1, 0, 0, 0)  # PR_SET_TIMERSLACK, 1 ns
    except (AttributeError, OSError):
        pass


class Link:
    """One relayed connection: two directions, each a reader and a writer."""

    def __init__(self, client, server, delay):
        self.sockets = (client, server)
        self.delay = delay
        self.lock = threading.Lock()
        self.open_directions = 2

    def start(self):
        client, server = self.sockets
        for src, dst in ((client, server), (server, client)):
            chunks = queue.Queue(IN_FLIGHT)
            threading.Thread(target=self.read, args=(src, chunks), daemon=True).start()
            threading.Thread(target=self.write, args=(dst, chunks), daemon=True).start()

    def read(self, src, chunks):
        while True:
            try:
                data = src.recv(CHUNK)
            except OSError:
                data = b""
            # The end of the stream travels with the same delay as the data.
            chunks.put((time.monotonic() + self.delay, data))
            if not data:
                return

    def write(self, dst, chunks):
        tight_timers()
        failed = False
        while True:
            due, data = chunks.get()
            if not data:
                break
            if failed:
                continue  # drained until the reader sees the sockets closed
            wait = due - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            try:
                dst.sendall(data)
            except OSError:
                failed = True
                self.abort()
        if not failed:
            try:
                dst.shutdown(socket.SHUT_WR)
            except OSError:
                pass
        with self.lock:
            self.open_directions -= 1
            last = self.open_directions == 0
        if last:
            for s in self.sockets:
                s.close()

    def abort(self):
        # Wakes both readers: each ends its direction.
        for s in self.sockets:
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: relay.py RTT_MS TARGET_PORT")
    delay = float(sys.argv[1]) / 2000.0
    target = ("127.0.0.1", int(sys.argv[2]))
    # Short thread switches: a writer due now must not wait for a busy one.
    sys.setswitchinterval(0.0002)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(128)
    print(listener.getsockname()[1], flush=True)
    while True:
        client, _ = listener.accept()
        try:
            server = socket.create_connection(target)
        except OSError:
            client.close()
            continue
        for s in (client, server):
            s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        Link(client, server, delay).start()


if __name__ == "__main__":
    main()
