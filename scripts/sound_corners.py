#!/usr/bin/python3
"""Writes game/sound_corners.cpp: the tables that round the corners of the
game's oscillators (what a jump, and a bend, of the naive wave lacks against
the same wave with its harmonics above the output's band taken away).

The kernel is a Blackman-windowed sinc of CORNER_HALF samples each side,
cut off at CUTOFF of the sample rate: at 48 kHz within 0.03 dB to 8 kHz,
-1.5 dB at 16 kHz, and down by more than 75 dB from 40 kHz on, so that the
harmonics which would fold back below 8 kHz are gone. Each table holds, for every whole sample from the
corner and CORNER_POINTS + 1 points across it, the residual in Q16: of the
band-limited step minus the step (a jump of 1), and of the band-limited ramp
minus the ramp (a bend of slope 1 a sample). Run from the tree's top:
scripts/sound_corners.py > game/sound_corners.cpp; with --check FILE it
writes nothing and fails unless FILE holds exactly what it would write."""
import math
import sys

CORNER_HALF = 4
CORNER_POINTS = 32
CUTOFF = 0.45
FINE = 256  # integration steps between two table points


def kernel(t):
    if abs(t) >= CORNER_HALF:
        return 0.0
    x = 2.0 * CUTOFF * t
    sinc = 1.0 if t == 0 else math.sin(math.pi * x) / (math.pi * x)
    w = t / CORNER_HALF
    window = 0.42 + 0.5 * math.cos(math.pi * w) + 0.08 * math.cos(2.0 * math.pi * w)
    return 2.0 * CUTOFF * sinc * window


def tables():
    steps = 2 * CORNER_HALF * CORNER_POINTS * FINE
    dt = 1.0 / (CORNER_POINTS * FINE)
    h = [kernel(-CORNER_HALF + k * dt) for k in range(steps + 1)]
    area = sum((h[k] + h[k + 1]) * 0.5 * dt for k in range(steps))
    h = [v / area for v in h]
    step, ramp = [0.0], [0.0]  # the band-limited step and ramp from -CORNER_HALF
    for k in range(steps):
        step.append(step[-1] + (h[k] + h[k + 1]) * 0.5 * dt)
        ramp.append(ramp[-1] + (step[k] + step[k + 1]) * 0.5 * dt)
    jump, bend = [], []
    for seg in range(2 * CORNER_HALF):
        row_jump, row_bend = [], []
        for p in range(CORNER_POINTS + 1):
            k = (seg * CORNER_POINTS + p) * FINE
            t = -CORNER_HALF + k * dt
            after = seg >= CORNER_HALF  # the segment's own side of the corner, its end points included
            row_jump.append(round((step[k] - (1.0 if after else 0.0)) * 65536))
            row_bend.append(round((ramp[k] - (t if after else 0.0)) * 65536))
        jump.append(row_jump)
        bend.append(row_bend)
    return jump, bend


def rows(table):
    """The table by point, each row the samples round the corner."""
    out = []
    for p in range(CORNER_POINTS + 1):
        out.append("    {" + ", ".join(str(row[p]) for row in table) + "},")
    return "\n".join(out)


def source():
    """The text of game/sound_corners.cpp."""
    jump, bend = tables()
    return "\n".join([
        "// The corner tables of the game's oscillators, written by scripts/sound_corners.py",
        "// (its note says how they are made): the residual of a band-limited jump and of",
        "// a band-limited bend, in Q16, at each point across a sample, for each whole sample",
        "// either side of the corner.",
        '#include "game/sound_corners.h"',
        "",
        "const int32_t corner_jump[corner_points + 1][2 * corner_half] = {",
        rows(jump),
        "};",
        "",
        "const int32_t corner_bend[corner_points + 1][2 * corner_half] = {",
        rows(bend),
        "};",
        ""])


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--check":
        with open(sys.argv[2], encoding="ascii") as f:
            if f.read() != source():
                sys.exit("%s is not what scripts/sound_corners.py writes: run it again" % sys.argv[2])
        return
    if len(sys.argv) != 1:
        sys.exit("usage: scripts/sound_corners.py [--check FILE]")
    sys.stdout.write(source())


main()
