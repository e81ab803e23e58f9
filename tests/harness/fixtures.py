"""The map fixture the window tests play (striped rock at the map's origin,
one ship, nothing else), the map file's layout it needs, the key script
--play is shown, the creation failure texts the games may give, the
recordings the games write, and a file's digest."""
import hashlib
import os
import random
import re
import struct

from harness.checks import check


MAP_SIZE = 10000


PATTERN_W, PATTERN_H = 400, 1200  # the striped block at the map's origin


SHIPS_AT, FILE_BYTES = 100000000, 100080812


def bands(rng, length):
    """Irregular stripes: runs of 3 to 24 cells, alternately 0 and 1."""
    out, value = [], rng.randint(0, 1)
    while len(out) < length:
        out += [value] * rng.randint(3, 24)
        value ^= 1
    return out[:length]


def make_fixture(folder, name=os.path.join("map", "0.map")):
    """Writes folder/name (map/0.map by default): rock where the row stripe XOR the column stripe
    is 1 inside the block x < 400, y < 1200, open elsewhere; ship 1 as a reset
    leaves it, no vantors, no bullets. Returns the stripes (rows, cols)."""
    rng = random.Random(20261231)
    rows, cols = bands(rng, PATTERN_H), bands(rng, PATTERN_W)
    os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        for y in range(PATTERN_H):
            f.seek(y * MAP_SIZE)
            f.write(bytes(rows[y] ^ c for c in cols))
        f.seek(SHIPS_AT + 40)  # ship 1: active, id 1, at (300, 300), hp 10 of 10
        f.write(struct.pack("<ii3f3f2f", 1, 1, 300.0, 300.0, 0.0, 0.0, 0.0, 0.0, 10.0, 10.0))
        f.seek(SHIPS_AT + 800)
        f.write(struct.pack("<i", 1))
        f.truncate(FILE_BYTES)
    return rows, cols


PLAYED = ("# vantor 1.0.0: the keys of each frame step of a game on map/0.map\n"
          "1 40 z\n41 70 comma x\n71 100 z period\n# 150 steps\n")


CREATION_TEXTS = {
    "Failed To Register The Window Class.",
    "Window Creation Error.",
    "Can't Create A GL Device Context.",
    "Can't Find A Suitable PixelFormat.",
    "Can't Set The PixelFormat.",
    "Can't Create A GL Rendering Context.",
    "Can't Activate The GL Rendering Context.",
    "Initialization Failed.",
}


def recorded_steps(path):
    """The steps of a recording, from its last line."""
    with open(path) as f:
        last = f.read().splitlines()[-1]
    m = re.match(r"# (\d+) steps$", last)
    check(m is not None, "the recording's last line: %r" % last)
    return int(m.group(1))


def leftovers(folder, name):
    return [n for n in os.listdir(folder) if n.startswith("." + name + ".tmp-")]


def sha256_file(path):
    """The SHA-256 of a file's bytes, in hex."""
    digest = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()
