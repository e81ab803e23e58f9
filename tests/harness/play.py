"""A game in play, whichever way it runs (the desktop game on X, the
Windows game under Wine): the waits for its pictures and probe lines, and
the checks of its keys, pace, pause and presentation."""
import json
import os
import re
import subprocess
import time

from harness.checks import Failure, check, wait_for
from harness.pictures import (BLUE, BLACK, Picture, differences, find_camera, find_ship, green_pixels, read_panel,
                              is_loading_screen, nose_sideways, read_frame, read_ppm)


def wait_new_pictures(game, count, ended, timeout=30):
    """Waits until the window has shown count pictures, each other than the
    one before it: the game steps on. ended is the failure when it exits."""
    state = {"last": game.screenshot(), "new": 0}

    def next_picture():
        check(game.proc.poll() is None, "%s (exit code %s)" % (ended, game.proc.returncode))
        pic = game.screenshot()
        if pic and state["last"] and pic.data != state["last"].data:
            state["new"] += 1
        state["last"] = pic or state["last"]
        return state["new"] >= count
    try:
        wait_for(next_picture, timeout, 0.02, "%d new pictures of the game" % count)
    except Failure as failure:
        raise Failure("%s: %s" % (ended, failure))


def hold_while_playing(game, key, ended):
    """Holds key down while the game shows a few new pictures and lets it go;
    the game must show a few more after it (ended is the failure otherwise)."""
    game.x("xdotool", "keydown", key)
    try:
        wait_new_pictures(game, 3, ended)
    finally:
        game.x("xdotool", "keyup", key)
    wait_new_pictures(game, 3, ended)


def wait_loading(game, timeout=30):
    return wait_for(lambda: (lambda p: p and is_loading_screen(p))(game.screenshot()), timeout, 0.05,
                    "the loading screen")


def wait_map_view(game, fixture, timeout=40):
    """Waits for the map view of the running game; returns (picture, camera)."""
    def attempt():
        pic = game.screenshot()
        camera = pic and find_camera(pic, fixture)
        return camera and (pic, camera)
    return wait_for(attempt, timeout, 0.2, "the map view of the fixture")


def ship_map_x(game, fixture):
    """The ship's x on the map (its x in the picture plus the camera's), or
    None while the picture shows no ship or no map view."""
    pic = game.screenshot()
    camera = pic and find_camera(pic, fixture)
    ship = camera and find_ship(pic)
    return ship and ship[0] + camera[0]


def check_turn_fire_thrust(game, fixture):
    """Turns, fires and thrusts the ship of a running game (the desktop or the
    Windows one) that shows the fixture's map view and has the keyboard:
    comma turns the nose from straight down to sideways, X held draws a
    shot, and Z held then moves the ship across the map. Each key is held
    until the picture shows what it does, however slowly the game runs."""
    def ship_seen():
        # Right after the load the camera is still gliding up from (0, 0):
        # the bar can be on screen while the body is above the top row or
        # under the text lines. Wait until the whole ship is below them.
        pic = game.screenshot()
        ship = pic and find_ship(pic)
        return ship and 20 <= ship[1] <= 400 and (pic, ship)

    # Turn: comma tapped until the nose points sideways. A tap turns a step
    # or two, and the ship turns no more after it, so however late the
    # pictures come no tap carries the nose past that window.
    pic, (cx, cy) = wait_for(ship_seen, 20, what="the ship")
    check(pic.at(cx, cy - 10) == BLUE, "the nose does not point down at the start")
    for _ in range(60):
        if nose_sideways(pic, cx, cy):
            break
        game.x("xdotool", "key", "comma")
        pic, (cx, cy) = wait_for(ship_seen, 10, what="the ship")
    else:
        raise Failure("comma did not turn the nose sideways")
    check(pic.at(cx, cy - 8) == BLUE, "the ship's body is not where its bar says")
    check(pic.at(cx, cy - 10) != BLUE and pic.at(cx, cy - 9) != BLUE, "comma did not turn the nose")

    # Fire, now sideways: shots are single green pixels away from the bar.
    def shots():
        pic = game.screenshot()
        ship = pic and find_ship(pic)
        return ship and green_pixels(pic, ship[1] - 16)
    game.x("xdotool", "keydown", "x")
    try:
        wait_for(shots, 20, what="a shot drawn with X held")
    finally:
        game.x("xdotool", "keyup", "x")

    # Thrust: turned sideways, the ship now moves across the map.
    before = wait_for(lambda: ship_map_x(game, fixture), 10, what="ship and camera")
    game.x("xdotool", "keydown", "z")
    try:
        after = wait_for(lambda: (lambda x: x and abs(x - before) >= 5 and x)(ship_map_x(game, fixture)), 20,
                         what="Z to move the ship across the map (from x %d)" % before)
    finally:
        game.x("xdotool", "keyup", "z")
    print("ship map x before thrust %d, with Z held %d" % (before, after))


