#!/usr/bin/python3
"""Every output of the built games, one file each, so that the outputs of two
builds can be compared byte for byte (diff -r): on Linux (build/), the Windows
programs under Wine (build-win/) and the page in headless Chromium (build-web/).

    outputs.py --out DIR [--build build] [--win-build build-win] [--web-build build-web]
               [--platforms linux,windows,web]

Into DIR/inputs the key scripts run; into DIR/linux, DIR/windows and DIR/web:
  replay.MAP.SCRIPT.run           the replay's command line, exit code, stdout, stderr
  replay.MAP.SCRIPT.trace.json    its trace, a line per step
  replay.MAP.SCRIPT.sound.wav     the sound of the steps run (the page: sound.pcm, its samples)
  replay.MAP.SCRIPT.frame-N.rgb   the raw frame after step N, bottom row first
  replay.MAP.SCRIPT.tables-N.bin  the tables image after step N
  replay.MAP.SCRIPT.step-N.refused  (the page) its refusal of a replay of N steps
  TOOL.CASE.run                   a command line of a tool or of the game (--help,
                                  --version, bad arguments, refused files) as above,
                                  and TOOL.CASE.FILE what it wrote (a map: its sha256)
  vantor.exe.CASE.box             the Windows game's box or window for a command
                                  line: its exit code, its controls (kind, text, style)
  page.*                          the page's generated map (digest, stages) and the
                                  words of its replay's refusals
MAP is "generated" (vantor-map generate's default map), "fixture" (the window
tests' striped map, no vantors) or "fight" (the fixture with vantors below the
ship, which shoot it down). Everything runs in a scratch folder under names
relative to it, so no output holds a path of this machine; the time that
vantor-map generate reports is written "done in T s". Run with Debian's
Python (its python3-websocket drives Chromium). Exit 0 when every platform
asked for was written (a run's own exit code is an output, not a failure).
"""
import argparse
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

# The tests' own helpers, all taken here: the fixture map, the Wine prefixes,
# the Windows game's boxes as the Wine tests read them, Xvfb, and Chromium.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [os.path.join(ROOT, "tests"), os.path.join(ROOT, "tests", "web")]
from harness.fixtures import make_fixture, sha256_file  # noqa: E402
from harness.wine import Game, dismiss_box, helper, private_prefix, run_wine  # noqa: E402
from harness.xvfb import start_xvfb  # noqa: E402
from cdp import Browser, Site  # noqa: E402


def long_script():
    """Thousands of steps of every key the replay takes: thrust, both turns,
    fire, the keys together, pauses with none held, and new games, from a
    fixed sequence of lengths, so the ship flies into rock and is shot."""
    combos = ["z", "z comma", "z period", "x", "z x", "comma x", "period x", "z comma x", "", "period",
              "comma", "z period x"]
    lines = ["# thrust, turns, fire and new games over 6000 steps"]
    state, step = 20270103, 1
    while step <= 5900:
        state = (state * 1103515245 + 12345) % (1 << 31)
        length = 15 + state % 240
        keys = combos[(state >> 12) % len(combos)]
        end = min(step + length - 1, 5900)
        if keys:
            lines.append("%d %d %s" % (step, end, keys))
        step = end + 1
    lines += ["1500 1500 f2", "3300 3300 f2", "4800 4800 f2", "5950 6000 z x"]
    return ("\n".join(lines) + "\n").encode()


# Each key script with the steps it runs on the generated map and on the
# fixture (and the fight map); the tests' own scripts, copied here so that the inputs stay as the
# baseline had them whatever the tests become.
SCRIPTS = {
    "long": (long_script(), 6000, 6000),
    "thrust-and-turns": (b"1 60 z\n20 50 comma\n70 130 period z\n140 150 comma period\n", 180, 180),
    "fire-held": (b"1 240 x\n30 90 z\n100 120 comma\n", 240, 240),
    "f2-in-the-middle": (b"1 40 z x\n60 60 f2\n61 150 z comma x  # after the new game\n", 150, 150),
    "fly": (b"1 400 z\n100 900 comma\n300 320 x\n350 2000 x\n500 700 period\n1200 1500 z comma\n"
            b"2200 2900 x z\n", 3000, 1500),
    "new-game": (b"# a new game twice\n1 300 z x\n301 301 f2\n302 900 period z\n1500 1500 f2\n1501 2999 x comma\n",
                 3000, 1500),
    "esc": (b"1 200 z\n150 250 x\n260 260 esc\n", 3000, 1500),
    "crlf": (b"1 500 z\r\n200 800 comma x\r\n900 1200 period\r\n", 3000, 1500),
    "plain": (b"1 20 z\n21 40 z x\n41 60 period\n", 60, 60),
}
ESC_STEP = 260  # where the esc script ends its run
MAPS = ("generated", "fixture", "fight")


