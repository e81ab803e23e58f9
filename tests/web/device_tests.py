"""What the page offers beyond the keyboard, as browser_test.py drives it:
keys from the first moment and the status line's words, the touch controls
at a phone's size (several fingers at once), gamepads supplied to the page
by the test, runs to share (the saved recording, a recording watched, links
that carry a run), the site offline through its service worker, and the
page opened from disk. Every game checked ends, and vantor-replay plays the
page's recording of it to the picture the page shows then."""
import os
import re
import shutil
import tempfile
import time

from cdp import Browser, Site

PHONE = (390, 844)
TOUCH_ACTIONS = ("thrust", "turn left", "turn right", "fire", "new game", "pause", "mute")

# A stand-in for navigator.getGamepads, run before the page's scripts: the
# test plugs pads in (window.testPads) and presses their buttons.
PADS = ("window.testPads = [];"
        "window.testPad = () => ({index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],"
        "buttons: Array.from({length: 17}, () => ({pressed: false, value: 0}))});"
        "navigator.getGamepads = () => window.testPads;")


def keys_at_end(page):
    """The keys the recording holds at its last step so far."""
    recording = page.eval("vantor.recording()")
    steps = re.search(r"^# (\d+) steps$", recording, re.M).group(1)
    return [line.split()[2:] for line in recording.splitlines() if re.match(r"^\d+ %s " % steps, line)][:1] or [[]]


def wait_keys(page, keys, timeout):
    """The keys the recording holds at its last step, once they are keys (or
    as they are when timeout seconds have passed)."""
    end = time.monotonic() + timeout
    while True:
        now = keys_at_end(page)[0]
        if sorted(now) == sorted(keys) or time.monotonic() > end:
            return now
        time.sleep(0.05)


def end_and_replay(page, end, native, expect, what):
    """native(recording, steps) -> (vantor-replay's frame, the page's picture), both bottom-up RGB."""
    """Ends the game with end(), then checks vantor-replay plays the page's
    recording of it to the picture on the canvas; the recording's lines."""
    end()
    page.wait_for("vantor.state === 'ended'", 20, "the end of the game (%s)" % what)
    recording = page.eval("vantor.recording()")
    steps = int(re.search(r"^# (\d+) steps$", recording, re.M).group(1))
    frame, shown = native(recording, steps)
    expect(frame == shown, "%s: the frame is vantor-replay's of the page's recording (%d steps)"
          % (what, steps))
    return recording


# Run before the page's scripts: every text of the status line, in order.
WATCH_STATUS = ("window.statusSeen = []; document.addEventListener('DOMContentLoaded', () => {"
                "const s = document.getElementById('status'); statusSeen.push(s.textContent);"
                "new MutationObserver(() => { if (statusSeen[statusSeen.length - 1] !== s.textContent)"
                "statusSeen.push(s.textContent); }).observe(s, {childList: true, characterData: true, subtree: true}); });")


def first_moments(page, expect, key):
    """The first visit, its map made: the status line through the loading
    screen, and the keys reach the game without a click."""
    expect(page.eval("document.activeElement === document.querySelector('canvas')"),
          "the picture has the focus from the start")
    page.wait_for("vantor.steps > 0", 20, "the first step")
    seen = page.eval("statusSeen")
    expect(seen[-2:] == ["Loading the map", "Playing"] and seen[-3].startswith("Generating the map"),
          "the status line says the map is loading during the loading screen, then playing: %s" % seen[-4:])
    key(page, "z", True)
    try:
        keys = wait_keys(page, ["z"], 20)
    finally:
        key(page, "z", False)
    expect(keys == ["z"], "Z pressed without a click reaches the game")


def box(page, selector):
    return page.eval("(() => { const r = document.querySelector(%r).getBoundingClientRect();"
                     "return [r.left, r.top, r.right, r.bottom]; })()" % selector)