def frozen_compare(game, size, place=(1, 0, 0), holds=3):
    """Holds the probe after a tick that stepped and compares the window with
    the frame buffer it has just shown at place; lets the game go on after.
    A window just resized may be held on a tick that ran before the game took
    the new size's event: then the next stepped tick is held instead, at most
    holds times in all, and only a picture wrong at every hold fails."""
    freeze, dump = os.path.join(game.folder, "freeze"), os.path.join(game.folder, "frame.rgb")
    state = {}
    for _ in range(holds):
        if os.path.exists(dump):
            os.remove(dump)
        seen = len(game.probe())
        open(freeze, "w").close()
        try:
            wait_for(lambda: any(p[0] == "frozen" for _, p in game.probe()[seen:]), 20, what="the probe to hold")
            frame = read_frame(dump)

            def matches():
                pic = game.screenshot()
                if not pic or (pic.width, pic.height) != size:
                    return False
                state["diff"] = differences(pic, frame, place)
                return state["diff"][0] == 0
            try:
                wait_for(matches, 10, 0.3, "the window to show the frame buffer")
                return
            except Failure:
                pass
        finally:
            os.remove(freeze)
        # The game goes on past its hold before the next one is asked for.
        held_at = len(game.probe())
        wait_for(lambda: any(p[0] == "tick" for _, p in game.probe()[held_at:]), 20, what="the game to go on")
    raise Failure("window %dx%d: %s pixels differ, first %s" % (size + state.get("diff", ("?", None))))


def ticks(lines, since=0.0):
    """The probe's tick lines since a time: (time, stepped, frame_count, ms)."""
    return [(t, int(p[1]), int(p[2]), int(p[3])) for t, p in lines if p and p[0] == "tick" and t >= since]


def check_pace(game, start, seconds, low, high):
    """The frame steps from start over seconds of play, by the game's own
    clock: between low and high a second, none skipped or repeated."""
    steps = [(n, ms) for t, s, n, ms in ticks(game.probe(), start) if s and t < start + seconds]
    span_ms = steps[-1][1] - steps[0][1]
    rate = (len(steps) - 1) * 1000.0 / span_ms
    print("pace: %d frame steps in %d ms = %.3f a second" % (len(steps) - 1, span_ms, rate))
    check(low <= rate <= high, "frame steps a second: %.2f" % rate)
    check(steps[-1][0] - steps[0][0] == len(steps) - 1, "frame_count skipped or repeated")


def check_paused(game, seconds, what):
    """Once a tick without a step shows (the window was just made inactive):
    over seconds no frame step runs and the loop does not spin. Returns when
    the pause began and the frame_count it stands at."""
    paused_from = wait_for(lambda: next((t for t, s, _, _ in ticks(game.probe()) if not s), None), 10,
                           what="a tick without a step")
    time.sleep(seconds)
    lines = [(t, p) for t, p in game.probe() if t >= paused_from]
    paused = ticks(lines)
    check(all(not s for _, s, _, _ in paused), "frame steps ran while " + what)
    span = lines[-1][0] - paused_from
    print("paused: %d ticks and %d waits in %.2f s" % (len(paused), len(lines) - len(paused), span))
    check(len(lines) / span < 400, "the paused loop spins: %d passes in %.2f s" % (len(lines), span))
    return paused_from, paused[-1][2]


def check_resumed(game, paused_from, frozen_count):
    """Play resumes where the pause left it: the next frame_count."""
    resumed = wait_for(lambda: next((n for _, s, n, _ in ticks(game.probe(), paused_from) if s), None), 10,
                       what="play to resume")
    check(resumed == frozen_count + 1, "frame_count jumped over the pause: %d then %d" % (frozen_count, resumed))


def check_resize_keeps_picture(game, fixture):
    """An 800 x 600 window keeps the 640 x 480 picture at its bottom-left
    corner, the rest black."""
    game.x("xdotool", "windowsize", game.window, "800", "600")

    def strips_black(pic):
        return (all(pic.at(x, y) == BLACK for y in range(600) for x in range(640, 800, 7)) and
                all(pic.at(x, y) == BLACK for y in range(480, 600) for x in range(0, 640, 7)))

    # The X server shows the grown window before the game has drawn into it:
    # the picture counts once the game's frame after the resize is there.
    def resized():
        pic = game.screenshot()
        return (pic and (pic.width, pic.height) == (800, 600) and find_camera(pic, fixture) and strips_black(pic)
                and pic)
    pic = wait_for(resized, 20, 0.2, "the map view at the bottom-left corner of the larger window, the rest black")
    check(any(pic.at(x, y) == BLUE for y in range(453, 465) for x in range(100, 180)),
          "no banner at its place above the bottom-left corner")


