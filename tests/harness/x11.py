"""The games on an X display: a game started in a fixture folder with its
stdout lines (the probe's) collected, driven with xdotool as a player would
and read back with ImageMagick's import; the windows of a display; a
window manager's close request."""
import ctypes
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

from harness import sanitizers
from harness.checks import Failure, check, wait_for
from harness.fixtures import PLAYED
from harness.pictures import read_ppm
from harness.play import FULL_H, FULL_W, check_pace, check_paused, wait_map_view
from harness.xvfb import start_xvfb


IMPORT = "/usr/bin/import"


class Game:
    """The game binary running in a fixture folder on a display; stdout lines
    (the probe's) are collected as they come. The Wine driver starts the
    Windows game through a subclass that overrides what differs there."""

    decode_errors = "strict"  # how the stdout lines are decoded

    def __init__(self, binary, folder, display, env_extra=None, args=()):
        env = dict(os.environ)
        env.pop("WAYLAND_DISPLAY", None)
        if display:
            env["DISPLAY"] = display
        else:
            env.pop("DISPLAY", None)
        env.update(env_extra or {})
        self._start([binary, *args], folder, display, env, "stderr.txt")

    def _start(self, command, folder, display, env, stderr_name):
        """Runs command in folder with env (and SANITIZED_GAME, which the
        programs run with self.env do not get), stderr into
        folder/stderr_name, and starts collecting its stdout lines as (time,
        words)."""
        self.display, self.env, self.folder = display, env, folder
        self.stderr_path = os.path.join(folder, stderr_name)
        self.stderr_file = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(command, cwd=folder, env=dict(env, **sanitizers.SANITIZED_GAME),
                                     stdout=subprocess.PIPE, stderr=self.stderr_file, stdin=subprocess.DEVNULL)
        self.lines, self.lock = [], threading.Lock()
        threading.Thread(target=self._read, daemon=True).start()
        self.window = None

    def _read(self):
        for raw in self.proc.stdout:
            parts = raw.decode(errors=self.decode_errors).split()
            with self.lock:
                self.lines.append((time.monotonic(), parts))

    def probe(self):
        with self.lock:
            return list(self.lines)

    def stderr(self):
        with open(self.stderr_path) as f:
            return f.read()

    def x(self, *args, check_rc=True):
        result = subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
        if check_rc and result.returncode != 0:
            raise Failure("%s failed: %s" % (" ".join(args), result.stderr.decode().strip()))
        return result.stdout.decode()

    def find_window(self, name="Vantor", timeout=30):
        def search():
            if self.proc.poll() is not None:
                raise Failure("the game exited with %s before its window appeared:\n%s"
                              % (self.proc.returncode, self.stderr()))
            tree = self.x("xwininfo", "-root", "-children")
            return next((m.group(1) for m in re.finditer(r'^\s*(0x[0-9a-f]+) "([^"]*)"', tree, re.M)
                         if m.group(2) == name), None)
        try:
            return wait_for(search, timeout, what="the window %r" % name)
        except Failure as failure:
            raise Failure("%s; the game's stderr:\n%s" % (failure, self.stderr()))

    def screenshot(self):
        blob = subprocess.run([IMPORT, "-window", self.window, "-depth", "8", "ppm:-"], env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
        return read_ppm(blob) if blob else None

    def alive_until_exit(self, timeout=30):
        """Polls the process until it exits; returns (exit code, the last
        moment it was seen running)."""
        alive, end = time.monotonic(), time.monotonic() + timeout
        while self.proc.poll() is None:
            alive = time.monotonic()
            check(alive < end, "the game did not exit within %d s" % timeout)
            time.sleep(0.02)
        return self.proc.returncode, alive

    def hold(self, key, seconds):
        """Holds a key down long enough for several frame steps to see it."""
        self.x("xdotool", "keydown", key)
        time.sleep(seconds)
        self.x("xdotool", "keyup", key)

    def focus(self, window=None):
        """Gives a window (the game's by default) the keyboard focus."""
        self.x("xdotool", "windowfocus", window or self.window)

    def quit_with_esc(self):
        """Esc in the game's own window must end it with exit code 0."""
        self.focus()
        self.hold("Escape", 0.2)
        rc = self.wait_exit()
        check(rc == 0, "Esc: exit code %s" % rc)

    def wait_exit(self, timeout=30):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not exit within %d s" % timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.stderr_file.close()
        if sanitizers.report_folder:
            with open(self.stderr_path, errors="replace") as f:
                sanitizers.keep_ubsan_report(f.read(), os.path.basename(self.proc.args[0]))


def window_titled(display, title):
    """The id of a window titled title, or None."""
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, timeout=30).stdout.decode()
    m = re.search(r'^\s*(0x[0-9a-f]+) "%s"' % re.escape(title), tree, re.M)
    return m.group(1) if m else None