def frames_of(script, map_name):
    _, on_generated, on_fixture = SCRIPTS[script]
    return on_generated if map_name == "generated" else on_fixture


def steps_of(script, map_name):
    """The steps whose frame and tables are written: the start, the first
    step, a few between and the last step run."""
    ends = ESC_STEP if script == "esc" else frames_of(script, map_name)
    if ends >= 3000:
        return [0, 1, ends // 3, 2 * ends // 3, ends]
    return [0, 1, ends // 2, ends]


# The command lines of the tools and the game whose words and exit codes are
# kept; names are relative to the scratch folder. bad.keys names an unknown
# key, folder/ is a folder, short.map a map of 5,000 bytes.
MAP_TOOL_CASES = [
    ("help", ["--help"]), ("h", ["-h"]), ("help-word", ["help"]), ("version", ["--version"]),
    ("no-command", []), ("unknown-command", ["fly"]), ("seed-bad", ["generate", "--seed", "x"]),
    ("vantors-0", ["generate", "--vantors", "0"]), ("threads-65", ["generate", "--threads", "65"]),
    ("o-no-value", ["generate", "-o"]), ("unknown-option", ["generate", "--fast"]),
    ("info-missing", ["info", "missing.map"]), ("info-generated", ["info", "generated.map"]),
    ("info-fixture", ["info", "fixture.map"]), ("info-short", ["info", "short.map"]),
    ("info-folder", ["info", "folder"]), ("info-two", ["info", "a.map", "b.map"]),
    ("generate-seed-7", ["generate", "--seed", "7", "--vantors", "5", "--threads", "3", "-o", "seed7.map"]),
]
REPLAY_CASES = [
    ("help", ["--help"]), ("h", ["-h"]), ("version", ["--version"]), ("unknown", ["--fast"]),
    ("frames-no-value", ["--frames"]), ("frames-bad", ["--frames", "x"]),
    ("frames-past", ["--frames", "2147483648"]), ("wav-stdout", ["--wav", "-"]),
    ("frame-no-step", ["--frame", "5"]), ("frame-past-last", ["--frames", "5", "--frame", "10:x.rgb"]),
    ("two-stdout", ["--frames", "2", "--trace", "-", "--frame", "1:-"]),
    ("wav-too-long", ["--frames", "2000000", "--wav", "long.wav"]),
    ("map-missing", ["--map", "missing.map", "--frames", "1"]),
    ("map-folder", ["--map", "folder", "--frames", "1"]),
    ("map-short", ["--map", "short.map", "--frames", "2", "--trace", "-"]),
    ("keys-unknown", ["--map", "fixture.map", "--frames", "5", "--keys", "bad.keys"]),
    ("keys-missing", ["--map", "fixture.map", "--frames", "5", "--keys", "missing.keys"]),
    ("esc-before-frame", ["--map", "fixture.map", "--frames", "3000", "--keys", "esc.keys",
                          "--frame", "3000:late.rgb"]),
    ("trace-stdout", ["--map", "fixture.map", "--frames", "300", "--keys", "fly.keys", "--trace", "-"]),
    ("png-frame", ["--map", "fixture.map", "--frames", "30", "--keys", "fly.keys", "--frame", "30:frame.png"]),
]
ICON_CASES = [("help", ["--help"]), ("version", ["--version"]), ("unknown", ["--fast"]),
              ("size-small", ["--size", "4", "-o", "icon.png"]), ("size-64", ["--size", "64", "-o", "icon.png"])]
GAME_CASES = [
    ("help", ["--help"]), ("h", ["-h"]), ("version", ["--version"]), ("unknown", ["--fast"]),
    ("present-no-value", ["--present"]), ("present-metal", ["--present", "metal"]),
    ("scale-9", ["--scale", "9"]), ("scale-0", ["--scale", "0"]), ("volume-101", ["--volume", "101"]),
    ("volume-no-value", ["--volume"]), ("map-no-value", ["--map"]), ("map-empty", ["--map", ""]),
    ("map-and-data-map", ["--map", "map/0.map", "--data-map"]), ("play-and-record", ["--play", "a", "--record", "b"]),
]
# Files a case may write, kept as outputs beside its .run.
CASE_FILES = ("seed7.map", "icon.png", "frame.png", "late.rgb", "long.wav", "x.rgb")


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


# The one output that tells a time: vantor-map generate's "done in 0.41 s".
TOOK = re.compile(rb"done in [0-9]+\.[0-9]+ s")


def run_text(shown, code, stdout, stderr):
    """One run as a file: the command line as shown, the exit code, then stdout
    and stderr as the program wrote them, a time taken written as "T"."""
    return (("$ %s\nexit %s\n--- stdout\n" % (" ".join(shown), code)).encode() + stdout +
            b"\n--- stderr\n" + TOOK.sub(b"done in T s", stderr))


def prepare_work(work, map_tool):
    """The scratch folder: the generated map, the fixture, the key scripts, and
    the small bad inputs the tools' cases name."""
    subprocess.run([map_tool, "generate", "-o", "generated.map"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    make_fixture(work, "fixture.map")
    make_fight(work, "fixture.map", "fight.map")
    write(os.path.join(work, "short.map"), (b"\r\n\x1a\x00" * 1250))
    write(os.path.join(work, "bad.keys"), b"1 2 jump\n")
    os.makedirs(os.path.join(work, "folder"), exist_ok=True)
    for name, (keys, _, _) in SCRIPTS.items():
        write(os.path.join(work, name + ".keys"), keys)


# Where the vantor records and their count lie in a map file.
VANTORS_AT, VANTOR_COUNT_AT, VANTOR_RECORD = 100000804, 100040804, 40
# Vantors in the fixture's open space below the ship's start, awake at once:
# the ship sinks into their fire and is shot down, in every new game again.
FIGHT_VANTORS = [(540.0, 300.0), (470.0, 200.0), (600.0, 150.0), (420.0, 360.0), (560.0, 60.0),
                 (505.0, 420.0)]


def make_fight(work, fixture, name):
    """The fixture with FIGHT_VANTORS as vantors 1 and up, 20 hit points each."""
    shutil.copyfile(os.path.join(work, fixture), os.path.join(work, name))
    with open(os.path.join(work, name), "r+b") as f:
        for i, (x, y) in enumerate(FIGHT_VANTORS, 1):
            f.seek(VANTORS_AT + i * VANTOR_RECORD)
            f.write(struct.pack("<ii3ff2f2f", 1, i, x, y, 0.0, 0.0, 20.0, 20.0, 0.0, 0.0))
        f.seek(VANTOR_COUNT_AT)
        f.write(struct.pack("<i", len(FIGHT_VANTORS)))


def take_case_files(work, out, prefix):
    """Moves the files a case wrote into out, named after the case; a map by its digest."""
    for name in CASE_FILES:
        path = os.path.join(work, name)
        if not os.path.exists(path):
            continue
        if name.endswith(".map"):
            write(os.path.join(out, prefix + "." + name + ".sha256"), (sha256_file(path) + "\n").encode())
            os.remove(path)
        else:
            shutil.move(path, os.path.join(out, prefix + "." + name))


def native_cases(run, out, work, tool_cases):
    """Each (tool name, program, cases) run in work: its .run file and what it wrote."""
    for shown_name, program, cases in tool_cases:
        for case, words in cases:
            code, stdout, stderr = run([program, *words])
            prefix = "%s.%s" % (shown_name, case)
            write(os.path.join(out, prefix + ".run"), run_text([shown_name, *words], code, stdout, stderr))
            take_case_files(work, out, prefix)


def replays(run, replay, shown_name, out, work):
    """Every script on each map: trace, sound, frames and tables at its steps."""
    tmp = os.path.join(work, "replay-out")
    for map_name in MAPS:
        for script in SCRIPTS:
            frames = frames_of(script, map_name)
            os.makedirs(tmp)
            words = ["--map", map_name + ".map", "--frames", str(frames), "--keys", script + ".keys",
                     "--trace", "replay-out/trace.json", "--wav", "replay-out/sound.wav"]
            for s in steps_of(script, map_name):
                words += ["--frame", "%d:replay-out/frame-%d.rgb" % (s, s),
                          "--tables", "%d:replay-out/tables-%d.bin" % (s, s)]
            code, stdout, stderr = run([replay, *words])
            prefix = "replay.%s.%s" % (map_name, script)
            write(os.path.join(out, prefix + ".run"), run_text([shown_name, *words], code, stdout, stderr))
            for name in sorted(os.listdir(tmp)):
                shutil.move(os.path.join(tmp, name), os.path.join(out, prefix + "." + name))
            os.rmdir(tmp)


def linux_outputs(args, out, work):
    """The Linux programs, with no display: the game only reads its command line."""
    build = args.build

    def run(command):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        r = subprocess.run(command, cwd=work, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                           stdin=subprocess.DEVNULL, timeout=600)
        return r.returncode, r.stdout, r.stderr

    map_tool = os.path.join(build, "tools/map/vantor-map")
    replay = os.path.join(build, "tools/replay/vantor-replay")
    native_cases(run, out, work, [
        ("vantor", os.path.join(build, "desktop/vantor"), GAME_CASES),
        ("vantor-map", map_tool, MAP_TOOL_CASES),
        ("vantor-replay", replay, REPLAY_CASES),
        ("vantor-icon", os.path.join(build, "tools/icon/vantor-icon"), ICON_CASES),
    ])
    write(os.path.join(out, "vantor-map.generate-default.sha256"),
          (sha256_file(os.path.join(work, "generated.map")) + "\n").encode())
    replays(run, replay, "vantor-replay", out, work)


def windows_outputs(args, out, work):
    """The Windows tools as console programs under Wine, and the game's boxes
    and windows as the Wine tests read them, in a private Wine prefix over the
    tests' shared one (made when missing)."""
    win = args.win_build
    map_tool = os.path.join(win, "tools/map/vantor-map.exe")
    replay = os.path.join(win, "tools/replay/vantor-replay.exe")
    game = os.path.join(win, "win32/vantor.exe")
    with private_prefix(os.path.abspath(os.path.join(win, "wine"))) as (_, env):
        def run(command, extra=None):
            r = run_wine(["wine", *command], dict(env, **(extra or {})), cwd=work, timeout=600,
                         stdin=subprocess.DEVNULL)
            return r.returncode, r.stdout, r.stderr

        native_cases(run, out, work, [("vantor-map.exe", map_tool, MAP_TOOL_CASES),
                                      ("vantor-replay.exe", replay, REPLAY_CASES)])
        subprocess.run(["wine", map_tool, "generate", "-o", "win-generated.map"], cwd=work, env=env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        write(os.path.join(out, "vantor-map.exe.generate-default.sha256"),
              (sha256_file(os.path.join(work, "win-generated.map")) + "\n").encode())
        os.remove(os.path.join(work, "win-generated.map"))
        replays(run, replay, "vantor-replay.exe", out, work)
        xvfb, display = start_xvfb()
        try:
            Game.helper_exe = os.path.join(win, "tests/win32/wine_helper.exe")
            helper_args = argparse.Namespace(helper=Game.helper_exe)
            utf8 = dict(env, LC_ALL="C.UTF-8", LANG="C.UTF-8")
            cases = [(case, words, env) for case, words in GAME_CASES] + [
                ("play-outside-code-page", ["--play", "\u51fa\u529b.keys"], utf8),
                ("play-look-alike", ["--play", "pl\u0101y.keys"], utf8)]
            for case, words, case_env in cases:
                shown = Game(game, work, display, case_env, words)
                try:
                    shown.window = shown.find_window("Vantor")
                    controls = helper(helper_args, shown.env, "box", "Vantor")
                    code = dismiss_box(shown)
                finally:
                    shown.stop()
                text = "$ vantor.exe %s\nexit %s\n--- controls\n%s" % (" ".join(words), code, controls)
                write(os.path.join(out, "vantor.exe.%s.box" % case), text.encode("utf-8"))
            for name in os.listdir(work):
                if name.startswith("stderr-"):
                    os.remove(os.path.join(work, name))
        finally:
            xvfb.kill()
            xvfb.wait()


# Bad arguments of the page's replay, each refused with an Error naming it.
BAD_PAGE_REPLAYS = ["42", "'1 2 z'", "null", "{frame: 5}", "{frames: -1}", "{frames: 2.5}", "{frames: '20'}",
                    "{keys: 5, frames: 5}", "{frames: 5, map: new Uint8Array(1000)}",
                    "{frames: 5, signal: {aborted: false}}", "{frames: 2147483648}",
                    "{keys: '1 2 jump\\n', frames: 5}", "{keys: '5 5 esc\\n', frames: 20}"]


def web_outputs(args, out, work):
    """The page's replay of every script on each map: its frame and tables
    after each step the native replays write them, and the sound of the whole
    run; the page's own generated map's digest; its refusals."""
    def replay(page, keys, frames, map_url, sound=False):
        # Each map fetched once, each replay given a copy (the page may hand its buffer on).
        map_arg = ("(maps[%(u)r] = maps[%(u)r] || await (await fetch(%(u)r)).arrayBuffer()).slice(0)" % {"u": map_url}
                   if map_url else "undefined")
        page.eval("window.lastReplay = (async () => vantor.replay({keys: %r, frames: %d, map: %s}))()"
                  % (keys, frames, map_arg) + ", 0")
        # A refusal by its words only: its stack names the page's port and lines.
        refusal = page.eval("lastReplay.then(() => null, (e) => (e.constructor === Error ? '' :"
                            "e.constructor.name + ': ') + e.message)")
        if refusal is not None:
            return None, None, None, refusal
        return (page.bytes_of("lastReplay.then((r) => r.frame)"), page.bytes_of("lastReplay.then((r) => r.tables)"),
                sound and page.bytes_of("lastReplay.then((r) => new Uint8Array(r.sound.buffer))"), None)

    with Site(os.path.join(args.web_build, "site"), {name + ".map": os.path.join(work, name + ".map")
                                                           for name in MAPS[1:]}) as site, \
            Browser() as browser:
        page = browser.open(site.url + "index.html")
        page.wait_for("vantor.state === 'playing'", 300, "the page's generated map")
        page.eval("window.maps = {}, 0")
        write(os.path.join(out, "page.map-digest"), (page.eval("vantor.mapDigest()") + "\n").encode())
        write(os.path.join(out, "page.map-stages"), (" ".join(page.eval("vantor.mapStages")) + "\n").encode())
        refusals = []
        for arg in BAD_PAGE_REPLAYS:
            said = page.eval("vantor.replay(%s).then(() => 'taken', (e) => (e.constructor === Error ? '' :"
                             "e.constructor.name + ': ') + e.message)" % arg, timeout=60)
            refusals.append("vantor.replay(%s): %s\n" % (arg, said))
        write(os.path.join(out, "page.replay-refusals"), "".join(refusals).encode())
        for map_name in MAPS:
            url = None if map_name == "generated" else site.url + map_name + ".map"
            for script in SCRIPTS:
                keys = SCRIPTS[script][0].decode()
                prefix = "replay.%s.%s" % (map_name, script)
                steps = steps_of(script, map_name)
                for s in steps:
                    frame, tables, sound, error = replay(page, keys, s, url, s == steps[-1])
                    if error is not None:
                        write(os.path.join(out, "%s.step-%d.refused" % (prefix, s)), (error + "\n").encode())
                        continue
                    write(os.path.join(out, "%s.frame-%d.rgb" % (prefix, s)), frame)
                    write(os.path.join(out, "%s.tables-%d.bin" % (prefix, s)), tables)
                    if s == steps[-1]:
                        write(os.path.join(out, prefix + ".sound.pcm"), sound)
                # The run as asked: the esc script ends it before its last step.
                frames = frames_of(script, map_name)
                if frames != steps[-1]:
                    _, _, _, error = replay(page, keys, frames, url)
                    write(os.path.join(out, "%s.step-%d.refused" % (prefix, frames)), (str(error) + "\n").encode())


PLATFORMS = {"linux": linux_outputs, "windows": windows_outputs, "web": web_outputs}


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--out", required=True, help="the folder to write (made; must be empty or missing)")
    ap.add_argument("--build", default="build")
    ap.add_argument("--win-build", default="build-win")
    ap.add_argument("--web-build", default="build-web")
    ap.add_argument("--platforms", default="linux,windows,web")
    args = ap.parse_args()
    platforms = args.platforms.split(",")
    for p in platforms:
        if p not in PLATFORMS:
            ap.error("unknown platform %r (linux, windows, web)" % p)
    if os.path.exists(args.out) and os.listdir(args.out):
        ap.error("%s is not empty" % args.out)
    args.build, args.win_build, args.web_build = (os.path.abspath(p) for p in
                                                  (args.build, args.win_build, args.web_build))
    os.makedirs(os.path.join(args.out, "inputs"), exist_ok=True)
    for name, (keys, _, _) in SCRIPTS.items():
        write(os.path.join(args.out, "inputs", name + ".keys"), keys)
    work = tempfile.mkdtemp(prefix="vantor-outputs-")
    status = 0
    try:
        prepare_work(work, os.path.join(args.build, "tools/map/vantor-map"))
        for p in platforms:
            start = time.monotonic()
            out = os.path.join(args.out, p)
            os.makedirs(out)
            try:
                PLATFORMS[p](args, out, work)
            except Exception as e:  # noqa: BLE001  (any failure names the platform and stops the run)
                print("outputs: %s: FAILED: %s: %s" % (p, type(e).__name__, e))
                status = 1
                break
            files = os.listdir(out)
            size = sum(os.path.getsize(os.path.join(out, n)) for n in files)
            print("outputs: %s: %d files, %.1f MB, in %.0f s" % (p, len(files), size / 1e6, time.monotonic() - start))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