def wait_loading_gone(game, fixture, place):
    """Waits until the window shows the map view at place (the frame buffer's
    bottom-left region read back from the scaled picture)."""
    scale, px, py = place

    def attempt():
        pic = game.screenshot()
        if not pic:
            return None
        data = bytearray()
        for y in range(479, -1, -1):
            row = pic.whole_row(py + y * scale)
            data += b"".join(row[(px + x * scale) * 3:(px + x * scale) * 3 + 3] for x in range(640))
        return find_camera(Picture(640, 480, bytes(data)), fixture)
    return wait_for(attempt, 40, 0.2, "the map view at scale %d" % scale)


FULL_W, FULL_H = 1400, 1050  # the screen of the scaling scenarios: scale 2 fits, centred at (60, 45)


def replay_frames(args, folder, map_path, keys, steps, frames):
    """The pictures vantor-replay makes of the recording after the steps in
    frames: {step: Picture}."""
    outputs, wanted = [], {}
    for n in frames:
        wanted[n] = os.path.join(folder, "replay-%d.png" % n)
        outputs += ["--frame", "%d:%s" % (n, wanted[n])]
    result = subprocess.run([args.replay, "--map", map_path, "--keys", keys, "--frames", str(steps), *outputs],
                            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(result.returncode == 0, "vantor-replay: %s" % result.stderr.decode())
    out = {}
    for n, png in wanted.items():
        blob = subprocess.run(["convert", png, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE, timeout=60).stdout
        out[n] = read_ppm(blob)
    return out


def replay_trace(args, folder, map_path, keys, steps):
    """vantor-replay's trace of the recording: one dict a step."""
    result = subprocess.run([args.replay, "--map", map_path, "--keys", keys, "--frames", str(steps), "--trace", "-"],
                            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(result.returncode == 0, "vantor-replay: %s" % result.stderr.decode())
    return [json.loads(line) for line in result.stdout.decode().splitlines()]


def geometry_is(game, size):
    """True when the game's X window (its client area) is size."""
    return "Geometry: %dx%d" % size in game.x("xdotool", "getwindowgeometry", game.window)


def first_step(game, timeout):
    wait_for(lambda: any(p[0] == "tick" and p[1] == "1" for _, p in game.probe()), timeout,
             what="the first frame step")


def playing(driver, args, folder, display, fixture, options=(), exe=None, env=None):
    """The game (exe, the game by default) started by driver with options,
    once it shows the loading screen and then the map view of the fixture."""
    game = driver.launch(args, folder, display, options, exe, env)
    wait_loading(game, driver.LOADING_WAIT)
    wait_map_view(game, fixture, driver.VIEW_WAIT)
    return game


def controls_panel(game):
    """The 14 lines of the controls' panel, F1 held until the picture shows it."""
    game.x("xdotool", "keydown", "F1")
    try:
        return wait_for(lambda: (lambda p: p and read_panel(p, 14)[0] == "Keys" and read_panel(p, 14))(
            game.screenshot()), 20, 0.1, "the controls' panel")
    finally:
        game.x("xdotool", "keyup", "F1")


def win(game, timeout):
    """Has the probe take every vantor and enemy base out of play; the
    frame_count of the first step after it, the step of the win."""
    seen = len(game.probe())
    open(os.path.join(game.folder, "destroy"), "w").close()

    def win_step():
        lines = [p for _, p in game.probe()[seen:]]
        at = next((i for i, p in enumerate(lines) if p[0] == "destroyed"), None)
        # The tick line after "destroyed" is of the step that ran before it.
        after = [int(p[2]) for p in lines[at + 2:] if p[0] == "tick" and p[1] == "1"] if at is not None else []
        return after and after[0]
    return wait_for(win_step, timeout, what="a step after the probe took the enemies out")


def kept_best_time(store, won):
    """The best-times file once written: one entry, of the won step's count
    from the start."""
    kept = wait_for(lambda: os.path.exists(store) and open(store).read(), 20, what="the best-times file")
    entries = re.findall(r"^([0-9a-f]{16}) (\d+)$", kept, re.M)
    print("best-times after the win at frame %d:\n%s" % (won, kept))
    check(len(entries) == 1 and int(entries[0][1]) == won,
          "the best time is not the %d steps from the start: %r" % (won, kept))
    return kept