def no_window_seen(display):
    tree = subprocess.run(["xwininfo", "-root", "-children"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, timeout=30).stdout.decode()
    return '"Vantor"' not in tree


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


# The scenarios that need a screen larger than 1280 x 960: --scale 2 fits,
# and fills it centred.
LARGE_SCREEN = {"scale", "fullscreen"}
# The scenarios of a display at 200 %: the large screen's pixels doubled.
DOUBLE_SCREEN = {"dpi", "installer_pages"}


def run_scenario(scenario, prefix, run, display=True):
    """run(folder, display, xvfb), the scenario's, in a temporary folder of
    its own (its name beginning with prefix) on an Xvfb of its own: without
    GLX for no_glx, the large screen for LARGE_SCREEN (twice as large for
    DOUBLE_SCREEN), none at all without
    display; both gone after it. 0 when it passed, else 1 after its "FAIL:"
    line."""
    folder = tempfile.mkdtemp(prefix=prefix)
    xvfb, name = None, None
    try:
        if display:
            screen = ("%dx%dx24" % (2 * FULL_W, 2 * FULL_H) if scenario in DOUBLE_SCREEN else
                      "%dx%dx24" % (FULL_W, FULL_H) if scenario in LARGE_SCREEN else "1024x768x24")
            xvfb, name = start_xvfb(["-extension", "GLX"] if scenario == "no_glx" else [], screen)
        run(folder, name, xvfb)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        if xvfb:
            xvfb.kill()
            xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


# ------------------------------------------------ the driver of the shared scenarios (harness/scenarios.py)

SUITE = "desktop"
# The start-up waits: the loading screen, then the map view.
LOADING_WAIT, VIEW_WAIT = 30, 40
# The two ways the frame reaches the window, each named.
PATHS = (("--present", "gl"), ("--present", "surface"))
# How a file in a folder is named on the command line.
SEPARATOR = "/"


def launch(args, folder, display, options=(), exe=None, env=None):
    """The game (exe, args.game by default) started with options and env
    besides the test's environment, once its window is there."""
    game = Game(exe or args.game, folder, display, env, list(options))
    game.window = game.find_window()
    return game


def end_with_esc(game):
    """Esc held in the game's own window ends it with 0."""
    game.quit_with_esc()


def press(game, key):
    """A tap of key in the game's window."""
    game.x("xdotool", "windowfocus", game.window, "key", key)


def wait_size(game, size):
    """Waits until the game's window is size."""
    wait_for(lambda: "Geometry: %dx%d" % size in game.x("xdotool", "getwindowgeometry", game.window), 20, 0.2,
             "the window at %dx%d" % size)


def check_window(args, game, folder, options):
    """The window's title is the game's."""
    check(game.x("xdotool", "getwindowname", game.window).strip() == "Vantor", "window title")


def other_window(args, game):
    """Another program's window, mapped and given the keyboard: xlogo. Its
    process, for the caller to end."""
    other = subprocess.Popen(["xlogo"], env=game.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Found in the tree, it may not be mapped yet, and the focus of an
    # unmapped window is refused (BadMatch).
    xlogo = game.find_window("xlogo")
    wait_for(lambda: "Map State: IsViewable" in game.x("xwininfo", "-id", xlogo), 30, 0.05,
             what="the xlogo window mapped")
    game.x("xdotool", "windowfocus", xlogo)
    return other


def after_new_game(args, game, fixture):
    """After F2's loading screen: the map view again, and a window manager's
    close request ends the game with 0."""
    wait_map_view(game, fixture)
    subprocess.run([args.send_close, game.display, game.window], check=True, timeout=30)
    rc = game.wait_exit()
    check(rc == 0, "close request: exit code %s" % rc)


def check_pace_of_play(args, game):
    """The frame steps over three seconds of play, by the game's own clock."""
    start = time.monotonic()
    time.sleep(3.0)
    check_pace(game, start, 3.0, 50, 61)


def hide(args, game):
    """Unmaps the window: it goes inactive, no frame step runs, the loop
    waits (check_paused)."""
    game.x("xdotool", "windowunmap", game.window)
    return check_paused(game, 1.5, "unmapped")


def show(args, game):
    game.x("xdotool", "windowmap", game.window)


def check_play_refusals(args, folder, display):
    """A recording that is missing, names no map or a missing one: --play
    refuses it with exit code 2 and its reason on stderr, before any window."""
    with open(os.path.join(folder, "no-map.keys"), "w") as f:
        f.write("1 10 z\n")
    with open(os.path.join(folder, "gone-map.keys"), "w") as f:
        f.write(PLAYED.replace("map/0.map", "map/gone.map"))
    for name, words in (("missing.keys", "missing.keys"), ("no-map.keys", "names no map"),
                        ("gone-map.keys", "map/gone.map is missing")):
        result = subprocess.run([args.game, "--play", name], cwd=folder, env=dict(os.environ, DISPLAY=display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        err = result.stderr.decode()
        check(result.returncode == 2 and words in err and no_window_seen(display),
              "--play %s: exit %s, %r" % (name, result.returncode, err))
        print("--play %s refused: %s" % (name, err.strip()))


def best_times_store(args, folder):
    """The best-times file in $XDG_DATA_HOME/vantor, XDG_DATA_HOME in folder;
    (the environment the game needs besides, the file)."""
    data = os.path.join(folder, "data")
    return {"XDG_DATA_HOME": data}, os.path.join(data, "vantor", "best-times")
