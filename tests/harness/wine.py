"""The Windows programs under Wine: the prefixes of the tests, Wine programs
run and started again when Wine ended them unheard, the game under Wine
(the X11 driver's Game started through wine, its windows brought to the
front as a player does), the test's Windows helper and the processes of a
prefix.

One full prefix (about 700 MB, made once and kept) is shared by all the
tests: its drive C holds Wine's Windows folder. Each test runs in a private
prefix of its own over that drive: copies of the shared registry files, the
drive letters C (the shared prefix's drive_c) and Z (/), its own wineserver
and so its own desktop, with the foreground window and the key state the
games under test read. (Games of two tests under one wineserver take each
other's keys and focus.) A private prefix is a couple of MB in a temporary
folder, removed when the test ends, so no test sees what another one wrote
into its registry. The prefix is made under an exclusive lock on its folder,
so tests started together wait for the one that makes it; a private prefix
is copied under the same lock."""
import contextlib
import fcntl
import os
import re
import shutil
import signal
import subprocess
import tempfile
import threading
import time

from harness.checks import Failure, check, wait_for
from harness.play import check_pace, check_paused
from harness.x11 import Game as X11Game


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


def wine_programs(prefix, name):
    """The processes of this prefix whose command line names name (a Windows
    program's file, say), as pids."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                if name.encode().lower() not in f.read().lower():
                    continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if b"WINEPREFIX=" + prefix.encode() + b"\0" in f.read():
                    found.append(int(entry))
        except OSError:
            continue
    return found


def unix_running(pid):
    """Whether the process pid is there and has not ended (a zombie has)."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except (OSError, IndexError):
        return False


class Game(X11Game):
    """A Windows program under Wine in a folder on a display: the X11
    driver's Game started through wine with the prefix's environment, finding
    its windows with xdotool's search and bringing them to the front with a
    click."""

    decode_errors = "replace"

    def __init__(self, exe, folder, display, env, args=()):
        self.command = ["wine", exe, *args]
        self.starts = 0
        self._start_again(folder, display, dict(env, DISPLAY=display))
        self.watcher = None

    def _start_again(self, folder, display, env):
        # Several programs start in one folder: each its own stderr file.
        self._start(self.command, folder, display, env, "stderr-%d.txt" % time.monotonic_ns())
        self.starts += 1

    def find_window(self, name="Vantor", timeout=60):
        """The X window whose name is exactly name. The first window found is
        the game's own (or its box): from then on a helper holds the game's
        process, for the exit code its Windows side ends with. A game that
        Wine ended unheard before any window of it was seen (ended_unheard:
        the game says why before every exit with 1) is started again, at most
        AGAIN times, and the output says so."""
        def search():
            if self.proc.poll() is not None:
                if (not self.watcher and self.starts <= AGAIN
                        and ended_unheard(self.proc.returncode, self.probe(), self.stderr())):
                    print("(Wine ended the game with 1 before it wrote anything or showed a window: started again)")
                    self.stderr_file.close()
                    os.remove(self.stderr_path)  # the test's own, empty
                    self._start_again(self.folder, self.display, self.env)
                    return None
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
        result = run_wine(["wine", self.helper_exe, "foreground", title], self.env, timeout=60)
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
    result = run_wine(["wine", args.helper, *words], env, timeout=timeout)
    said = result.stdout.decode(errors="replace").replace("\r\n", "\n")
    check(said.endswith("done\n"), "helper %s: exit %d, %r" % (" ".join(words), result.returncode, said))
    return said[:-len("done\n")]


# Under Wine a game's start takes longer than on the desktop: its waits allow a minute.
WINE_WAIT = 60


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


def quit_with_esc_tap(game):
    """Esc tapped in the game's own window ends it with 0; then the prefix's
    wineserver is ended too. The desktop's key state lives there, and the
    release of an Esc that ended a game may never have reached it: the next
    game on that desktop would read Esc down at its first step."""
    game.focus()
    game.x("xdotool", "key", "Escape")
    check_exit_0(game, "Esc")
    restart_wineserver(game.env)


