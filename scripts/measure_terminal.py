#!/usr/bin/env python3
"""Measures the terminal platform with the input probe in a pseudo-terminal:

  - CPU time used while the prompt waits for a key, over 10 seconds;
  - write() calls and bytes per keystroke (under strace);
  - the time from a keystroke reaching the program to its echo leaving it
    (strace timestamps of the terminal read and the write that follows), and
    the whole round trip through the pseudo-terminal.

Usage: scripts/measure_terminal.py [path/to/input_probe]
(default: build/release/tests/input_probe, else build/debug/tests/input_probe).
Needs strace for the write counts and the in-program latency. MEASURE_TERM
sets the probe's TERM (e.g. dumb: a terminal the program blinks itself).
"""
import os
import pty
import re
import select
import shutil
import signal
import statistics
import struct
import sys
import tempfile
import time
import fcntl
import termios

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def find_probe():
    if len(sys.argv) > 1:
        return sys.argv[1]
    for preset in ("release", "debug"):
        p = os.path.join(ROOT, "build", preset, "tests", "input_probe")
        if os.path.exists(p):
            return p
    sys.exit("input_probe not built")


class Run:
    """The probe (or a command around it) under a pseudo-terminal of 25x80,
    answering the device-attributes and cursor-report queries."""

    def __init__(self, argv):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.environ["TERM"] = os.environ.get("MEASURE_TERM", "xterm-256color")
            os.environ.pop("COLORTERM", None)
            os.execv(argv[0], argv)
        fcntl.ioctl(self.fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        self.out = b""

    def pump(self, timeout):
        r, _, _ = select.select([self.fd], [], [], timeout)
        if not r:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            return b""
        self.out += data
        if b"\x1b[c" in data:
            os.write(self.fd, b"\x1b[?62c")
        if b"\x1b[6n" in data:
            os.write(self.fd, b"\x1b[1;1R")
        return data

    def wait_for(self, text, timeout=10.0):
        end = time.monotonic() + timeout
        while text not in self.out:
            if time.monotonic() > end:
                sys.exit("timed out waiting for %r" % text)
            self.pump(0.05)

    def settle(self, quiet=0.2):
        while self.pump(quiet):
            pass

    def end(self):
        try:
            os.kill(self.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
        end = time.monotonic() + 3
        while time.monotonic() < end:
            self.pump(0.05)
            pid, _ = os.waitpid(self.pid, os.WNOHANG)
            if pid:
                return
        os.kill(self.pid, signal.SIGKILL)
        os.waitpid(self.pid, 0)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def measure_idle(probe):
    run = Run([probe])
    run.wait_for(b"Value? ")
    run.settle()
    before = cpu_seconds(run.pid)
    t0 = time.monotonic()
    while time.monotonic() - t0 < 10:
        run.pump(0.5)
    used = cpu_seconds(run.pid) - before
    elapsed = time.monotonic() - t0
    run.end()
    print("idle prompt: %.3f s CPU in %.1f s = %.3f %%" % (used, elapsed, 100 * used / elapsed))


def measure_round_trip(probe, keys=200):
    run = Run([probe])
    run.wait_for(b"Value? ")
    run.settle()
    times = []
    sizes = []
    for i in range(keys):
        if i and i % 50 == 0:  # a fresh entry now and then, so the entry never fills
            os.write(run.fd, b"\r")
            run.wait_for(b"Value? ", 5)
            run.settle(0.05)
            run.out = b""
        start = len(run.out)
        t0 = time.perf_counter()
        os.write(run.fd, b"7")
        data = b""
        while not data:
            data = run.pump(1.0)
        times.append(time.perf_counter() - t0)
        run.settle(0.02)
        sizes.append(len(run.out) - start)
    run.end()
    times.sort()
    print("keystroke to echo through the pty: median %.3f ms, 99th %.3f ms"
          % (1000 * statistics.median(times), 1000 * times[int(0.99 * len(times))]))
    print("bytes written per typed character: median %d, max %d"
          % (statistics.median(sizes), max(sizes)))


def measure_strace(probe, keys=50):
    if not shutil.which("strace"):
        print("strace not found: no write counts")
        return
    log = tempfile.NamedTemporaryFile(prefix="probe-strace-", delete=False).name
    run = Run(["/usr/bin/strace", "-f", "-ttt", "-e", "trace=read,write,writev", "-o", log, probe])
    run.wait_for(b"Value? ", 20)
    run.settle(0.5)
    marker = os.path.getsize(log)
    for _ in range(keys):
        os.write(run.fd, b"5")
        while not run.pump(1.0):
            pass
        run.settle(0.05)
    run.end()
    with open(log) as f:
        f.seek(marker)
        lines = f.readlines()
    os.unlink(log)
    # The keyboard's read of each key from the terminal, then the writes that
    # follow until the next such read.
    key_read = re.compile(r'^\d+\s+([\d.]+) (?:read\((\d+), |<\.\.\. read resumed>)"5", \d+\) = 1')
    write = re.compile(r'^\d+\s+([\d.]+) write\((\d+), ')
    latencies, counts, current, t_key, tty = [], [], None, None, None
    for line in lines:
        m = key_read.match(line)
        if m:
            if current is not None:
                counts.append(current)
            t_key, current = float(m.group(1)), 0
            tty = m.group(2) or tty
            continue
        m = write.match(line)
        if m and current is not None and (tty is None or m.group(2) == tty):
            if current == 0:
                latencies.append(float(m.group(1)) - t_key)
            current += 1
    if current is not None:
        counts.append(current)
    if not latencies:
        print("strace: no keystrokes seen")
        return
    latencies.sort()
    print("write() calls to the terminal per keystroke: %s" % sorted(set(counts)))
    print("in the program, key read to echo write (under strace): median %.3f ms, max %.3f ms"
          % (1000 * statistics.median(latencies), 1000 * latencies[-1]))


def main():
    probe = find_probe()
    print("probe:", probe)
    measure_idle(probe)
    measure_round_trip(probe)
    measure_strace(probe)


if __name__ == "__main__":
    main()
