#!/usr/bin/env python3
"""End-to-end tests of the Windows game under Wine: each scenario starts its
own Xvfb, runs the real vantor.exe in a temporary folder holding the map
fixture (harness/fixtures.py), drives it with xdotool as a player would and
reads the window back with ImageMagick. A Windows helper acts as another
program on the same desktop (a window of its own, minimise and restore,
reading a message box's controls). The scenarios the desktop game shares
are harness/scenarios.py's, run with the Wine driver (harness/wine.py).

    wine_e2e.py SCENARIO --game EXE --probe EXE --helper EXE --zip ZIP --prefix DIR
                [--replay NATIVE-VANTOR-REPLAY] [--fullscreen-wm NATIVE-FULLSCREEN-WM]
                [--unheard NATIVE-UNHEARD-LIBRARY]

Scenarios: start, start_gl, keys, close, pause, pause_gl, pause_key, play, own_keys, best_time, no_glx,
options, scale, dpi, many_problems, pad, fullscreen, record, record_picture, end_session, data_map, installer,
installer_pages, best_time_lost, unicode_cyrillic, unicode_cjk, sound, frozen_sound, map_option, map_reports, zip,
unheard (_gl: the
frame through OpenGL; otherwise the path the game picks, here the GDI copy). Exit 0 on success.
DIR is the Wine prefix all the tests share (made when missing); the scenario
runs in a private prefix over it (harness/wine.py), with a wineserver and a
desktop of its own.
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zipfile

from harness import scenarios, wine
from harness.checks import check, wait_for, scenario_arguments
from harness.fixtures import CREATION_TEXTS, FILE_BYTES, make_fixture, recorded_steps
from harness.pictures import (BLACK, differences, find_camera, find_ship, green_pixels, is_loading_screen,
                              path_line_spans, read_frame, read_panel, read_ppm, without_path_line)
from harness.play import (controls_panel, first_step, frozen_compare, geometry_is, kept_best_time, wait_loading,
                          wait_loading_gone, wait_map_view, win)
from harness.sound import (ENDED, LOADED_END, PROMPT_END, WAITED, Pulse, check_game_sound, queued_count, stepped_ticks,
                           wait_steps)
from harness.wine import (WINE_WAIT, Game, box_texts, check_exit_0, dismiss_box, helper, private_prefix,
                          quit_with_esc_tap, registry_values, restart_wineserver, run_wine, unix_path, windows_path,
                          use_appdata, wine_programs)
from harness.x11 import run_scenario, send_close


def start_game(args, folder, display, fixture, exe=None, present=()):
    game = Game(exe or args.game, folder, display, args.env, present)
    game.window = game.find_window()
    wait_loading(game, WINE_WAIT)
    wait_map_view(game, fixture, WINE_WAIT)
    return game


# ---------------------------------------------------------------- scenarios


def scenario_unheard(args, folder, display):
    """Wine programs that Wine ends with 1 before a word of them is heard (a
    preloaded library, --unheard, ends the first game, the first foreground
    helper and the first vantor-map.exe so) are started again, and the test
    goes on: the game plays and ends with 0, the tool gives its report."""
    marks = os.path.join(folder, "unheard")
    os.makedirs(marks)
    parts = ["vantor.exe", "foreground", "vantor-map.exe"]
    args.env = dict(args.env, LD_PRELOAD=args.unheard, UNHEARD_DIR=marks, UNHEARD_MATCH="|".join(parts))
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture)
    try:
        game.focus()
        game.x("xdotool", "key", "Escape")
        check_exit_0(game, "Esc")
    finally:
        game.stop()
    info = run_wine(["wine", args.map_tool, "info", "map\\0.map"], args.env, cwd=folder, timeout=120)
    check(info.returncode == 0 and b"in play" in info.stdout, "vantor-map.exe info: exit %d: %r"
          % (info.returncode, info.stdout + info.stderr))
    check(sorted(os.listdir(marks)) == [str(i) for i in range(len(parts))],
          "the programs ended unheard: %r of %r" % (sorted(os.listdir(marks)), parts))
    print("the game, the helper and the tool each ended unheard once, started again and ran")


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


def level_count(args, folder):
    """The levels the Windows map tool lists."""
    listed = run_wine(["wine", args.map_tool, "levels"], args.env, cwd=folder, timeout=120)
    check(listed.returncode == 0, "vantor-map.exe levels: exit %d" % listed.returncode)
    return len(listed.stdout.decode().splitlines())


def scenario_options(args, folder, display):
    """A command line the game does not take: a box captioned
    "Vantor" with the reason and the usage lines, before any window; exit code
    2. --version: the version in that box; --help (not started from a
    console): the help in a read-only edit control of a window captioned
    "Vantor", its lines as lines, with an OK button; exit 0."""
    usage = ("usage: vantor [--map FILE | --data-map | --level N] [--scale N] [--fullscreen]\\n"
             "              [--record FILE | --play FILE] [--present gl|surface] [--volume N]\\n"
             "       vantor --help | --version")  # the helper's \n
    cases = [(["--present"], "--present needs a value"),
             (["--present", "metal"], "--present takes gl or surface, not metal"),
             (["--fast"], "unknown argument --fast"),
             (["--scale", "9"], "--scale takes a whole number from 1 to 8, not 9"),
             (["--map", "map/0.map", "--data-map"], "--map and --data-map name two maps: give one"),
             (["--volume", "101"], "--volume takes a whole number from 0 to 100, not 101"),
             (["--level", "1", "--map", "map/0.map"], "--level makes its map in memory: it takes no --map"),
             (["--level", "1000000"], "--level: no level 1000000: the levels are 1 to %d" % level_count(args, folder))]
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
    # line: a narrow command line would hand over "??.keys", or "play.keys" for a
    # look-alike, another file. Taken as typed, the name reaches the box whole.
    utf8 = dict(args.env, LC_ALL="C.UTF-8", LANG="C.UTF-8")
    for name in ("\u51fa\u529b.keys", "pl\u0101y.keys"):
        game = Game(args.game, folder, display, utf8, ("--play", name))
        try:
            texts = box_texts(args, game, "Vantor")
            check(len(texts) == 1 and texts[0].startswith("vantor: ") and name in texts[0] and "?" not in texts[0],
                  "--play %s: box texts %r" % (name, texts))
            rc = dismiss_box(game)
            check(rc == 2, "--play %s: exit code %s" % (name, rc))
            print("--play %s, a name outside the code page: %r, exit 2" % (name, texts[0]))
        finally:
            game.stop()
    help_words = ("--map FILE", "--data-map", "--level N", "--scale N", "--fullscreen", "F11", "--record FILE", "--play FILE",
                  "--present gl|surface", "--volume N", "  M ", "Esc", "map\\0.map", "%LOCALAPPDATA%\\Vantor")
    shown = [(["--version"], "Static", lambda text: text == "vantor 1.0.0"),
             (["--help"], "Edit", lambda text: text.startswith(usage) and all(word in text for word in help_words))]
    for words, kind, wanted in shown:
        game = Game(args.game, folder, display, args.env, words)
        try:
            game.window = game.find_window("Vantor")
            controls = [line.split("\t") for line in helper(args, game.env, "box", "Vantor").splitlines()]
            texts = [text for k, text, _ in controls if k == kind and text]
            check(len(texts) == 1 and wanted(texts[0]), "%s: %s texts %r" % (words[0], kind, texts))
            check([text for k, text, _ in controls if k == "Button"] == ["OK"], "%s: %r" % (words[0], controls))
            rc = dismiss_box(game)
            check(rc == 0, "%s: exit code %s" % (words[0], rc))
            print("%s: shown in a window (%s), exit 0" % (words[0], kind))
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
    pixel for pixel the one the Linux build draws, and under it the full path
    tried (Z:\\...\\map\\0.map, whose cells it fills); the game plays on."""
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
        check(path_line_spans(expected, len(os.path.join(os.path.realpath(folder), "map", "0.map")[:67])),
              "%s: the Linux build's path line" % name)
        tried = windows_path(os.path.join(folder, "map", "0.map"))
        game = Game(args.game, folder, display, args.env)
        try:
            game.window = game.find_window()
            shot = wait_for(lambda: (lambda p: p and without_path_line(p) == without_path_line(expected) and
                                     p.data != expected.data and p)(game.screenshot()), 30, 0.05,
                            "the loading screen with the report of a %s map" % name)
            check(path_line_spans(shot, min(len(tried), 67)), "%s: no path line of %r" % (name, tried))
            print("%s map: the loading screen matches the Linux build's, with the path %s" % (name, tried))
            wait_for(lambda: (lambda p: p and p.data != shot.data)(game.screenshot()), 30, 0.2,
                     "play after the loading screen")
            game.focus()
            game.x("xdotool", "key", "Escape")
            check_exit_0(game, "%s: Esc" % name)
        finally:
            game.stop()