def wait_client(game, size):
    """Waits until the game has seen its client area at size (the probe's
    "client" line): the X window may have it before the game draws for it."""
    def seen():
        told = [p for _, p in game.probe() if p[0] == "client"]
        return told and (int(told[-1][1]), int(told[-1][2])) == size
    wait_for(seen, 20, 0.1, "the game to see its client area at %dx%d" % size)


def windows_path(path):
    """A Unix path as Wine's drive Z names it."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def unix_path(windows):
    """A path on Wine's drive Z as a Unix path."""
    check(windows[:3].upper() == "Z:\\", "not on drive Z: %r" % windows)
    return windows[2:].replace("\\", "/")


def registry_values(env, key):
    """The values under a registry key as {name: data}, or None when there is no such key."""
    result = run_wine(["wine", "reg", "query", key], env, timeout=120)
    if result.returncode != 0:
        return None
    values = {}
    for line in result.stdout.decode(errors="replace").splitlines():
        m = re.match(r"^\s+(\S.*?)\s+(REG_\w+)\s+(.*)$", line)
        if m:
            values[m.group(1)] = m.group(3)
    return values


def use_appdata(args, folder):
    """Points the private prefix's APPDATA at folder (through its registry's
    shell folders, from which Wine sets it); returns the folder's Windows name."""
    windows = "Z:" + folder.replace("/", "\\")
    user = os.path.join(args.prefix, "user.reg")

    def point():  # while no wineserver runs, which would write its own registry over the file
        with open(user) as f:
            text = f.read()
        text = re.sub(r'^"AppData"=.*$', lambda m: '"AppData"="%s"' % windows.replace("\\", "\\\\"), text,
                      flags=re.M)
        with open(user, "w") as f:
            f.write(text)
    restart_wineserver(args.env, point)
    return windows


# ------------------------------------------------ the driver of the shared scenarios (harness/scenarios.py)

SUITE = "windows"
# Under Wine a game's start takes longer than on the desktop: its waits allow a minute.
LOADING_WAIT = VIEW_WAIT = WINE_WAIT
# How a file in a folder is named on the command line.
SEPARATOR = "\\"
# The two ways the frame reaches the window: the one the game picks here (the
# GDI copy, on this software renderer) and OpenGL's.
PATHS = ((), ("--present", "gl"))


def launch(args, folder, display, options=(), exe=None, env=None):
    """The game (exe, args.game by default) started under Wine with options
    and env besides the prefix's environment, once its window is there."""
    game = Game(exe or args.game, folder, display, dict(args.env, **(env or {})), tuple(options))
    game.window = game.find_window()
    return game


def end_with_esc(game):
    """Esc tapped in the game's own window ends it with 0 (quit_with_esc_tap)."""
    quit_with_esc_tap(game)


def press(game, key):
    """A tap of key in the game's window, brought to the front first."""
    game.focus()
    game.x("xdotool", "key", key)


def wait_size(game, size):
    """Waits until the game's X window is size and the game has seen it so."""
    wait_for(lambda: "Geometry: %dx%d" % size in game.x("xdotool", "getwindowgeometry", game.window), 20, 0.2,
             "the window at %dx%d" % size)
    wait_client(game, size)


def check_window(args, game, folder, options):
    """The game's window shows the program's own icon (check_window_icon);
    the GDI copy's start is the one that looks."""
    if not options:
        check_window_icon(args, game, folder)


