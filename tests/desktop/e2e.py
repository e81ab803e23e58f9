#!/usr/bin/env python3
"""End-to-end tests of the game binary: each scenario starts its own Xvfb,
runs the real game in a temporary folder holding a small map fixture, drives
it with xdotool as a player would and reads the window back with ImageMagick.

    e2e.py SCENARIO --game PATH --probe PATH --send-close PATH --fullscreen-wm PATH
           --replay PATH --map-tool PATH --version VERSION

Scenarios: start, keys, esc_tap, esc_loading, gl_versions, present_exact,
pause_resize, no_glx, no_display, map_option, scale, fullscreen, record,
command_line, gamepad, layouts, pause, play, own_keys, best_time, long_map. Exit 0 on success.
The scenarios the Windows game shares are harness/scenarios.py's, run with the
X11 driver (harness/x11.py); the harness is found on PYTHONPATH (tests/).
"""
import hashlib
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

from harness import sanitizers, scenarios, x11
from harness.checks import Failure, check, wait_for, scenario_arguments
from harness.fixtures import CREATION_TEXTS, leftovers, make_fixture, recorded_steps
from harness.pictures import BLUE, find_camera, find_ship, green_pixels, read_panel, read_ppm, text_box
from harness.play import frozen_compare, replay_frames, replay_trace, ship_map_x, wait_loading, wait_map_view
from harness.sanitizers import SANITIZED_GAME, keep_ubsan_report, watched_for_reports
from harness.x11 import IMPORT, Game, no_window_seen, run_scenario, window_titled


# ---------------------------------------------------------------- scenarios


def scenario_esc_tap(args, folder, display):
    """A tap of Esc, press and release within a millisecond, between two ticks
    still ends the game with 0."""
    fixture = make_fixture(folder)
    game = Game(args.game, folder, display)
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.x("xdotool", "windowfocus", game.window)
        game.x("xdotool", "key", "--delay", "0", "Escape")
        rc = game.wait_exit()
        check(rc == 0, "Esc tap: exit code %s" % rc)
    finally:
        game.stop()


def scenario_esc_loading(args, folder, display):
    """Esc held during the 3.8 s of waits after F2, and let go well before
    they end, ends the game once they are over; so does a close request sent
    during the loading screen at start-up, and only after its wait."""
    fixture = make_fixture(folder)
    game = Game(args.game, folder, display)
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.x("xdotool", "windowfocus", game.window)
        pressed = time.monotonic()
        game.hold("F2", 0.15)
        game.hold("Escape", 0.2)
        released = time.monotonic()
        check(game.proc.poll() is None, "the game ended while Esc was held in the wait")
        check(released - pressed < 2.0, "too slow to test: Esc let go %.1f s after F2" % (released - pressed))
        wait_loading(game, 15)
        rc, alive = game.alive_until_exit()
        print("Esc let go %.2f s after F2; the game ran until %.2f s after F2" % (released - pressed, alive - pressed))
        check(rc == 0, "Esc in the wait: exit code %s" % rc)
        check(alive - pressed >= 3.0, "the game ended %.2f s after F2, inside the waits" % (alive - pressed))
    finally:
        game.stop()

    game = Game(args.game, folder, display)
    try:
        game.window = game.find_window()
        wait_loading(game)
        sent = time.monotonic()
        subprocess.run([args.send_close, display, game.window], check=True, timeout=30)
        check(game.proc.poll() is None, "the close request ended the wait")
        rc, alive = game.alive_until_exit()
        print("close sent in the start-up wait; the game ran %.2f s after it" % (alive - sent))
        check(rc == 0, "close in the wait: exit code %s" % rc)
    finally:
        game.stop()


def scenario_gl_versions(args, folder, display):
    """The game asks for OpenGL 1.1: contexts of 1.0, 1.1, 1.4 and 2.0 show
    the loading screen on OpenGL; on 1.1 it plays on both paths."""
    fixture = make_fixture(folder)
    for version in ("1.0", "1.1", "1.4", "2.0"):
        game = Game(args.game, folder, display, {"MESA_GL_VERSION_OVERRIDE": version}, ["--present", "gl"])
        try:
            game.window = game.find_window()
            wait_loading(game)
            print("OpenGL %s: loading screen shown" % version)
        finally:
            game.stop()
    for options in (["--present", "gl"], []):
        game = Game(args.game, folder, display, {"MESA_GL_VERSION_OVERRIDE": "1.1"}, options)
        try:
            game.window = game.find_window()
            wait_map_view(game, fixture)
            game.quit_with_esc()
            check(failure_lines(game.stderr()) == [], "failure lines:\n" + game.stderr())
            print("OpenGL 1.1, options %s: played" % (options or "none"))
        finally:
            game.stop()


def scenario_present_exact(args, folder, display):
    """On both presentation paths the window shows the frame buffer pixel for
    pixel at its bottom-left corner, black around it in a larger window. On
    this software renderer the path chosen by itself is the surface."""
    fixture = make_fixture(folder)
    for options, path in ((["--present", "gl"], "gl"), (["--present", "surface"], "surface"), ([], "surface")):
        game = Game(args.probe, folder, display, args=options)
        try:
            game.window = game.find_window()
            wait_map_view(game, fixture)
            told = next((p[1] for _, p in game.probe() if p[0] == "path"), None)
            check(told == path, "options %s: path %s, not %s" % (options, told, path))
            frozen_compare(game, (640, 480))
            game.x("xdotool", "windowsize", game.window, "800", "600")

            def resized():  # the game has taken the new size once the view sits at the bottom-left
                pic = game.screenshot()
                return pic and (pic.width, pic.height) == (800, 600) and find_camera(pic, fixture)
            wait_for(resized, 20, 0.2, "the map view in the larger window")
            frozen_compare(game, (800, 600))
            print("options %s: the %s path shows the frame buffer exactly at 640x480 and 800x600"
                  % (options or "none", path))
            game.quit_with_esc()
        finally:
            game.stop()


