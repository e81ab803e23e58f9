"""The player's best time in the page: a game won in the browser tests' build
of the page (its call that takes every vantor and enemy base out of play) is
kept in the page's storage under the map's digest and shown in the controls'
panel at the next visit; the page players download has no such call."""
import os
import re
import struct

from cdp import Browser, Site
from harness.pictures import Picture, glyphs, read_panel  # the game's font read back

HOOK = "page_test_destroy_enemies"
BLUE = (0, 0, 255)


def map_digest(path):
    """The best times' digest of a map file: 64-bit FNV-1a over 8-byte
    little-endian words (the tail padded with zeros), each step folding the
    high bits down, then the length; 16 hex digits."""
    mask = (1 << 64) - 1
    data = open(path, "rb").read()
    digest = 14695981039346656037
    for (word,) in struct.iter_unpack("<Q", data + bytes(-len(data) % 8)):
        digest = ((digest ^ word) * 1099511628211) & mask
        digest ^= digest >> 29
    return "%016x" % (((digest ^ len(data)) * 1099511628211) & mask)


def _leb(data, at):
    value = shift = 0
    while True:
        byte = data[at]
        at += 1
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return value, at


def wasm_function_exports(path):
    """The names of the functions a WebAssembly module exports."""
    data = open(path, "rb").read()
    names, at = [], 8
    while at < len(data):
        size, start = _leb(data, at + 1)
        if data[at] == 7:  # the export section
            count, p = _leb(data, start)
            for _ in range(count):
                length, p = _leb(data, p)
                name, kind = data[p:p + length].decode(), data[p + length]
                _, p = _leb(data, p + length + 1)
                if kind == 0:
                    names.append(name)
        at = start + size
    return names


def page_exports(folder):
    """The page's calls into its WebAssembly module by the names its
    JavaScript gives them, and the module's function exports that it names
    none (the release build's exports are renamed to a letter or two)."""
    js = open(os.path.join(folder, "vantor.js")).read()
    named = {short: name for name, short in re.findall(r'Module\["(\w+)"\]=Module\["asm"\]\["(\w+)"\]', js)}
    exports = wasm_function_exports(os.path.join(folder, "vantor.wasm"))
    return {named[e] for e in exports if e in named}, [e for e in exports if e not in named]


def picture(page):
    """The canvas as the game drew it (y up from the bottom-left corner)."""
    rgba = page.canvas_rgba()
    rgb = bytearray(640 * 480 * 3)
    rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    return Picture(640, 480, bytes(rgb))


def line_at(shown, x, y, ink, length):
    """The length characters the game printed at (x, y) in ink ("?" for a
    cell that holds no character of its font in that ink)."""
    font = glyphs()

    def cell(left):
        return font.get(tuple(sum(0x80 >> j for j in range(8) if shown.at(left + j, y - r) == ink)
                              for r in range(1, 13)), "?")
    return "".join(cell(x + 8 * k) for k in range(length))