def check_stripped(folder):
    """The programs in folder carry no debug sections (objdump -h) and no
    symbols, as shipped."""
    for exe in sorted(n for n in os.listdir(folder) if n.endswith(".exe") and n != "uninstall.exe"):
        path = os.path.join(folder, exe)
        headers = subprocess.run(["x86_64-w64-mingw32-objdump", "-h", "-f", path], stdout=subprocess.PIPE,
                                 check=True, timeout=60).stdout.decode()
        debug = re.findall(r"^\s*\d+ (\.debug\S*)", headers, re.M)
        check(not debug, "%s has debug sections %s" % (exe, debug))
        check("HAS_SYMS" not in headers, "%s has its symbols" % exe)
        print("%s: stripped, %d bytes" % (exe, os.path.getsize(path)))


def scenario_zip(args, folder, display):
    """The zip unpacks into one folder with the game, the tools, its README and
    licence (CRLF line ends) and the full default map; started there, the game loads the map: no map report
    on the loading screen, then open cave around the start instead of solid
    rock. The tools run there too: info finds the map whole."""
    check(os.path.isfile(args.zip), "no zip at %s (make windows builds it)" % args.zip)
    with zipfile.ZipFile(args.zip) as z:
        names = {i.filename: i for i in z.infolist() if not i.is_dir()}
        top = os.path.basename(args.zip)[:-len(".zip")]
        check(sorted(names) == sorted("%s/%s" % (top, n) for n in ("vantor.exe", "vantor-map.exe", "vantor-replay.exe",
                                                                         "README.txt", "LICENSE.txt", "map/0.map")),
              "zip holds %r" % sorted(names))
        # Windows' line ends, every one of them, for Notepad and its kind.
        for text in ("README.txt", "LICENSE.txt"):
            data = z.read("%s/%s" % (top, text))
            check(data.count(b"\n") > 10 and data.count(b"\n") == data.count(b"\r\n") == data.count(b"\r"),
                  "%s has other line ends than CRLF" % text)
        with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE"), "rb") as f:
            check(z.read(top + "/LICENSE.txt") == f.read().replace(b"\n", b"\r\n"), "LICENSE.txt is not the licence")
        check(names[top + "/map/0.map"].file_size == FILE_BYTES, "the map is not a full map file")
        check(all(i.compress_type == zipfile.ZIP_DEFLATED for i in names.values()), "not deflated")
        z.extractall(folder)
    game_folder = os.path.join(folder, top)
    check_stripped(game_folder)
    info = run_wine(["wine", os.path.join(game_folder, "vantor-map.exe"), "info", "map\\0.map"], args.env,
                    cwd=game_folder, timeout=120)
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


def scenario_own_keys(args, folder, display):
    """%APPDATA%\\Vantor\\keys.txt changes the keys: space thrusts, Z fires and
    X does nothing; a bad line is shown in a box with its line number before
    the game starts, and left out."""
    fixture = make_fixture(folder)
    appdata = os.path.join(folder, "appdata")
    os.makedirs(os.path.join(appdata, "Vantor"))
    with open(os.path.join(appdata, "Vantor", "keys.txt"), "w") as f:
        f.write("thrust = space\r\nfire = z\r\nturn-left = q quickly\r\n")
    windows = use_appdata(args, appdata)
    game = Game(args.game, folder, display, args.env, ("--record", "own.keys"))
    try:
        texts = box_texts(args, game, "Vantor")
        want = 'vantor: %s\\Vantor\\keys.txt:3: unknown key "q quickly"' % windows
        check(texts == [want], "the box of the keys file: %r, not %r" % (texts, want))
        box = game.window

        # The game's window has the box's caption: the one that is not the box.
        # Return goes to the box while it is there (one sent before it could
        # take the focus would be lost).
        def window_after_box():
            found = [hex(int(w)) for w in game.x("xdotool", "search", "--name", "^Vantor$", check_rc=False).split()]
            if box in found:
                game.x("xdotool", "windowfocus", box, "key", "Return", check_rc=False)
            return next((w for w in found if w != box), None)
        game.window = wait_for(window_after_box, WINE_WAIT, 0.5, "the game's window after the box")
        wait_map_view(game, fixture, WINE_WAIT)
        game.focus()
        game.x("xdotool", "keydown", "space", "keydown", "z")
        time.sleep(0.3)
        game.x("xdotool", "keyup", "z", "keyup", "space")
        game.hold("x", 0.3)
        game.quit_with_esc()
    finally:
        game.stop()
    with open(os.path.join(folder, "own.keys")) as f:
        runs = re.findall(r"^\d+ \d+ (.*)$", f.read(), re.M)
    print("own keys: the box said %r; runs %s" % (texts[0], runs))
    check("z x" in runs and "x" not in runs, "space, z and then x recorded as %s" % runs)


# The player's folders Windows programs are told of, by their names among the
# user's shell folders, and where a test puts them.
SHELL_FOLDERS = {"Local AppData": "local", "AppData": "roaming", "Programs": "programs"}


