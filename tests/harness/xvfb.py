#!/usr/bin/env python3
"""A private X server for tests and measurements: Xvfb with a 24-bit screen on
a display number it picks itself.

    xvfb.py [--no-glx] -- COMMAND [ARG...]

runs COMMAND with DISPLAY set to a fresh server and stops the server after it;
the exit code is COMMAND's. --no-glx starts the server without GLX. The game
reads map/0.map under the directory it starts in (make map makes it). As a
module, start_xvfb() gives (process, ':N').
"""
import os
import signal
import subprocess
import sys
import time


def start_xvfb(extra=(), screen="1024x768x24"):
    """Starts Xvfb with one screen of the size given on a display it picks
    itself; returns (process, ':N'). The server does not reset when its last
    client leaves: a program connecting during a reset (one game ends, the
    next starts) would find no display or lose its connection."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp", "-noreset", *extra],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        end = time.monotonic() + 30
        while not number.endswith(b"\n") and time.monotonic() < end:
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    if not number.strip():
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


def main(argv):
    if argv[:1] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    extra = []
    if argv[:1] == ["--no-glx"]:
        extra, argv = ["-extension", "GLX"], argv[1:]
    if argv[:1] == ["--"]:
        argv = argv[1:]
    if not argv:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    if os.path.basename(argv[0]) == "vantor" and not os.path.isfile("map/0.map"):
        print("xvfb.py: no map/0.map here, so the game's world is solid rock; make map makes it", file=sys.stderr)
    try:
        server, display = start_xvfb(extra)
    except (OSError, RuntimeError) as e:
        print(f"xvfb.py: cannot start Xvfb: {e}", file=sys.stderr)
        return 1
    # SIGTERM (timeout, kill) ends the command and the server too.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    try:
        return subprocess.call(argv, env=dict(os.environ, DISPLAY=display))
    except OSError as e:
        print(f"xvfb.py: cannot run {argv[0]}: {e}", file=sys.stderr)
        return 127
    finally:
        server.kill()
        server.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
