#!/usr/bin/env python3
"""The Wine prefixes of the Windows tests. One full prefix (about 700 MB,
made once and kept) is shared by all of them: its drive C holds Wine's
Windows folder. Each test runs in a private prefix of its own over that
drive: copies of the shared registry files, the drive letters C (the shared
prefix's drive_c) and Z (/), its own wineserver and so its own desktop, with
the foreground window and the key state the games under test read. (Games of
two tests under one wineserver take each other's keys and focus.) A private
prefix is a couple of MB in a temporary folder, removed when the test ends,
so no test sees what another one wrote into its registry.

    wine_prefix.py DIR     makes the shared prefix DIR, or brings it up to
                           date with the installed Wine (the suite's first test)

The prefix is made under an exclusive lock on its folder, so tests started
together wait for the one that makes it; a private prefix is copied under
the same lock.
"""
import contextlib
import fcntl
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from e2e import Failure, check  # noqa: E402

# What a private prefix copies of the shared one: the registry and the stamp
# of the Wine release it was made or last updated with (a private prefix
# whose stamp differed would update the shared Windows folder by itself).
REGISTRY = ("system.reg", "user.reg", "userdef.reg", ".update-timestamp")


def wine_env(prefix, tmp=None):
    """The environment of Wine programs in prefix: no display (a caller adds
    DISPLAY), no debug output, no Mono or Gecko installer boxes, no menu
    entries and file types written into the user's home. tmp, when given, is
    where the wineserver makes the folder of its socket."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d")
    if tmp:
        env["TMPDIR"] = tmp
    return env


@contextlib.contextmanager
def locked(shared):
    """Holds the exclusive lock on the shared prefix's folder (made if missing)."""
    os.makedirs(shared, exist_ok=True)
    fd = os.open(shared, os.O_RDONLY | os.O_DIRECTORY)
    try:
        fcntl.flock(fd, fcntl.LOCK_EX)
        yield
    finally:
        os.close(fd)