def scratch_shell_folders(env, folder):
    """Points the user's local and roaming application data and Start-menu
    programs folders of the private prefix into folder (where they are made),
    so nothing is written into the shared prefix's drive C; returns
    {shell folder name: Unix path}."""
    places = {}
    for name, leaf in SHELL_FOLDERS.items():
        places[name] = os.path.join(folder, leaf)
        os.makedirs(places[name], exist_ok=True)
        result = run_wine(["wine", "reg", "add",
                           "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders",
                           "/v", name, "/t", "REG_EXPAND_SZ", "/d", windows_path(places[name]), "/f"], env, timeout=120)
        check(result.returncode == 0, "reg add %s: %s" % (name, result.stderr.decode(errors="replace")))
    restart_wineserver(env)  # a new session, whose environment has the folders
    return places


def wait_default_map_played(game, map_path):
    """The data folder's map is made whole, then the game plays it: open cave
    around the start rather than the solid rock of a missing map."""
    wait_for(lambda: os.path.isfile(map_path) and os.path.getsize(map_path) == FILE_BYTES, 180, 0.5,
             "the default map in the data folder")

    def open_cave():
        pic = game.screenshot()
        if not pic:
            return None
        black = sum(1 for y in range(0, 480, 4) for x in range(0, 640, 4) if pic.at(x, y) == BLACK)
        return black > 0.3 * 160 * 120 and black
    return wait_for(open_cave, WINE_WAIT, 0.2, "open cave in the map view")


def scenario_data_map(args, folder, display):
    """--data-map: the first start makes map\\0.map in %LOCALAPPDATA%\\Vantor
    with vantor-map.exe beside the game, nothing beside the game itself, and
    plays it; the second start plays the same file without making it again."""
    places = scratch_shell_folders(args.env, folder)
    game_folder = os.path.join(folder, "game")
    os.makedirs(game_folder)
    for exe in (args.game, args.map_tool):
        shutil.copy(exe, game_folder)
    map_path = os.path.join(places["Local AppData"], "Vantor", "map", "0.map")
    made_at = None
    for start in ("first", "second"):
        game = Game(os.path.join(game_folder, os.path.basename(args.game)), game_folder, display, args.env,
                    ("--data-map",))
        try:
            game.window = game.find_window()
            black = wait_default_map_played(game, map_path)
            stamp = os.stat(map_path).st_mtime_ns
            check(made_at is None or stamp == made_at, "the second start made the map again")
            made_at = stamp
            print("%s start: the data folder's map played (%d open cells of %d sampled)" % (start, black, 160 * 120))
            quit_with_esc_tap(game)
        finally:
            game.stop()
    beside = sorted(n for n in os.listdir(game_folder) if not n.startswith("stderr-"))  # the tests' own
    check(beside == sorted(os.path.basename(e) for e in (args.game, args.map_tool)),
          "files beside the game: %s" % beside)


def read_shortcut(path):
    """A shell link (.lnk) as {"target", "arguments", "folder", "description"}:
    the target's local path from the link information, the command-line
    arguments, the working folder and the description from the string data."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:4] == b"\x4c\0\0\0", "%s is no shell link" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4c
    if flags & 0x01:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    link = {"target": None, "arguments": "", "folder": None, "description": ""}
    if flags & 0x02:  # HasLinkInfo
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, at)
        if info_flags & 1:
            if header >= 0x24:  # the Unicode local base path
                wide = struct.unpack_from("<I", data, at + 0x1c)[0]
                end = data.index(b"\0\0", at + wide)
                end += (end - at - wide) % 2
                link["target"] = data[at + wide:end].decode("utf-16-le")
            else:
                link["target"] = data[at + base:data.index(b"\0", at + base)].decode("mbcs" if os.name == "nt"
                                                                                      else "latin-1")
        at += size
    unicode = flags & 0x80
    for bit, key in ((0x04, "description"), (0x08, None), (0x10, "folder"), (0x20, "arguments"), (0x40, None)):
        if flags & bit:
            count = struct.unpack_from("<H", data, at)[0]
            width = 2 if unicode else 1
            text = data[at + 2:at + 2 + count * width].decode("utf-16-le" if unicode else "latin-1")
            at += 2 + count * width
            if key:  # Wine counts the terminating NUL in
                link[key] = text.rstrip("\0")
    return link


UNINSTALL_KEY = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vantor"


# A keys file of the player's own (a good one: a bad one would hold the game
# in its box), which the uninstaller must leave.
PLAYERS_KEYS = "# the player's own\nthrust = z\n"

INSTALLED = ["LICENSE.txt", "README.txt", "uninstall.exe", "vantor-map.exe", "vantor-replay.exe", "vantor.exe"]


def installed_kib(home):
    """The installed files' size in KiB, as the installer counts it."""
    return sum(os.path.getsize(os.path.join(home, n)) for n in os.listdir(home)) // 1024


