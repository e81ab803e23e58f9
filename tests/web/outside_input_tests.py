"""What strangers give the page, as browser_test.py drives it: a keys text
past the desktop game's 64 KiB, a recording's "# N steps" line the desktop
game would not take, a dropped file far larger than a map, a replay's key
script left behind in the page's files, and random links (random bytes,
cut and changed real ones) fed to the page's link decoder, whose every
decoded script the game must read as vantor-replay reads it."""
import base64
import json
import os
import random
import re
import subprocess
import zlib

from harness.fixtures import FILE_BYTES

KEYS_REFUSED = "keys: larger than 64 KiB; the keys stay as they are"  # the desktop game's words (common/settings.cpp)
# The keys fire may be on in these tests: label and place of each, and its name.
FIRE_CANDIDATES = ((";", "Semicolon", "semicolon"), ("x", "KeyX", "x"), ("s", "KeyS", "s"))


def fire_key(page):
    """The first of FIRE_CANDIDATES that fires, or '?': each tapped on the
    canvas, and the step after the tap read x, fire's game key, or did not
    (the recording has the keys each step read)."""
    def runs():
        return re.findall(r"^\d+ \d+ (.*)$", page.eval("vantor.recording()"), re.M)
    for label, code, name in FIRE_CANDIDATES:
        before, s0 = len(runs()), page.eval("vantor.steps")
        page.eval("(() => { const c = document.querySelector('canvas'); for (const type of ['keydown', 'keyup'])"
                  "c.dispatchEvent(new KeyboardEvent(type, {key: %r, code: %r, bubbles: true})); })(), 0"
                  % (label, code))
        page.wait_for("vantor.steps > %d" % s0, 20, "the step after a tap")
        if "x" in {k for run in runs()[before:] for k in run.split()}:
            return name
    return "?"


def keys_limit_tests(page, url, expect):
    """A keys text over 64 KiB is refused whole, in the settings panel and at
    a later visit, where one of exactly 64 KiB is taken; the bytes count as
    the file's (UTF-8)."""
    page.navigate(url)
    page.wait_for("vantor.state === 'playing' && typeof Module._page_apply_keys === 'function'", 60, "the game")

    def text_of(size, line="fire = semicolon\n"):
        """A comment, then line, size bytes in all."""
        return "#" + "x" * (size - len(line) - 2) + "\n" + line

    def apply(text):
        page.eval("keysText.value = %r; document.getElementById('keys-apply').click(), 0" % text)
        return page.eval("document.getElementById('keys-problems').textContent"), fire_key(page)

    kept_before = page.eval("localStorage.getItem('vantor.keys')")
    cases = (
        # Cut at 65,536 bytes this line was "fire = s": fire on S.
        ("65,545 bytes, the last line past 64 KiB", text_of(65545), (KEYS_REFUSED, "x"), False),
        ("65,537 bytes in two-byte letters", "#" + "\u00e9" * 32759 + "\nfire = semicolon\n", (KEYS_REFUSED, "x"), False),
        ("exactly 64 KiB", text_of(65536), ("", "semicolon"), True),
    )
    for what, text, want, kept in cases:
        got = apply(text)
        stored = page.eval("localStorage.getItem('vantor.keys')")
        expect(got == want and (stored == text) == kept and (kept or stored == kept_before),
              "a keys text of %s: problems and fire's key %s (want %s), %s" % (what, got, want,
                                                                                "kept" if kept else "not kept"))
    # One stored by other means, larger: refused at the next visit, the defaults in play.
    page.eval("localStorage.setItem('vantor.keys', %r), 0" % text_of(70000))
    page.navigate(url)
    page.wait_for("vantor.state === 'playing' && typeof Module._page_apply_keys === 'function'", 60, "the game")
    got = (page.eval("document.getElementById('keys-problems').textContent"), fire_key(page))
    expect(got == (KEYS_REFUSED + "\n", "x"), "a stored keys text over 64 KiB is refused at the start: %r" % (got,))
    page.eval("localStorage.removeItem('vantor.keys'); keysText.value = ''; document.getElementById('keys-apply').click(), 0")


# Recordings and the steps vantor --play watches of each (common/watch.cpp):
# its last line "# N steps" with N from 0 to 2147483647, else its last held step.
STEPS_LINES = (
    ("1 30 z\n# 99999999999999999999 steps\n", 30),
    ("1 30 z\n# 2147483648 steps\n", 30),
    ("1 30 z\n# -5 steps\n", 30),
    ("1 30 z\n# 50 steps\n", 50),
    ("1 30 z\n# 10 steps\n", 10),  # fewer than the keys hold: the line stands
    ("1 30 z\n# 50 steps\r\n", 50),  # a line end of Windows counts as one
    ("1 30 z\n# 50 steps\n1 2 x\n", 30),  # not the last line
    ("1 30 z\n# 50 steps\n\n\n", 50),
    ("# 40 steps\n", 40),
    ("1 30 z\n", 30),
    ("", 0),
)