def run(site_folder, test_folder, default_map, work, expect, after_steps):
    """A game won on the default map in the tests' build, the best time in
    storage, then in the controls' panel of a later visit of the same profile."""
    real, real_unnamed = page_exports(site_folder)
    test, test_unnamed = page_exports(test_folder)
    expect("_page_show_controls" in real and "_" + HOOK not in real and not real_unnamed,
          "the players' page exports the tests' call, or a function its JavaScript names none: %s %s"
          % (sorted(real), real_unnamed))
    expect(test - real == {"_" + HOOK}, "the tests' build adds more or less than its call: %s" % sorted(test - real))
    digest = map_digest(default_map)
    profile = os.path.join(work, "best-time-profile")
    with Site(test_folder) as site:
        with Browser(profile=profile) as browser:
            page = browser.open(site.url + "index.html")
            page.wait_for("vantor.state === 'playing'", 120, "the default map in the tests' page")
            page.eval(after_steps)
            expect(page.eval("localStorage.getItem('vantor.best-times')") is None,
                  "a new profile's page holds best times")
            # Long enough a game for a time of a few seconds.
            page.wait_for("vantor.steps > 150", 20, "the tests' page's steps")
            before = page.eval("Module._%s(), vantor.steps" % HOOK)
            page.wait_for("localStorage.getItem('vantor.best-times') !== null", 20, "the best time kept")
            page.eval("afterSteps(2)")
            words = ((405, "Congratulations"), (390, "all vantors and bases"), (375, "have been destroyed!"))
            won_picture = picture(page)
            shown = [line_at(won_picture, 100, y, BLUE, len(text)) for y, text in words]
            expect(shown == [text for _, text in words], "the win's words: %s" % shown)
            kept = page.eval("localStorage.getItem('vantor.best-times')")
            won = before + 1  # the step after the call is the game's last
            expect(re.findall(r"^([0-9a-f]{16}) (\d+)$", kept or "", re.M) == [(digest, str(won))],
                  "the stored best times are not the default map's %s with the %d steps of the win: %r"
                  % (digest, won, kept))
        with Browser(profile=profile) as browser:
            page = browser.open(site.url + "index.html")
            page.wait_for("vantor.state === 'playing'", 60, "the default map at the next visit")
            page.eval(after_steps)
            page.eval("document.getElementById('controls').click(), 0")
            page.eval("afterSteps(2)")
            shown = read_panel(picture(page), 14)
            best = "%d:%02d" % (won // 3600, won // 60 % 60)
            expect(shown[0] == "Keys" and shown[13] == "Best time on this map " + best,
                  "the next visit's controls' panel for a best time of %s: %s" % (best, shown[12:]))
            expect(page.eval("localStorage.getItem('vantor.best-times')") == kept,
                  "the next visit rewrote the best times")


KEPT = "localStorage.getItem('vantor.best-times')"


def win(page, at_steps):
    """The game won at about at_steps steps of the tab's visit: the time kept
    (or why not), and the tab's own time (its game's store file)."""
    page.wait_for("vantor.steps > %d" % at_steps, 60, "the tab's steps before its win")
    page.eval("vantor.bestTimes = null, Module._%s(), 0" % HOOK)
    page.wait_for("vantor.bestTimes !== null", 20, "the win's best time")
    why = page.eval("vantor.bestTimes")
    own = re.findall(r"^[0-9a-f]{16} (\d+)$", page.eval("FS.readFile('/best-times', {encoding: 'utf8'})"), re.M)
    return why, int(own[0]) if own else None


def stored_times(page):
    return [int(t) for t in re.findall(r"^[0-9a-f]{16} (\d+)$", page.eval(KEPT) or "", re.M)]


def tabs_and_storage(test_folder, expect, after_steps):
    """Two tabs of one profile winning at different times keep the faster,
    whichever wins first; a best time the storage cannot keep (full, blocked)
    is said on the page and the console, as the desktop game says it."""
    with Site(test_folder) as site, Browser() as browser:
        url = site.url + "index.html"
        tabs = [browser.open(url)]
        tabs[0].wait_for("vantor.state === 'playing'", 120, "the default map in the first tab")
        tabs.append(browser.open_tab(url))
        # Each order: both tabs' games start before either wins; tab 0 wins
        # about 40 steps into its game and tab 1 about 200, the second to
        # win in a game begun with F2 after the first one's win (its store
        # file read before it).
        for order, what in (((0, 1), "the faster first"), ((1, 0), "the slower first")):
            tabs[0].eval("localStorage.removeItem('vantor.best-times'), 0")
            for k in reversed(order):  # the first to win starts last
                tabs[k].navigate(url)
                tabs[k].wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the tab's game")
                tabs[k].eval(after_steps)
            times = {order[0]: win(tabs[order[0]], 40 if order[0] == 0 else 200)}
            second = tabs[order[1]]
            second.key("F2", "F2", 113, True)
            second.key("F2", "F2", 113, False)
            second.eval("afterSteps(2)")
            times[order[1]] = win(second, second.eval("vantor.steps") + (40 if order[1] == 0 else 200))
            fast, slow = times[0][1], times[1][1]
            expect(times[0][0] == times[1][0] == "" and fast < slow and
                  stored_times(tabs[0]) == stored_times(tabs[1]) == [fast],
                  "two tabs winning in %s (%s and %s steps) keep the faster: %s" % (what, fast, slow,
                                                                                   stored_times(tabs[0])))
        # A full storage: every byte of localStorage taken before the win.
        page = tabs[0]
        page.navigate(url)
        page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the game")
        page.eval(after_steps)
        page.eval("localStorage.clear(); (() => { let n = 0; for (const size of [1 << 20, 1 << 14, 1 << 8, 1])"
                  "for (;;) { try { localStorage.setItem('fill' + n++, 'x'.repeat(size)); } catch (e) { break; } } })(), 0")
        page.events.clear()
        why, own = win(page, page.eval("vantor.steps") + 30)
        full = "the browser's storage for this page is full"
        told(page, expect, why, own, full, "a full storage")
        page.eval("localStorage.clear(), 0")
        # A watched recording's win is not the player's: none kept, as with --play.
        link = page.eval("vantor.shareLink('1 600 z\\n')")
        page.navigate("about:blank")
        page.navigate(link)
        page.wait_for("vantor.watching() && vantor.watching().step > 20", 60, "the link's run")
        page.eval(after_steps)
        page.eval("vantor.bestTimes = null, Module._%s(), afterSteps(5)" % HOOK)
        page.wait_for("vantor.watching().step > 25", 20, "the steps after the win")
        # Nor in the game's own store, which the controls show as the best.
        own = page.eval("FS.readFile('/best-times', {encoding: 'utf8'})")
        expect(re.search(r"^[0-9a-f]{16} \d+$", own, re.M) is None and page.eval(KEPT) is None and
              page.eval("vantor.bestTimes") is None,
              "a watched recording's win keeps no best time: %r, %r" % (own, page.eval(KEPT)))
        # Storage blocked: localStorage throws at every use, as with the site's data blocked.
        blocked = browser.open_tab(url, before_load="Object.defineProperty(window, 'localStorage', {get() {"
                                   "throw new DOMException('Access is denied for this document.', 'SecurityError'); }});")
        blocked.wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the game without storage")
        blocked.eval(after_steps)
        blocked.events.clear()
        why, own = win(blocked, blocked.eval("vantor.steps") + 30)
        told(blocked, expect, why, own, "the browser keeps nothing for this page (Access is denied", "a blocked storage")


def told(page, expect, why, own, words, what):
    """The best time own not kept, said as words on the page and the console."""
    note = page.eval("(() => { const n = document.getElementById('best-note'); return n.hidden ? '' : n.textContent; })()")
    console = [str(a.get("value")) for e in page.events if e.get("method") == "Runtime.consoleAPICalled"
               for a in e["params"]["args"]]
    expect(own and words in (why or "") and note.startswith("The best time was not kept: " + words) and
          any(t.startswith("vantor: the best time was not kept: " + words) for t in console),
          "%s: the best time of %s steps is said not kept, on the page (%r) and the console" % (what, own, note))
