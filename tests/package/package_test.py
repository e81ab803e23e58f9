#!/usr/bin/env python3
"""The Debian package as a player and a packager meet it: lintian, the menu
entry and the AppStream metadata validated, then the package installed for
real with apt-get, the installed game started from its menu entry's Exec line
under Xvfb with a scratch HOME, its manual pages rendered, and the package
removed again (also when a check fails).

    package_test.py DEB

Needs root (or sudo) for apt-get. Refuses to run, touching nothing, when a
vantor package or any file the package holds is already on the system.
Prints one line per check that failed and a last line with the verdict.
"""
import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness.checks import Failure, check, wait_for
from harness.fixtures import FILE_BYTES, MAP_SIZE
from harness.pictures import BLACK, BLUE, WHITE, runs_of
from harness.x11 import Game
from harness.xvfb import start_xvfb

# The lintian warnings kept, each with the reason; any other warning or any
# error fails the test.
KEPT_WARNINGS = {
    "package-section-games-but-has-usr-bin":
        "vantor-map and vantor-replay are tools run from a shell (maps, replays for bug reports), "
        "so they go to /usr/bin while the game itself is in /usr/games",
}

APT_LOCK = ["-o", "DPkg::Lock::Timeout=300"]


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def as_root(args):
    return args if os.geteuid() == 0 else ["sudo", "-n", *args]


# ---------------------------------------------------------------- checks of the files

def check_lintian(deb):
    result = run(["lintian", "--pedantic", deb])
    tags = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
    for line in tags:
        print("lintian:", line)
    errors = [line for line in tags if line.startswith("E:")]
    warnings = [line.split()[2] for line in tags if line.startswith("W:")]
    check(not errors, "lintian reports errors: %s" % "; ".join(errors))
    unexplained = sorted(set(w for w in warnings if w not in KEPT_WARNINGS))
    check(not unexplained, "lintian warnings with no reason kept: %s" % ", ".join(unexplained))
    for tag in sorted(set(warnings)):
        print("lintian: kept %s: %s" % (tag, KEPT_WARNINGS[tag]))


def check_desktop_entry(path):
    result = run(["desktop-file-validate", path])
    check(result.returncode == 0 and not result.stdout.strip(),
          "desktop-file-validate %s: %s" % (path, result.stdout.strip()))
    entry = read_desktop_entry(path)
    check(entry.get("Categories") == "Game;ArcadeGame;", "Categories=%r" % entry.get("Categories"))
    check(entry.get("Icon") == "vantor", "Icon=%r" % entry.get("Icon"))
    return entry


def check_metainfo(path):
    result = run(["appstreamcli", "validate", "--no-net", "--pedantic", path])
    issues = [line for line in result.stdout.splitlines() if line[:2] in ("E:", "W:", "I:", "P:")]
    check(result.returncode == 0 and not issues, "appstreamcli validate %s: %s" % (path, result.stdout.strip()))


