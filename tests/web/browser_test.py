#!/usr/bin/env python3
"""The browser game in headless Chromium, driven over the DevTools protocol:
the same game byte for byte as vantor-replay (within its bounds, a long replay
in slices the page answers between), sample levels' proven runs byte for byte
as vantor-replay --level N plays them (level_tests.py), the same generated
map as vantor-map,
a player's game with real key events read back from the canvas, the pace,
the storage and its checked map, a won game's best time at the next visit
(in the tests' build of the page, --test-site), and the words shown when
memory runs out.

    browser_test.py --site build-web/site --test-site build-web/test-site --build build [--runs levels/runs]

The native tools come from the --build tree. Exit 0 when every check passes.
"""
import argparse
import hashlib
import os
import re
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.request
import time
import zlib

import best_time_tests
import device_tests
import level_tests
import outside_input_tests
from cdp import Browser, Site
from harness.checks import Failure, wait_for
from harness.pictures import Picture, read_panel  # the game's font read back, as the desktop tests read it

FRAME_BYTES = 640 * 480 * 3
KEYS = {"z": ("KeyZ", "z", 90), "x": ("KeyX", "x", 88), "comma": ("Comma", ",", 188),
        "period": ("Period", ".", 190), "f2": ("F2", "F2", 113), "esc": ("Escape", "Escape", 27), "m": ("KeyM", "m", 77)}

# Key scripts of vantor-replay's format, each replayed natively and in the page.
SCRIPTS = {
    "thrust_and_turns": ("1 60 z\n20 50 comma\n70 130 period z\n140 150 comma period\n", 180),
    "fire_held": ("1 240 x\n30 90 z\n100 120 comma\n", 240),
    "f2_in_the_middle": ("1 40 z x\n60 60 f2\n61 150 z comma x  # after the new game\n", 150),
}

failures = []
checks = 0
verbose = False


def expect(condition, what):
    """Counts one check; a failure is printed at once, a pass only with --verbose."""
    global checks
    checks += 1
    if verbose or not condition:
        print(("ok    " if condition else "FAIL  ") + what, flush=True)
    if not condition:
        failures.append(what)