def expect_creation_failure(args, folder, display, options):
    """The game with options cannot make its window: one failure line with
    SDL's reason after the text, the box, exit code 1 once it is dismissed."""
    game = Game(args.game, folder, display, args=options)
    try:
        line = wait_for(lambda: next((l for l in game.stderr().splitlines() if l.startswith("ERROR: ")), None)
                        or (game.proc.poll() is not None and "exited"), 30, what="the failure line")
        check(line != "exited", "the game exited with %s and no failure line" % game.proc.returncode)
        text, _, reason = line[len("ERROR: "):].partition(" SDL: ")
        check(text in CREATION_TEXTS, "not a creation failure text: " + line)
        check(reason.strip() != "", "no reason from SDL after the text: " + line)
        print("options %s, stderr: %s" % (options or "none", line))
        box = game.find_window("ERROR")

        def dismissed():  # the box may not be mapped yet when first found
            if game.proc.poll() is None:
                game.x("xdotool", "windowfocus", box, "key", "Return", check_rc=False)
            return game.proc.poll() is not None
        wait_for(dismissed, 30, 0.5, "the box to be dismissed")
        rc = game.wait_exit()
        check(rc == 1, "exit code %s" % rc)
        check(failure_lines(game.stderr()) == [line], "more than one failure line:\n" + game.stderr())
    finally:
        game.stop()


def scenario_no_glx(args, folder, display):
    """Without GLX the window cannot be created, by default and with --present
    gl: the failure box, its stderr line, exit code 1. The surface needs no
    OpenGL: with --present surface the game plays."""
    fixture = make_fixture(folder)
    expect_creation_failure(args, folder, display, [])
    expect_creation_failure(args, folder, display, ["--present", "gl"])
    game = Game(args.game, folder, display, args=["--present", "surface"])
    try:
        game.window = game.find_window()
        wait_loading(game)
        wait_map_view(game, fixture)
        game.quit_with_esc()
    finally:
        game.stop()


def failure_lines(text):
    """The game's failure lines; libraries may add notes of their own."""
    return [line for line in text.splitlines() if line.startswith("ERROR: ")]


def scenario_no_display(args, folder, display):
    """No reachable display, or only a video driver that shows nothing: the
    window cannot be created. A start-up allocation that fails is named."""
    make_fixture(folder)
    expected = "ERROR: Failed To Register The Window Class."
    for driver in (None, "dummy", "offscreen"):
        game = Game(args.game, folder, None, {"SDL_VIDEODRIVER": driver} if driver else {})
        try:
            rc = game.wait_exit()
            err = failure_lines(game.stderr())
            check(rc == 1 and len(err) == 1 and err[0].startswith(expected + " SDL: ") and len(err[0]) > len(expected) + 6,
                  "driver %s: exit %s, stderr %r" % (driver, rc, game.stderr()))
        finally:
            game.stop()

    if args.sanitized:
        print("address-space limits do not mix with the sanitizers' shadow memory: allocation failure not tried")
        return

    # Narrow down the address-space limit below which start-up cannot have
    # its buffers: just below it the biggest, the map grid, is the one named.
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}

    def run_limited(mb):
        def limit():
            resource.setrlimit(resource.RLIMIT_AS, (mb << 20, mb << 20))
        result = subprocess.run([args.game], cwd=folder, env=env, preexec_fn=limit, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, timeout=60)
        return result.returncode, [l.partition(" SDL: ")[0] for l in failure_lines(result.stderr.decode())]

    high, low, below = 1024, 64, None
    check(run_limited(high) == (1, [expected]), "start-up fails with 1 GB of address space")
    while high - low > 4:
        middle = (high + low) // 2
        outcome = run_limited(middle)
        if outcome == (1, [expected]):
            high = middle
        else:
            low, below = middle, outcome
    check(below is not None, "no allocation failure down to %d MB" % low)
    print("at %d MB: %s" % (low, below))
    rc, lines = below
    check(rc == 1, "allocation failure: exit code %d" % rc)
    check(len(lines) == 1 and "map grid" in lines[0], "allocation failure lines: %r" % lines)

# ---------------------------------------------------------------- options

def scenario_map_option(args, folder, display):
    """--map plays the named file at start and after F2, with no map/0.map
    in the folder (scenarios.map_option); a missing one is reported by its
    name, as map/0.map is."""
    scenarios.map_option(x11, args, folder, display, "striped.map", again_after_f2=True)

    game = Game(args.game, folder, display, args=["--map", "caves/none.map"])
    try:
        game.window = game.find_window()
        wait_for(lambda: "vantor: map caves/none.map: not found" in game.stderr(), 20,
                 what="the missing map reported")
        game.quit_with_esc()
    finally:
        game.stop()


def stopped_picture(game, fixture):
    """Comma, then Z with X, then period played; the picture of the game
    stopped (SIGSTOP) then, which shows a map view, and its camera; X held
    after it."""
    game.hold("comma", 0.4)
    game.x("xdotool", "keydown", "z", "keydown", "x")
    time.sleep(0.3)
    game.x("xdotool", "keyup", "x")
    time.sleep(0.2)
    game.x("xdotool", "keyup", "z")
    game.hold("period", 0.15)
    time.sleep(0.3)
    os.kill(game.proc.pid, signal.SIGSTOP)
    try:
        # Once the X server has taken what the stopped game sent last,
        # the window keeps that picture: two screenshots alike.
        shots = [game.screenshot()]

        def settled():
            shots.append(game.screenshot())
            return shots[-1] and shots[-2] and shots[-1].data == shots[-2].data and shots[-1]
        shot = wait_for(settled, 20, 0.05, "the stopped game's picture to stay")
    finally:
        os.kill(game.proc.pid, signal.SIGCONT)
    check(shot and (shot.width, shot.height) == (640, 480), "no picture of the stopped game")
    camera = find_camera(shot, fixture)
    check(camera is not None, "the stopped game's picture shows no map view")
    game.hold("x", 0.2)
    return shot, camera


