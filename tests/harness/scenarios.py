"""The scenarios the desktop game and the Windows game share, each written
once and run against a driver: harness.x11 (the desktop game on X) or
harness.wine (the Windows game under Wine). A driver gives the same names:
launch, end_with_esc, press, wait_size, the start-up waits, the
presentation paths, and where the games differ in what they are to show (a
window's title or its icon, how a pause is asked for, how a refused
recording is told) a function that checks that game's own. TABLE names each
scenario in each suite, with its arguments there.

    SCENARIO(driver, args, folder, display, ...)
"""
import json
import os
import re
import subprocess
import time

from harness.checks import check, wait_for
from harness.fixtures import PLAYED, leftovers, make_fixture, recorded_steps
from harness.pictures import notice_box, read_frame, read_panel
from harness.play import (FULL_H, FULL_W, check_paused, check_resize_keeps_picture, check_resumed,
                          check_turn_fire_thrust, controls_panel, first_step, frozen_compare, geometry_is,
                          hold_while_playing, kept_best_time, playing, replay_frames, replay_trace, ticks,
                          wait_loading, wait_loading_gone, wait_map_view, win)


def start(driver, args, folder, display, present=()):
    """Window, client size, loading screen and map view, and the window the
    game's own; Esc held in another program's window is not the game's: the
    game plays on, and Esc in its own window ends it with 0."""
    fixture = make_fixture(folder)
    game = driver.launch(args, folder, display, present)
    other = None
    try:
        geometry = game.x("xdotool", "getwindowgeometry", game.window)
        check("Geometry: 640x480" in geometry, "client area is not 640x480: " + geometry)
        wait_loading(game, driver.LOADING_WAIT)
        pic, camera = wait_map_view(game, fixture, driver.VIEW_WAIT)
        check((pic.width, pic.height) == (640, 480), "picture size %dx%d" % (pic.width, pic.height))
        print("map view found under camera", camera)
        driver.check_window(args, game, folder, present)

        # A game that saw the Esc would stop stepping at once: it must show
        # new pictures with Esc held there, and after it.
        other = driver.other_window(args, game)
        hold_while_playing(game, "Escape", "Esc pressed in another program's window ended the game")
        driver.end_with_esc(game)
    finally:
        if other:
            other.kill()
            other.wait()
        game.stop()


def keys(driver, args, folder, display):
    """Turn, fire and thrust change the picture; F2 shows the loading screen
    again; then what the driver checks after a new game (after_new_game)."""
    fixture = make_fixture(folder)
    game = playing(driver, args, folder, display, fixture)
    try:
        game.focus()
        check_turn_fire_thrust(game, fixture)
        game.hold("F2", 0.15)
        wait_loading(game, 15)
        driver.after_new_game(args, game, fixture)
    finally:
        game.stop()


def pace_and_pause(driver, args, folder, display, present=()):
    """The 60 Hz pace (check_pace_of_play); a window hidden (unmapped,
    minimised) pauses without spinning, shown again resumes where it left;
    a larger window keeps the picture at its bottom-left corner, the rest
    black; Esc ends the game with 0."""
    fixture = make_fixture(folder)
    game = playing(driver, args, folder, display, fixture, present, exe=args.probe)
    try:
        first_step(game, driver.LOADING_WAIT)
        time.sleep(0.5)
        driver.check_pace_of_play(args, game)
        paused_from, frozen_count = driver.hide(args, game)
        driver.show(args, game)
        check_resumed(game, paused_from, frozen_count)
        check_resize_keeps_picture(game, fixture)
        driver.end_with_esc(game)
    finally:
        game.stop()


def path_name(path):
    return " ".join(path) or "(GDI)"


