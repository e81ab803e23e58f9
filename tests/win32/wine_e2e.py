#!/usr/bin/env python3
"""End-to-end tests of the Windows game under Wine: each scenario starts its
own Xvfb, runs the real vantor.exe in a temporary folder holding the map
fixture of the Linux e2e tests, drives it with xdotool as a player would and
reads the window back with ImageMagick. A Windows helper acts as another
program on the same desktop (a window of its own, minimise and restore,
reading a message box's controls).

    wine_e2e.py SCENARIO --game EXE --probe EXE --helper EXE --zip ZIP --prefix DIR
                [--replay NATIVE-VANTOR-REPLAY]

Scenarios: start, start_gl, keys, close, pause, pause_gl, no_glx, options,
map_option, map_reports, zip (_gl: the
frame through OpenGL; otherwise the path the game picks, here the GDI copy). Exit 0 on success.
DIR is the Wine prefix all the tests share (made when missing); the scenario
runs in a private prefix over it (wine_prefix.py), with a wineserver and a
desktop of its own.
"""
import argparse
import ctypes
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop"))
from e2e import (BLACK, CREATION_TEXTS, FILE_BYTES, Failure, Game as DesktopGame, check, check_pace,  # noqa: E402
                 check_paused, check_resize_keeps_picture, check_resumed, check_turn_fire_thrust,
                 hold_while_playing, is_loading_screen, make_fixture, read_ppm, ticks, wait_for, wait_loading,
                 wait_map_view)
from xvfb import start_xvfb  # noqa: E402
from wine_prefix import private_prefix  # noqa: E402


def cpu_seconds(pid):
    """User plus system CPU seconds of one process, from /proc."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wineserver_pid(prefix):
    """The wineserver of this prefix (started for our game), or None."""
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/comm" % entry) as f:
                if not f.read().startswith("wineserver"):
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read():
                    return int(entry)
        except OSError:
            continue
    return None


def unix_running(pid):
    """Whether the process pid is there and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