def scenario_record(args, folder, display):
    """A game played with the keys while recording (scenarios.record): the
    picture on the screen while the game is stopped is one of vantor-replay's
    pictures of the recording. Esc, a close request and SIGTERM each end the
    recording with the file renamed into place; a killed game leaves the
    temporary file; a target that is not a regular file is refused before
    any window opens."""
    fixture, (shot, camera), steps, trace = scenarios.record(x11, args, folder, display,
                                                             ("z", "comma", "period", "x"), stopped_picture)
    keys = os.path.join(folder, "played.keys")
    # A step draws the map under the camera the step before it left.
    candidates = sorted({n for t in trace if tuple(t["camera"]) == camera for n in (t["step"], t["step"] + 1)
                         if n <= steps})
    check(candidates, "no replayed step has the camera %s" % (camera,))
    pictures = replay_frames(args, folder, "map/0.map", keys, steps, candidates)
    same = [n for n, pic in pictures.items() if pic and pic.data == shot.data]
    print("recording of %d steps; camera %s at steps %s; the stopped picture is step %s"
          % (steps, camera, candidates, same))
    check(same, "the stopped game's picture is none of the replay's")

    # A close request and SIGTERM end a recording as Esc does.
    for end in ("close", "SIGTERM"):
        game = Game(args.game, folder, display, args=["--record", "ended.keys"])
        try:
            game.window = game.find_window()
            wait_map_view(game, fixture)
            game.x("xdotool", "windowfocus", game.window)
            game.hold("z", 0.2)
            if end == "close":
                subprocess.run([args.send_close, display, game.window], check=True, timeout=30)
            else:
                game.proc.send_signal(signal.SIGTERM)
            rc = game.wait_exit()
            check(rc == 0, "%s: exit code %s" % (end, rc))
        finally:
            game.stop()
        ended = os.path.join(folder, "ended.keys")
        check(os.path.isfile(ended) and not leftovers(folder, "ended.keys"), "%s: no recording, or a leftover" % end)
        steps = recorded_steps(ended)
        trace = replay_trace(args, folder, "map/0.map", ended, steps)
        check(len(trace) == steps and steps > 0, "%s: %d steps replayed of %d" % (end, len(trace), steps))
        print("%s: a recording of %d steps, renamed into place" % (end, steps))
        os.remove(ended)

    # Killed: the temporary file stays with the keys so far, the target is untouched.
    with open(os.path.join(folder, "killed.keys"), "w") as f:
        f.write("# an older recording\n")
    game = Game(args.game, folder, display, args=["--record", "killed.keys"])
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.x("xdotool", "windowfocus", game.window)
        game.hold("z", 0.3)

        def z_written():  # at the first frame step after the release
            with open(os.path.join(folder, leftovers(folder, "killed.keys")[0])) as f:
                return re.search(r"^\d+ \d+ z$", f.read(), re.M)
        wait_for(z_written, 20, 0.05, "the steps with z held in the temporary file")
        game.proc.kill()
        game.proc.wait()
    finally:
        game.stop()
    left = leftovers(folder, "killed.keys")
    check(len(left) == 1, "after a kill: temporary files %s" % left)
    with open(os.path.join(folder, left[0])) as f:
        check(re.search(r"^\d+ \d+ z$", f.read(), re.M), "the killed game's keys are not in its temporary file")
    with open(os.path.join(folder, "killed.keys")) as f:
        check(f.read() == "# an older recording\n", "the killed game touched its target")

    # Not a regular file: refused, exit 2, no window.
    os.mkdir(os.path.join(folder, "a folder"))
    os.symlink("played.keys", os.path.join(folder, "a link"))
    for target in ("a folder", "a link", "/dev/null", "no/such/folder/x.keys"):
        result = subprocess.run([args.game, "--record", target], cwd=folder, env=dict(os.environ, DISPLAY=display),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=30)
        err = result.stderr.decode()
        check(result.returncode == 2 and target in err, "--record %r: exit %s, %r" % (target, result.returncode, err))
        print("--record %r refused: %s" % (target, err.strip()))
    check(os.path.isdir(os.path.join(folder, "a folder")) and os.path.islink(os.path.join(folder, "a link")),
          "a refused target was changed")


def recording_runs(folder, name):
    """The key runs of the recording being written to name's temporary file:
    [(from, to, keys)]."""
    left = leftovers(folder, name)
    check(len(left) == 1, "temporary files of %s: %s" % (name, left))
    with open(os.path.join(folder, left[0])) as f:
        return [(int(m.group(1)), int(m.group(2)), m.group(3).split())
                for m in re.finditer(r"^(\d+) (\d+) (.*)$", f.read(), re.M)]


def set_keymap(game, *lines):
    """Changes the X server's keymap and reads it back."""
    game.x("xmodmap", *[a for line in lines for a in ("-e", line)])
    table = game.x("xmodmap", "-pke")
    for line in lines:
        code, syms = line.split("=")
        got = re.search(r"^keycode\s+%s =(.*)$" % code.split()[1], table, re.M)
        check(got and got.group(1).split()[:1] == syms.split()[:1], "xmodmap did not set %r" % line)


def press_with_fire(game, key, folder, name, held=None, release=None):
    """Presses key, then x (fire, always on the same key), and lets go of x
    before key: x is down only while key is, so every frame step that sees x
    also sees what key does, however the steps fall between the four events (a
    press and release between two steps counts too). Returns the keys of the
    recording's one run with x, written at the first step after x's release.
    held, when given, runs while both are down; release names the key's keysym
    by then (xdotool releases the key that has that keysym now)."""
    before = len(recording_runs(folder, name))
    game.x("xdotool", "keydown", key, "keydown", "x")
    if held:
        held()
    game.x("xdotool", "keyup", "x", "keyup", release or key)
    with_fire = wait_for(lambda: [k for _, _, k in recording_runs(folder, name)[before:] if "x" in k], 20, 0.05,
                         "the run with %s and x in the recording" % key)
    check(len(with_fire) == 1, "%s held around x: the runs with x are %s" % (key, with_fire))
    return with_fire[0]