def png_rgb(path):
    """The pixels of an 8-bit RGB PNG, top row first (the tools' writer's files)."""
    data = open(path, "rb").read()
    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour, body[12]) != (8, 2, 0):
                raise Failure(path + ": not an 8-bit RGB PNG without interlace")
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw, stride, out = zlib.decompress(idat), width * 3, bytearray()
    prev = bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, corner = prev[i], prev[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        out += line
        prev = line
    return bytes(out)


def bottom_up(top_down_rgb):
    """Top-row-first RGB rows as the frame buffer holds them, row 0 at the bottom."""
    rows = [top_down_rgb[y * 1920:(y + 1) * 1920] for y in range(480)]
    return b"".join(reversed(rows))


def rgba_to_rgb(rgba):
    rgb = bytearray(rgba)
    del rgb[3::4]
    return bytes(rgb)


def native_replay(tool, work, name, keys, frames, map_path, sound=False):
    """vantor-replay's last frame (bottom-up RGB, as in memory) and tables,
    and with sound the samples of its --wav (the data after the header)."""
    script = os.path.join(work, name + ".keys")
    with open(script, "w") as f:
        f.write(keys)
    png, tables = os.path.join(work, name + ".png"), os.path.join(work, name + ".tables")
    wav = os.path.join(work, name + ".wav")
    subprocess.run([tool, "--map", map_path, "--keys", script, "--frames", str(frames),
                    "--frame", "%d:%s" % (frames, png), "--tables", "%d:%s" % (frames, tables)] +
                   (["--wav", wav] if sound else []),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    if sound:
        return bottom_up(png_rgb(png)), open(tables, "rb").read(), open(wav, "rb").read()[44:]
    return bottom_up(png_rgb(png)), open(tables, "rb").read()


def step_sums(samples):
    """The sum of each step's 1,600 samples, wrapped to 32 bits as the page's output sums them."""
    values = struct.unpack("<%dh" % (len(samples) // 2), samples)
    sums = []
    for k in range(0, len(values), 1600):
        s = sum(values[k:k + 1600]) & 0xFFFFFFFF
        sums.append(s - (1 << 32) if s >= 1 << 31 else s)
    return sums


def make_fixture(path):
    """A small map: a short file of 800 striped rows, the rest of the grid and
    every table left to the loader's rules."""
    rng = random.Random(20261231)

    def bands(length):
        out, value = [], rng.randint(0, 1)
        while len(out) < length:
            out += [value] * rng.randint(3, 24)
            value ^= 1
        return out[:length]

    rows, cols = bands(800), bands(10000)
    with open(path, "wb") as f:
        for y in range(800):
            f.write(bytes(1 if x in (0, 9999) or y == 0 else rows[y] ^ cols[x] for x in range(10000)))


def page_replay(page, keys, frames, map_url=None, sound=False):
    """vantor.replay in the page: (frame, tables) as bytes, and with sound the
    samples' bytes too."""
    map_arg = "await (await fetch(%r)).arrayBuffer()" % map_url if map_url else "undefined"
    page.eval("window.lastReplay = (async () => vantor.replay({keys: %r, frames: %d, map: %s}))()"
              % (keys, frames, map_arg) + ", 0")
    frame = page.bytes_of("window.lastReplay.then((r) => r.frame)")
    tables = page.bytes_of("window.lastReplay.then((r) => r.tables)")
    if sound:
        return frame, tables, page.bytes_of("window.lastReplay.then((r) => new Uint8Array(r.sound.buffer))")
    return frame, tables


def colour_count(rgba, colour, rows=range(480)):
    r, g, b = colour
    n = 0
    for y in rows:
        line = rgba[y * 2560:(y + 1) * 2560]
        for i in range(0, 2560, 4):
            if line[i] == r and line[i + 1] == g and line[i + 2] == b:
                n += 1
    return n


# The rows of the loading screen's line naming the full path a map that is not
# whole was tried at (top row first): the page's path is not the native tool's.
PATH_LINE = slice(75 * 1920, 87 * 1920)


def without_path_line(rgb):
    picture = bytearray(rgb)
    picture[PATH_LINE] = bytes(PATH_LINE.stop - PATH_LINE.start)
    return bytes(picture)


def wait_canvas(page, want_rgb, timeout, what, own_path=False):
    """True once the canvas shows exactly the picture want_rgb (top row first);
    with own_path, but for a path line of its own, which must have ink."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        shown = rgba_to_rgb(page.canvas_rgba())
        if not own_path and shown == want_rgb:
            return True
        if own_path and without_path_line(shown) == without_path_line(want_rgb) and any(shown[PATH_LINE]):
            return True
        time.sleep(0.05)
    return False


def key(page, name, down):
    code, key_name, vk = KEYS[name]
    page.key(code, key_name, vk, down)


def hold(page, name, seconds):
    code, key, vk = KEYS[name]
    page.key(code, key, vk, True)
    time.sleep(seconds)
    page.key(code, key, vk, False)


def hold_until(page, name, done, timeout, what):
    """Holds a key until done() gives a true value, which is returned; a
    test under load needs the key longer, not a longer fixed hold."""
    code, key, vk = KEYS[name]
    page.key(code, key, vk, True)
    try:
        return wait_for(done, timeout, 0.05, what)
    finally:
        page.key(code, key, vk, False)


# In the page: a promise of the end of the n-th real-time frame step from now.
AFTER_STEPS = ("window.afterSteps = (n) => new Promise((resolve, reject) => {"
               "const s0 = vantor.steps, end = Date.now() + 20000;"
               "const poll = () => vantor.steps >= s0 + n ? resolve()"
               ": Date.now() > end ? reject(new Error('no frame step in 20 s')) : setTimeout(poll, 5); poll(); }), 0")


def same_game_tests(page, tools, work, fixture_url, fixture_path, default_map):
    with open(os.path.join(work, "esc.keys"), "w") as f:
        f.write("5 5 esc\n")
    for name, (keys, frames) in SCRIPTS.items():
        for map_name, map_path, url in (("default map", default_map, None), ("fixture map", fixture_path, fixture_url)):
            want_frame, want_tables, want_sound = native_replay(tools["replay"], work, name, keys, frames, map_path, True)
            frame, tables, sound = page_replay(page, keys, frames, url, True)
            expect(len(frame) == FRAME_BYTES and frame == want_frame,
                  "replay %s on the %s: the frame is vantor-replay's, byte for byte" % (name, map_name))
            expect(tables == want_tables, "replay %s on the %s: the tables are vantor-replay's" % (name, map_name))
            expect(len(sound) == frames * 3200 and sound == want_sound and sound.strip(b"\0"),
                  "replay %s on the %s: the sound is vantor-replay --wav's, byte for byte" % (name, map_name))
    # Step 0 is the state right after start-up: the loading screen.
    want0, _ = native_replay(tools["replay"], work, "none", "", 0, default_map)
    frame0, _ = page_replay(page, "", 0)
    expect(frame0 == want0, "replay of 0 steps: the loading screen as vantor-replay leaves it")
    # Esc ends a replay after its step, before the frames asked for, as in vantor-replay.
    native = subprocess.run([tools["replay"], "--map", default_map, "--keys", os.path.join(work, "esc.keys"),
                             "--frames", "20", "--frame", "20:" + os.path.join(work, "esc.png")],
                            capture_output=True, text=True)
    try:
        page.eval("vantor.replay({keys: '5 5 esc\\n', frames: 20})")
        expect(False, "Esc ends a replay early")
    except Failure as e:
        said = "the run ended (Esc) at step 5 before step 20"
        expect(native.returncode != 0 and said in native.stderr and said in str(e),
              "Esc ends a replay after its step, as vantor-replay's run ends")
    try:
        page.eval("vantor.replay({keys: '1 2 jump\\n', frames: 5})")
        expect(False, "a key script with an unknown key is refused")
    except Failure as e:
        expect("unknown key 'jump'" in str(e), "a key script with an unknown key is refused as vantor-replay refuses it")
    # A map whose buffer was handed elsewhere (detached) is refused, and the game goes on.
    try:
        page.eval("(() => { const b = new ArrayBuffer(1000); structuredClone(b, {transfer: [b]});"
                  "return Promise.race([vantor.replay({keys: '', frames: 5, map: b}),"
                  "new Promise((_, no) => setTimeout(() => no(new Error('no answer in 20 s')), 20000))]); })()")
        expect(False, "a replay of a detached map buffer is refused")
    except Failure as e:
        expect("map" in str(e), "a replay of a detached map buffer is refused: %s" % e)
    frame0_again, _ = page_replay(page, "", 0)
    expect(frame0_again == want0, "after a refused replay the next one runs")


def edit_storage(page, body):
    """Runs body, JavaScript given `store` (the object store of the page's
    stored maps, in a readwrite transaction), on the page's IndexedDB; the
    value body leaves in `out` once the transaction is complete."""
    return page.eval("new Promise((ok, no) => { const open = indexedDB.open('vantor'); open.onerror = () => no(open.error);"
                     "open.onsuccess = () => { const db = open.result, tx = db.transaction('maps', 'readwrite');"
                     "const store = tx.objectStore('maps'); let out = null; %s;"
                     "tx.oncomplete = () => { db.close(); ok(out); }; tx.onerror = () => no(tx.error); }; })" % body)


GENERATED = ["starting", "caves", "passages", "vantors", "done"]


def stored_map_tests(page, url, digest, tools, work, default_map):
    """The stored map is played only while its bytes match the digest stored
    beside them; else the page makes the map anew and stores it again."""
    expect(edit_storage(page, "const g = store.get('default.sha256'); g.onsuccess = () => { out = g.result; }") == digest,
          "the digest stored beside the map is the SHA-256 of vantor-map generate's map")
    damages = (
        ("one byte of the player's ship record changed", "do not match the digest",
         "const g = store.get('default'); g.onsuccess = () => { new Uint8Array(g.result)[100000040] ^= 0xFF;"
         "store.put(g.result, 'default'); }"),
        ("a map stored without its digest, as the page stored it before it kept one", "no digest",
         "store.delete('default.sha256')"),
    )
    for what, reason, body in damages:
        edit_storage(page, body)
        page.navigate(url)
        page.wait_for("vantor.state === 'playing'", 120, "the map made anew")
        refused = page.eval("vantor.storedMapRefused") or ""
        expect(page.eval("vantor.mapStages") == GENERATED and page.eval("vantor.storage") == "stored" and
              reason in refused and "failed its check" in page.eval("document.getElementById('storage').textContent"),
              "%s: the page refuses the stored map (%r), makes it anew and stores it" % (what, refused))
        status = page.eval("document.getElementById('status').textContent")
        expect("the stored map was damaged: made again" in status, "%s: the status line says so: %r" % (what, status))
        expect(page.eval("vantor.mapDigest()") == digest, "%s: the game plays vantor-map generate's map" % what)
    # Without crypto.subtle (a page not in a secure context) no stored map can
    # be checked: none is trusted, and the one stored stays for later visits.
    added = page.call("Page.addScriptToEvaluateOnNewDocument",
                      source="Object.defineProperty(crypto, 'subtle', {value: undefined});")
    page.navigate(url)
    page.wait_for("vantor.state === 'playing'", 120, "the map without crypto.subtle")
    expect(page.eval("vantor.mapStages") == GENERATED and page.eval("vantor.storage") == "unchecked" and
          "not in a secure context" in page.eval("document.getElementById('storage').textContent"),
          "without crypto.subtle the page makes the map anew rather than play a stored one unchecked, and says so")
    keys, frames = SCRIPTS["thrust_and_turns"]
    want = native_replay(tools["replay"], work, "unchecked", keys, frames, default_map)
    expect(page_replay(page, keys, frames) == want, "without crypto.subtle the game plays vantor-map generate's map")
    page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=added["identifier"])


# Arguments vantor.replay refuses, as vantor-replay refuses its own: each with
# the words its refusal must hold (the argument and the form it takes).
BAD_REPLAYS = (
    ("42", "the argument is an object {keys, frames, map, level, signal}"),
    ("'1 2 z'", "the argument is an object {keys, frames, map, level, signal}"),
    ("null", "the argument is an object {keys, frames, map, level, signal}"),
    ("[{frames: 5}]", "the argument is an object {keys, frames, map, level, signal}"),
    ("{frame: 5}", "unknown option \"frame\""),
    ("{frames: -1}", "frames: a whole number of steps from 0 to 2147483647"),
    ("{frames: 2.5}", "frames: a whole number of steps from 0 to 2147483647"),
    ("{frames: '20'}", "frames: a whole number of steps from 0 to 2147483647"),
    ("{frames: NaN}", "frames: a whole number of steps from 0 to 2147483647"),
    ("{frames: 5n}", "frames: a whole number of steps from 0 to 2147483647"),
    ("{keys: 5, frames: 5}", "keys: a key script as text"),
    ("{keys: ['1 2 z'], frames: 5}", "keys: a key script as text"),
    ("{frames: 5, map: new Uint8Array(1000)}", "map: an ArrayBuffer of a map file"),
    ("{frames: 5, signal: {aborted: false}}", "signal: an AbortSignal"),
    ("{frames: 5, level: 0}", "level: a level's number (a whole number from 1)"),
    ("{frames: 5, level: '1'}", "level: a level's number (a whole number from 1)"),
    ("{frames: 5, level: 1.5}", "level: a level's number (a whole number from 1)"),
    ("{frames: 5, level: 1, map: new ArrayBuffer(8)}", "level and map: a replay plays a level or a map, not both"),
    # The first count past vantor-replay --frames: taken, it would hold the page for hours.
    ("{frames: 2147483648}", "frames: a whole number of steps from 0 to 2147483647"),
)


def replay_argument_tests(page):
    """vantor.replay's bad arguments are rejected at once with an Error naming
    them; False when the page stopped answering."""
    for arg, said in BAD_REPLAYS:
        try:
            got = page.eval("vantor.replay(%s).then(() => 'taken', (e) => (e.constructor === Error ? '' :"
                            "e.constructor.name + ': ') + e.message)" % arg, timeout=30)
        except Failure as e:
            expect(False, "vantor.replay(%s) is refused: %s" % (arg, e))
            return False
        expect(said in got,
              "vantor.replay(%s) is refused with an Error naming the argument: %r" % (arg, got))
    return True


def long_replay_tests(page, tools, work, default_map):
    """The longest replay vantor-replay takes runs in slices: the page answers
    through it, a replay queued behind it can be dropped, and it can be
    abandoned; a replay of many slices is still vantor-replay's."""
    page.eval("window.longRun = new AbortController(); window.longResult = vantor.replay({frames: 2147483647,"
              "signal: longRun.signal}).then(() => 'finished', (e) => e.name + ': ' + e.message), 0")
    first = page.wait_for("vantor.replayProgress && vantor.replayProgress.step", 60, "the long replay's first pause")
    at_frame = page.eval("new Promise((r) => requestAnimationFrame(() => r(vantor.replayProgress)))", timeout=30)
    expect(page.eval("1 + 1", timeout=30) == 2 and at_frame and at_frame["frames"] == 2147483647 and
          "Replaying: step" in page.eval("document.getElementById('status').textContent"),
          "the page answers and animation frames run while a replay of 2147483647 steps runs")
    page.wait_for("vantor.replayProgress.step > %d" % first, 30, "the long replay going on")
    page.eval("window.queued = new AbortController(); window.queuedResult = vantor.replay({frames: 5, signal:"
              "queued.signal}).then(() => 'finished', (e) => e.name), 0")
    page.wait_for("requests.length === 1", 30, "the replay queued behind the long one")
    expect(page.eval("queued.abort(), queuedResult", timeout=30) == "AbortError" and
          page.eval("requests.length") == 0 and page.eval("vantor.replayProgress !== null"),
          "a replay queued behind a long one is dropped at once when abandoned")
    keys, frames = SCRIPTS["fire_held"]
    page.eval("window.lastReplay = vantor.replay({keys: %r, frames: %d}), 0" % (keys, frames))
    page.wait_for("requests.length === 1", 30, "the replay queued behind the long one")
    result = page.eval("longRun.abort(), longResult", timeout=30)
    expect(result.startswith("AbortError"), "the long replay is abandoned through its signal: %r" % result)
    want = native_replay(tools["replay"], work, "after-abandoned", keys, frames, default_map)
    got = (page.bytes_of("lastReplay.then((r) => r.frame)"), page.bytes_of("lastReplay.then((r) => r.tables)"))
    status = page.eval("document.getElementById('status').textContent")
    expect(got == want and status in ("Playing", "Loading the map"),
          "the replay queued behind the abandoned one is vantor-replay's, the status back to the game (%r)" % status)
    # Many slices, and the page's turns between them seen mid-way.
    keys, frames = "1 3000 z\n100 400 comma\n500 2900 x\n1200 1300 period\n", 3000
    want = native_replay(tools["replay"], work, "sliced", keys, frames, default_map)
    page.eval("window.seenStep = 0; window.lastReplay = vantor.replay({keys: %r, frames: %d});"
              "window.sliceOver = false; lastReplay.finally(() => { sliceOver = true; });"
              "(function look() { if (vantor.replayProgress) seenStep = Math.max(seenStep, vantor.replayProgress.step);"
              "if (!sliceOver) requestAnimationFrame(look); })(), 0" % (keys, frames))
    got = (page.bytes_of("lastReplay.then((r) => r.frame)"), page.bytes_of("lastReplay.then((r) => r.tables)"))
    seen = page.eval("seenStep")
    expect(got == want and 0 < seen < frames,
          "a replay of %d steps, the page's animation frames between its slices (one at step %d), is vantor-replay's"
          % (frames, seen))


def recorded_runs(page):
    """The keys of each run of the recording so far."""
    return [r.split() for r in re.findall(r"^\d+ \d+ (.*)$", page.eval("vantor.recording()"), re.M)]


def press_with_fire(page, down, up):
    """Key events down (code, key) and x held for 3 steps, then up (code, key)
    and x let go; every key the recording's runs since hold, in the order of
    the game keys (steps may fall between two events: the keys go down and up
    one after another)."""
    before = len(recorded_runs(page))
    page.key(down[0], down[1], 0, True)
    page.key("KeyX", "x", 88, True)
    page.eval("afterSteps(3)")
    page.key(up[0], up[1], 0, False)
    page.key("KeyX", "x", 88, False)
    page.eval("afterSteps(2)")
    held = {k for run in recorded_runs(page)[before:] for k in run}
    return [k for k in ("z", "comma", "period", "x", "f2", "esc") if k in held]


def layout_tests(page):
    """Keys by their labels: on AZERTY the key that types z at the place of W
    thrusts, the one typing w at the place of Z does not; a layout typing no
    Latin letter falls back to the place; a key is let go by its place
    whatever it types by then."""
    cases = [
        ("US", ("KeyZ", "z"), ("KeyZ", "z"), ["z", "x"]),
        ("AZERTY Z", ("KeyW", "z"), ("KeyW", "z"), ["z", "x"]),
        ("AZERTY W", ("KeyZ", "w"), ("KeyZ", "w"), ["x"]),
        ("QWERTZ Z", ("KeyY", "z"), ("KeyY", "z"), ["z", "x"]),
        ("Cyrillic", ("KeyZ", "\u044f"), ("KeyZ", "\u044f"), ["z", "x"]),
        ("released as Y", ("KeyY", "z"), ("KeyY", "y"), ["z", "x"]),
        ("then comma", ("Comma", ","), ("Comma", ","), ["comma", "x"]),
    ]
    for what, down, up, want in cases:
        got = press_with_fire(page, down, up)
        expect(got == want, "%s: key %r at %s with x recorded as %s, not %s" % (what, down[1], down[0], got, want))


def pause_tests(page, work, tools, default_map):
    """P pauses: no step for 3 s, the canvas the recording's last frame with
    "Paused" over its middle; P again resumes."""
    page.key("KeyP", "p", 80, True)
    page.key("KeyP", "p", 80, False)
    s0 = page.eval("vantor.steps")  # the key's handler has paused the game by now
    time.sleep(3.0)
    s1 = page.eval("vantor.steps")
    expect(s1 == s0, "paused, the page stepped %d times in 3 s" % (s1 - s0))
    recording = page.eval("vantor.recording()")
    n = int(re.search(r"^# (\d+) steps$", recording, re.M).group(1))
    frame, _ = native_replay(tools["replay"], work, "paused", recording, n, default_map)
    canvas = rgba_to_rgb(page.canvas_rgba())
    shown = bottom_up(canvas)
    differ = [i // 3 for i in range(0, FRAME_BYTES, 3) if shown[i:i + 3] != frame[i:i + 3]]
    outside = [i for i in differ if not (288 <= i % 640 < 352 and 228 <= i // 640 < 252)]
    notice = read_panel(Picture(640, 480, canvas), 1)
    expect(not outside and notice == ["Paused"], "the paused canvas is not step %d with the notice: %d pixels differ, "
          "%d outside it, the notice %s" % (n, len(differ), len(outside), notice))
    page.key("KeyP", "p", 80, True)
    page.key("KeyP", "p", 80, False)
    page.wait_for("vantor.steps > %d" % s1, 20, "steps after the pause")


def own_keys_tests(page):
    """The settings panel's keys file, kept in the page's storage: space
    thrusts and Z fires; its bad lines are shown with their numbers; emptied
    again, the keys are the game's own."""
    def apply(text):
        page.eval("document.getElementById('keys-text').value = %r;"
                  "document.getElementById('keys-apply').click(), 0" % text)
        return page.eval("document.getElementById('keys-problems').textContent")
    problems = apply("thrust = space\nfire = z\nturn-left = q quickly\n")
    expect(problems == 'keys:3: unknown key "q quickly"\n', "the panel shows %r" % problems)
    expect(page.eval("localStorage.getItem('vantor.keys')") == "thrust = space\nfire = z\nturn-left = q quickly\n",
          "the keys file is not in the page's storage")
    page.eval("document.querySelector('canvas').focus(), 0")
    got = press_with_fire(page, ("Space", " "), ("Space", " "))
    expect(got == ["z"], "space and x recorded as %s, not thrust alone" % got)
    got = press_with_fire(page, ("KeyZ", "z"), ("KeyZ", "z"))
    expect(got == ["x"], "z and x recorded as %s, not fire alone" % got)
    expect(apply("") == "", "an empty keys file has problems")
    page.eval("document.querySelector('canvas').focus(), 0")
    expect(press_with_fire(page, ("KeyZ", "z"), ("KeyZ", "z")) == ["z", "x"], "the game's own keys are not back")


def controls_tests(page):
    """The Controls button shows the controls' panel over the picture in the
    game's font until pressed again; F1 held shows it too."""
    def panel():
        return read_panel(Picture(640, 480, rgba_to_rgb(page.canvas_rgba())), 14)
    page.eval("document.getElementById('controls').click(), 0")
    page.eval("afterSteps(2)")
    shown = panel()
    expect(shown[0] == "Keys" and shown[1] == "thrust      Z" and shown[13] == "No best time on this map yet"
          and re.match(r"Time \d+:\d\d, left \d+ vantors and \d+ bases$", shown[12]),
          "the Controls button's panel: %s" % shown)
    page.eval("document.getElementById('controls').click(), 0")
    page.eval("afterSteps(2)")
    expect(panel()[0] != "Keys", "the panel stays after the button is pressed again")
    page.eval("document.querySelector('canvas').focus(), 0")
    page.key("F1", "F1", 112, True)
    page.eval("afterSteps(2)")
    held = panel()
    page.key("F1", "F1", 112, False)
    page.eval("afterSteps(2)")
    expect(held[0] == "Keys" and panel()[0] != "Keys", "F1 held: %s" % held[:2])


def players_game(page, work, loading_default, loading_short, loading_fixture, fixture_name, tools, default_map):
    expect(wait_canvas(page, loading_default, 20, "loading screen"),
          "the loading screen's lines, exactly as the desktop game draws them")
    page.wait_for("vantor.steps > 30", 20, "the first steps")
    expect(page.eval("vantor.sound.state") == "none" and page.eval("vantor.sound.sent") == 0,
          "no AudioContext before the player's first key press")
    view = page.canvas_rgba()
    white = colour_count(view, (255, 255, 255), range(60, 480))
    expect(white > 1000 and rgba_to_rgb(view) != loading_default, "the map view follows the loading screen")
    page.eval("document.querySelector('canvas').focus(), 0")
    page.eval(AFTER_STEPS)
    green_before = colour_count(page.canvas_rgba(), (0, 255, 0))
    green_firing = hold_until(page, "x", lambda: (lambda n: n > green_before and n)(
        colour_count(page.canvas_rgba(), (0, 255, 0))), 20, "green shots with X held")
    expect(green_firing > green_before, "fire draws green shots (%d green pixels, %d before)" % (green_firing, green_before))
    page.wait_for("vantor.sound.state === 'running' && vantor.sound.received.length > 0", 20, "the sound to start")
    expect(page.eval("vantor.sound.kind") == "worklet", "the first key press starts an AudioContext, its samples "
          "through an AudioWorklet (%s)" % page.eval("vantor.sound.kind"))
    sent_unmuted = page.eval("vantor.sound.sent")
    hold(page, "m", 0.05)
    expect(page.eval("vantor.sound.muted"), "M mutes")
    hold(page, "m", 0.05)
    expect(not page.eval("vantor.sound.muted"), "M again unmutes")
    muted_steps = page.eval("vantor.sound.sent") - sent_unmuted
    before = page.canvas_rgba()

    def view_moved():
        after = page.canvas_rgba()
        return (lambda n: n > 2000 and n)(sum(1 for i in range(60 * 2560, 480 * 2560, 4) if before[i] != after[i]))
    moved = hold_until(page, "z", view_moved, 20, "the view to move with Z held")
    expect(moved > 2000, "thrust moves the view (%d pixels changed)" % moved)
    # A tap shorter than a step still counts: a keyDown and keyUp within one
    # task, and the step after them reads x (the recording has the keys each
    # step read).
    before = len(recorded_runs(page))
    page.eval("(() => { const c = document.querySelector('canvas');"
              "c.dispatchEvent(new KeyboardEvent('keydown', {code: 'KeyX', bubbles: true}));"
              "c.dispatchEvent(new KeyboardEvent('keyup', {code: 'KeyX', bubbles: true}));"
              "return afterSteps(1); })()")
    expect("x" in {k for run in recorded_runs(page)[before:] for k in run},
          "a key pressed and released between two steps counts for the next step")

    layout_tests(page)
    pause_tests(page, work, tools, default_map)
    own_keys_tests(page)
    controls_tests(page)

    # Keys only while the canvas has focus: with the focus on a button the
    # game never sees comma held.
    def comma_read_since(runs):
        return "comma" in {k for run in recorded_runs(page)[runs:] for k in run}
    page.eval("document.getElementById('load').focus(), 0")
    before = len(recorded_runs(page))
    hold_until(page, "comma", lambda: page.eval("afterSteps(10).then(() => true)"), 30, "10 frame steps")
    expect(not comma_read_since(before), "keys pressed while the canvas has no focus do not reach the game")
    page.eval("document.querySelector('canvas').focus(), 0")
    before = len(recorded_runs(page))
    hold_until(page, "comma", lambda: comma_read_since(before), 20, "comma seen by the game")
    expect(comma_read_since(before), "the same key with the canvas focused does")
    # (The F2 starts a new game: the step after it is over once the new game's
    # waits are, before what follows.)
    scrolled = page.eval("(() => { const c = document.querySelector('canvas'); let all = true;"
                         "for (const type of ['keydown', 'keyup']) { const e = new KeyboardEvent(type, {code: 'F2', key: 'F2', cancelable: true});"
                         "c.dispatchEvent(e); all = all && e.defaultPrevented; }"
                         "return afterSteps(1).then(() => all); })()")
    expect(scrolled, "the game's keys have the browser's default action suppressed")

    # Hidden: the page's visibility is overridden (headless Chromium never
    # hides a page by itself) and visibilitychange is dispatched, as a browser does.
    page.eval("Object.defineProperty(document, 'visibilityState', {value: 'hidden', configurable: true});"
              "document.dispatchEvent(new Event('visibilitychange')), 0")
    s0 = page.eval("vantor.steps")
    time.sleep(1.0)
    s1 = page.eval("vantor.steps")
    expect(s1 == s0, "a hidden page stops stepping (%d steps in 1 s)" % (s1 - s0))
    expect("hidden" in page.eval("document.getElementById('status').textContent"), "the page says it is paused")
    page.eval("delete document.visibilityState; document.dispatchEvent(new Event('visibilitychange')), 0")
    page.wait_for("vantor.steps > %d" % s1, 20, "steps once the page is shown again")
    expect(page.eval("vantor.steps") > s1, "shown again, the page steps again")

    # Pace over 5 s of real time.
    s0, t0 = page.eval("vantor.steps"), time.monotonic()
    time.sleep(5.0)
    s1, t1 = page.eval("vantor.steps"), time.monotonic()
    rate = (s1 - s0) / (t1 - t0)
    expect(54 <= rate <= 66, "pace: %.1f steps a second over 5 s (60 +- 6)" % rate)

    # Esc ends the run; the page says so and offers to start again.
    hold(page, "esc", 0.1)
    page.wait_for("vantor.state === 'ended'", 20, "the end of the run")
    s0 = page.eval("vantor.steps")
    time.sleep(0.5)
    expect(page.eval("vantor.steps") == s0, "after Esc the loop has stopped")
    expect(page.eval("document.getElementById('status').textContent") == "The game has ended." and
          page.eval("!document.getElementById('again').hidden"), "the page says the game has ended and offers another")
    # The page kept the recording of the game: vantor-replay plays it to the
    # picture the page shows now, its Esc at the last step.
    recording = page.eval("vantor.recording()")
    steps = re.search(r"^# (\d+) steps$", recording, re.M)
    expect(steps and re.search(r"^(\d+) \1 esc$", recording, re.M) and re.search(r"^\d+ \d+ .*\bz\b", recording, re.M),
          "the page's recording of the game names its keys and its steps:\n" + recording[-400:])
    n = int(steps.group(1))
    frame, _, sound = native_replay(tools["replay"], work, "recorded", recording, n, default_map, True)
    expect(frame == bottom_up(rgba_to_rgb(page.canvas_rgba())),
          "the recording of %d steps replays to the picture the page shows at its end" % n)
    # Every step the worklet took, from the first key press on, is the
    # replay's step, in order (two mute presses gave silent steps).
    page.wait_for("vantor.sound.received.length === vantor.sound.sent", 20, "the worklet to take every step")
    received, want = page.eval("vantor.sound.received"), step_sums(sound)
    tail = want[len(want) - len(received):]
    differing = [k for k in range(len(received)) if received[k] != tail[k]]
    expect(len(received) > 100 and sum(1 for v in received if v) > 10 and len(differing) <= muted_steps,
          "the %d steps the worklet took are the replay's (%d differ, of %d steps while muted)"
          % (len(received), len(differing), muted_steps))
    # An Esc pressed while the game is over is not carried into the next game.
    hold(page, "esc", 0.1)
    page.eval("document.getElementById('again').click(), 0")
    expect(wait_canvas(page, loading_default, 5, "loading"), "Play again starts a fresh game at its loading screen")
    page.wait_for("vantor.steps > %d" % (s0 + 30), 20, "steps of the new game")
    expect(page.eval("vantor.state") == "playing", "a key pressed after the end does not end the next game")
    # A replay asked for while the game is over and taken back before it is
    # served: a new game starts all the same, recorded from its start.
    hold(page, "esc", 0.1)
    page.wait_for("vantor.state === 'ended'", 20, "the end of the second run")
    taken_back = page.eval("(() => { const c = new AbortController();"
                           "const r = vantor.replay({keys: '', frames: 1, signal: c.signal}).then(() => 'done', (e) => e.name);"
                           "Promise.resolve().then(() => c.abort()); return r; })()", timeout=30)
    expect(taken_back == "AbortError" and wait_canvas(page, loading_default, 5, "loading"),
          "a replay taken back after the end still starts a fresh game at its loading screen (%s)" % taken_back)
    recorded = []
    for _ in range(2):
        page.wait_for("vantor.steps > %d" % (page.eval("vantor.steps") + 10), 20, "steps of the game after the replay")
        recorded.append(int(re.search(r"^# (\d+) steps$", page.eval("vantor.recording()"), re.M).group(1)))
    expect(0 < recorded[0] < recorded[1], "the game after a replay taken back is recorded as it goes (%s steps)" % recorded)

    # A dropped short file: the loader's report on the loading screen.
    page.eval("(() => { const t = new DataTransfer(); t.items.add(new File([new Uint8Array(1000)], 'short.map'));"
              "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true})); })(), 0")
    expect(wait_canvas(page, loading_short, 10, "short", own_path=True),
          "a dropped short map file is reported on the loading screen as the desktop game reports it")
    # A file the browser cannot read: the game is told it cannot open it, as
    # the desktop game is told of a file without read permission.
    page.events.clear()
    page.eval("playMapFile({name: 'gone.map', size: 1000, slice: () => ({arrayBuffer: () =>"
              "Promise.reject(new Error('the file is gone'))})}), 0")
    end = time.monotonic() + 10
    said = []
    while time.monotonic() < end and not any("permission denied" in t for t in said):
        page.eval("0")
        said = [str(a.get("value")) for e in page.events if e.get("method") == "Runtime.consoleAPICalled"
                for a in e["params"]["args"]]
        time.sleep(0.1)
    expect(any("map /loaded.map: cannot open: permission denied" in t for t in said),
          "a map file the browser cannot read is reported by the loader as unreadable")
    # Load map: the file chooser given the fixture through DOM.setFileInputFiles.
    doc = page.call("DOM.getDocument")
    node = page.call("DOM.querySelector", nodeId=doc["root"]["nodeId"], selector="#file")
    # Two choices in quick succession: the last one chosen plays, though the
    # first (the larger file) is read last. The page's reads of files are
    # counted, so the check comes once both have ended.
    page.eval("(() => { window.filesRead = 0; const read = Blob.prototype.arrayBuffer;"
              "Blob.prototype.arrayBuffer = function () { return read.call(this).finally(() => ++window.filesRead); };"
              "window.plainRead = read; })(), 0")
    page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[fixture_name])
    page.eval("(() => { const t = new DataTransfer(); t.items.add(new File([new Uint8Array(1000)], 'short.map'));"
              "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true})); })(), 0")
    expect(wait_canvas(page, loading_short, 10, "short", own_path=True),
          "of two maps chosen in quick succession the last one plays")
    page.wait_for("window.filesRead >= 2", 30, "both files read")
    page.eval("Blob.prototype.arrayBuffer = window.plainRead, 0")
    expect(page.eval("FS.stat('/loaded.map').size") == 1000 and page.eval("vantor.loadedMap") == "short.map",
          "the map chosen first does not replace the last one when its reading ends later")
    page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[fixture_name])
    expect(wait_canvas(page, loading_fixture, 15, "fixture", own_path=True),
          "Load map plays the chosen file through the same loader")
    expect(page.eval("document.activeElement === document.querySelector('canvas')"),
          "after Load map the picture has the focus again")
    page.wait_for("vantor.steps > 0", 10)
    expect(page.eval("document.getElementById('storage').textContent").startswith("Playing fixture.map"),
          "the page names the map being played")


def outside_inputs(page, url, tools, work, default_map, loading_default):
    """What strangers give the page (outside_input_tests.py), on the page at url."""
    outside_input_tests.keys_limit_tests(page, url, expect)
    outside_input_tests.steps_line_tests(page, url, expect)
    outside_input_tests.large_file_tests(page, url, work, expect, default_map,
                                         lambda: wait_canvas(page, loading_default, 15, "the large map"))
    outside_input_tests.replay_files_tests(page, expect)
    outside_input_tests.link_fuzz_tests(
        page, tools, work, expect, default_map, lambda keys, frames: page_replay(page, keys, frames)[0],
        lambda keys, frames: native_replay(tools["replay"], work, "fuzzed", keys, frames, default_map)[0])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--test-site", required=True, help="the tests' build of the page (make web-test-site)")
    ap.add_argument("--build", required=True)
    ap.add_argument("--runs", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "levels",
                                                   "runs"), help="the folder of the levels' proven runs")
    ap.add_argument("--verbose", action="store_true", help="print every check, not only the failures")
    args = ap.parse_args()
    global verbose
    verbose = args.verbose
    start = time.monotonic()
    tools = {"replay": os.path.join(args.build, "tools/replay/vantor-replay"),
             "map": os.path.join(args.build, "tools/map/vantor-map")}
    work = tempfile.mkdtemp(prefix="vantor-web-test-")
    try:
        default_map = os.path.join(work, "default.map")
        subprocess.run([tools["map"], "generate", "-o", default_map], check=True, stderr=subprocess.DEVNULL)
        fixture = os.path.join(work, "fixture.map")
        make_fixture(fixture)
        short = os.path.join(work, "short.map")
        with open(short, "wb") as f:
            f.write(bytes(1000))
        loading = {name: native_replay(tools["replay"], work, "loading-" + name, "", 0, path)[0]
                   for name, path in (("default", default_map), ("short", short), ("fixture", fixture))}
        loading_top = {k: bottom_up(v) for k, v in loading.items()}  # flipping twice: top row first
        digest = hashlib.sha256(open(default_map, "rb").read()).hexdigest()

        with Site(args.site, {"fixture.map": fixture}) as site:
            licence = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "LICENSE")
            with urllib.request.urlopen(site.url + "LICENSE.txt", timeout=30) as served, open(licence, "rb") as f:
                expect(served.read() == f.read(), "the site serves the licence as LICENSE.txt")
            # A window with room for the picture at a whole scale.
            with Browser(["--window-size=1280,1024"]) as browser:
                page = browser.open(site.url + "index.html", before_load=device_tests.WATCH_STATUS)
                page.wait_for("vantor.state === 'playing'", 120, "the default map")
                device_tests.first_moments(page, expect, key)
                expect(page.eval("vantor.mapStages").__eq__(["starting", "caves", "passages", "vantors", "done"]),
                      "the first visit generates the map behind a progress bar, stage by stage")
                expect(page.eval("vantor.storage") == "stored", "the generated map is kept in the browser's storage")
                expect(page.eval("vantor.mapDigest()") == digest, "the page's map is vantor-map generate's, byte for byte")
                expect(page.eval("document.title") == "Vantor", "the page's title")
                expect(page.eval("typeof Module._page_show_controls + ' ' + typeof Module._%s" % best_time_tests.HOOK)
                      == "function undefined", "the players' page has the tests' call to win")
                expect(page.eval("getComputedStyle(document.querySelector('canvas')).imageRendering") == "pixelated",
                      "the picture is scaled without smoothing")
                same_game_tests(page, tools, work, site.url + "fixture.map", fixture, default_map)
                expect(wait_canvas(page, loading_top["default"], 10, "new game"),
                      "after a replay the real-time game starts a new game by itself")
                stored_map_tests(page, site.url + "index.html", digest, tools, work, default_map)
                # The second visit: the map from storage, at once.
                page.navigate(site.url + "index.html")
                page.wait_for("vantor.state === 'playing'", 20, "the stored map")
                expect(page.eval("vantor.storage") == "kept" and page.eval("vantor.mapStages.length") == 0,
                      "a later visit takes the map from storage without generating it")
                players_game(page, work, loading_top["default"], loading_top["short"], loading_top["fixture"], fixture,
                             tools, default_map)

                def native(recording, steps):
                    frame, _ = native_replay(tools["replay"], work, "device", recording, steps, default_map)
                    return frame, bottom_up(rgba_to_rgb(page.canvas_rgba()))
                device_tests.touch_tests(page, site.url + "index.html", expect, native, lambda p, name: hold(p, name, 0.1))
                device_tests.pad_tests(page, site.url + "index.html", expect, native)
                device_tests.share_tests(page, site.url + "index.html", work, expect, native, key)
                outside_inputs(page, site.url + "index.html", tools, work, default_map, loading_top["default"])

            with Browser() as browser:
                page = browser.open(site.url + "index.html",
                                    before_load="Object.defineProperty(window, 'indexedDB', {value: undefined});")
                page.wait_for("vantor.state === 'playing'", 120, "the map without storage")
                expect(page.eval("vantor.storage") == "unavailable" and
                      "Storage unavailable" in page.eval("document.getElementById('storage').textContent"),
                      "without storage the page still plays and says the map is generated at every visit")
                page.wait_for("vantor.steps > 10", 20, "steps without storage")
                # No AudioWorklet: a ScriptProcessorNode plays the steps.
                page.eval("Object.defineProperty(BaseAudioContext.prototype, 'audioWorklet', {get: () => undefined});"
                          "document.querySelector('canvas').focus(), 0")
                hold(page, "period", 0.05)
                page.wait_for("vantor.sound.state === 'running' && vantor.sound.received.length > 10", 20,
                              "the fallback's steps")
                expect(page.eval("vantor.sound.kind") == "script",
                      "without AudioWorklet the sound goes through a ScriptProcessorNode")
                # The replay's bounds and slices, on this page as on any other.
                if replay_argument_tests(page):
                    long_replay_tests(page, tools, work, default_map)

            level_tests.run(args.site, args.test_site, tools, work, expect, key, AFTER_STEPS, args.runs)
            best_time_tests.run(args.site, args.test_site, default_map, work, expect, AFTER_STEPS)
            best_time_tests.tabs_and_storage(args.test_site, expect, AFTER_STEPS)
            device_tests.offline_tests(args.site, expect)
            device_tests.file_page_tests(args.site, expect)

            # V8 refuses to grow a WebAssembly memory past 2,000 pages (125 MiB) here.
            # The map is made before the game's buffers are had: on a first
            # visit the generator is the first to run out, at a later one
            # (the map stored) the game.
            limited = ["--js-flags=--wasm-max-mem-pages=2000"]
            profile = os.path.join(work, "profile")
            with Browser(limited, profile=profile) as browser:
                page = browser.open(site.url + "index.html")
                page.wait_for("vantor.state === 'failed'", 60, "the generator's failure")
                text = page.eval("document.getElementById('status').textContent")
                expect(text.startswith("The map could not be made: the generator stopped"),
                      "a generator out of memory is shown in words on the page: %r" % text)
            with Browser(profile=profile) as browser:
                browser.open(site.url + "index.html").wait_for("vantor.state === 'playing'", 120, "the map stored")
            with Browser(limited, profile=profile) as browser:
                page = browser.open(site.url + "index.html")
                page.wait_for("vantor.state === 'failed'", 60, "the allocation failure")
                text = page.eval("document.getElementById('status').textContent")
                rgba = page.canvas_rgba()
                expect(text.startswith("Can't Allocate The ") and any(rgba[i] for i in range(0, len(rgba), 4)),
                      "a failed allocation is shown in words on the page and the canvas: %r" % text)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    took = time.monotonic() - start
    if failures:
        print("browser tests: FAILED: %d of %d checks failed (in %.0f s): %s" % (len(failures), checks, took,
                                                                             "; ".join(failures)))
        return 1
    print("browser tests: %d checks passed in %.0f s" % (checks, took))
    return 0


if __name__ == "__main__":
    sys.exit(main())
