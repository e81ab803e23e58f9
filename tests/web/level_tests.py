"""Levels in the page, as browser_test.py drives them: a level chosen by the
page's address, its map made by the generator's worker (the bytes of
vantor-map generate --level N); sample levels' proven runs replayed in the
page as vantor-replay --level N plays them, byte for byte (frames and tables
at a few steps, the whole run's sound); a game of a level recorded naming
the level, F2 in it a fresh start with no wait, and vantor-replay playing
the recording to the page's last picture; a link of a level's run reopening
that level; and what the page refuses as vantor-replay does: a level that
does not exist, a run of another level, a run of a level changed since
(its digest). The site serves the proven runs as runs/NN.keys, fetched when
one is watched, and its vantor.wasm holds none: the page's pars are the
native programs'."""
import json
import os
import re
import subprocess
import time

from best_time_tests import BLUE, line_at
from cdp import Browser, Site
from harness.fixtures import sha256_file
from harness.pictures import Picture

# The longest stretch of the second sample level's run replayed in the page:
# the native suite replays every run whole.
SLICE = 3000


def proven_runs(folder):
    """The proven runs of the tree, {level: text}, from folder's NN.keys."""
    runs = {}
    for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else ():
        if re.fullmatch(r"\d\d\.keys", name) and name != "00.keys":
            with open(os.path.join(folder, name)) as f:
                runs[int(name[:2])] = f.read()
    return runs


def run_par(text):
    """A proven run's par: P of its last line, "# P steps"."""
    return int(re.search(r"^# (\d+) steps\s*\Z", text, re.M).group(1))


def run_digest(text):
    """The level's digest a recording's first line names."""
    return re.match(r"# vantor [^:]*: the keys of each frame step of a game on level \d+, digest ([0-9a-f]{16})\n",
                    text).group(1)


def native_level(tools, work, name, level, text, frames, steps, sound=False):
    """vantor-replay --level N of the key script text for frames steps: at each
    of steps its raw frame (bottom row first, as the page's replay gives it)
    and its tables, {step: (frame, tables)}; with sound also its --wav's samples."""
    script = os.path.join(work, name + ".keys")
    with open(script, "w") as f:
        f.write(text)
    command = [tools["replay"], "--level", str(level), "--keys", script, "--frames", str(frames)]
    for s in steps:
        command += ["--frame", "%d:%s-%d.rgb" % (s, os.path.join(work, name), s),
                    "--tables", "%d:%s-%d.tables" % (s, os.path.join(work, name), s)]
    wav = os.path.join(work, name + ".wav")
    subprocess.run(command + (["--wav", wav] if sound else []), check=True, stdout=subprocess.DEVNULL)
    out = {}
    for s in steps:
        with open("%s-%d.rgb" % (os.path.join(work, name), s), "rb") as f, \
                open("%s-%d.tables" % (os.path.join(work, name), s), "rb") as g:
            out[s] = (f.read(), g.read())
    if not sound:
        return out
    with open(wav, "rb") as f:
        return out, f.read()[44:]


def native_refusal(tools, work, args):
    """vantor-replay's exit code and its one line on standard error for args."""
    done = subprocess.run([os.path.abspath(tools["replay"]), *args], cwd=work, capture_output=True, text=True)
    return done.returncode, done.stderr.strip()


def page_level_replay(page, level, text, frames, sound=False):
    """vantor.replay of level in the page: (frame, tables), and with sound the samples' bytes too."""
    page.eval("window.lastReplay = vantor.replay({keys: %s, frames: %d, level: %d}), 0"
              % (json.dumps(text), frames, level))
    got = (page.bytes_of("lastReplay.then((r) => r.frame)"), page.bytes_of("lastReplay.then((r) => r.tables)"))
    if sound:
        return got + (page.bytes_of("lastReplay.then((r) => new Uint8Array(r.sound.buffer))"),)
    return got


def page_refusal(page, expression):
    """The words an Error of the page's promise gives, or 'taken'."""
    return page.eval("(%s).then(() => 'taken', (e) => e.message)" % expression, timeout=60)