def scale(driver, args, folder, display):
    """--scale 2 opens a 1280 x 960 client area showing the frame buffer as
    2 x 2 blocks, on both paths; a window resized by hand keeps the picture
    at its scale at the bottom-left, black around it. (Wine leaves maximising
    to the window manager, which the least one of the fullscreen scenario
    does not do: a maximised window is one more new size.)"""
    fixture = make_fixture(folder)
    for path in driver.PATHS:
        game = driver.launch(args, folder, display, ("--scale", "2", *path), exe=args.probe)
        try:
            check(geometry_is(game, (1280, 960)), "--scale 2: " + game.x("xdotool", "getwindowgeometry", game.window))
            first_step(game, driver.LOADING_WAIT)
            wait_loading_gone(game, fixture, (2, 0, 0))
            frozen_compare(game, (1280, 960), (2, 0, 0))
            game.x("xdotool", "windowsize", game.window, "1390", "1000")
            driver.wait_size(game, (1390, 1000))
            frozen_compare(game, (1390, 1000), (2, 0, 0))
            print("--scale 2 %s: 2 x 2 blocks of the frame buffer in 1280x960 and 1390x1000" % path_name(path))
            driver.end_with_esc(game)
        finally:
            game.stop()


def fullscreen(driver, args, folder, display):
    """--fullscreen and F11 fill the screen with the largest whole scale,
    centred on black, on both paths; F11 again gives the window back. The
    screen's least window manager (--fullscreen-wm) does the fullscreen."""
    fixture = make_fixture(folder)
    full, centred = (FULL_W, FULL_H), (2, (FULL_W - 1280) // 2, (FULL_H - 960) // 2)
    wm = subprocess.Popen([args.fullscreen_wm, display], stdout=subprocess.PIPE)
    try:
        check(wm.stdout.readline().strip() == b"ready", "the window manager did not start")
        for path in driver.PATHS:
            for start_full in (True, False):
                options = (*path, *(("--fullscreen",) if start_full else ()))
                game = driver.launch(args, folder, display, options, exe=args.probe)
                try:
                    first_step(game, driver.LOADING_WAIT)
                    sizes = [full, (640, 480)] if start_full else [(640, 480), full]
                    for k, size in enumerate(sizes + sizes[:1]):
                        if k:
                            driver.press(game, "F11")
                        place = centred if size == full else (1, 0, 0)
                        driver.wait_size(game, size)
                        if k == 0:
                            wait_loading_gone(game, fixture, place)
                        frozen_compare(game, size, place)
                    print("options %s: %s" % (" ".join(options) or "none", " then F11 ".join(
                        "%dx%d" % s for s in sizes + sizes[:1])))
                    driver.end_with_esc(game)
                finally:
                    game.stop()
    finally:
        wm.kill()
        wm.wait()


def pause_key(driver, args, folder, display, ticks_paused=None, first_frame=False):
    """P pauses: no frame step for 3 s (with ticks_paused, (low, high), that
    many ticks without a step meanwhile), the picture the recording's frame of
    the last step with "Paused" over its middle; P again resumes where the
    pause left the game (with first_frame, the first frame after it is the
    replay's frame of that step)."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    fixture = make_fixture(folder)
    game = playing(driver, args, folder, display, fixture, ("--record", "paused.keys"), exe=args.probe)
    try:
        game.focus()
        game.hold("z", 0.3)
        driver.press(game, "p")
        paused_from, frozen_count = check_paused(game, 3.0, "paused with P")
        if ticks_paused:
            count = len(ticks(game.probe(), paused_from))
            check(ticks_paused[0] <= count <= ticks_paused[1], "%d ticks in a pause of 3 s" % count)
        shot = wait_for(lambda: (lambda p: p and read_panel(p, 1) == ["Paused"] and p)(game.screenshot()), 10, 0.1,
                        "a picture of the paused game with its notice")
        freeze = os.path.join(folder, "freeze")
        if first_frame:
            seen = len(game.probe())
            open(freeze, "w").close()
        driver.press(game, "p")
        if first_frame:
            frozen = wait_for(lambda: next((int(p[1]) for _, p in game.probe()[seen:] if p[0] == "frozen"), None), 20,
                              what="the first step after the pause")
            after = read_frame(os.path.join(folder, "frame.rgb"))
            os.remove(freeze)
            check(frozen == frozen_count + 1,
                  "the step after the pause is %d, the pause held at %d" % (frozen, frozen_count))
        check_resumed(game, paused_from, frozen_count)
        driver.end_with_esc(game)
    finally:
        game.stop()
    keys = os.path.join(folder, "paused.keys")
    wanted = [frozen_count, frozen] if first_frame else [frozen_count]
    pictures = replay_frames(args, folder, "map/0.map", keys, recorded_steps(keys), wanted)
    bad, outside, notice = notice_box(shot, pictures[frozen_count], "Paused")
    print("the paused picture: %d pixels differ from step %d, %d outside the notice %r"
          % (len(bad), frozen_count, len(outside), notice))
    check(not outside and notice == "Paused", "the paused picture is not step %d with the notice" % frozen_count)
    if first_frame:
        check(after.data == pictures[frozen].data, "the first frame after the pause is not the replay's step %d" % frozen)


def play(driver, args, folder, display, middle_step=None):
    """--play shows a recording: (with middle_step, the very frame
    vantor-replay makes of it at that step, whatever keys the player holds
    meanwhile); after its last step it shows that frame with "End of the
    recording" and steps no more; Esc quits. A recording that cannot be
    played is refused (check_play_refusals)."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    make_fixture(folder)
    with open(os.path.join(folder, "played.keys"), "w") as f:
        f.write(PLAYED)
    game = driver.launch(args, folder, display, ("--play", "played.keys"), exe=args.probe)
    try:
        first_step(game, driver.LOADING_WAIT)
        if middle_step:
            game.focus()
            game.x("xdotool", "keydown", "z", "keydown", "comma")  # the player's keys count for nothing
            wait_for(lambda: any(s and n >= middle_step for _, s, n, _ in ticks(game.probe())), 30,
                     what="step %d" % middle_step)
            frozen_compare(game, (640, 480))
            middle = next(int(p[1]) for _, p in game.probe() if p[0] == "frozen")
            shown = read_frame(os.path.join(folder, "frame.rgb"))
            game.x("xdotool", "keyup", "z", "keyup", "comma")
        ended = wait_for(lambda: next((t for t, s, n, _ in ticks(game.probe()) if not s and n == 150), None),
                         driver.LOADING_WAIT, what="the ticks after the last step")
        end = wait_for(lambda: (lambda p: p and read_panel(p, 1) == ["End of the recording"] and p)(
            game.screenshot()), 10, 0.1, "the end's notice")
        later = [n for t, s, n, _ in ticks(game.probe(), ended) if s]
        check(not later and max(n for _, _, n, _ in ticks(game.probe())) == 150, "steps past the recording's end")
        driver.end_with_esc(game)
    finally:
        game.stop()
    steps = [middle, 150] if middle_step else [150]
    pictures = replay_frames(args, folder, "map/0.map", os.path.join(folder, "played.keys"), 150, steps)
    if middle_step:
        check(shown.data == pictures[middle].data, "--play's frame of step %d is not vantor-replay's" % middle)
        print("--play: step %d as vantor-replay draws it" % middle)
    bad, outside, notice = notice_box(end, pictures[150], "End of the recording")
    print("--play: at the end %d pixels differ from step 150, %d outside the notice %r"
          % (len(bad), len(outside), notice))
    check(not outside and notice == "End of the recording", "the end's picture is not step 150 with its notice")
    driver.check_play_refusals(args, folder, display)


def record(driver, args, folder, display, keys=("z", "comma"), play=None):
    """--record: a game played (play(game, fixture), which gives what it
    saw; by default Z and then comma held) is written as a key script beside
    its temporary file while the game goes, renamed into place when Esc ends
    it, each of keys in it and the Esc at a step of its own, and
    vantor-replay runs it for as many steps as it says. (The fixture, what
    play gave, the steps, the replay's trace.)"""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    fixture = make_fixture(folder)
    game = playing(driver, args, folder, display, fixture, ("--record", "played.keys"))
    try:
        check(leftovers(folder, "played.keys") and not os.path.exists(os.path.join(folder, "played.keys")),
              "no temporary file beside the recording while the game goes")
        game.focus()
        if play:
            seen = play(game, fixture)
        else:
            seen = None
            game.hold("z", 0.3)
            game.hold("comma", 0.3)
        driver.end_with_esc(game)
    finally:
        game.stop()
    recording = os.path.join(folder, "played.keys")
    check(os.path.isfile(recording) and not leftovers(folder, "played.keys"), "after Esc: no recording, or a leftover")
    with open(recording) as f:
        text = f.read()
    for key in keys + ("esc",):
        check(re.search(r"^\d+ \d+ .*\b%s\b" % key, text, re.M), "the recording has no %s:\n%s" % (key, text))
    check(re.search(r"^(\d+) \1 esc$", text, re.M), "the recording's Esc is not a step of its own:\n" + text)
    steps = recorded_steps(recording)
    trace = replay_trace(args, folder, "map/0.map", recording, steps)
    check(len(trace) == steps, "the replay ran %d steps of %d" % (len(trace), steps))
    print("a recording of %d steps, replayed natively" % steps)
    return fixture, seen, steps, trace


def map_option(driver, args, folder, display, name, again_after_f2=False):
    """--map FILE (name, in the game's own way of naming a file in a folder)
    plays the fixture from another folder, where map/0.map is missing (with
    again_after_f2, again after F2, no map said not found); Esc exits 0."""
    fixture = make_fixture(folder, os.path.join("caves", name))
    check(not os.path.exists(os.path.join(folder, "map", "0.map")), "a map/0.map in the folder")
    named = driver.SEPARATOR.join(("caves", name))
    game = driver.launch(args, folder, display, ("--map", named))
    try:
        wait_loading(game, driver.LOADING_WAIT)
        print("--map %s: map view under camera %s" % (named, wait_map_view(game, fixture, driver.VIEW_WAIT)[1]))
        if again_after_f2:
            game.focus()
            game.hold("F2", 0.15)
            wait_loading(game, 15)
            print("--map: after F2, map view under camera", wait_map_view(game, fixture)[1])
            check("not found" not in game.stderr(), "a map was not found:\n" + game.stderr())
        driver.end_with_esc(game)
    finally:
        game.stop()


def best_time(driver, args, folder, display, panel_before=False, next_start=False):
    """A game won (the probe takes every vantor and enemy base out of play)
    keeps its time from the start in the best-times file of the game's data
    folder (best_times_store), by the map's digest; F1 shows the keys and the
    best time, in the game's font: after the win, or with next_start at the
    next start, which keeps the file as it was. With panel_before, F1 before
    the win shows the keys in use, the game's time, what is left and no best
    time yet. (The fixture, the store, what it kept.)"""
    fixture = make_fixture(folder)
    env, store = driver.best_times_store(args, folder)
    game = playing(driver, args, folder, display, fixture, exe=args.probe, env=env)
    try:
        game.focus()
        if panel_before:
            panel = controls_panel(game)
            print("F1 before the win:\n  " + "\n  ".join(panel))
            check(panel[1:10] == ["thrust      Z", "turn-left   ,", "turn-right  .", "fire        X",
                                  "new-game    F2", "quit        Esc", "pause       P", "mute        M",
                                  "controls    F1"], "the keys in the panel: %s" % panel[1:10])
            check(panel[13] == "No best time on this map yet" and re.match(
                r"Time \d:\d\d, left 0 vantors and \d+ bases$", panel[12]), "the panel's last lines: %s" % panel[10:])
        won = win(game, driver.LOADING_WAIT)
        kept = kept_best_time(store, won)
        best = "Best time on this map %d:%02d" % (won // 3600, won // 60 % 60)
        if not next_start:
            panel = controls_panel(game)
            print("won at step %d; F1 shows %r and %r" % (won, panel[1], panel[13]))
            check(panel[1] == "thrust      Z" and panel[13] == best, "the panel: %s" % panel)
        driver.end_with_esc(game)
    finally:
        game.stop()
    if next_start:
        game = playing(driver, args, folder, display, fixture, env=env)
        try:
            game.focus()
            panel = controls_panel(game)
            check(panel[13] == best, "the next start's panel: %s" % panel[13])
            print("the next start: %r" % panel[13])
            driver.end_with_esc(game)
        finally:
            game.stop()
        check(open(store).read() == kept, "a start without a win rewrote the best times")
    return fixture, store, kept


def level(driver, args, folder, display):
    """--level 1 in a folder with no map: the level is made in memory (no map
    file read or made) and played; F2 starts it again at once from a fresh
    state, the frame count from 0 (the probe's ticks); the recording names
    the level and its digest, and vantor-replay --level 1 replays it, the
    state after its F2 step that of a program start."""
    check(args.replay and os.path.isfile(args.replay), "no native vantor-replay (make windows builds it)")
    check(not os.path.exists(os.path.join(folder, "map")), "a map folder in the test's folder")
    game = driver.launch(args, folder, display, ("--level", "1", "--record", "level.keys"), exe=args.probe)
    try:
        first_step(game, driver.LOADING_WAIT)
        wait_for(lambda: any(s and n >= 60 for _, s, n, _ in ticks(game.probe())), 30, what="step 60")
        driver.press(game, "F2")

        def restarted():
            counts = [n for _, s, n, _ in ticks(game.probe()) if s]
            drop = next((i for i in range(1, len(counts)) if counts[i] < counts[i - 1]), None)
            return drop is not None and counts[drop] <= 2 and counts[-1] >= 30
        wait_for(restarted, 30, what="the frame count started again after F2")
        panel = controls_panel(game)
        check(panel[13] == "No best time on this level yet", "the panel's best time in a level: %r" % panel[13])
        driver.end_with_esc(game)
    finally:
        game.stop()
    check(not os.path.exists(os.path.join(folder, "map")), "a map folder was made")
    check("map" not in game.stderr(), "the game spoke of a map:\n" + game.stderr())
    recording = os.path.join(folder, "level.keys")
    with open(recording) as f:
        text = f.read()
    lines = text.splitlines()
    check(re.match(r"# vantor \S+: the keys of each frame step of a game on level 1, digest [0-9a-f]{16}$", lines[0])
          and lines[1].startswith("# vantor-replay --level 1 --keys "), "the recording's first lines: %r" % lines[:2])
    f2 = [int(m.group(1)) for m in re.finditer(r"^(\d+) (\d+) .*\bf2\b", text, re.M)]
    check(f2, "the recording has no F2:\n" + text)
    steps = recorded_steps(recording)
    result = subprocess.run([args.replay, "--level", "1", "--keys", recording, "--frames", str(steps), "--trace", "-"],
                            cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120)
    check(result.returncode == 0, "vantor-replay --level 1: %s" % result.stderr.decode())
    trace = [json.loads(line) for line in result.stdout.decode().splitlines()]
    check(len(trace) == steps, "the replay ran %d steps of %d" % (len(trace), steps))
    after = trace[f2[0] - 1]
    fresh = {"frame_count": 0, "fire_stamp": 0, "random_state": 1, "camera": [0, 0]}
    check(all(after[k] == v for k, v in fresh.items()) and (after["ship"]["x"], after["ship"]["y"]) == (510, 510),
          "after the F2 step %d: %r" % (f2[0], after))
    print("level 1: F2 at step %d started it afresh; %d steps recorded and replayed natively" % (f2[0], steps))


# Each shared scenario by its name in the desktop suite (e2e.py) and in the
# Windows suite (wine_e2e.py), with the scenario's arguments in that suite:
# (scenario, {suite: (name, arguments)}). A suite that is not named has no
# such scenario: it runs its own, which may use the shared one for a part.
GL = ("--present", "gl")
TABLE = [
    (start, {"desktop": ("start", {}), "windows": ("start", {})}),
    (start, {"windows": ("start_gl", {"present": GL})}),
    (keys, {"desktop": ("keys", {}), "windows": ("keys", {})}),
    (pace_and_pause, {"desktop": ("pause_resize", {}), "windows": ("pause", {})}),
    (pace_and_pause, {"windows": ("pause_gl", {"present": GL})}),
    (scale, {"desktop": ("scale", {}), "windows": ("scale", {})}),
    (fullscreen, {"desktop": ("fullscreen", {}), "windows": ("fullscreen", {})}),
    (pause_key, {"desktop": ("pause", {"ticks_paused": (150, 200), "first_frame": True}),
                 "windows": ("pause_key", {})}),
    (play, {"desktop": ("play", {"middle_step": 55}), "windows": ("play", {})}),
    (record, {"windows": ("record", {})}),
    (map_option, {"windows": ("map_option", {"name": "fixture.map"})}),
    (best_time, {"windows": ("best_time", {})}),
    (level, {"desktop": ("level", {}), "windows": ("level", {})}),
]


def for_driver(driver):
    """{name: scenario(args, folder, display)} of the shared scenarios in
    the driver's suite."""
    found = {}
    for scenario, suites in TABLE:
        if driver.SUITE in suites:
            name, arguments = suites[driver.SUITE]
            found[name] = (lambda s, a: lambda args, folder, display: s(driver, args, folder, display, **a))(
                scenario, arguments)
    return found