def send_close(display, window):
    """Asks the X window to close the way a window manager's close box does:
    a WM_DELETE_WINDOW client message."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]

    dpy = x11.XOpenDisplay(display.encode())
    check(dpy, "cannot open display " + display)
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.window = int(window, 0)
    event.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    event.format = 32
    event.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    sent = x11.XSendEvent(dpy, event.window, 0, 0, ctypes.byref(event))
    x11.XSync(dpy, 0)
    x11.XCloseDisplay(dpy)
    check(sent, "the close request was not sent")


class Game(DesktopGame):
    """A Windows program under Wine in a folder on a display: the desktop
    game's Game started through wine with the prefix's environment, finding
    its windows with xdotool's search and bringing them to the front with a
    click."""

    decode_errors = "replace"

    def __init__(self, exe, folder, display, env, args=()):
        # Several programs start in one folder: each its own stderr file.
        self._start(["wine", exe, *args], folder, display, dict(env, DISPLAY=display),
                    "stderr-%d.txt" % time.monotonic_ns())
        self.watcher = None

    def find_window(self, name="Vantor", timeout=60):
        """The X window whose name is exactly name. The first window found is
        the game's own (or its box): from then on a helper holds the game's
        process, for the exit code its Windows side ends with."""
        def search():
            if self.proc.poll() is not None:
                raise Failure("the game exited with %s before the window %r appeared:\n%s"
                              % (self.proc.returncode, name, self.stderr()))
            found = self.x("xdotool", "search", "--name", "^%s$" % name, check_rc=False).split()
            return found and hex(int(found[0]))
        window = wait_for(search, timeout, what="the window %r" % name)
        if not self.watcher:
            self.watcher = subprocess.Popen(["wine", self.helper_exe, "exitcode", name], env=self.env,
                                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            check(self.watcher.stdout.readline().strip() == b"watching", "the game's process could not be held")
            self.windows_end = None
            self.windows_ended = threading.Event()
            threading.Thread(target=self._read_windows_end, daemon=True).start()
        return window

    def _read_windows_end(self):
        """Takes the helper's "exit code N" as soon as it comes, with whether
        the game's Unix process was still running at that moment."""
        line = self.watcher.stdout.readline()
        m = re.match(rb"exit code (\d+)\r?\n$", line)
        self.windows_end = m and (int(m.group(1)), unix_running(self.proc.pid))
        self.windows_ended.set()

    def wait_exit(self, timeout=30):
        """The game's exit code once its process is gone. Under Wine the Unix
        exit status is not always the program's: the wineserver kills (SIGKILL)
        a process whose Unix side is still there half a second after its
        Windows side ended, which the libraries' clean-up can take on a loaded
        machine. So a SIGKILL that came after the Windows side had ended, while
        the Unix side was still running, gives the code the Windows side ended
        with (told on the output); any other end is the Unix status, so a game
        killed or crashed while running still fails."""
        rc = super().wait_exit(timeout)
        if not self.watcher:
            return rc
        check(self.windows_ended.wait(timeout), "the helper holding the game's process did not tell its end")
        check(self.windows_end, "the helper holding the game's process told no exit code")
        code, unix_still_running = self.windows_end
        if rc == -signal.SIGKILL and unix_still_running:
            print("(the game's Windows side ended with %d; its Unix side, still running then, was killed by the "
                  "wineserver)" % code)
            return code
        return rc

    def stop(self):
        super().stop()
        if self.watcher and self.watcher.poll() is None:
            self.watcher.kill()
            self.watcher.wait()

    # The Windows helper of the tests (wine_helper.exe), set by main.
    helper_exe = None

    def focus(self, window=None):
        """Brings a window (the game's by default) to the front as a player
        does, with a click, and waits until it is the foreground window: under
        Wine without a window manager the X focus alone makes no window the
        foreground window."""
        window = window or self.window
        self.x("xdotool", "windowfocus", window)
        self.x("xdotool", "mousemove", "--window", window, "20", "20", "click", "1")
        title = self.x("xdotool", "getwindowname", window).strip()
        # Its "done", not its exit code (see wine_helper.cpp).
        result = subprocess.run(["wine", self.helper_exe, "foreground", title], env=self.env,
                                stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
        said = result.stdout.decode(errors="replace").replace("\r\n", "\n")
        check(said == "done\n", "the window %r did not come to the foreground after a click: %s (exit %s); "
              "the X windows:\n%s" % (title, said.strip(), result.returncode,
                                      self.x("xwininfo", "-root", "-tree", check_rc=False)))


def check_exit_0(game, what):
    """The game must end with exit code 0; else its code and stderr are told."""
    rc = game.wait_exit()
    check(rc == 0, "%s: exit code %s; stderr:\n%s" % (what, rc, game.stderr()))


def helper(args, env, *words, timeout=60):
    """What the helper printed for words, once it says it was done."""
    result = subprocess.run(["wine", args.helper, *words], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            timeout=timeout)
    said = result.stdout.decode(errors="replace").replace("\r\n", "\n")
    check(said.endswith("done\n"), "helper %s: exit %d, %r" % (" ".join(words), result.returncode, said))
    return said[:-len("done\n")]


# Under Wine a game's start takes longer than on the desktop: its waits allow a minute.
WINE_WAIT = 60


def start_game(args, folder, display, fixture, exe=None, present=()):
    game = Game(exe or args.game, folder, display, args.env, present)
    game.window = game.find_window()
    wait_loading(game, WINE_WAIT)
    wait_map_view(game, fixture, WINE_WAIT)
    return game


# ---------------------------------------------------------------- scenarios

def scenario_start(args, folder, display, present=()):
    """Window, client size, loading screen and map view; Esc pressed in
    another program's window is not the game's; an Esc tap in the game's own
    ends it with 0."""
    fixture = make_fixture(folder)
    game = Game(args.game, folder, display, args.env, present)
    other = None
    try:
        game.window = game.find_window()
        geometry = game.x("xdotool", "getwindowgeometry", game.window)
        check("Geometry: 640x480" in geometry, "client area is not 640x480: " + geometry)
        wait_loading(game, WINE_WAIT)
        pic, camera = wait_map_view(game, fixture, WINE_WAIT)
        check((pic.width, pic.height) == (640, 480), "picture size %dx%d" % (pic.width, pic.height))
        print("map view found under camera", camera)

        # Another Windows program in the foreground: Wine's key state is the
        # desktop's, so only the foreground test keeps its Esc from the game.
        other = subprocess.Popen(["wine", args.helper, "other", "Other"], env=game.env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL)
        check(other.stdout.readline().strip() == b"shown", "the other window did not open")
        game.focus(game.find_window("Other"))
        # A game that saw the Esc would stop stepping at once (and take a
        # second or two to leave under Wine): it must show new pictures.
        hold_while_playing(game, "Escape", "Esc pressed in another program's window ended the game")

        # A tap shorter than a tick, in the game's own window.
        game.focus()
        game.x("xdotool", "key", "Escape")
        rc = game.wait_exit()
        check(rc == 0, "Esc: exit code %s" % rc)
    finally:
        if other:
            other.kill()
            other.wait()
        game.stop()


def scenario_start_gl(args, folder, display):
    """The same with the frame through OpenGL instead of the GDI copy."""
    scenario_start(args, folder, display, ("--present", "gl"))


def scenario_keys(args, folder, display):
    """Turn, fire and thrust change the picture; F2 shows the loading screen
    again; an Esc tapped during its wait ends the game once the wait is over."""
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture)
    try:
        game.focus()
        check_turn_fire_thrust(game, fixture)

        game.hold("F2", 0.15)
        wait_loading(game, 15)
        game.x("xdotool", "key", "Escape")
        shown = time.monotonic()
        rc = game.wait_exit()
        print("Esc tapped on the loading screen: exit after %.1f s" % (time.monotonic() - shown))
        check(rc == 0, "Esc on the loading screen: exit code %s" % rc)
    finally:
        game.stop()