def steps_line_tests(page, url, expect):
    """The steps a watched recording runs, as vantor --play counts them; a link
    whose steps line the desktop game ignores is watched for its held steps."""
    page.eval("0")
    got = [page.eval("readRecording(%r).steps" % text) for text, _ in STEPS_LINES]
    want = [steps for _, steps in STEPS_LINES]
    expect(got == want, "the steps of watched recordings are --play's: %s, want %s" % (got, want))
    link = page.eval("vantor.shareLink(%r)" % STEPS_LINES[0][0])
    page.navigate("about:blank")
    page.navigate(link)
    page.wait_for("vantor.watching() && vantor.watching().step >= 30", 60, "the link's run to its last step")
    status = page.eval("document.getElementById('status').textContent")
    expect(page.eval("vantor.watching().last") == 30 and "has ended at its last step, 30" in status,
          "a link ending '# 99999999999999999999 steps' is watched for its 30 held steps: %r" % status)


def large_file_tests(page, url, work, expect, default_map, wait_loading):
    """A chosen map file of 3 GB (sparse), a whole map at its front: only a
    map's bytes are read, the game plays them, the page says how many are
    never read (the page read it whole before, and the game was told it could
    not be read). The same file as a recording is refused unread."""
    big = os.path.join(work, "big.map")
    with open(default_map, "rb") as src, open(big, "wb") as dst:
        dst.write(src.read())
    size = 3 * 10 ** 9
    os.truncate(big, size)
    page.navigate(url)
    page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 60, "the game")
    doc = page.call("DOM.getDocument")
    node = page.call("DOM.querySelector", nodeId=doc["root"]["nodeId"], selector="#file")
    page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[big])
    page.wait_for("vantor.loadedMap === 'big.map'", 60, "the large map read")
    expect(wait_loading(), "a 3 GB map file, a whole map at its front, plays as that map")
    unread = "{:,}".format(size - FILE_BYTES)
    note = page.eval("document.getElementById('storage').textContent")
    expect(page.eval("FS.stat('/loaded.map').size") == FILE_BYTES and
          "its %s bytes after the map are never read" % unread in note,
          "of a 3 GB map file only a map's bytes are read, the rest named: %r" % note)
    # The same file as a recording to watch: refused unread, its size named
    # as vantor-replay names it.
    keys = os.path.join(work, "big.keys")
    os.rename(big, keys)
    node = page.call("DOM.querySelector", nodeId=doc["root"]["nodeId"], selector="#watch-file")
    page.call("DOM.setFileInputFiles", nodeId=node["nodeId"], files=[keys])
    said = page.wait_for("(() => { const w = document.getElementById('share-says'); return !w.hidden && w.textContent; })()",
                         30, "the words on the large recording")
    expect(said == "The recording big.keys cannot be watched: big.keys is larger than 64 MiB (%d bytes)." % size and
          page.eval("vantor.watching()") is None, "a 3 GB recording file is refused unread: %r" % said)
    os.remove(keys)


def replay_files_tests(page, expect):
    """A replay's key script (up to 64 MiB) is not left in the page's files after it."""
    page.eval("vantor.replay({keys: '1 5 z\\n'.repeat(1000), frames: 1})")
    expect(not page.eval("FS.analyzePath('/replay.keys').exists"), "a replay's key script is not kept after it")