def touch_tests(page, url, expect, native, key):
    """A phone held upright, touch emulated: the page fits, the controls are
    there, outside the picture, and two fingers at once fly the ship."""
    page.call("Emulation.setDeviceMetricsOverride", width=PHONE[0], height=PHONE[1], deviceScaleFactor=1, mobile=True)
    page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    page.navigate(url)
    page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120, "the game on the phone")
    widths = page.eval("[document.documentElement.scrollWidth, innerWidth]")
    expect(widths[0] <= widths[1], "at 390 x 844 the page does not scroll sideways (%s)" % widths)
    picture = box(page, "canvas")
    expect(picture[2] - picture[0] <= PHONE[0] and page.eval("getComputedStyle(document.querySelector('canvas'))"
                                                             ".imageRendering") == "auto",
          "the picture is scaled down to the phone's width, smoothly (%s)" % picture)
    places = {}
    for action in TOUCH_ACTIONS:
        selector = "button[aria-label=%r]" % action
        there = page.eval("(() => { const b = document.querySelector(%r); return !!b && b.offsetParent !== null; })()"
                          % selector)
        place = box(page, selector) if there else None
        places[action] = place
        outside = place and (place[0] >= picture[2] or place[2] <= picture[0] or
                             place[1] >= picture[3] or place[3] <= picture[1])
        inside_view = place and place[0] >= 0 and place[2] <= PHONE[0] and place[3] <= PHONE[1]
        thumb = place and place[2] - place[0] >= 40 and place[3] - place[1] >= 40
        expect(bool(there and outside and inside_view and thumb),
              "the %r control is shown, thumb-sized, on the screen and outside the picture (%s)" % (action, place))
    expect(not page.eval("document.getElementById('turn-hint').hidden"), "held upright, the page hints to turn the phone")

    def centre(action):
        p = places[action]
        return {"x": (p[0] + p[2]) / 2, "y": (p[1] + p[3]) / 2, "id": list(TOUCH_ACTIONS).index(action)}
    fingers = [centre("thrust"), centre("turn left")]
    page.call("Input.dispatchTouchEvent", type="touchStart", touchPoints=fingers)
    try:
        both = wait_keys(page, ["z", "comma"], 20)
        steps = page.eval("vantor.steps")
        page.wait_for("vantor.steps > %d" % (steps + 30), 20, "steps with both held")
    finally:
        page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    expect(sorted(both) == ["comma", "z"], "two fingers hold thrust and turn left at once (%s)" % both)
    expect(page.eval("document.activeElement === document.querySelector('canvas')"),
          "touching the controls leaves the focus on the picture")
    page.wait_for("vantor.steps > %d" % (page.eval("vantor.steps") + 10), 20, "steps after the fingers are lifted")
    recording = end_and_replay(page, lambda: key(page, "esc"), native, expect, "two fingers on thrust and turn left")
    lines = [line.split()[2:] for line in recording.splitlines() if re.match(r"^\d+ \d+ ", line)]
    expect(any({"z", "comma"} <= set(line) for line in lines) and lines[-1] == ["esc"],
          "the fingers held thrust and the turn during the same steps, then let go")


def pad_tests(page, url, expect, native):
    """A pad plugged in while the game runs: the stick and buttons fly, fire
    and end the game with the desktop game's mapping; unplugged, it lets go."""
    page.call("Page.addScriptToEvaluateOnNewDocument", source=PADS)
    page.navigate(url)
    page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120, "the game for the pad")

    def pad(buttons=(), lean=0.0):
        page.eval("(() => { const p = testPad(); for (const b of %s) p.buttons[b] = {pressed: true, value: 1};"
                  "p.axes[0] = %r; testPads = [p]; })(), 0" % (list(buttons), lean))

    for buttons, lean, keys, what in (((0,), -0.8, ["z", "comma"], "south and the stick leaning left"),
                                      ((15, 1), 0.0, ["period", "x"], "the d-pad's right and east"),
                                      ((14, 2), 0.3, ["comma", "x"], "the d-pad's left and west, the stick short of half way"),
                                      ((), 0.6, ["period"], "the stick leaning right past half way")):
        pad(buttons, lean)
        last = wait_keys(page, keys, 20)
        expect(sorted(last) == sorted(keys), "pad: %s press %s (the recording's last keys %s)" % (what, keys, last))
    pad((0,))
    wait_keys(page, ["z"], 20)
    page.eval("testPads = [], 0")
    expect(wait_keys(page, [], 20) == [], "an unplugged pad lets go of what it held")
    end_and_replay(page, lambda: pad((8,)), native, expect, "Back ends the game as Esc does")


def script_lines(text):
    """The key lines of a key script, its comments left out."""
    return [line for line in text.splitlines() if re.match(r"^\d+ \d+ ", line)]