def window_icons(game):
    """The icons Wine gave the game's X window (_NET_WM_ICON) as {size: RGBA
    bytes, top row first}."""
    words = game.x("xprop", "-notype", "-id", game.window, "32c", "_NET_WM_ICON").split("=", 1)[1]
    values = [int(v) for v in words.replace(",", " ").split()]
    icons, at = {}, 0
    while at + 2 <= len(values):
        w, h = values[at], values[at + 1]
        pixels = values[at + 2:at + 2 + w * h]
        check(w == h and len(pixels) == w * h, "a window icon of %dx%d" % (w, h))
        icons[w] = b"".join(bytes(((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24)) for p in pixels)
        at += 2 + w * h
    return icons


def check_window_icon(args, game, folder):
    """The game's window shows the program's own icon: each size Wine put on
    the X window is the native vantor-icon's drawing at that size, its alpha
    the same and its colours wherever it is not clear."""
    icons = wait_for(lambda: (lambda i: i and i)(window_icons(game)), 20, 0.2, "the window's icon")
    for size, got in icons.items():
        png = os.path.join(folder, "icon-%d.png" % size)
        subprocess.run([args.icon_tool, "--size", str(size), "--alpha", "-o", png], check=True, timeout=60)
        want = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], stdout=subprocess.PIPE, check=True,
                              timeout=60).stdout
        os.remove(png)
        same = len(got) == len(want) and all(
            got[i + 3] == want[i + 3] and (want[i + 3] == 0 or got[i:i + 3] == want[i:i + 3])
            for i in range(0, len(want), 4))
        check(same, "the window's %dx%d icon is not the game's" % (size, size))
    print("the window's icon: the game's own at %s" % sorted(icons))


def other_window(args, game):
    """Another Windows program in the foreground: Wine's key state is the
    desktop's, so only the foreground test keeps its keys from the game. Its
    process, for the caller to end."""
    other = subprocess.Popen(["wine", args.helper, "other", "Other"], env=game.env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL)
    check(other.stdout.readline().strip() == b"shown", "the other window did not open")
    game.focus(game.find_window("Other"))
    return other


def after_new_game(args, game, fixture):
    """An Esc tapped during the loading screen's wait after F2 ends the game
    once the wait is over."""
    game.x("xdotool", "key", "Escape")
    shown = time.monotonic()
    rc = game.wait_exit()
    print("Esc tapped on the loading screen: exit after %.1f s" % (time.monotonic() - shown))
    check(rc == 0, "Esc on the loading screen: exit code %s" % rc)


def check_pace_of_play(args, game):
    """The 60 Hz pace over 10 s of play, and the CPU of the game, of the
    wineserver that carries its messages and of the X server that receives
    its picture meanwhile."""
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


def hide(args, game):
    """Minimises the window: no frame step runs, the loop does not spin
    (check_paused), and the CPU it takes is told."""
    helper(args, game.env, "minimise", "Vantor")
    cpu0, t0 = cpu_seconds(game.proc.pid), time.monotonic()
    paused = check_paused(game, 3.0, "minimised")
    print("CPU paused: %.1f%% of a core" % (100 * (cpu_seconds(game.proc.pid) - cpu0) / (time.monotonic() - t0)))
    return paused


def show(args, game):
    helper(args, game.env, "restore", "Vantor")


def check_play_refusals(args, folder, display):
    """A missing recording: a box with the reason, exit code 2."""
    game = Game(args.game, folder, display, args.env, ("--play", "missing.keys"))
    try:
        texts = box_texts(args, game, "Vantor")
        check(len(texts) == 1 and "missing.keys" in texts[0], "--play missing.keys: box texts %r" % texts)
        rc = dismiss_box(game)
        check(rc == 2, "--play missing.keys: exit code %s" % rc)
        print("--play missing.keys: %r, exit 2" % texts[0])
    finally:
        game.stop()


def best_times_store(args, folder):
    """The best-times file in %APPDATA%\\Vantor, APPDATA pointed into folder;
    (the environment the game needs besides, the file)."""
    appdata = os.path.join(folder, "appdata")
    os.makedirs(appdata)
    use_appdata(args, appdata)
    return {}, os.path.join(appdata, "Vantor", "best-times.txt")