def shows_win(frame):
    """Whether a frame (bottom row first) shows the win's first line."""
    rows = [frame[y * 1920:(y + 1) * 1920] for y in range(480)]
    return line_at(Picture(640, 480, b"".join(reversed(rows))), 100, 405, BLUE, 15) == "Congratulations"


def replay_tests(page, tools, work, expect, runs):
    """Level 1's proven run whole, to the win at its par and not a step
    before, and the first steps of the last level's: frames and tables at a
    few steps and the sound of the whole stretch, as vantor-replay --level N
    gives them."""
    par = run_par(runs[1])
    samples = [(1, runs[1], par)]
    if max(runs) != 1:
        samples.append((max(runs), runs[max(runs)], min(run_par(runs[max(runs)]), SLICE)))
    for level, text, frames in samples:
        steps = sorted({0, 1, frames // 2, frames} | ({par - 1} if level == 1 else set()))
        want, want_sound = native_level(tools, work, "level-%d" % level, level, text, frames, steps, sound=True)
        for s in steps:
            got = page_level_replay(page, level, text, s, sound=s == frames)
            expect(len(got[0]) == 640 * 480 * 3 and got[:2] == want[s],
                   "level %d's run, step %d of %d: the page's frame and tables are vantor-replay --level %d's"
                   % (level, s, frames, level))
            if level == 1 and s >= par - 1:
                expect(shows_win(got[0]) == (s == par), "level 1's run in the page: the win's words %s at step %d "
                       "(its par %d)" % ("shown" if s == par else "not yet shown", s, par))
            if s == frames:
                expect(len(got[2]) == frames * 3200 and got[2] == want_sound and got[2].strip(b"\0"),
                       "level %d's run, %d steps: the page's sound is vantor-replay --level %d --wav's, byte for byte"
                       % (level, frames, level))


# A key script with a new game (F2) in it: on the default map after a level,
# the new game must read the map again, not start the level afresh.
NEW_GAME = "1 40 z x\n60 60 f2\n61 150 z comma x\n"


def switch_tests(page, tools, work, expect):
    """On a page that plays a level: a replay of the default map (made for it
    now) is vantor-replay's, its F2 a new game on the map, not the level's
    fresh start; vantor.chooseLevel plays another level, the last chosen of
    two, and refuses a level that does not exist."""
    default_map = os.path.join(work, "default.map")
    if not os.path.exists(default_map):
        subprocess.run([tools["map"], "generate", "-o", default_map], check=True, capture_output=True)
    script = os.path.join(work, "new-game.keys")
    with open(script, "w") as f:
        f.write(NEW_GAME)
    frame_path, tables_path = os.path.join(work, "new-game.rgb"), os.path.join(work, "new-game.tables")
    subprocess.run([tools["replay"], "--map", default_map, "--keys", script, "--frames", "150",
                    "--frame", "150:" + frame_path, "--tables", "150:" + tables_path], check=True, capture_output=True)
    page.eval("window.lastReplay = vantor.replay({keys: %s, frames: 150}), 0" % json.dumps(NEW_GAME))
    got = (page.bytes_of("lastReplay.then((r) => r.frame)"), page.bytes_of("lastReplay.then((r) => r.tables)"))
    with open(frame_path, "rb") as f, open(tables_path, "rb") as g:
        want = (f.read(), g.read())
    expect(got == want and page.eval("vantor.mapStages")[-1:] == ["done"],
           "after a level, a replay of the default map (made for it) is vantor-replay's, its F2 a new game on the map")
    page.wait_for("vantor.level === 1 && vantor.state === 'playing'", 30, "level 1 again after the replay")
    page.eval("vantor.chooseLevel(3), vantor.chooseLevel(2), 0")
    page.wait_for("vantor.level === 2 && vantor.steps > 0", 60, "level 2 chosen")
    page.eval("afterSteps(30)")
    expect(page.eval("vantor.level") == 2 and
           page.eval("document.getElementById('storage').textContent").startswith("Level 2, "),
           "vantor.chooseLevel plays the level chosen last of two")
    said = page_refusal(page, "vantor.chooseLevel(999)")
    expect("no level 999: the levels are 1 to " in said and page.eval("vantor.level") == 2,
           "vantor.chooseLevel(999) is refused with the level's line, the level played goes on: %r" % said)


def refusal_tests(page, tools, work, expect, runs):
    """A replay of a level the page refuses as vantor-replay refuses it, with
    the same line: no such level, a run of another level, a level's run
    without the level, a run whose digest is not the level's now."""
    text = runs[1]
    digest = run_digest(text)
    tampered = text.replace(digest, ("1" if digest[0] == "0" else "0") + digest[1:], 1)
    with open(os.path.join(work, "tampered.keys"), "w") as f:
        f.write(tampered)
    with open(os.path.join(work, "run-1.keys"), "w") as f:
        f.write(text)
    # The same run named as a level past the last, which no --level replays.
    past = text.replace("level 1, digest", "level 999, digest", 1)
    with open(os.path.join(work, "run-999.keys"), "w") as f:
        f.write(past)
    cases = (
        ("no such level", "vantor.replay({frames: 5, level: 999})", ["--level", "999", "--frames", "5"]),
        ("a run of level 1 replayed as level 2", "vantor.replay({keys: %s, frames: 5, level: 2})" % json.dumps(text),
         ["--level", "2", "--keys", "run-1.keys", "--frames", "5"]),
        ("a run of level 1 replayed without a level", "vantor.replay({keys: %s, frames: 5})" % json.dumps(text),
         ["--keys", "run-1.keys", "--frames", "5"]),
        ("a run whose digest is not level 1's", "vantor.replay({keys: %s, frames: 5, level: 1})" % json.dumps(tampered),
         ["--level", "1", "--keys", "tampered.keys", "--frames", "5"]),
        ("a run of a level that does not exist", "vantor.replay({keys: %s, frames: 5})" % json.dumps(past),
         ["--keys", "run-999.keys", "--frames", "5"]),
    )
    for what, expression, args in cases:
        rc, line = native_refusal(tools, work, args)
        said = page_refusal(page, expression)
        # The page names its key script /replay.keys, and its level's refusal is vantor.replay's.
        native_words = line.replace("vantor-replay: ", "").replace("--level: ", "").split(" (vantor-replay --help")[0]
        for name in ("run-1.keys", "tampered.keys", "run-999.keys"):
            native_words = native_words.replace(name, "/replay.keys")
        expect(rc == 2 and native_words in said,
               "%s: the page refuses the replay as vantor-replay does (exit %d, %r): %r" % (what, rc, line, said))
    return tampered


def address_tests(site_url, tools, work, expect):
    """index.html?level=1 plays level 1: its map made by the worker, stage by
    stage, the bytes vantor-map generate --level 1 writes, no default map
    made; an address naming no level that exists says so and plays the
    game without options."""
    with Browser() as browser:
        page = browser.open(site_url + "index.html?level=1")
        page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120, "level 1 from the address")
        expect(page.eval("vantor.level") == 1 and page.eval("vantor.levelStages") == ["starting", "caves", "passages",
                                                                                     "vantors", "done"]
               and page.eval("vantor.mapStages") == [],
               "?level=1 makes level 1's map in the worker, stage by stage, and no default map")
        said = [page.eval("document.getElementById('%s').textContent" % line) for line in ("status", "storage")]
        expect(said[0] == "Playing" and said[1].startswith("Level 1, "), "?level=1: the page says it plays level 1: %r"
               % said)
        native_map = os.path.join(work, "level-1.map")
        done = subprocess.run([tools["map"], "generate", "--level", "1", "-o", native_map], capture_output=True,
                              text=True)
        expect(done.returncode == 0 and page.eval("vantor.mapDigest(1)") == sha256_file(native_map),
               "the page's map of level 1 is vantor-map generate --level 1's, byte for byte (%s)" % done.stderr.strip())
        for address, words in (("?level=999", "level 999 cannot be played: no level 999: the levels are 1 to "),
                               ("?level=first", "the address asks for level \"first\", which is not a level's number")):
            page.navigate(site_url + "index.html" + address)
            page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120, "the game after " + address)
            status = page.eval("document.getElementById('status').textContent")
            expect(words in status and "the game without options instead" in status and page.eval("vantor.level") == 0
                   and page.eval("vantor.storage") in ("stored", "kept"),
                   "%s: the page says why and plays the game without options: %r" % (address, status))