def share_tests(page, url, work, expect, native, key):
    """Runs to share, after a game that ended: the saved recording, the same
    run watched from a file with the player's keys ignored, a link that
    carries a run, and links the page refuses."""
    page.eval("testPads = [], 0")  # the pad of the game before lets go
    page.call("Page.setDownloadBehavior", behavior="allow", downloadPath=work)
    page.eval("document.getElementById('save-recording').click(), 0")
    saved_path = os.path.join(work, "vantor-recording.keys")
    end = time.monotonic() + 20
    while not os.path.exists(saved_path) and time.monotonic() < end:
        time.sleep(0.05)
    saved = open(saved_path).read() if os.path.exists(saved_path) else ""
    steps = int(re.search(r"^# (\d+) steps$", saved, re.M).group(1)) if saved else 0
    frame, shown = native(saved, steps) if saved else (None, b"")
    expect(saved and saved == page.eval("vantor.recording()") and frame == shown,
          "Save recording downloads the game's key script, which vantor-replay plays to the page's last picture")

    # Watched from a file: the run as recorded, whatever the player presses
    # meanwhile (X held throughout), to the same last picture.
    doc = page.call("DOM.getDocument")
    node = page.call("DOM.querySelector", nodeId=doc["root"]["nodeId"], selector="#watch-file")
    page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[saved_path])
    page.wait_for("vantor.watching() && vantor.watching().step > 0", 30, "the recording watched")
    expect("Watching the recording vantor-recording.keys" in page.eval("document.getElementById('status').textContent"),
          "the status line says a recording is being watched")
    key(page, "x", True)
    try:
        page.wait_for("vantor.state === 'ended'", 60, "the watched recording's end")
    finally:
        key(page, "x", False)
    watched = page.eval("vantor.recording()")
    frame, shown = native(saved, steps)
    status = page.eval("document.getElementById('status').textContent")
    expect(script_lines(watched) == script_lines(saved) and frame == shown,
          "a watched recording plays the recorded run to its picture, the player's X ignored")
    expect("ended at its last step, %d" % steps in status, "the page says the recording has ended: %r" % status)

    # A link carrying a run without an end: watched to its last step, then
    # the keys are the player's again.
    run = "1 90 z period\n120 150 x\n# 200 steps\n"
    link = page.eval("vantor.shareLink(%r)" % run)
    expect(link.startswith(url + "#run=z") and len(link) < 200, "a link carries the run compressed: %s" % link)
    page.navigate("about:blank")
    page.navigate(link)
    page.wait_for("vantor.watching() && vantor.watching().step >= 200", 60, "the link's run to its last step")
    status = page.eval("document.getElementById('status').textContent")
    expect("has ended at its last step, 200" in status, "at its last step the page says the link's run has ended: %r"
          % status)
    key(page, "esc", True)
    try:
        page.wait_for("vantor.state === 'ended'", 20, "Esc after the link's run")
    finally:
        key(page, "esc", False)
    watched = page.eval("vantor.recording()")
    n = int(re.search(r"^# (\d+) steps$", watched, re.M).group(1))
    frame, shown = native(watched, n)
    expect(script_lines(watched)[:2] == ["1 90 z period", "120 150 x"] and frame == shown,
          "a link plays the run it carries, and the player's Esc after it ends the game (%s)" % script_lines(watched))

    # The Share link button: the link of the game's recording, in its box.
    page.eval("document.getElementById('share').click(), 0")
    page.wait_for("!document.getElementById('share-link').hidden", 20, "the link's box")
    expect(page.eval("document.getElementById('share-link').value") == page.eval("vantor.shareLink()"),
          "Share link shows the link of the game's recording")
    # A recording the game refuses, dropped on the page: the page says why
    # beside the sharing controls, and the game goes on.
    before = page.eval("document.getElementById('share-says').textContent")
    page.eval("(() => { const t = new DataTransfer(); t.items.add(new File(['1 2 jump\\n'], 'bad.keys'));"
              "document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: t, bubbles: true, cancelable: true})); })(), 0")
    said = page.wait_for("(() => { const w = document.getElementById('share-says');"
                         "return !w.hidden && w.textContent !== %r && w.textContent; })()" % before,
                         20, "new words on the dropped recording")
    expect("unknown key 'jump'" in said and page.eval("vantor.watching()") is None,
          "a dropped recording the game refuses is not watched, and the page says why: %r" % said)

    # Links the page refuses: it says why and plays a normal game.
    refused = (("damaged", url + "#run=zAAAAgarbage", "does not unpack"),
               ("not base64url", url + "#run=z$$$$", "characters"),
               ("oversized", url + "#run=z" + "A" * 40000, "longer than"),
               ("a bad key script", url + "#run=t" + "MSAyIGp1bXAK", "unknown key 'jump'"))
    for what, bad, words in refused:
        page.navigate("about:blank")
        page.navigate(bad)
        page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the game after a %s link" % what)
        status = page.eval("document.getElementById('status').textContent")
        keys = None
        key(page, "z", True)
        try:
            keys = wait_keys(page, ["z"], 20)
        finally:
            key(page, "z", False)
        expect(words in status and page.eval("vantor.watching()") is None and keys == ["z"],
              "a link refused (%s): the status line says why (%r) and the game is the player's" % (what, status))