def check_man_page(path):
    """Renders the page as lintian does, with groff's warnings on."""
    env = dict(os.environ, LC_ALL="C.UTF-8", MANROFFSEQ="", MANWIDTH="80")
    result = subprocess.run(["man", "--warnings", "-E", "UTF-8", "-l", "-Tutf8", "-Z", path], env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check(result.returncode == 0 and not result.stderr.strip(), "man -l %s: %s" % (path, result.stderr.strip()))
    text = subprocess.run(["man", "-l", path], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          text=True).stdout
    check("NAME" in text and "SYNOPSIS" in text, "man -l %s renders no NAME and SYNOPSIS" % path)


def read_desktop_entry(path):
    entry, group = {}, None
    with open(path) as f:
        for line in f:
            line = line.strip()
            if line.startswith("["):
                group = line
            elif group == "[Desktop Entry]" and "=" in line:
                key, value = line.split("=", 1)
                entry[key] = value
    return entry


def exec_command(entry):
    """The Exec line as a launcher runs it: split as the desktop entry rules
    quote, the field codes (%f, %U, ...) dropped."""
    return [word for word in shlex.split(entry["Exec"]) if not (len(word) == 2 and word[0] == "%")]


# ---------------------------------------------------------------- the installed game

def making_notice_shown(pic):
    """The loading screen of the map's making: its line at 435 runs past the
    end of the usual "Loading Map ... (96MB)" line, and the folder's line at
    420 under it has ink, which neither the usual loading screen (with a map
    found) nor the game's frame has."""
    def longest(rows):
        return max([start + n for y in rows for start, n in runs_of(pic.row(y), BLUE)] or [0])
    return longest(range(423, 435)) > 100 + 8 * len("Loading Map ... (96MB)") + 8 and longest(range(408, 420)) > 100


def shows_map(pic, map_path):
    """True when the picture's black and white pixels are the map's open and
    rock cells under one camera, with both kinds plentiful (solid rock, as an
    unloaded map gives, does not count)."""
    bw = [[None] * 640 for _ in range(480)]
    white = black = 0
    for y in range(480):
        row = pic.row(y)
        for x in range(640):
            p = tuple(row[x * 3:x * 3 + 3])
            if p == WHITE:
                bw[y][x] = 1
                white += 1
            elif p == BLACK:
                bw[y][x] = 0
                black += 1
    if white < 640 * 480 // 50 or black < 640 * 480 // 50:
        return False
    # A run of 64 black-and-white pixels holding both, as the needle.
    needle_y = needle_x = None
    for y in range(0, 480, 8):
        for x in range(0, 640 - 64, 16):
            run_ = bw[y][x:x + 64]
            if None not in run_ and 0 in run_ and 1 in run_:
                needle_y, needle_x = y, x
                break
        if needle_y is not None:
            break
    if needle_y is None:
        return False
    needle = bytes(bw[needle_y][needle_x:needle_x + 64])
    with open(map_path, "rb") as f:
        def cells(y, x0, n):
            f.seek(y * MAP_SIZE + x0)
            return f.read(n)
        for sy in range(0, 2000 - 480):
            hay = cells(sy + needle_y, 0, 2000 + 640)
            at = hay.find(needle)
            while at >= 0:
                sx = at - needle_x
                if sx >= 0 and matches_everywhere(bw, cells, sx, sy):
                    return True
                at = hay.find(needle, at + 1)
    return False


def matches_everywhere(bw, cells, sx, sy):
    wrong = 0
    for y in range(480):
        row = cells(sy + y, sx, 640)
        for x in range(640):
            if bw[y][x] is not None and bw[y][x] != (1 if row[x] == 1 else 0):
                wrong += 1
    return wrong == 0


def play_installed(entry):
    command = exec_command(entry)
    home = tempfile.mkdtemp(prefix="vantor-package-home-")
    server, display = start_xvfb()
    saved = os.environ.pop("XDG_DATA_HOME", None)
    game = None
    try:
        game = Game(command[0], home, display, {"HOME": home}, command[1:])
        game.window = game.find_window()
        map_path = os.path.join(home, ".local", "share", "vantor", "map", "0.map")
        seen_notice = False
        end = time.monotonic() + 60
        while not (os.path.isfile(map_path) and os.path.getsize(map_path) == FILE_BYTES):
            check(time.monotonic() < end, "no default map at %s after 60 s; stderr:\n%s" % (map_path, game.stderr()))
            check(game.proc.poll() is None, "the game exited with %s; stderr:\n%s" % (game.proc.returncode,
                                                                                       game.stderr()))
            pic = game.screenshot()
            seen_notice = seen_notice or bool(pic and making_notice_shown(pic))
        check(seen_notice, "the loading screen never said that the default map was being made")
        check("making the default map" in game.stderr(), "stderr does not tell of the map's making")
        mode = os.stat(os.path.dirname(map_path)).st_mode & 0o777
        check(mode == 0o700, "the map's folder was made with mode %o" % mode)
        wait_for(lambda: (lambda p: p and shows_map(p, map_path))(game.screenshot()), 40, 0.5,
                 "the map view of the map made in ~/.local/share/vantor/map")
        game.quit_with_esc()
        leftovers = sorted(os.listdir(os.path.dirname(map_path)))
        check(leftovers == ["0.map"], "the map's folder holds %s" % leftovers)
        print("package: the installed game made %s, showed it and ended with Esc" % map_path.replace(home, "~"))
    finally:
        if game:
            game.stop()
        if saved is not None:
            os.environ["XDG_DATA_HOME"] = saved
        server.kill()
        server.wait()
        shutil.rmtree(home, ignore_errors=True)


# ---------------------------------------------------------------- install, test, remove

def package_files(deb):
    out = subprocess.run(["dpkg-deb", "-c", deb], stdout=subprocess.PIPE, text=True, check=True).stdout
    files = []
    for line in out.splitlines():
        name = line.split(None, 5)[5]
        if not line.startswith("d"):
            files.append(name[1:] if name.startswith("./") else name)
    return files


def installed_state(name):
    result = subprocess.run(["dpkg-query", "-W", "-f=${Status}", name], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    return result.stdout.strip() if result.returncode == 0 else ""


def installed_checks(deb):
    name = subprocess.run(["dpkg-deb", "-f", deb, "Package"], stdout=subprocess.PIPE, text=True,
                          check=True).stdout.strip()
    files = package_files(deb)
    state = installed_state(name)
    check(state in ("", "unknown ok not-installed"),
          "a %s package is on the system already (%s): left alone" % (name, state))
    present = [f for f in files if os.path.lexists(f)]
    check(not present, "files of the package are on the system already, left alone: %s" % ", ".join(present))
    installed = False
    try:
        result = run(as_root(["apt-get", "install", "-y", "-q", "--no-install-recommends", *APT_LOCK,
                              os.path.abspath(deb)]), env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
        installed = installed_state(name) == "install ok installed"
        check(result.returncode == 0 and installed, "apt-get install %s failed:\n%s" % (deb, result.stdout))
        print("package: installed %s with apt-get" % os.path.basename(deb))
        missing = [f for f in files if not os.path.exists(f)]
        check(not missing, "installed, yet missing: %s" % ", ".join(missing))
        entry = check_desktop_entry("/usr/share/applications/vantor.desktop")
        for page in [f for f in files if "/man/man" in f]:
            check_man_page(page)
        print("package: the installed manual pages render without warnings")
        play_installed(entry)
    finally:
        if installed or installed_state(name):
            result = run(as_root(["apt-get", "purge", "-y", "-q", *APT_LOCK, name]),
                         env=dict(os.environ, DEBIAN_FRONTEND="noninteractive"))
            if result.returncode != 0 or installed_state(name) not in ("", "unknown ok not-installed"):
                raise Failure("apt-get purge %s failed:\n%s" % (name, result.stdout))
            left = [f for f in files if os.path.lexists(f)]
            if left:
                raise Failure("removed, yet still there: %s" % ", ".join(left))
            print("package: removed %s again" % name)


def main(argv):
    if len(argv) != 1 or not os.path.isfile(argv[0]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    deb = argv[0]
    # A signal ends the test through the clean-up that removes the package.
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda n, _: sys.exit(128 + n))
    start = time.monotonic()
    passed, failed = [], []
    with tempfile.TemporaryDirectory(prefix="vantor-package-") as tree:
        subprocess.run(["dpkg-deb", "-x", deb, tree], check=True)
        steps = [
            ("lintian", lambda: check_lintian(deb)),
            ("desktop entry", lambda: check_desktop_entry(os.path.join(tree, "usr/share/applications/vantor.desktop"))),
            ("AppStream metadata", lambda: [check_metainfo(os.path.join(tree, "usr/share/metainfo", f))
                                            for f in os.listdir(os.path.join(tree, "usr/share/metainfo"))]),
            ("installed game", lambda: installed_checks(deb)),
        ]
        for name, step in steps:
            try:
                step()
                passed.append(name)
            except (Failure, OSError, subprocess.SubprocessError) as failure:
                print("FAIL: %s: %s" % (name, failure))
                failed.append(name)
    took = time.monotonic() - start
    if failed:
        print("package checks: FAILED: %s; passed: %s (%.0f s)" % (", ".join(failed), ", ".join(passed), took))
        return 1
    print("package checks: %d checks passed in %.0f s" % (len(passed), took))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