def make_shared(shared):
    """Makes the shared prefix when it is missing, without a display (no
    installer boxes), under the lock. A wineboot that ends at once without
    making it (seen now and then under load) is tried again."""
    made = os.path.join(shared, "system.reg")
    env = wine_env(shared)
    said = b""
    for attempt in range(3):
        if os.path.exists(made):
            return
        if attempt:
            subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, timeout=60)
            subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, timeout=60)
        said = subprocess.run(["wine", "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, timeout=180).stderr
        subprocess.run(["wineserver", "-w"], env=env, timeout=180)
    check(os.path.exists(made), "the Wine prefix %s was not made: %s"
          % (shared, said.decode(errors="replace").strip()[-500:]))


def refresh_shared(shared):
    """Makes the shared prefix, or runs one program in it when it is there:
    Wine updates a prefix made by another release of it before the program
    starts. Waits until its wineserver has ended."""
    with locked(shared):
        if os.path.exists(os.path.join(shared, "system.reg")):
            env = wine_env(shared)
            result = run_wine(["wine", "cmd", "/c", "exit"], env, timeout=300)
            subprocess.run(["wineserver", "-w"], env=env, timeout=300)
            check(result.returncode == 0, "a program in the Wine prefix %s: exit %d: %s"
                  % (shared, result.returncode, result.stderr.decode(errors="replace").strip()[-500:]))
        else:
            make_shared(shared)


def ended_unheard(returncode, stdout, stderr):
    """Whether a Wine program's end is Wine's rather than the program's: its
    Unix process ended with 1 having written nothing at all. On a loaded
    machine Wine now and then ends one so (in about one run of the Wine suite
    in twelve under stress-ng, each run starting some hundreds of programs):
    a wineserver's trace showed one such program run to its Windows exit
    code 0 after writing its line, which never arrived, and another whose
    wineserver went away before it was heard from. No
    program the tests run ends with 1 without a line saying why (the game,
    the tools, the helper, reg, cmd), so such an end is never the program's."""
    return returncode == 1 and not stdout and not stderr


# How often a Wine program ended unheard is started again before the test fails.
AGAIN = 2


def run_wine(command, env, **options):
    """subprocess.run of a Wine program with its output captured, started
    again (at most AGAIN times, said on the output) while Wine ended it
    unheard (ended_unheard): the programs run so ask or make what a second
    run asks or makes again."""
    for attempt in range(AGAIN + 1):
        result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, **options)
        if attempt == AGAIN or not ended_unheard(result.returncode, result.stdout, result.stderr):
            return result
        print("(Wine ended %s with 1 before it wrote anything: started again)" % os.path.basename(command[1]))


def start_wineserver(env):
    """Starts the prefix's wineserver to stay until it is ended: one that
    ended by itself three seconds after the last program (and its desktop's
    programs with it) would reset the connection of a program started in that
    moment ("wine client error:0: recvmsg: Connection reset by peer", exit 1),
    as a test's next game can be on a loaded machine. The programs Wine keeps
    running with it are started here, by a program of no output, so that they
    hold none of a test's pipes open; the session they begin reads the user's
    shell folders (APPDATA, LOCALAPPDATA) from the registry. A wineserver
    that went away at once (seen under load: its trace says it started and
    exited, with no program heard) is ended and started again, twice at most."""
    for attempt in range(3):
        subprocess.run(["wineserver", "-p"], env=env, timeout=60, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # No pipe of its own: the session's programs keep what they inherit open.
        with tempfile.TemporaryFile() as said:
            first = subprocess.run(["wine", "cmd", "/c", "exit"], env=env, timeout=300, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=said)
            if first.returncode == 0:
                return
            said.seek(0)
            why = said.read().decode(errors="replace").strip()[-300:]
        print("(the Wine session did not start: cmd /c exit ended with %d%s; the wineserver is started again)"
              % (first.returncode, ": " + why if why else ""))
        subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, timeout=60)
        subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, timeout=60)
    check(False, "the Wine session of %s did not start three times" % env["WINEPREFIX"])


def restart_wineserver(env, between=None):
    """Ends the prefix's wineserver and every program in it, calls between()
    (if given) while none runs, when the registry files on disk are the whole
    registry, and starts the wineserver again (start_wineserver): a new
    session, which sees the shell folders as the registry has them now."""
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, timeout=60)
    subprocess.run(["wineserver", "-w"], env=env, stderr=subprocess.DEVNULL, timeout=60)
    if between:
        between()
    start_wineserver(env)


@contextlib.contextmanager
def private_prefix(shared):
    """A private prefix over the shared one (made first when missing), as
    (its path, its environment without a display), with a wineserver of its
    own that stays while it is used. On the way out that wineserver and every
    program still running in it are ended and its folder is removed, the
    wineserver's socket folder with it."""
    folder = tempfile.mkdtemp(prefix="vantor-wine-prefix-")
    prefix = os.path.join(folder, "prefix")
    env = wine_env(prefix, folder)
    try:
        os.makedirs(os.path.join(prefix, "dosdevices"))
        with locked(shared):
            make_shared(shared)
            for name in REGISTRY:
                shutil.copyfile(os.path.join(shared, name), os.path.join(prefix, name))
        os.symlink(os.path.join(shared, "drive_c"), os.path.join(prefix, "dosdevices", "c:"))
        os.symlink("/", os.path.join(prefix, "dosdevices", "z:"))
        start_wineserver(env)
        yield prefix, env
    finally:
        if os.path.exists(os.path.join(prefix, "system.reg")):
            subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL, timeout=60)
        shutil.rmtree(folder, ignore_errors=True)


def main():
    if len(sys.argv) != 2:
        print("usage: wine_prefix.py DIR", file=sys.stderr)
        return 2
    shared = os.path.abspath(sys.argv[1])
    start = time.monotonic()
    try:
        refresh_shared(shared)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("the Wine prefix %s is ready after %.1f s" % (shared, time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