def silent_install(args, folder=None):
    """vantor-setup-<version>.exe /S, into folder (a Unix path) when given."""
    words = ["wine", args.setup, "/S"] + (["/D=" + windows_path(folder)] if folder else [])
    setup = subprocess.run(words, env=args.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(setup.returncode == 0, "the silent install %s: exit %d" % (" ".join(words[2:]), setup.returncode))


def scenario_installer(args, folder, display):
    """vantor-setup-<version>.exe /S installs per user into
    %LOCALAPPDATA%\\Programs\\Vantor with its Start-menu shortcut (the game
    with --data-map, started in its folder, described) and its uninstall
    entry (its EstimatedSize the files' and the map's); a reinstall into a
    folder of the player's is offered that folder again, and one into yet
    another leaves one copy and one entry; the game started as the shortcut
    says makes the map in the data folder and plays it; the uninstaller /S
    removes every installed file, the shortcut, the entry and the map the
    game made, and keeps the player's keys."""
    check(os.path.isfile(args.setup), "no installer at %s (make windows builds it)" % args.setup)
    places = scratch_shell_folders(args.env, folder)
    silent_install(args)
    home = os.path.join(places["Local AppData"], "Programs", "Vantor")
    check(os.path.isdir(home) and sorted(os.listdir(home)) == INSTALLED,
          "installed: %s" % (os.path.isdir(home) and sorted(os.listdir(home))))
    check_stripped(home)
    # Into a folder of the player's; again without /D, which offers it; then elsewhere.
    chosen, elsewhere = os.path.join(folder, "Games", "Vantor"), os.path.join(folder, "More", "Vantor")
    default = home
    for into, where in ((chosen, chosen), (None, chosen), (elsewhere, elsewhere)):
        silent_install(args, into)
        copies = [h for h in (default, chosen, elsewhere) if os.path.exists(h)]
        check(copies == [where] and sorted(os.listdir(where)) == INSTALLED,
              "installed %s: copies in %s" % (into and "into " + into or "again", copies))
        entry = registry_values(args.env, UNINSTALL_KEY)
        check(entry and os.path.samefile(unix_path(entry.get("InstallLocation", "")), where),
              "the entry's InstallLocation %r, not %s" % (entry and entry.get("InstallLocation"), where))
        print("installed %s: one copy, in %s" % (into and "with /D" or "again without /D", where))
        home = where
    shortcut = os.path.join(places["Programs"], "Vantor.lnk")
    check(os.path.isfile(shortcut), "no Start-menu shortcut; the programs folder holds %s"
          % sorted(os.listdir(places["Programs"])))
    link = read_shortcut(shortcut)
    print("shortcut:", link)
    check(link["target"] and os.path.samefile(unix_path(link["target"]), os.path.join(home, "vantor.exe")),
          "the shortcut's target %r" % link["target"])
    check(link["arguments"] == "--data-map", "the shortcut's arguments %r" % link["arguments"])
    check(link["folder"] and os.path.samefile(unix_path(link["folder"]), home),
          "the shortcut's working folder %r" % link["folder"])
    check(link["description"] == "Vantor, a cave-flying shooter", "the shortcut's description %r" % link["description"])
    entry = registry_values(args.env, UNINSTALL_KEY)
    version = re.search(r"vantor-setup-(.+)\.exe$", args.setup).group(1)
    check(entry and entry.get("DisplayName") == "Vantor" and entry.get("DisplayVersion") == version,
          "the uninstall entry: %r" % entry)
    uninstaller = entry.get("UninstallString", "").strip('"')
    check(os.path.samefile(unix_path(uninstaller), os.path.join(home, "uninstall.exe")),
          "UninstallString %r" % entry.get("UninstallString"))
    map_kib = -(-FILE_BYTES // 1024)
    size = entry.get("EstimatedSize")
    check(size is not None and int(str(size), 0) == installed_kib(home) + map_kib,
          "EstimatedSize %r, not the files' %d KiB and the map's %d" % (size, installed_kib(home), map_kib))
    print("EstimatedSize %s KiB: the files' %d and the map's %d" % (size, installed_kib(home), map_kib))

    # The player's game, as the Start menu starts it; settings of the player's own beside its map.
    roaming = os.path.join(places["AppData"], "Vantor")
    os.makedirs(roaming)
    with open(os.path.join(roaming, "keys.txt"), "w") as f:
        f.write(PLAYERS_KEYS)
    game = Game(link["target"], unix_path(link["folder"]), display, args.env, link["arguments"].split())
    map_path = os.path.join(places["Local AppData"], "Vantor", "map", "0.map")
    try:
        game.window = game.find_window()
        wait_default_map_played(game, map_path)
        print("the Start menu's game made and played %s" % map_path)
        quit_with_esc_tap(game)
    finally:
        game.stop()
        os.remove(game.stderr_path)  # the test's own, in the game's working folder
    check(sorted(os.listdir(home)) == INSTALLED, "beside the installed game: %s" % sorted(os.listdir(home)))

    # The uninstaller returns while a copy of itself goes on: wait for the end.
    result = subprocess.run(["wine", uninstaller, "/S"], env=args.env, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, timeout=300)
    check(result.returncode == 0, "the silent uninstall: exit %d" % result.returncode)
    wait_for(lambda: not os.path.exists(home) and not os.path.exists(shortcut), 120, 0.5,
             "the installed files and the shortcut to go")
    wait_for(lambda: registry_values(args.env, UNINSTALL_KEY) is None, 120, 0.5, "the uninstall entry to go")
    # The copy the uninstaller goes on in (NSIS names it Au_.exe) has ended.
    wait_for(lambda: not wine_programs(args.env["WINEPREFIX"], "Au_.exe"), 120, 0.5, "the uninstaller to end")
    check(not os.path.exists(os.path.dirname(map_path)), "the map the game made is still there after the uninstall")
    with open(os.path.join(roaming, "keys.txt")) as f:
        check(f.read() == PLAYERS_KEYS, "the player's settings changed")
    print("uninstalled: files, shortcut, entry and the game's map gone; the player's keys kept")


# Folder names no ANSI code page of the West holds, Cyrillic and CJK (the
# game reads them as 1252 here): the player's profile and the install folder.
UNICODE_FOLDERS = {"cyrillic": ("\u0416\u0430\u043d\u043d\u0430", "\u0416\u0451\u043b\u0442\u044b\u0439"),
                   "cjk": ("\u7528\u6237", "\u6e38\u620f")}


def unicode_folders(args, folder, display, script):
    """The game installed (/D=) into a folder named in script's letters, its
    %APPDATA% and %LOCALAPPDATA% so named too: the Start menu's game makes its
    map with the map tool beside it and plays it, reads a keys file Notepad
    saved in UTF-8 (a byte order mark first) and records under a name in those
    letters, naming its map; the README's tool examples and its bug report's
    replay run in the installed folder as typed at its prompt; and a won game
    keeps its best time in %APPDATA%\\Vantor."""
    profile, install = UNICODE_FOLDERS[script]
    env = dict(args.env, LC_ALL="C.UTF-8", LANG="C.UTF-8")  # the command line in UTF-8; the code page stays 1252
    places = scratch_shell_folders(env, os.path.join(folder, profile))
    home = os.path.join(folder, install, "Vantor")
    setup = subprocess.run(["wine", args.setup, "/S", "/D=" + windows_path(home)], env=env, stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, timeout=300)
    check(setup.returncode == 0, "the silent install into %s: exit %d" % (home, setup.returncode))
    check(os.path.isdir(home) and sorted(os.listdir(home)) == INSTALLED,
          "installed into %s: %s" % (home, os.path.isdir(home) and sorted(os.listdir(home))))
    roaming = os.path.join(places["AppData"], "Vantor")
    os.makedirs(roaming)
    with open(os.path.join(roaming, "keys.txt"), "w", encoding="utf-8-sig", newline="\r\n") as f:
        f.write("thrust = space\n")
    map_path = os.path.join(places["Local AppData"], "Vantor", "map", "0.map")
    recording = profile + ".keys"
    game = Game(os.path.join(home, "vantor.exe"), home, display, env, ("--data-map", "--record", recording))
    try:
        game.window = game.find_window()
        wait_default_map_played(game, map_path)
        game.focus()
        panel = controls_panel(game)
        check(panel[1] == "thrust      Space", "the keys file's thrust: %r" % panel[1])
        print("installed in %s: the map made in %s, the keys file read (%r)" % (home, map_path, panel[1]))
        quit_with_esc_tap(game)
    finally:
        game.stop()
    # The README's tool examples, as a player types them in the installed folder.
    with open(os.path.join(home, "README.txt"), encoding="utf-8") as f:
        examples = [line.strip() for line in f if re.match(r"  vantor-(map info|replay --map) ", line)]
    check(len(examples) == 3, "the README's examples of info, a replay and a bug report's: %r" % examples)
    with open(os.path.join(home, "keys.txt"), "w") as f:
        f.write("1 600 z\n")
    shutil.copy(os.path.join(home, recording), os.path.join(home, "bug.keys"))
    examples[2] = examples[2].replace("--frames N", "--frames %d" % recorded_steps(os.path.join(home, "bug.keys")))
    for example in examples:
        # In a batch file, as typed at the prompt: its quotes are the command line's.
        with open(os.path.join(home, "example.bat"), "w", newline="\r\n") as f:
            f.write("@%s\n@exit /b %%errorlevel%%\n" % example)
        result = run_wine(["wine", "cmd", "/c", "example.bat"], env, cwd=home, timeout=300)
        check(result.returncode == 0, "%s: exit %d: %s" % (example, result.returncode, (
            result.stdout + result.stderr).decode(errors="replace")))
    with open(os.path.join(home, "trace.txt")) as f:
        check(len(f.readlines()) == 600, "the README's replay traced another number of steps")
    print("the README's examples ran in %s: %s" % (home, "; ".join(examples)))
    with open(os.path.join(home, recording), encoding="utf-8") as f:
        head = f.readline()
    check(windows_path(map_path) in head, "the recording %s names another map: %r" % (recording, head))
    print("the recording %s names the map %s" % (recording, windows_path(map_path)))
    # The probe build of the game, beside it, wins: the time kept in %APPDATA%.
    probe = os.path.join(home, "vantor-probe.exe")
    shutil.copy(args.probe, probe)
    game = Game(probe, home, display, env, ("--data-map",))
    try:
        game.window = game.find_window()
        wait_default_map_played(game, map_path)
        game.focus()
        kept_best_time(os.path.join(roaming, "best-times.txt"), win(game, WINE_WAIT))
        quit_with_esc_tap(game)
    finally:
        game.stop()
    print("the best time kept in %s" % roaming)


def scenario_best_time_lost(args, folder, display):
    """A won game whose best time cannot be kept (the store's name is taken
    by a folder) goes on: the reason is shown over the picture for a few
    seconds and, once the game is ended, in a box captioned "Vantor"; exit 0."""
    fixture = make_fixture(folder)
    appdata = os.path.join(folder, "appdata")
    store = os.path.join(appdata, "Vantor", "best-times.txt")
    os.makedirs(store)
    windows = use_appdata(args, appdata)
    game = Game(args.probe, folder, display, args.env)
    try:
        game.window = game.find_window()
        wait_loading(game, WINE_WAIT)
        wait_map_view(game, fixture, WINE_WAIT)
        game.focus()
        win(game, WINE_WAIT)
        notice = wait_for(lambda: (lambda p: p and read_panel(p, 2)[0] == "The best time was not kept:" and
                                   read_panel(p, 2))(game.screenshot()), 20, 0.1, "the notice over the picture")
        print("over the picture: %r" % notice)
        wait_for(lambda: (lambda p: p and read_panel(p, 2)[0] != "The best time was not kept:")(game.screenshot()),
                 20, 0.2, "the notice to go after a few seconds")
        game.x("xdotool", "key", "Escape")
        # The box has the game window's caption: its texts once the window has gone.
        texts = wait_for(lambda: box_texts(args, game, "Vantor"), WINE_WAIT, 0.5, "the box at the end")
        check(len(texts) == 1 and texts[0].startswith("vantor: the best time was not kept: ") and
              windows + "\\Vantor\\best-times.txt" in texts[0], "the box at the end: %r" % texts)
        # Over the picture the reason as the loading screen shows a path: cut in its middle to 72 characters.
        reason = texts[0][len("vantor: the best time was not kept: "):]
        shown = reason if len(reason) <= 72 else reason[:35] + "..." + reason[-34:]
        check(notice[1] == shown, "over the picture %r, not %r" % (notice[1], shown))
        rc = dismiss_box(game)
        check(rc == 0, "exit code %s after the box" % rc)
        print("at the end, in a box: %r; exit 0" % texts[0])
    finally:
        game.stop()


def scenario_end_session(args, folder, display):
    """The session ends (the user logs off, Windows shuts down: Wine's
    wineboot -e sends the windows the end of the session) while the game
    records: the recording is finished and renamed into place before the
    process goes, and the native replay runs its steps."""
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture, present=("--record", "ended.keys"))
    try:
        game.focus()
        game.hold("z", 0.3)
        ended = subprocess.run(["wine", "wineboot", "-e"], env=args.env, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, timeout=120)
        check(ended.returncode == 0, "wineboot -e: exit %d" % ended.returncode)
        game.wait_exit(60)
    finally:
        game.stop()
    keys = os.path.join(folder, "ended.keys")
    check(os.path.isfile(keys) and not any(n.startswith(".ended.keys.tmp-") for n in os.listdir(folder)),
          "after the end of the session: no recording, or a leftover: %s" % sorted(os.listdir(folder)))
    with open(keys) as f:
        text = f.read()
    m = re.search(r"^# (\d+) steps$", text, re.M)
    check(m and re.search(r"^\d+ \d+ z$", text, re.M), "the recording:\n" + text)
    result = subprocess.run([args.replay, "--map", "map/0.map", "--keys", "ended.keys", "--frames", m.group(1),
                             "--trace", "-"], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(result.returncode == 0 and len(result.stdout.splitlines()) == int(m.group(1)),
          "the native replay of the recording: %s" % result.stderr.decode())
    print("the end of the session finished a recording of %s steps" % m.group(1))


def scenario_record_picture(args, folder, display):
    """--record replays to the picture the window showed: the game held after
    a step shows its frame buffer in the window, and vantor-replay of the
    recording draws that same picture at that step."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    fixture = make_fixture(folder)
    game = start_game(args, folder, display, fixture, exe=args.probe, present=("--record", "shown.keys"))
    freeze, dump = os.path.join(folder, "freeze"), os.path.join(folder, "frame.rgb")
    try:
        game.focus()
        game.hold("comma", 0.3)
        game.hold("z", 0.3)
        seen = len(game.probe())
        open(freeze, "w").close()
        try:
            step = int(wait_for(lambda: next((p[1] for _, p in game.probe()[seen:] if p[0] == "frozen"), None), 20,
                                what="the probe to hold"))
            frame = read_frame(dump)
            wait_for(lambda: (lambda pic: pic and differences(pic, frame)[0] == 0)(game.screenshot()), 10, 0.3,
                     "the window to show the frame buffer")
        finally:
            os.remove(freeze)
        quit_with_esc_tap(game)
    finally:
        game.stop()
    candidates = (step, step + 1)
    outputs = []
    for n in candidates:
        outputs += ["--frame", "%d:replay-%d.png" % (n, n)]
    steps = int(re.search(r"^# (\d+) steps$", open(os.path.join(folder, "shown.keys")).read(), re.M).group(1))
    result = subprocess.run([args.replay, "--map", "map/0.map", "--keys", "shown.keys", "--frames", str(steps),
                             *outputs], cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    check(result.returncode == 0, "vantor-replay: %s" % result.stderr.decode())
    same = []
    for n in candidates:
        blob = subprocess.run(["convert", os.path.join(folder, "replay-%d.png" % n), "-depth", "8", "ppm:-"],
                              stdout=subprocess.PIPE, check=True, timeout=60).stdout
        if read_ppm(blob).data == frame.data:
            same.append(n)
    print("held at frame_count %d of %d recorded steps; the replay draws that picture at step %s"
          % (step, steps, same))
    check(same, "the held window's picture is none of the replay's at steps %s" % (candidates,))


def scenario_sound(args, folder, display):
    """The probe build's waveOut sound through a private PulseAudio's null
    sink: each step's sound as the native vantor-replay --wav gives it for the
    game's recording, and every sounding step but those the probe says a reset
    dropped in the capture (as sound_e2e.py's capture checks them); with no
    server to reach, waveOut fails cleanly: one line on stderr, the game plays
    and Esc ends it with 0."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    fixture = make_fixture(folder)
    env = dict(args.env, PULSE_SERVER="unix:" + os.path.join(folder, "no-such.sock"))
    game = Game(args.game, folder, display, env)
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture, WINE_WAIT)
        game.focus()
        game.hold("x", 0.1)
        game.quit_with_esc()
    finally:
        game.stop()
    check("playing without sound" in game.stderr(), "no device, stderr:\n" + game.stderr())
    print("no device: %s" % next(l for l in game.stderr().splitlines() if "without sound" in l))

    check_game_sound(folder, args.replay,
                     lambda pulse: Game(args.probe, folder, display, dict(args.env, PULSE_SERVER=pulse.server),
                                        ("--record", "played.keys")),
                     lambda game: wait_map_view(game, fixture, WINE_WAIT))


def scenario_frozen_sound(args, folder, display):
    """A sound server that stops answering holds every waveOut call for good;
    the game never waits on it past a second. Frozen while the game plays
    (SIGSTOP): the game goes on taking steps and handing their sound over,
    and Esc and the window's close each end it with 0 within 2 s (10 s
    allowed on a loaded machine), after one line that the device did not
    answer. Frozen before the game starts: the game says after a second that
    it plays without sound, plays, and its close ends it the same way. The
    recording is finished every time, with every step the game took."""
    fixture = make_fixture(folder)
    slow = []
    for n, (when, how) in enumerate([("playing", "Esc"), ("playing", "close"), ("before", "close")]):
        what = "frozen %s the game, %s" % ("while playing" if when == "playing" else "before", how)
        server_folder = os.path.join(folder, "server-%d" % n)  # each case a server of its own
        os.mkdir(server_folder)
        pulse = Pulse(server_folder)
        game = None
        try:
            if when == "before":
                pulse.freeze()
            game = Game(args.probe, folder, display, dict(args.env, PULSE_SERVER=pulse.server),
                        ("--record", "ended.keys"))
            game.window = game.find_window()
            wait_map_view(game, fixture, WINE_WAIT)
            if when == "playing":
                wait_for(lambda: queued_count(game) > 0, WINE_WAIT, 0.02, "the game's first sound")
                pulse.freeze()
                wait_steps(game, 60)  # handed over with the server frozen: the game never waits on it
            else:
                wait_for(lambda: stepped_ticks(game) >= 60, WINE_WAIT, 0.02, "60 frame steps")
                check(queued_count(game) == 0, "%s: sound queued with no device" % what)
            if how == "Esc":
                game.focus()
            asked = time.monotonic()
            if how == "Esc":
                game.x("xdotool", "key", "Escape")
            else:
                send_close(display, game.window)
            rc = game.wait_exit(LOADED_END)
            took = time.monotonic() - asked
            if rc < 0 and game.windows_end and game.windows_end[0] == 0:
                # Wine's own end of a process with a thread held in the sound
                # server's library: the Unix side crashes once the Windows
                # side has ended, whose exit code is the game's.
                print("(%s: the Windows side ended with 0, then Wine's Unix side with signal %d)" % (what, -rc))
                rc = 0
            said = [line for line in game.stderr().splitlines() if line.startswith("vantor:")]
        finally:
            if game:
                game.stop()
            pulse.stop()
        restart_wineserver(args.env)  # the desktop's key state: an Esc's release may not have reached it
        print("%s: exit code %s after %.2f s; the game said %s" % (what, rc, took, said))
        check(rc == 0, "%s: exit code %s" % (what, rc))
        if took > PROMPT_END:
            slow.append("%s: %.2f s" % (what, took))
        check(said == ([ENDED] if when == "playing" else [WAITED, ENDED]), "%s: the game said %s" % (what, said))
        recording = os.path.join(folder, "ended.keys")
        steps = stepped_ticks(game)
        check(os.path.isfile(recording) and recorded_steps(recording) == steps,
              "%s: no recording of the %d steps the game took" % (what, steps))
        os.remove(recording)
    if slow:
        print("slower than %.0f s (a loaded machine?): %s" % (PROMPT_END, "; ".join(slow)))


def set_display_dpi(env, dpi):
    """The display's DPI as the user's setting (100 % is 96), for the
    programs of a new session."""
    result = run_wine(["wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                       "/d", str(dpi), "/f"], env, timeout=120)
    check(result.returncode == 0, "reg add LogPixels: %s" % result.stderr.decode(errors="replace"))
    restart_wineserver(env)


def labels(args, game, title):
    """The controls of the window titled title as the helper's labels verb
    gives them: [class, text, x, y, width, height, needed height, whole]."""
    return [[kind, text, *map(int, numbers), whole] for kind, text, *numbers, whole in
            (line.split("\t") for line in helper(args, game.env, "labels", title).splitlines())]


def help_window(args, folder, display):
    """The help window's controls (labels)."""
    game = Game(args.game, folder, display, args.env, ("--help",))
    try:
        game.window = game.find_window("Vantor")
        controls = labels(args, game, "Vantor")
        check(dismiss_box(game) == 0, "--help: not exit 0")
        return controls
    finally:
        game.stop()


def scenario_dpi(args, folder, display):
    """The display's DPI: at 200 % (LogPixels 192) the game without options
    opens 1280 x 960, the picture at scale 2, and --scale still wins; the help
    window's text is twice as tall and its OK whole; a move to a monitor of
    192 DPI (WM_DPICHANGED with its suggested rectangle) takes a game at 96
    DPI to scale 2."""
    fixture = make_fixture(folder)
    at_96 = help_window(args, folder, display)
    set_display_dpi(args.env, 192)
    at_192 = help_window(args, folder, display)
    for controls, dpi in ((at_96, 96), (at_192, 192)):
        cut = [c for c in controls if c[7] == "cut"]
        check(not cut, "help at %d DPI: labels cut %r" % (dpi, cut))
    edits = [[c[5] for c in controls if c[0] == "Edit"] for controls in (at_96, at_192)]
    oks = [[c[4:6] for c in controls if c[0] == "Button" and c[1] == "OK"] for controls in (at_96, at_192)]
    check(all(len(e) == 1 for e in edits) and all(len(o) == 1 for o in oks), "help windows: %r %r" % (at_96, at_192))
    ratio = edits[1][0] / edits[0][0]
    check(1.8 <= ratio <= 2.2, "the help's text at 192 DPI is %.2f times as tall as at 96" % ratio)
    check(oks[1][0][0] >= 2 * oks[0][0][0] and oks[1][0][1] >= 2 * oks[0][0][1],
          "the help's OK at 96 and 192 DPI: %r" % oks)
    print("help: the text %.2f times as tall at 192 DPI, OK %r then %r, every label whole" % (ratio, oks[0][0], oks[1][0]))
    for options, size, scale in (((), (1280, 960), 2), (("--scale", "1"), (640, 480), 1)):
        game = wine.launch(args, folder, display, options, exe=args.probe)
        try:
            check(geometry_is(game, size), "%s at 192 DPI: %s" % (" ".join(options) or "no options",
                                                                   game.x("xdotool", "getwindowgeometry", game.window)))
            first_step(game, wine.LOADING_WAIT)
            wait_loading_gone(game, fixture, (scale, 0, 0))
            frozen_compare(game, size, (scale, 0, 0))
            print("%s at 192 DPI: %dx%d, the frame at scale %d" % (" ".join(options) or "no options", *size, scale))
            wine.end_with_esc(game)
        finally:
            game.stop()
    set_display_dpi(args.env, 96)
    game = wine.launch(args, folder, display, (), exe=args.probe)
    try:
        check(geometry_is(game, (640, 480)), "at 96 DPI: " + game.x("xdotool", "getwindowgeometry", game.window))
        first_step(game, wine.LOADING_WAIT)
        wait_loading_gone(game, fixture, (1, 0, 0))
        said = helper(args, game.env, "dpi", "Vantor", "192")
        wine.wait_size(game, (1280, 960))
        frozen_compare(game, (1280, 960), (2, 0, 0))
        print("WM_DPICHANGED to 192 (%s): 1280x960, the frame at scale 2" % said.strip())
        wine.end_with_esc(game)
    finally:
        game.stop()


def scenario_many_problems(args, folder, display):
    """A keys file of forty bad lines, each naming a key of 400
    letters: its box fits the screen (1024 x 768) with the OK in sight, the
    problems' text begins with the first."""
    make_fixture(folder)
    appdata = os.path.join(folder, "appdata")
    os.makedirs(os.path.join(appdata, "Vantor"))
    with open(os.path.join(appdata, "Vantor", "keys.txt"), "w") as f:
        f.write("".join("turn-left = q%d%s\r\n" % (n, "w" * 400) for n in range(40)))
    windows = use_appdata(args, appdata)
    game = Game(args.game, folder, display, args.env)
    try:
        game.window = game.find_window("Vantor")
        controls = labels(args, game, "Vantor")
        geometry = game.x("xdotool", "getwindowgeometry", game.window)
        x, y = map(int, re.search(r"Position: (-?\d+),(-?\d+)", geometry).groups())
        w, h = map(int, re.search(r"Geometry: (\d+)x(\d+)", geometry).groups())
        check(x >= 0 and y >= 0 and x + w <= 1024 and y + h <= 768, "the box is off the screen: " + geometry)
        oks = [c for c in controls if c[0] == "Button" and c[1] == "OK"]
        check(len(oks) == 1 and oks[0][7] == "whole", "the box's controls %r" % controls)
        ok = oks[0]
        check(ok[2] >= x and ok[3] >= y and ok[2] + ok[4] <= x + w and ok[3] + ok[5] <= y + h,
              "the OK at %r, outside the box at %d,%d %dx%d" % (ok[2:6], x, y, w, h))
        texts = [line.split("\t")[1] for line in helper(args, game.env, "box", "Vantor").splitlines()
                 if line.split("\t")[0] in ("Edit", "Static")]
        first = 'vantor: %s\\Vantor\\keys.txt:1: unknown key "q0w' % windows
        check(any(t.startswith(first) for t in texts), "the box's texts begin %r, not %r" % ([t[:80] for t in texts], first))
        print("40 bad lines of 400 letters: the box at %d,%d %dx%d on the 1024x768 screen, its OK at %r" % (x, y, w, h, ok[2:6]))
    finally:
        game.stop()


def xdotool(env, *words):
    """What xdotool printed for words (nothing when it found nothing)."""
    return subprocess.run(["xdotool", *words], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=60).stdout.decode(errors="replace")


def wizard_page(args, env, caption, heading):
    """The controls (labels) of the wizard captioned caption (its title,
    which NSIS ends with a space after the first page) once the page headed
    heading shows, and its X window."""
    def shown():
        found = xdotool(env, "search", "--name", "^%s" % re.escape(caption)).split()
        if not found:
            return None
        title = xdotool(env, "getwindowname", found[0]).rstrip("\n")
        result = run_wine(["wine", args.helper, "labels", title], env, timeout=60)
        said = result.stdout.decode(errors="replace").replace("\r\n", "\n")
        if not said.endswith("done\n"):
            return None
        controls = [[kind, text, *map(int, numbers), whole] for kind, text, *numbers, whole in
                    (line.split("\t") for line in said[:-len("done\n")].splitlines())]
        return any(c[1] == heading for c in controls) and (controls, found[0])
    return wait_for(shown, 120, 0.5, "the page %r of %r" % (heading, caption))


def scenario_installer_pages(args, folder, display):
    """The installer as a player sees it, at 100 % and at 200 % (LogPixels
    96 and 192): the welcome, licence, folder and finish pages, the finish
    page with its "Run Vantor" and desktop shortcut boxes, every label whole;
    Finish runs the game. The uninstaller's confirmation and choice pages,
    every label whole (the choices' too) and no "Space required" shown."""
    check(os.path.isfile(args.setup), "no installer at %s (make windows builds it)" % args.setup)
    places = scratch_shell_folders(args.env, folder)
    env = dict(args.env, DISPLAY=display)
    version = re.search(r"vantor-setup-(.+)\.exe$", args.setup).group(1)
    home = os.path.join(places["Local AppData"], "Programs", "Vantor")
    for dpi in (96, 192):
        set_display_dpi(args.env, dpi)
        setup = subprocess.Popen(["wine", args.setup], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            caption = "Vantor %s Setup" % version
            pages = ["Welcome to Vantor Setup", "License Agreement", "Choose Install Location", "Completing Vantor Setup"]
            for heading in pages:
                controls, window = wizard_page(args, env, caption, heading)
                cut = [c for c in controls if c[7] == "cut"]
                check(not cut, "%d DPI, %s: labels cut %r" % (dpi, heading, cut))
                if heading == pages[-1]:
                    boxes = [c[1] for c in controls if c[0] == "Button"]
                    check("Run Vantor" in boxes and "Create a desktop shortcut" in boxes,
                          "%d DPI: the finish page's buttons %r" % (dpi, boxes))
                xdotool(env, "windowfocus", window, "key", "Return")
            print("%d DPI: the installer's pages %s, every label whole" % (dpi, ", ".join(pages)))
            game = wait_for(lambda: xdotool(env, "search", "--name", "^Vantor$"), WINE_WAIT, 0.5,
                            "the game that Run Vantor starts")
            print("%d DPI: Finish with Run Vantor started the game (window %s)" % (dpi, game.split()[0]))
        finally:
            setup.kill()
        restart_wineserver(args.env)  # the game Finish started, making its map, ends with the session
        check(sorted(os.listdir(home)) == INSTALLED, "installed: %s" % sorted(os.listdir(home)))
        uninstall = subprocess.Popen(["wine", os.path.join(home, "uninstall.exe")], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            caption = "Vantor %s Uninstall" % version
            for heading in ("Uninstall Vantor", "Choose Components"):
                controls, window = wizard_page(args, env, caption, heading)
                cut = [c for c in controls if c[7] == "cut"]
                check(not cut, "%d DPI, %s: labels cut %r" % (dpi, heading, cut))
                space = [c[1] for c in controls if c[1].startswith("Space required")]
                check(not space, "%d DPI, %s: %r shown" % (dpi, heading, space))
                if heading == "Choose Components":
                    items = [c[1] for c in controls if c[0] == "TreeItem"]
                    check(items == ["Vantor", "My keys and best times"],
                          "%d DPI: the uninstaller's choices %r" % (dpi, items))
                xdotool(env, "windowfocus", window, "key", "Return")
            wait_for(lambda: not os.path.exists(home), 120, 0.5, "the uninstall")
            print("%d DPI: the uninstaller's pages, every label whole, no space required shown" % dpi)
        finally:
            uninstall.kill()
        restart_wineserver(args.env)


def scenario_pad(args, folder, display):
    """An XInput pad (the scripted stand-in, --xinput, beside the game):
    plugged in while playing, B held fires (a shot drawn) and A held thrusts
    (the ship moves on the map); pulled out, it holds nothing. The recording
    has the fire and thrust keys, and none after the pad went."""
    fixture = make_fixture(folder)
    game_folder = os.path.join(folder, "game")
    os.makedirs(game_folder)
    for exe in (args.probe, args.xinput):
        shutil.copy(exe, game_folder)
    shutil.copytree(os.path.join(folder, "map"), os.path.join(game_folder, "map"))
    pad = os.path.join(game_folder, "xinput-pad.txt")

    def set_pad(state):
        with open(pad + ".new", "w") as f:
            f.write(state + "\n")
        os.replace(pad + ".new", pad)
    set_pad("none")
    env = {"WINEDLLOVERRIDES": args.env["WINEDLLOVERRIDES"] + ";xinput1_4=n"}
    game = wine.launch(args, game_folder, display, ("--record", "pad.keys"),
                       exe=os.path.join(game_folder, os.path.basename(args.probe)), env=env)
    try:
        wait_map_view(game, fixture, WINE_WAIT)
        game.focus()

        def ship():
            pic = game.screenshot()
            at = pic and find_ship(pic)
            return at and 20 <= at[1] <= 400 and (pic, at)

        def ship_on_map():
            pic = game.screenshot()
            camera = pic and find_camera(pic, fixture)
            at = camera and find_ship(pic)
            return at and (at[0] + camera[0], at[1] + camera[1])
        wait_for(ship, 20, what="the ship")
        set_pad("2000 0")  # plugged in, B held
        wait_for(lambda: (lambda seen: seen and green_pixels(seen[0], seen[1][1] - 16))(ship()), 20,
                 what="a shot drawn with the pad's B held")
        set_pad("0 0")
        before = wait_for(ship_on_map, 10, what="ship and camera")
        set_pad("1000 0")  # A held
        after = wait_for(lambda: (lambda at: at and max(abs(at[0] - before[0]), abs(at[1] - before[1])) >= 5 and at)(
            ship_on_map()), 20, what="the pad's A to move the ship (from %r)" % (before,))
        set_pad("none")  # pulled out while A was held
        gone = stepped_ticks(game)
        wait_for(lambda: stepped_ticks(game) >= gone + 20, 20, what="twenty steps after the pad went")
        game.quit_with_esc()
    finally:
        game.stop()
    with open(os.path.join(game_folder, "pad.keys")) as f:
        lines = re.findall(r"^(\d+) (\d+) ?(.*)$", f.read(), re.M)
    runs = [keys for _, _, keys in lines]
    check("x" in runs and "z" in runs, "the pad's B and A recorded as %s" % runs)
    print("pad: a shot with B, the ship moved %r -> %r with A; recorded %s" % (before, after, runs))
    check(runs.index("z") < len(runs) - 1 and runs[runs.index("z") + 1:][0] in ("", "esc"),
          "after the pad was pulled out: %s" % runs)


SCENARIOS = {
    **scenarios.for_driver(wine),
    "pad": scenario_pad,
    "installer_pages": scenario_installer_pages,
    "many_problems": scenario_many_problems,
    "dpi": scenario_dpi,
    "record_picture": scenario_record_picture,
    "data_map": scenario_data_map,
    "installer": scenario_installer,
    "best_time_lost": scenario_best_time_lost,
    "unicode_cyrillic": lambda args, folder, display: unicode_folders(args, folder, display, "cyrillic"),
    "unicode_cjk": lambda args, folder, display: unicode_folders(args, folder, display, "cjk"),
    "end_session": scenario_end_session,
    "sound": scenario_sound,
    "frozen_sound": scenario_frozen_sound,
    "unheard": scenario_unheard,
    "close": scenario_close,
    "own_keys": scenario_own_keys,
    "no_glx": scenario_no_glx,
    "options": scenario_options,
    "map_reports": scenario_map_reports,
    "zip": scenario_zip,
}


def main():
    args = scenario_arguments(
        SCENARIOS, required=("game", "probe", "helper", "zip", ("prefix", "the shared Wine prefix")),
        optional=(("replay", "the native vantor-replay, for the expected loading screens"),
                  ("fullscreen-wm", "the native least window manager"), ("map-tool", "vantor-map.exe"),
                  ("setup", "vantor-setup-<version>.exe"), ("icon-tool", "the native vantor-icon"),
                  ("unheard", "the native library that ends Wine programs unheard"),
                  ("xinput", "the stand-in xinput1_4.dll"))).parse_args()
    Game.helper_exe = args.helper
    shared = os.path.abspath(args.prefix)

    def run(folder, display, xvfb):
        with private_prefix(shared) as (prefix, env):
            args.prefix, args.env, args.xvfb_pid = prefix, env, xvfb.pid
            SCENARIOS[args.scenario](args, folder, display)
    status = run_scenario(args.scenario, "vantor-wine-", run)
    if status == 0:
        print("ok")
    return status


if __name__ == "__main__":
    sys.exit(main())