def scenario_close(args, folder, display):
    """A close request ends the game with 0: the X close message a window
    manager's close box sends, and Alt+F4 in the window."""
    fixture = make_fixture(folder)
    ways = [("WM_DELETE_WINDOW", lambda game: send_close(display, game.window)),
            ("Alt+F4", lambda game: (game.focus(), game.x("xdotool", "key", "alt+F4")))]
    for name, close in ways:
        game = start_game(args, folder, display, fixture)
        try:
            close(game)
            rc = game.wait_exit()
            check(rc == 0, "%s: exit code %s" % (name, rc))
            print("%s: exit code 0" % name)
        finally:
            game.stop()


def scenario_pause(args, folder, display, present=()):
    """The 60 Hz pace and the CPU used; minimising pauses without spinning,
    restoring resumes; a larger window keeps the picture at its bottom-left
    corner with the rest black."""
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture, exe=args.probe, present=present)
    try:
        wait_for(lambda: any(s for _, s, _, _ in ticks(game.probe())), 30, what="the first frame step")
        time.sleep(0.5)
        # CPU of the game, of the wineserver that carries its messages and of
        # the X server that receives its picture, over 10 s of play.
        pids = {"game": game.proc.pid, "wineserver": wineserver_pid(args.prefix), "Xvfb": args.xvfb_pid}
        start = time.monotonic()
        before = {name: cpu_seconds(pid) for name, pid in pids.items() if pid}
        time.sleep(10.0)
        wall = time.monotonic() - start
        used = {name: cpu_seconds(pids[name]) - cpu for name, cpu in before.items()}
        print("CPU playing, %% of a core: %s" % ", ".join("%s %.1f" % (n, 100 * c / wall) for n, c in used.items()))
        # As for the desktop game: a loaded machine holds the steps back (a
        # backlog of more than four ticks is dropped), a wrong pace (30 Hz, a
        # loop without its wait) is far outside.
        check_pace(game, start, 10.0, 50, 61)

        helper(args, game.env, "minimise", "Vantor")
        cpu0, t0 = cpu_seconds(game.proc.pid), time.monotonic()
        paused_from, frozen_count = check_paused(game, 3.0, "minimised")
        print("CPU paused: %.1f%% of a core" % (100 * (cpu_seconds(game.proc.pid) - cpu0) / (time.monotonic() - t0)))
        helper(args, game.env, "restore", "Vantor")
        check_resumed(game, paused_from, frozen_count)

        check_resize_keeps_picture(game, fixture)

        game.focus()
        game.x("xdotool", "key", "Escape")
        check_exit_0(game, "Esc after the pause")
    finally:
        game.stop()


def scenario_pause_gl(args, folder, display):
    """The same with the frame through OpenGL instead of the GDI copy."""
    scenario_pause(args, folder, display, ("--present", "gl"))