def scenario_layouts(args, folder, display):
    """Keys are known by their labels: with the X server's keymap switched to
    AZERTY and QWERTZ while the game runs, the key marked Z thrusts and the
    key at the US Z place does not; with a layout that has no Z at all, the key
    at Z's place stands in. A key released after the layout changed under it
    lets go all the same."""
    fixture = make_fixture(folder)
    game = Game(args.game, folder, display, args=["--record", "layouts.keys"])
    us = ("keycode 25 = w W", "keycode 29 = y Y", "keycode 52 = z Z")
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.focus()
        cases = [
            ("US", us, "z", ["z", "x"]),
            ("AZERTY", ("keycode 25 = z Z", "keycode 52 = w W"), "z", ["z", "x"]),
            ("AZERTY", (), "w", ["x"]),
            ("QWERTZ", ("keycode 25 = w W", "keycode 29 = z Z", "keycode 52 = y Y"), "z", ["z", "x"]),
            ("QWERTZ", (), "y", ["x"]),
            ("no Z", ("keycode 29 = y Y", "keycode 52 = Cyrillic_ya Cyrillic_YA"), "Cyrillic_ya", ["z", "x"]),
        ]
        for layout, keymap, key, want in cases:
            if keymap:
                set_keymap(game, *keymap)
            got = press_with_fire(game, key, folder, "layouts.keys")
            print("%s: %s with x recorded as %s" % (layout, key, " ".join(got)))
            check(got == want, "%s: %s and x recorded as %s, not %s" % (layout, key, got, want))
        # Z held on QWERTZ, the keymap back to US under it (the key now says
        # Y), then released.
        set_keymap(game, "keycode 29 = z Z", "keycode 52 = y Y")
        press_with_fire(game, "z", folder, "layouts.keys", held=lambda: set_keymap(game, *us), release="y")
        got = press_with_fire(game, "comma", folder, "layouts.keys")
        check(got == ["comma", "x"], "after a release under another layout: %s" % got)
        game.quit_with_esc()
    finally:
        game.stop()


def press_recorded(game, keys, folder, name):
    """Holds keys together for a while, lets them go, then taps period (turn
    right) alone; the keys of the recording's runs between, as the keys went
    down and up one after another (period left out: a game held back longer
    than the gap may see period in the step the keys went up)."""
    before = len(recording_runs(folder, name))
    game.x("xdotool", *[w for k in keys for w in ("keydown", k)])
    time.sleep(0.3)
    game.x("xdotool", *[w for k in keys for w in ("keyup", k)])
    time.sleep(0.1)
    game.hold("period", 0.1)
    runs = wait_for(lambda: (lambda r: r[before:] and r[-1][2] == ["period"] and r)(recording_runs(folder, name)),
                    20, 0.05, "the run of period alone in the recording")
    got = []
    for keys_held in ([k for k in r[2] if k != "period"] for r in runs[before:-1]):
        if keys_held and (not got or got[-1] != keys_held):
            got.append(keys_held)
    return got


def scenario_own_keys(args, folder, display):
    """The keys file of $XDG_CONFIG_HOME changes the keys: space thrusts and
    Z fires, X does nothing; its bad lines are reported on stderr with their
    numbers and left out; the recording names the actions as the game's
    defaults do; --help names the file."""
    fixture = make_fixture(folder)
    config = os.path.join(folder, "config")
    os.makedirs(os.path.join(config, "vantor"))
    with open(os.path.join(config, "vantor", "keys"), "w") as f:
        f.write("# my keys\nthrust = space\nfire = z\nturn-left = q quickly\nturn-right = z\n")
    env = {"XDG_CONFIG_HOME": config}
    game = Game(args.game, folder, display, env_extra=env, args=["--record", "own.keys"])
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.focus()
        got = press_recorded(game, ["space", "z"], folder, "own.keys")
        check(["z", "x"] in got, "space and z recorded as %s, not thrust and fire" % got)
        got = press_recorded(game, ["x", "comma"], folder, "own.keys")
        check(got == [["comma"]], "x and comma recorded as %s" % got)
        game.quit_with_esc()
    finally:
        game.stop()
    err = game.stderr()
    keys_file = os.path.join(config, "vantor", "keys")
    for line in ('%s:4: unknown key "q quickly"' % keys_file, "%s:5: z is the key of fire already" % keys_file):
        check(line in err, "stderr does not report %r:\n%s" % (line, err))
    print("own keys: space and z thrust and fire; reported:\n" + err.strip())
    helped = subprocess.run([args.game, "--help"], stdout=subprocess.PIPE, timeout=30).stdout.decode()
    check("$XDG_CONFIG_HOME/vantor/keys" in helped and "turn-left" in helped and "pagedown" in helped,
          "--help does not name the keys file, the actions and the keys")