def offline_tests(site_folder, expect):
    """The site's service worker: a site file changed on the server is
    served at the next visit, and with the server stopped a reload plays,
    the changed file among those served from the cache. A level's proven
    run is not cached at the install but once fetched, and offline only a
    run fetched before is had."""
    with tempfile.TemporaryDirectory(prefix="vantor-offline-") as copy:
        shutil.copytree(site_folder, copy, dirs_exist_ok=True, symlinks=False)
        with Site(copy) as site, Browser() as browser:
            page = browser.open(site.url + "index.html")
            page.wait_for("vantor.state === 'playing'", 120, "the first visit's map")
            expect(page.eval("navigator.serviceWorker.ready.then(() => vantor.offline)", timeout=60) == "ready",
                  "the first visit installs the site's service worker")
            index = os.path.join(copy, "index.html")
            with open(index) as f:
                text = f.read()
            with open(index + ".tmp", "w") as f:
                f.write(text.replace("<title>Vantor</title>", "<title>Vantor</title><meta name=\"site-mark\" content=\"2\">"))
            os.replace(index + ".tmp", index)
            mark = "(document.querySelector('meta[name=site-mark]') || {}).content || null"
            page.navigate(site.url + "index.html")
            page.wait_for("vantor.state === 'playing'", 60, "the second visit")
            expect(page.eval("navigator.serviceWorker.controller !== null") and page.eval(mark) == "2",
                  "a site file changed after the first visit is served at the next visit, through the worker")
            cached_runs = ("caches.open('vantor-site').then((c) => c.keys()).then((k) => k.map((r) => "
                           "new URL(r.url).pathname).filter((p) => p.includes('/runs/')).map((p) => "
                           "p.slice(p.indexOf('/runs/'))))")
            with open(os.path.join(copy, "runs", "01.keys")) as f:
                run = f.read()
            installed = page.eval(cached_runs)
            fetched = page.eval("fetch('runs/01.keys').then((r) => r.text())")
            expect(installed == [] and fetched == run and page.eval(cached_runs) == ["/runs/01.keys"],
                   "the worker caches no proven run at its install (%r) and a run once fetched (%r)"
                   % (installed, page.eval(cached_runs)))
            site.stop()
            page.navigate(site.url + "index.html")
            page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the game with the server stopped")
            expect(page.eval(mark) == "2" and page.eval("vantor.storage") == "kept",
                  "with the server stopped a reload plays: the site's changed files from the cache, the map "
                  "from storage")
            offline = page.eval("Promise.all(['runs/01.keys', 'runs/02.keys'].map((n) => fetch(n).then("
                                "(r) => r.ok ? r.text() : 'answered ' + r.status, () => 'failed')))")
            expect(offline == [run, "failed"], "with the server stopped, the run fetched before is served from "
                   "the cache and another one fails: %r" % [o[:60] for o in offline])


def file_page_tests(site_folder, expect):
    """Opened from disk, the page says in its own words that it must be served."""
    with Browser() as browser:
        page = browser.open("file://" + os.path.abspath(os.path.join(site_folder, "index.html")))
        page.wait_for("vantor.state === 'failed'", 20, "the page opened from disk")
        said = page.eval("document.getElementById('status').textContent")
        expect("must be served" in said and "make web-serve" in said and "static server" in said,
              "opened from disk, the page says it must be served and how: %r" % said)