def game_tests(page, url, tools, work, expect, key, after_steps, digest, par):
    """A game of level 1 played with real keys, F2 in it a fresh start with
    no wait, ended with Esc: its recording (and the file Save recording
    downloads) names level 1 and its digest, and vantor-replay --level 1
    plays it to the page's last picture. Its proven run is offered to watch.
    The link of that recording opens the page on level 1 watching it, to the
    same picture."""
    page.navigate(url + "?level=1")
    page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120, "level 1")
    page.eval(after_steps)
    page.eval("window.waits = 0; const waitBegins = vantorPage.waitBegins;"
              "vantorPage.waitBegins = function () { ++window.waits; return waitBegins.call(this); }, 0")
    page.eval("document.querySelector('canvas').focus(), 0")
    for name, steps in (("z", 20), ("comma", 10), ("f2", 1), ("period", 10), ("x", 10)):
        key(page, name, True)
        page.eval("afterSteps(%d)" % steps)
        key(page, name, False)
        page.eval("afterSteps(2)")
    key(page, "esc", True)
    try:
        page.wait_for("vantor.state === 'ended'", 20, "Esc in level 1")
    finally:
        key(page, "esc", False)
    recording = page.eval("vantor.recording()")
    head = "# vantor 1.0.0: the keys of each frame step of a game on level 1, digest %s\n" % digest
    steps = int(re.search(r"^# (\d+) steps$", recording, re.M).group(1))
    expect(recording.startswith(head) and re.search(r"^\d+ (\d+) f2$", recording, re.M),
           "the recording of a game of level 1 names the level and its digest, its F2 in it:\n%s" % recording)
    expect(page.eval("window.waits") == 0, "F2 in level 1 starts it afresh with no wait (%d waits)"
           % page.eval("window.waits"))
    shown = page_picture(page)
    want = native_level(tools, work, "played", 1, recording, steps, [steps])[steps][0]
    expect(shown == want, "vantor-replay --level 1 plays the page's recording (%d steps) to the page's last picture"
           % steps)
    page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=work)
    saved_path = os.path.join(work, "vantor-recording.keys")
    if os.path.exists(saved_path):
        os.remove(saved_path)
    page.eval("document.getElementById('save-recording').click(), 0")
    end = time.monotonic() + 20
    while not os.path.exists(saved_path) and time.monotonic() < end:
        time.sleep(0.05)
    saved = open(saved_path).read() if os.path.exists(saved_path) else ""
    expect(saved == recording, "Save recording downloads the level's recording, naming level 1")

    # The level's proven run, from its button: watched to its par.
    expect(not page.eval("document.getElementById('watch-run').hidden"), "a level with a proven run offers to watch it")
    page.eval("document.getElementById('watch-run').click(), 0")
    page.wait_for("vantor.watching() && vantor.watching().step > 0", 60, "level 1's proven run watched")
    watching = page.eval("vantor.watching()")
    fetched = page.eval("performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)"
                        ".filter((p) => p.includes('/runs/')).map((p) => p.slice(p.indexOf('/runs/')))")
    expect(watching["source"] == "of level 1's proven run" and watching["last"] == par and
           page.eval("vantor.level") == 1 and fetched == ["/runs/01.keys"],
           "Watch proven run fetches runs/01.keys (fetched %r) and watches level 1's proven run, to its par %d: %r"
           % (fetched, par, watching))
    key(page, "esc", True)
    try:
        page.wait_for("vantor.state === 'ended'", 20, "Esc in the proven run")
    finally:
        key(page, "esc", False)

    # Its link, opened on the page without a level: level 1 made and the
    # recording watched, to its Esc.
    link = page.eval("vantor.shareLink(%s)" % json.dumps(recording))
    page.navigate("about:blank")
    page.navigate(link)
    page.wait_for("vantor.level === 1 && vantor.state === 'ended'", 60, "the link's run of level 1 to its Esc")
    watched = page.eval("vantor.recording()")
    want = native_level(tools, work, "watched", 1, watched, steps, [steps])[steps][0]
    expect(watched == recording and page_picture(page) == want,
           "the link of a run of level 1 opens the page on level 1 and plays the run as recorded, to the picture "
           "vantor-replay --level 1 draws of it")
    return recording