def _b64(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def _deflate(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


KEY_WORDS = ["z", "x", "comma", "period", "f2", "esc", "jump", "#", "steps", "# 5 steps", "\t", "\r", "\0",
             "0", "1", "2147483647", "2147483648", "-1", "99999999999999999999", "\u00e9", "\xff"]


def random_links(rng, real, count):
    """Fragments after "#run=" for the decoder: cut and changed real ones (both
    kinds), random bytes of either kind, random key-script-like texts packed,
    and characters no link has."""
    alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
    packed = ["z" + _b64(_deflate(real)), "t" + _b64(real)]
    links = list(packed)
    while len(links) < count:
        kind = rng.randrange(7)
        base = rng.choice(packed)
        if kind == 0:
            links.append(base[:rng.randrange(len(base))])
        elif kind in (1, 2):
            chars = list(base)
            for _ in range(rng.randint(1, 4)):
                at = rng.randrange(1, len(chars))
                chars[at] = rng.choice(alphabet) if kind == 1 else chr(rng.randrange(32, 0x3000))
            links.append("".join(chars))
        elif kind == 3:
            data = bytes(rng.randrange(256) for _ in range(rng.randrange(200)))
            links.append(rng.choice("tz") + _b64(data))
        elif kind == 4:
            words = [rng.choice(KEY_WORDS) for _ in range(rng.randrange(40))]
            text = "".join(w + rng.choice((" ", " ", "\n")) for w in words).encode("utf-8", "surrogatepass")
            links.append(rng.choice(("z" + _b64(_deflate(text)), "t" + _b64(text))))
        elif kind == 5:
            links.append(rng.choice("tzq") + "".join(rng.choice(alphabet + "=+/$%") for _ in range(rng.randrange(60))))
        else:
            links.append("z" + _b64(_deflate(bytes((1 << 20) + rng.randrange(1, 1 << 20)))))  # unpacks past the limit
    return links


def link_fuzz_tests(page, tools, work, expect, default_map, replay_in_page, native_frame):
    """Random links to the page's decoder: none throws past it, none hangs it,
    each refused with words; every script decoded is read by the game as
    vantor-replay reads it (taken or refused alike, in the same words), and
    one taken plays as vantor-replay plays it."""
    seed = int(os.environ.get("VANTOR_FUZZ_SEED", "29"))
    rng = random.Random(seed)
    real = b"# vantor 1: a game on map/0.map\n1 90 z period\n120 150 x\n# 200 steps\n"
    links = random_links(rng, real, 400)
    results = page.eval("""(async (links) => {
        const uncaught = [];
        const onError = (e) => uncaught.push(String(e.message || e.reason));
        window.addEventListener('error', onError);
        window.addEventListener('unhandledrejection', onError);
        const out = [];
        for (const link of links) {
            const hang = new Promise((resolve) => setTimeout(() => resolve({hang: true}), 5000));
            const decoded = recordingOfLink(link).then(
                (text) => ({text, read: readRecording(text)}),
                (e) => ({refused: e instanceof Error ? e.message : 'not an Error: ' + String(e)}));
            out.push(await Promise.race([decoded, hang]));
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
        window.removeEventListener('error', onError);
        window.removeEventListener('unhandledrejection', onError);
        return {out, uncaught};
    })(%s)""" % json.dumps(links), timeout=120)
    out, uncaught = results["out"], results["uncaught"]
    hung = [links[k][:60] for k, r in enumerate(out) if r.get("hang")]
    unworded = [(links[k][:60], r["refused"]) for k, r in enumerate(out)
                if "refused" in r and (not r["refused"] or r["refused"].startswith("not an Error"))]
    decoded = [r for r in out if "text" in r]
    expect(not uncaught and not hung and not unworded and len(decoded) > 20 and len(decoded) < len(out),
          "%d random links (seed %d) to the decoder: %d decoded, none thrown past it %s, none hung %s, "
          "every refusal in words %s" % (len(links), seed, len(decoded), uncaught, hung, unworded))
    # The game's verdict on each distinct decoded script, beside vantor-replay's.
    differ, taken = [], []
    script = os.path.join(work, "fuzzed.keys")
    for r in {r["text"]: r for r in decoded}.values():
        with open(script, "wb") as f:
            f.write(r["text"].encode("utf-8", "surrogatepass"))
        native = subprocess.run([tools["replay"], "--keys", script, "--frames", "0"], capture_output=True)
        said = native.stderr.decode("utf-8", "replace").strip()
        fault = r["read"].get("fault")
        if native.returncode == 2:
            same = fault is not None and said == "vantor-replay: " + fault.replace("/watch.keys", script)
        else:
            same = fault is None and r["read"]["steps"] >= 0
            if same:
                taken.append(r)
        if not same:
            differ.append((r["text"][:80], fault, native.returncode, said[:120]))
    expect(not differ and taken, "the game reads every decoded script as vantor-replay does (%d taken): %s"
          % (len(taken), differ[:3]))
    # One taken with held keys, replayed in the page and by vantor-replay.
    held = [r for r in taken if any(c.isalpha() for c in r["text"])] or taken
    if held:
        text, frames = held[0]["text"], max(1, min(held[0]["read"]["steps"], 120))
        expect(replay_in_page(text, frames) == native_frame(text, frames),
              "a fuzzed link's script plays in the page as vantor-replay plays it (%d steps)" % frames)