def scenario_no_glx(args, folder, display):
    """Without GLX the window cannot be created: the box captioned "ERROR"
    holds the text of the creation step that failed, an exclamation icon and
    one OK button; once it is dismissed the game exits with 1."""
    make_fixture(folder)
    game = Game(args.game, folder, display, args.env)
    try:
        game.window = game.find_window("ERROR")
        controls = [line.split("\t") for line in helper(args, game.env, "box", "ERROR").splitlines()]
        print("box controls:", controls)
        texts = [text for kind, text, _ in controls if kind == "Static" and text]
        buttons = [text for kind, text, _ in controls if kind == "Button"]
        icons = [c for c in controls if c[0] == "Static" and int(c[2], 16) & 0x1f == 0x3]  # SS_ICON
        check(len(texts) == 1 and texts[0] in CREATION_TEXTS, "not one creation failure text: %r" % texts)
        check(buttons == ["OK"], "buttons %r" % buttons)
        check(len(icons) == 1, "no icon in the box")
        stderr_lines = [line for line in game.stderr().splitlines() if line.startswith("ERROR: ")]
        check(stderr_lines == ["ERROR: " + texts[0]], "stderr lines %r" % stderr_lines)

        rc = dismiss_box(game)
        check(rc == 1, "exit code %s" % rc)
    finally:
        game.stop()


def dismiss_box(game):
    """Return in the game's box until the game has ended (a key sent while the
    box cannot take the focus yet is lost); its exit code."""
    def dismissed():
        if game.proc.poll() is None:
            game.x("xdotool", "windowfocus", game.window, "key", "Return", check_rc=False)
        return game.proc.poll() is not None
    wait_for(dismissed, 30, 0.5, "the box to be dismissed")
    return game.wait_exit()


def box_texts(args, game, caption):
    """The texts of the box captioned caption (its line breaks as \\n)."""
    game.window = game.find_window(caption)
    controls = [line.split("\t") for line in helper(args, game.env, "box", caption).splitlines()]
    return [text for kind, text, _ in controls if kind == "Static" and text]