def scenario_best_time(args, folder, display):
    """The shared best time (scenarios.best_time: F1 before the win, the
    time kept, the next start showing it); then --record never names the
    store, by any name, and a store that is a link to the map played keeps
    no win and says why, the map untouched."""
    fixture, store, kept = scenarios.best_time(x11, args, folder, display, panel_before=True, next_start=True)
    data = os.path.join(folder, "data")
    env = {"XDG_DATA_HOME": data}

    # --record never names the store, by any name: refused as the map is.
    for target in (store, os.path.join("data", "vantor", "..", "vantor", "best-times")):
        try:
            result = subprocess.run([args.game, "--record", target], cwd=folder, env=dict(
                os.environ, DISPLAY=display, XDG_DATA_HOME=data, **SANITIZED_GAME), stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("--record %s: the game started instead of refusing" % target)
        err = result.stderr.decode()
        check(result.returncode == 2 and err == "vantor: --record %s: the same file as the best times %s\n"
              % (target, os.path.join(data, "vantor", "best-times")), "--record %s: exit %s, %r"
              % (target, result.returncode, err))
        check(no_window_seen(display), "--record onto the best times opened a window")
    check(open(store).read() == kept, "--record wrote over the best times")
    print("--record onto the best times: refused with 2")

    # A store that is a link to the map played: the win is not kept, and says
    # why, on stderr and over the picture; the map stays as it was.
    map_path = os.path.join(folder, "map", "0.map")
    with open(map_path, "rb") as f:
        map_before = hashlib.sha256(f.read()).hexdigest()
    os.remove(store)
    os.symlink(map_path, store)
    game = Game(args.probe, folder, display, env_extra=env)
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        open(os.path.join(folder, "destroy"), "w").close()
        line = "vantor: the best time was not kept: cannot write %s: the same file as the map map/0.map\n" % store
        wait_for(lambda: line in game.stderr(), 20, what="the report of the store that is the map")
        # Said over the picture too, where a player started from a menu reads it: the reason cut in its middle.
        reason = line[len("vantor: the best time was not kept: "):-1]
        shown = reason if len(reason) <= 72 else reason[:35] + "..." + reason[-34:]
        notice = wait_for(lambda: (lambda p: p and read_panel(p, 2)[0] == "The best time was not kept:" and
                                   read_panel(p, 2))(game.screenshot()), 20, 0.1, "the notice over the picture")
        check(notice[1] == shown, "over the picture %r, not %r" % (notice[1], shown))
        game.quit_with_esc()
    finally:
        game.stop()
    with open(map_path, "rb") as f:
        check(hashlib.sha256(f.read()).hexdigest() == map_before, "the win wrote over the map")
    check(os.path.islink(store), "the link to the map was replaced")
    print("a store linked to the map: the win reported, the map untouched")


def scenario_long_map(args, folder, display):
    """A map file far longer than a map (40 GiB of holes after the fixture) is
    read for a map's bytes only, its best times' digest taken from them: the
    game answers SIGTERM as soon as its window is up and in the waits after
    F2 at once, the waits (3 s, and 0.8 s after F2) cut short."""
    fixture = make_fixture(folder)
    os.truncate(os.path.join(folder, "map", "0.map"), 40 << 30)
    env = {"XDG_DATA_HOME": os.path.join(folder, "data")}
    for after_f2 in (False, True):
        game = Game(args.game, folder, display, env_extra=env)
        try:
            game.window = game.find_window()
            if after_f2:
                wait_map_view(game, fixture)
                game.focus()
                pressed = time.monotonic()
                game.hold("F2", 0.15)
                wait_loading(game, 15)
            sent = time.monotonic()
            game.proc.send_signal(signal.SIGTERM)
            rc, alive = game.alive_until_exit(120)
            what = "after F2" if after_f2 else "at the start"
            print("SIGTERM %s: the game ran %.2f s after it" % (what, alive - sent))
            check(rc == 0, "SIGTERM %s: exit code %s" % (what, rc))
            check(alive - sent < 10, "SIGTERM %s: the game ended %.1f s after it" % (what, alive - sent))
            # A game that sat out the loading screen's 3 s and the 0.8 s
            # after it ends no sooner than 3.8 s after F2 was pressed.
            if after_f2:
                check(alive - pressed < 3.8, "SIGTERM after F2: the game sat out the waits (it ended %.1f s after F2)"
                      % (alive - pressed))
        finally:
            game.stop()


def scenario_command_line(args, folder, display):
    """--help and --version on stdout with 0, no window, and exit 2 with a line
    on stderr when stdout cannot take them; the tools' --version the same; an
    unknown option or a bad value: the usage on stderr, exit 2, no window."""
    env = dict(os.environ, DISPLAY=display)

    def run(binary, *options):
        r = subprocess.run([binary, *options], cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           timeout=30)
        return r.returncode, r.stdout.decode(), r.stderr.decode()

    rc, out, err = run(args.game, "--help")
    check(rc == 0 and err == "", "--help: exit %s, stderr %r" % (rc, err))
    for word in ("Z", "comma", "period", "X", "F2", "F11", "Esc", "--map FILE", "--scale N", "--fullscreen",
                 "--record FILE", "--present", "--version", "map/0.map", "Start", "Back"):
        check(word in out, "--help does not name %s" % word)
    for binary, name in ((args.game, "vantor"), (args.replay, "vantor-replay"), (args.map_tool, "vantor-map")):
        rc, out, err = run(binary, "--version")
        check((rc, out, err) == (0, "%s %s\n" % (name, args.version), ""), "%s --version: %r" % (name, (rc, out, err)))
    print("--help and --version answered; version", args.version)
    # As the tools: standard output that cannot be written is one line on stderr and exit 2.
    for option in ("--help", "--version"):
        with open("/dev/full", "wb") as full:
            r = subprocess.run([args.game, option], cwd=folder, env=env, stdout=full, stderr=subprocess.PIPE,
                               timeout=30)
        err = r.stderr.decode()
        check(r.returncode == 2 and err.startswith("vantor: cannot write to standard output: ")
              and err.count("\n") == 1, "%s >/dev/full: exit %s, %r" % (option, r.returncode, err))
        print("%s >/dev/full: %s" % (option, err.strip()))
    for options in (["--bogus"], ["--scale", "9"], ["--scale", "0"], ["--scale"], ["--map"], ["--record"],
                    ["--present", "vulkan"], ["map/0.map"], ["--help", "--fullscreen=1"]):
        rc, out, err = run(args.game, *options)
        check(rc == 2 and out == "" and "usage: vantor" in err, "%s: exit %s, %r %r" % (options, rc, out, err))
        check(no_window_seen(display), "%s opened a window" % options)
        print("%s: %s" % (" ".join(options), err.splitlines()[0]))


def pad(game, *lines, meanwhile=None):
    """Hands the probe's virtual pad its lines and waits for every answer and
    the tick line after them (calling meanwhile first, when given). Returns
    the probe line of the last answer: the tick that gave it ran its frame
    step before reading the pad, so the steps of the ticks after it are the
    first to see the pad as the lines left it."""
    seen = len(game.probe())
    temp = os.path.join(game.folder, "pad.tmp")
    with open(temp, "w") as f:
        f.write("".join(line + "\n" for line in lines))
    os.rename(temp, os.path.join(game.folder, "pad"))
    if meanwhile:
        meanwhile()

    def answered():
        found = [(seen + k, p) for k, (_, p) in enumerate(game.probe()[seen:]) if p[0] in ("pad", "tick")]
        answers = [(k, p) for k, p in found if p[0] == "pad"]
        return (len(answers) >= len(lines) and found[-1][1][0] == "tick") and answers
    answers = wait_for(answered, 20, 0.02, "the pad's answers")
    for (_, answer), line in zip(answers, lines):
        check(answer[1] == "ok", "pad %s: %s" % (line, " ".join(answer)))
    return answers[len(lines) - 1][0]


def probe_ticks(game, since, until=None):
    """(stepped, heading, fire_stamp, frame_count) of the probe's ticks from
    probe line since on, up to the first tick after probe line until (the
    tick that gave the answer there) when until is given."""
    lines = game.probe()
    found = [p for _, p in lines[since:until] if p[0] == "tick"]
    if until is not None:
        found += [p for _, p in lines[until:] if p[0] == "tick"][:1]
    return [(p[1] == "1", float(p[4]), int(p[5]), int(p[2])) for p in found]


def last_tick(game):
    """The probe's last tick line so far, as probe_ticks gives it."""
    return wait_for(lambda: next(([(p[1] == "1", float(p[4]), int(p[5]), int(p[2]))] for _, p in
                                  reversed(game.probe()) if p[0] == "tick"), None), 20, 0.02, "a tick")[0]


def turn(a, b):
    """The turn from heading a to heading b in degrees, counter-clockwise (as
    comma turns) positive, in -180..179."""
    return (b - a + 180) % 360 - 180


def turn_step(a, b, way):
    """True when a frame step turning way (+1 counter-clockwise, -1
    clockwise) took heading a to b: 5 degrees, or straight down from one of
    its two names to the other (comma at 360 gives 0, period at 0 gives 360)."""
    return turn(a, b) == 5 * way or (a, b) == ((360, 0) if way > 0 else (0, 360))


def scenario_gamepad(args, folder, display):
    """SDL's virtual pad, plugged in while the game runs: the left stick and
    the d-pad turn from the first frame step that reads them to the last, a
    lean short of half way turns nothing; pulled out and plugged in again,
    Start is a new game; the east and west buttons fire, the south button
    thrusts, together with the keyboard; Back ends the game. The headings
    and shots come from the probe's tick lines: a heading does not show
    unambiguously in the picture, where the barrel's end also moves a pixel
    with the falling ship's place within its cell."""
    fixture = make_fixture(folder)
    game = Game(args.probe, folder, display)
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.x("xdotool", "windowfocus", game.window)

        def ship_seen():
            pic = game.screenshot()
            ship = pic and find_ship(pic)
            return ship and 20 <= ship[1] <= 400 and (pic, ship)

        def steps_after(answered, count):
            """The ticks from the one that answered at probe line answered
            until count frame steps after it have run."""
            return wait_for(lambda: (lambda t: sum(1 for s in t[1:] if s[0]) >= count and t)(
                probe_ticks(game, answered)), 20, 0.02, "%d frame steps" % count)

        def turned_by(on, off, way, far_enough=lambda total, heading: abs(total) >= 15):
            """Holds on until far_enough(degrees turned, heading), then gives
            off: every frame step between the two turned 5 degrees way (+1
            counter-clockwise, -1 clockwise), none of the 10 after off. Returns
            the heading it stopped at."""
            start = pad(game, on)

            def far():
                ticks = probe_ticks(game, start)
                return far_enough(sum(turn(a[1], b[1]) for a, b in zip(ticks, ticks[1:])), ticks[-1][1])
            wait_for(far, 20, 0.02, "%s to turn the ship" % on)
            stop = pad(game, off)
            held = probe_ticks(game, start, stop)
            headings = [h for _, h, _, _ in held]
            check(all(turn_step(a[1], b[1], way) if b[0] else a[1] == b[1] for a, b in zip(held, held[1:])),
                  "%s: not every frame step turned the ship 5 degrees %s: %s"
                  % (on, "counter-clockwise" if way > 0 else "clockwise", headings))
            after = [h for _, h, _, _ in steps_after(stop, 10)]
            check(all(h == after[0] for h in after), "%s: the ship turned on after %s: %s" % (on, off, after))
            print("%s: %d frame steps turned the ship from %g to %g" % (on, len(held) - 1, headings[0], after[0]))
            return after[0]

        pic, (cx, cy) = wait_for(ship_seen, 20, what="the ship")
        check(pic.at(cx, cy - 10) == BLUE, "the nose does not point down at the start")
        pad(game, "attach")
        turned_by("stick -32768", "stick 0", +1)
        turned_by("button right 1", "button right 0", -1)
        turned_by("button left 1", "button left 0", +1)
        turned_by("stick 32767", "stick 0", -1)
        start = pad(game, "stick 8000")  # a lean short of half way turns nothing
        steps_after(start, 20)
        stop = pad(game, "stick 0")
        leaned = [h for _, h, _, _ in probe_ticks(game, start, stop)]
        check(all(h == leaned[0] for h in leaned), "a slight lean turned the ship: %s" % leaned)

        pad(game, "detach")
        pad(game, "attach")
        # The press is latched for the next frame step, which starts the new
        # game and holds the ticks in its waits: the release, read at the
        # tick after that step, is answered once the waits are over.
        pad(game, "button start 1")
        released = pad(game, "button start 0", meanwhile=lambda: wait_loading(game, 15))
        wait_map_view(game, fixture)
        check(probe_ticks(game, released)[0][1] == 0, "the new game's ship does not start pointing down")

        # Sideways, so that shots and thrust go across the map: a turn that
        # ends past the window (a slow test under load) goes round again.
        def sideways(total, heading):
            return 60 <= heading <= 120
        for _ in range(5):
            if 45 <= turned_by("stick -32768", "stick 0", +1, sideways) <= 135:
                break
        else:
            raise Failure("the ship could not be turned sideways")

        # Fire: each button held until a frame step fires (its gun stamp
        # set anew), the gun ready before it; the first shot is seen in the
        # picture too.
        def shots():
            seen = ship_seen()
            return seen and green_pixels(seen[0], seen[1][1] - 16)

        def fired(since):
            ticks = probe_ticks(game, since)
            return any(b[2] not in (0, a[2]) for a, b in zip(ticks, ticks[1:]))
        wait_for(lambda: (lambda s: s and green_pixels(s[0], s[1][1] - 16) == 0)(ship_seen()), 30,
                 what="no shots in flight")
        for button in ("b", "x"):
            wait_for(lambda: last_tick(game)[2] == 0, 20, 0.02, "the gun to be ready")
            start = pad(game, "button %s 1" % button)
            wait_for(lambda: fired(start), 20, 0.02, "a frame step to fire after the pad's %s" % button)
            if button == "b":
                wait_for(shots, 20, what="a shot drawn after the pad's b")
            pad(game, "button %s 0" % button)
            print("pad button %s fired" % button)

        # Thrust on the pad, held until the ship has moved across the map;
        # then the keyboard turns it while the pad still thrusts: both count.
        before = wait_for(lambda: ship_map_x(game, fixture), 10, what="ship and camera")
        pad(game, "button a 1")
        after = wait_for(lambda: (lambda x: x and abs(x - before) >= 3 and x)(ship_map_x(game, fixture)), 20,
                         what="the pad's south button to move the ship")
        print("pad thrust: ship map x %d then %d" % (before, after))
        since = len(game.probe())
        heading = last_tick(game)[1]
        game.x("xdotool", "keydown", "period")
        try:
            wait_for(lambda: turn(heading, last_tick(game)[1]) < 0, 20, 0.02,
                     "the keyboard's period to turn the ship")
        finally:
            game.x("xdotool", "keyup", "period")
        thrusting = probe_ticks(game, since, pad(game, "button a 0"))
        check(all(a[1] == b[1] or turn_step(a[1], b[1], -1) for a, b in zip(thrusting, thrusting[1:])),
              "the ship turned other than clockwise with period held: %s" % [h for _, h, _, _ in thrusting])
        print("the keyboard's period turned the ship from %g to %g beside the pad's thrust"
              % (heading, thrusting[-1][1]))

        pad(game, "button back 1")
        rc = game.wait_exit()
        check(rc == 0, "Back: exit code %s" % rc)
    finally:
        game.stop()


def reported_on_loading_screen(display, window):
    """True once the window's picture has the loader's report line (drawn after
    the report went to stderr)."""
    blob = subprocess.run([IMPORT, "-window", window, "-depth", "8", "ppm:-"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60).stdout
    pic = read_ppm(blob) if blob else None
    rows, cols = text_box(420, len("Map not found"))
    return bool(pic) and any(pic.at(x, y) == BLUE for y in rows for x in cols)


def scenario_ends(args, folder, display):
    """However the game is ended from outside, it ends as always and its
    recording is finished: SIGHUP (the terminal closed), SIGQUIT, SIGPIPE (its
    stderr piped into a program that quit). Started with stderr closed it
    still ends on SIGTERM, and so it does while it waits for a recording to
    watch from a pipe. A box shown before the game runs, ended by SIGTERM,
    ends the game with exit code 1 and takes the box along. The recording is
    never written over the map being played."""
    fixture = make_fixture(folder)
    env = dict(os.environ, DISPLAY=display, **SANITIZED_GAME)
    for sig in (signal.SIGHUP, signal.SIGQUIT):
        game = Game(args.game, folder, display, args=["--record", "ended.keys"])
        try:
            game.window = game.find_window()
            wait_map_view(game, fixture)
            game.proc.send_signal(sig)
            rc = game.wait_exit()
            check(rc == 0, "%s: exit code %s" % (sig.name, rc))
        finally:
            game.stop()
        ended = os.path.join(folder, "ended.keys")
        check(os.path.isfile(ended) and not leftovers(folder, "ended.keys"),
              "%s: no recording, or a leftover" % sig.name)
        print("%s: a recording of %d steps, renamed into place" % (sig.name, recorded_steps(ended)))
        os.remove(ended)

    # Its stderr a pipe nobody reads: the map's "not found" line meets SIGPIPE.
    reader, writer = os.pipe()
    os.close(reader)
    proc = subprocess.Popen([args.game, "--map", "/nonexistent", "--record", "piped.keys"], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=writer)
    os.close(writer)
    try:
        rc = proc.wait(60)
    except subprocess.TimeoutExpired:
        proc.kill()
        raise Failure("SIGPIPE: the game did not end")
    piped = os.path.join(folder, "piped.keys")
    check(rc == 0 and os.path.isfile(piped) and not leftovers(folder, "piped.keys"),
          "SIGPIPE: exit code %s, recording %s, leftovers %s" % (rc, os.path.isfile(piped),
                                                               leftovers(folder, "piped.keys")))
    recorded_steps(piped)
    print("SIGPIPE: exit code 0, the recording finished")

    def ended_by_sigterm(command, title, environment, what, ready=lambda window: True):
        """Starts command, waits for its window titled title and for ready(its
        id), sends SIGTERM; the exit code."""
        stderr = tempfile.TemporaryFile(dir=folder)
        proc = subprocess.Popen(command, cwd=folder, env=environment, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=stderr)
        try:
            window = wait_for(lambda: window_titled(display, title), 30, what="the window %r of %s" % (title, what))
            wait_for(lambda: ready(window), 30, what="%s, ready" % what)
            proc.send_signal(signal.SIGTERM)
            return proc.wait(30)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the game did not end on SIGTERM" % what)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            if sanitizers.report_folder:
                stderr.seek(0)
                keep_ubsan_report(stderr.read().decode(errors="replace"), "vantor")
            stderr.close()

    # stderr closed: the display's connection must not take its place.
    rc = ended_by_sigterm(["sh", "-c", 'exec "$0" --map /nonexistent 2>&-', args.game], "Vantor", env,
                          "the game without stderr", lambda window: reported_on_loading_screen(display, window))
    check(rc == 0, "stderr closed: exit code %s" % rc)
    print("stderr closed: ended on SIGTERM with 0")

    # --play of a pipe whose writer says nothing: SIGTERM ends the read, and
    # the game before its window, as the signal does by default.
    fifo = os.path.join(folder, "silent.keys")
    os.mkfifo(fifo)
    proc = subprocess.Popen([args.game, "--play", fifo], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        writer = os.open(fifo, os.O_WRONLY)  # returns once the game has opened it to read
        try:
            proc.send_signal(signal.SIGTERM)
            rc = proc.wait(10)
        except subprocess.TimeoutExpired:
            raise Failure("--play of a silent pipe: the game did not end on SIGTERM")
        finally:
            os.close(writer)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    check(rc == -signal.SIGTERM and no_window_seen(display), "--play of a silent pipe, SIGTERM: exit code %s" % rc)
    print("--play of a silent pipe: ended by SIGTERM before the window")

    # A box before the game runs: the data folder cannot be made.
    with open(os.path.join(folder, "a file"), "w") as f:
        f.write("not a folder")
    rc = ended_by_sigterm([args.game, "--data-map"], "ERROR", dict(env, XDG_DATA_HOME=os.path.join(folder, "a file")),
                          "the box of the data folder")
    check(rc == 1, "SIGTERM during the box: exit code %s" % rc)
    wait_for(lambda: window_titled(display, "ERROR") is None, 30, what="the box gone with the game")
    print("SIGTERM during the box: exit code 1, the box gone")
    # A box after the recording began (no window can be shown): its temporary
    # file goes with the game.
    rc = ended_by_sigterm([args.game, "--record", "boxed.keys"], "ERROR", dict(env, SDL_VIDEODRIVER="dummy"),
                          "the box of a window that shows nothing")
    wait_for(lambda: window_titled(display, "ERROR") is None, 30, what="the second box gone with the game")
    check(rc == 1 and not leftovers(folder, "boxed.keys") and not os.path.exists(os.path.join(folder, "boxed.keys")),
          "SIGTERM during the box of a recorded game: exit code %s, leftovers %s" % (rc, leftovers(folder, "boxed.keys")))
    print("SIGTERM during the box of a recorded game: exit code 1, nothing left of the recording")

    # The map being played is never replaced by the recording.
    map_path = os.path.join(folder, "map", "0.map")
    size = os.path.getsize(map_path)
    os.symlink("map", os.path.join(folder, "maps"))
    for options in (["--record", "map/0.map"], ["--map", "map/0.map", "--record", "maps/0.map"],
                    ["--map", "maps/../map/0.map", "--record", map_path]):
        try:
            result = subprocess.run([args.game, *options], cwd=folder, env=env, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure("%s: the game started instead of refusing" % " ".join(options))
        err = result.stderr.decode()
        check(result.returncode == 2 and "the same file as the map" in err,
              "%s: exit %s, %r" % (" ".join(options), result.returncode, err))
        check(no_window_seen(display), "%s opened a window" % " ".join(options))
    check(os.path.getsize(map_path) == size and not leftovers(os.path.join(folder, "map"), "0.map"),
          "the map was touched")
    print("--record onto the map played: refused with 2")


SCENARIOS = {
    **scenarios.for_driver(x11),
    "layouts": scenario_layouts,
    "own_keys": scenario_own_keys,
    "best_time": scenario_best_time,
    "long_map": scenario_long_map,
    "ends": scenario_ends,
    "esc_tap": scenario_esc_tap,
    "esc_loading": scenario_esc_loading,
    "gl_versions": scenario_gl_versions,
    "present_exact": scenario_present_exact,
    "no_glx": scenario_no_glx,
    "no_display": scenario_no_display,
    "map_option": scenario_map_option,
    "record": scenario_record,
    "command_line": scenario_command_line,
    "gamepad": scenario_gamepad,
}



def main():
    args = scenario_arguments(
        SCENARIOS, required=("game", "probe", "send-close", "fullscreen-wm", "replay", "map-tool",
                             ("version", "the version the build defines")),
        switches=(("sanitized", "the game is built with the sanitizers"),)).parse_args()
    status = watched_for_reports(args.sanitized and args.game, lambda: run(args))
    if status == 0:
        print("ok")
    return status


def run(args):
    """The scenario on a display of its own: 0 when it passed, else 1."""
    return run_scenario(args.scenario, "vantor-e2e-", lambda folder, display, xvfb:
                        SCENARIOS[args.scenario](args, folder, display), args.scenario != "no_display")


if __name__ == "__main__":
    sys.exit(main())