def page_picture(page):
    """The canvas as the frame buffer holds it: RGB, bottom row first."""
    rgba = page.canvas_rgba()
    rgb = bytearray(640 * 480 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    rows = [bytes(rgb[y * 1920:(y + 1) * 1920]) for y in range(480)]
    return b"".join(reversed(rows))


def refused_link_tests(page, url, tools, work, expect, recording, tampered):
    """Links of level runs the game refuses: the page says why, in the words
    of vantor-replay, and plays the game without options."""
    no_level = re.sub(r"on level 1, digest", "on level 99, digest", recording, count=1)
    _, changed = native_refusal(tools, work, ["--level", "1", "--keys", "tampered.keys", "--frames", "5"])
    _, missing = native_refusal(tools, work, ["--level", "99"])
    cases = (("a level changed since", tampered, changed.split(" is a recording of ", 1)[1]),
             ("a level that does not exist", no_level,
              missing.split("--level: ", 1)[1].split(" (vantor-replay --help")[0]))
    for what, text, words in cases:
        link = page.eval("vantor.shareLink(%s)" % json.dumps(text))
        page.navigate("about:blank")
        page.navigate(link)
        page.wait_for("vantor.state === 'playing' && vantor.steps > 0 && vantor.linkRefused", 120,
                      "the game after the link of %s" % what)
        status = page.eval("document.getElementById('status').textContent")
        expect(words in status and page.eval("vantor.level") == 0 and page.eval("vantor.watching()") is None,
               "the link of a run of %s is refused in vantor-replay's words (%r), the game without options "
               "played: %r" % (what, words, status))


def best_time_tests(test_site, expect, after_steps, digest):
    """A game of level 1 won in the tests' build of the page (its call that
    takes every vantor and enemy base out of play) keeps its time under the
    level's digest, counted from the level's start; and the proven run of
    the level, watched, keeps none."""
    with Site(test_site) as site, Browser() as browser:
        page = browser.open(site.url + "index.html?level=1")
        page.wait_for("vantor.state === 'playing'", 120, "level 1 in the tests' page")
        page.eval(after_steps)
        page.wait_for("vantor.steps > 60", 20, "steps of level 1")
        before = page.eval("Module._page_test_destroy_enemies(), vantor.steps")
        page.wait_for("localStorage.getItem('vantor.best-times') !== null", 20, "level 1's best time kept")
        kept = page.eval("localStorage.getItem('vantor.best-times')")
        expect(re.findall(r"^([0-9a-f]{16}) (\d+)$", kept, re.M) == [(digest, str(before + 1))],
               "a win of level 1 keeps its %d steps under the level's digest %s: %r" % (before + 1, digest, kept))


# The most bytes the page's vantor.wasm may have: the game without any run's
# text (about 180 KB); with every proven run built in it had 3.7 MB.
WASM_LIMIT = 400e3


def served_runs_tests(site_dirs, expect, runs):
    """The sites serve the tree's proven runs as runs/NN.keys, those files
    and no other, and their vantor.wasm holds none of them: it stays small
    and no run's key lines are in its bytes."""
    for folder in site_dirs:
        served = proven_runs(os.path.join(folder, "runs"))
        there = os.listdir(os.path.join(folder, "runs")) if os.path.isdir(os.path.join(folder, "runs")) else []
        extra = sorted(set(there) - {"%02d.keys" % n for n in runs})
        expect(served == runs and not extra, "%s/runs holds levels/runs' proven runs, each as it is (%d of %d), "
               "and no other file: %r" % (folder, len(served), len(runs), extra))
        with open(os.path.join(folder, "vantor.wasm"), "rb") as f:
            wasm = f.read()
        held = [n for n, text in runs.items() if text.split("\n", 2)[2][:256].encode() in wasm]
        heads = re.findall(rb"a game on level (\d+), digest [0-9a-f]{16}\n", wasm)
        expect(len(wasm) < WASM_LIMIT and not held and not heads,
               "%s/vantor.wasm holds no proven run: %d bytes (at most %d), the key lines of levels %r and the "
               "first lines of runs of levels %r in it" % (folder, len(wasm), WASM_LIMIT, held,
                                                           [int(n) for n in heads][:10]))


def par_tests(page, tools, expect, runs):
    """The page's par of each level is vantor-map levels' and its run's last
    line's; a level without a run or that does not exist has none (-1)."""
    listed = subprocess.run([tools["map"], "levels"], check=True, capture_output=True, text=True).stdout
    native = {}
    for line in listed.splitlines():
        n, par = re.fullmatch(r'(\d+) "[^"]*" (\d+|-) \d+ \d+', line).groups()
        native[int(n)] = -1 if par == "-" else int(par)
    asked = sorted(native) + [0, max(native) + 1]
    got = dict(zip(asked, page.eval("Promise.all(%s.map((n) => vantor.levelPar(n)))" % json.dumps(asked))))
    want = {**native, 0: -1, max(native) + 1: -1}
    expect(got == want, "the page's pars are vantor-map levels': %r" % {n: (got[n], want[n]) for n in asked
                                                                         if got[n] != want[n]})
    expect(all(native.get(n) == run_par(text) for n, text in runs.items()),
           "vantor-map levels gives each proven run's par, its last line's")


def fetched_run_tests(page, expect, tampered):
    """Watch proven run fetches the level's runs/NN.keys: a run the site
    does not answer, a fetch that fails (offline, not cached) and a run
    served changed since are refused, the page saying why; a level with no
    run fetches nothing."""
    page.eval("window.realFetch = window.fetch, window.fetched = [], 0")
    cases = (
        ("the site answers 404", 1, "new Response('not found', {status: 404})",
         "Level 1's proven run cannot be fetched: runs/01.keys answered 404.", ["runs/01.keys"]),
        ("the fetch fails", 1, "Promise.reject(new TypeError('Failed to fetch'))",
         "Level 1's proven run cannot be fetched: Failed to fetch.", ["runs/01.keys"]),
        ("the run served is of a level changed since", 1, "new Response(%s)" % json.dumps(tampered),
         "The recording of level 1's proven run cannot be watched: ", ["runs/01.keys"]),
        ("a level that does not exist", 999, "new Response('')", "Level 999 has no proven run.", []),
    )
    try:
        for what, level, answer, words, names in cases:
            page.eval("window.fetched = []; window.fetch = (name) => (fetched.push(name), %s), 0" % answer)
            taken = page.eval("vantor.watchProvenRun(%d)" % level)
            said = page.eval("document.getElementById('share-says').textContent")
            expect(taken is False and said.startswith(words) and page.eval("fetched") == names
                   and page.eval("vantor.watching()") is None,
                   "Watch proven run, %s: refused, the page saying %r (fetched %r): %r"
                   % (what, words, page.eval("fetched"), said))
    finally:
        page.eval("window.fetch = window.realFetch, 0")


def run(site_dir, test_site, tools, work, expect, key, after_steps, runs_folder):
    """Every level check, on the site at site_dir and the tests' build at
    test_site; key(page, name, down) presses a key."""
    runs = proven_runs(runs_folder)
    expect(1 in runs, "the tree holds level 1's proven run (%s)" % runs_folder)
    if 1 not in runs:
        return
    served_runs_tests([site_dir, test_site], expect, runs)
    with Site(site_dir) as site:
        address_tests(site.url, tools, work, expect)
        with Browser(["--window-size=1280,1024"]) as browser:
            page = browser.open(site.url + "index.html?level=1")
            page.wait_for("vantor.state === 'playing'", 120, "level 1")
            page.eval(after_steps)
            replay_tests(page, tools, work, expect, runs)
            switch_tests(page, tools, work, expect)
            tampered = refusal_tests(page, tools, work, expect, runs)
            par_tests(page, tools, expect, runs)
            fetched_run_tests(page, expect, tampered)
            recording = game_tests(page, site.url + "index.html", tools, work, expect, key, after_steps,
                                   run_digest(runs[1]), run_par(runs[1]))
            refused_link_tests(page, site.url + "index.html", tools, work, expect, recording, tampered)
    best_time_tests(test_site, expect, after_steps, run_digest(runs[1]))