def scenario_options(args, folder, display):
    """A command line the game does not take, an option it has not (the
    desktop game's --scale, --fullscreen and --data-map): a box captioned
    "Vantor" with the reason and the usage lines, before any window; exit code
    2. --version and --help: the version or the help in that box, exit 0."""
    usage = "usage: vantor [--map FILE] [--record FILE] [--present gl|surface]\\n       vantor --help | --version"  # the helper's \n
    cases = [(["--present"], "--present needs a value"),
             (["--present", "metal"], "--present takes gl or surface, not metal"),
             (["--fast"], "unknown argument --fast"),
             (["--scale", "2"], "this game takes no --scale"),
             (["--fullscreen"], "this game takes no --fullscreen"),
             (["--map", "map/0.map", "--data-map"], "this game takes no --data-map")]
    for words, reason in cases:
        game = Game(args.game, folder, display, args.env, words)
        try:
            texts = box_texts(args, game, "Vantor")
            expected = "vantor: %s\\n%s" % (reason, usage)
            check(texts == [expected], "%s: box texts %r" % (" ".join(words), texts))
            rc = dismiss_box(game)
            check(rc == 2, "%s: exit code %s" % (" ".join(words), rc))
            print("%s: %r, exit 2" % (" ".join(words), reason))
        finally:
            game.stop()
    # Names the ANSI code page (1252) cannot hold, read from a UTF-8 command
    # line: the C runtime would hand over "??.map", or "play.keys" for a
    # look-alike, another file. A bad argument, before any window or file.
    utf8 = dict(args.env, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    for words in (["--map", "\u51fa\u529b.map"], ["--record", "pl\u0101y.keys"]):
        before = sorted(os.listdir(folder))
        game = Game(args.game, folder, display, utf8, words)
        try:
            texts = box_texts(args, game, "Vantor")
            check(len(texts) == 1 and texts[0].startswith("vantor: argument 2 (") and texts[0].endswith(
                "has a character the ANSI code page cannot hold, and names are taken in that code page\\n" + usage),
                  "%s: box texts %r" % (words[0], texts))
            rc = dismiss_box(game)
            check(rc == 2, "%s: exit code %s" % (words[0], rc))
            after = [n for n in sorted(os.listdir(folder)) if not n.startswith("stderr-")]
            check(after == [n for n in before if not n.startswith("stderr-")], "%s: files made %r" % (words[0], after))
            print("%s with a name outside the code page: refused in a box, exit 2" % words[0])
        finally:
            game.stop()
    shown = [(["--version"], lambda text: text == "vantor 1.0.0"),
             (["--help"], lambda text: text.startswith(usage) and all(
                 word in text for word in ("--map FILE", "--record FILE", "--present gl|surface", "Esc",
                                           "map\\0.map")) and not any(
                 word in text for word in ("--scale", "--fullscreen", "--data-map")))]
    for words, wanted in shown:
        game = Game(args.game, folder, display, args.env, words)
        try:
            texts = box_texts(args, game, "Vantor")
            check(len(texts) == 1 and wanted(texts[0]), "%s: box texts %r" % (words[0], texts))
            rc = dismiss_box(game)
            check(rc == 0, "%s: exit code %s" % (words[0], rc))
            print("%s: shown in a box, exit 0" % words[0])
        finally:
            game.stop()


def scenario_map_option(args, folder, display):
    """--map FILE: the game plays the fixture from another folder (named with
    a backslash), where map\\0.map is missing; Esc exits 0."""
    fixture = make_fixture(folder, os.path.join("caves", "fixture.map"))
    check(not os.path.exists(os.path.join(folder, "map", "0.map")), "a map/0.map in the folder")
    game = start_game(args, folder, display, fixture, present=("--map", "caves\\fixture.map"))
    try:
        print("--map caves\\fixture.map: the map view of the fixture")
        game.focus()
        game.x("xdotool", "key", "Escape")
        check_exit_0(game, "Esc")
    finally:
        game.stop()


def expected_loading_screen(args, folder):
    """The loading screen the Linux vantor-replay draws for the map in
    folder/map/0.map (or its absence), as a picture."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    png = os.path.join(folder, "expected.png")
    subprocess.run([args.replay, "--frames", "1", "--frame", "0:" + png], cwd=folder, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, check=True, timeout=120)
    blob = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout
    os.remove(png)
    return read_ppm(blob)


def scenario_map_reports(args, folder, display):
    """A missing or short map: the loading screen carries the report line,
    pixel for pixel the one the Linux build draws, and the game plays on."""
    def missing(path):
        if os.path.exists(path):
            os.remove(path)

    def short(size):
        # Line ends and Ctrl-Z all through: a read in text mode would count
        # other bytes than the file holds.
        def make(path):
            with open(path, "wb") as f:
                f.write((b"\r\n\x1a\x00" * (size // 4 + 1))[:size])
        return make

    cases = [("missing", missing), ("empty", short(0)), ("short grid", short(5000)),
             ("grid only", short(100000000)), ("one byte short", short(FILE_BYTES - 1))]
    os.makedirs(os.path.join(folder, "map"), exist_ok=True)
    for name, make in cases:
        make(os.path.join(folder, "map", "0.map"))
        expected = expected_loading_screen(args, folder)
        check(not is_loading_screen(expected), "%s: the Linux build shows no report line" % name)
        game = Game(args.game, folder, display, args.env)
        try:
            game.window = game.find_window()
            wait_for(lambda: (lambda p: p and p.data == expected.data)(game.screenshot()), 30, 0.05,
                     "the loading screen with the report of a %s map" % name)
            print("%s map: the loading screen matches the Linux build's" % name)
            wait_for(lambda: (lambda p: p and p.data != expected.data)(game.screenshot()), 30, 0.2,
                     "play after the loading screen")
            game.focus()
            game.x("xdotool", "key", "Escape")
            check_exit_0(game, "%s: Esc" % name)
        finally:
            game.stop()


def scenario_zip(args, folder, display):
    """The zip unpacks into one folder with the game, the tools, its README and
    the full default map; started there, the game loads the map: no map report
    on the loading screen, then open cave around the start instead of solid
    rock. The tools run there too: info finds the map whole."""
    check(os.path.isfile(args.zip), "no zip at %s (make windows builds it)" % args.zip)
    with zipfile.ZipFile(args.zip) as z:
        names = {i.filename: i for i in z.infolist() if not i.is_dir()}
        top = os.path.basename(args.zip)[:-len(".zip")]
        check(sorted(names) == sorted("%s/%s" % (top, n) for n in ("vantor.exe", "vantor-map.exe", "vantor-replay.exe",
                                                                         "README.txt", "map/0.map")),
              "zip holds %r" % sorted(names))
        check(names[top + "/map/0.map"].file_size == FILE_BYTES, "the map is not a full map file")
        check(all(i.compress_type == zipfile.ZIP_DEFLATED for i in names.values()), "not deflated")
        z.extractall(folder)
    game_folder = os.path.join(folder, top)
    info = subprocess.run(["wine", os.path.join(game_folder, "vantor-map.exe"), "info", "map\\0.map"], cwd=game_folder,
                          env=args.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    report = info.stdout.decode(errors="replace")
    check(info.returncode == 0 and "  60 in play\n" in report and report.endswith("no warnings\n"),
          "vantor-map.exe info on the zip's map: exit %d\n%s" % (info.returncode, report))
    print("vantor-map.exe info: the zip's map is whole, 60 vantors in play")
    game = Game(os.path.join(game_folder, "vantor.exe"), game_folder, display, args.env)
    try:
        game.window = game.find_window()
        wait_loading(game, WINE_WAIT)

        def open_cave():
            pic = game.screenshot()
            if not pic:
                return None
            black = sum(1 for y in range(0, 480, 4) for x in range(0, 640, 4) if pic.at(x, y) == BLACK)
            return black > 0.3 * 160 * 120 and black
        black = wait_for(open_cave, 30, 0.2, "open cave in the map view")
        print("open cells in the first view: %d of %d sampled" % (black, 160 * 120))
        game.focus()
        game.x("xdotool", "key", "Escape")
        check_exit_0(game, "Esc")
    finally:
        game.stop()


def scenario_record(args, folder, display):
    """--record: a game played under Wine is written as a key script, renamed
    into place when Esc ends it, and the native vantor-replay runs it for as
    many steps as it says, its Esc at the last."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture, present=("--record", "played.keys"))
    try:
        check(any(n.startswith(".played.keys.tmp-") for n in os.listdir(folder)),
              "no temporary file beside the recording while the game goes")
        game.focus()
        game.hold("z", 0.3)
        game.hold("comma", 0.3)
        game.quit_with_esc()
    finally:
        game.stop()
    keys = os.path.join(folder, "played.keys")
    check(os.path.isfile(keys) and not any(n.startswith(".played.keys.tmp-") for n in os.listdir(folder)),
          "after Esc: no recording, or a leftover")
    with open(keys) as f:
        text = f.read()
    m = re.search(r"^# (\d+) steps$", text, re.M)
    check(m and re.search(r"^\d+ \d+ .*\bz\b", text, re.M) and re.search(r"^(\d+) \1 esc$", text, re.M),
          "the recording:\n" + text)
    steps = int(m.group(1))
    result = subprocess.run([args.replay, "--map", "map/0.map", "--keys", "played.keys", "--frames", str(steps),
                             "--trace", "-"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    lines = result.stdout.decode().splitlines()
    check(result.returncode == 0 and len(lines) == steps,
          "the native replay: exit %s, %d steps of %d: %s" % (result.returncode, len(lines), steps,
                                                              result.stderr.decode()))
    print("a recording of %d steps, replayed natively" % steps)


SCENARIOS = {
    "start": scenario_start,
    "record": scenario_record,
    "start_gl": scenario_start_gl,
    "keys": scenario_keys,
    "close": scenario_close,
    "pause": scenario_pause,
    "pause_gl": scenario_pause_gl,
    "no_glx": scenario_no_glx,
    "options": scenario_options,
    "map_option": scenario_map_option,
    "map_reports": scenario_map_reports,
    "zip": scenario_zip,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--game", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--helper", required=True)
    parser.add_argument("--zip", required=True)
    parser.add_argument("--replay", default="", help="the native vantor-replay, for the expected loading screens")
    parser.add_argument("--prefix", dest="shared", required=True, help="the shared Wine prefix")
    args = parser.parse_args()
    Game.helper_exe = args.helper
    folder = tempfile.mkdtemp(prefix="vantor-wine-")
    xvfb = None
    try:
        with private_prefix(os.path.abspath(args.shared)) as (prefix, env):
            args.prefix, args.env = prefix, env
            xvfb, display = start_xvfb(["-extension", "GLX"] if args.scenario == "no_glx" else [])
            args.xvfb_pid = xvfb.pid
            SCENARIOS[args.scenario](args, folder, display)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        if xvfb:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
