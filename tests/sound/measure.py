"""The game's effects measured as a sound designer would, against their goals.

Every effect is rendered alone, centred, at full level through the game's own
mixer (vantor-sound-render, beside this script), and the first of the ship's
shots that vantor-replay --wav plays for a held fire key must be that render
sample for sample, so that what is measured is what the game plays. Then:

- for every effect its length, peak, loudness (BS.1770 integrated, gated),
  the energy its oscillators fold back below 8 kHz (the effect as the game
  makes it less the same effect made with ideal oscillators, against the
  whole effect; under -40 dB), its DC (under 2 LSB) and its rise over the
  thrust (the most, over the third-octave bands it is heard in, those within
  20 dB of its loudest, that its band level stands above the held
  thrust's; at least 12 dB);
- the thrust held for a minute repeats no stretch of itself exactly;
- consecutive ship's shots differ by 1 to 4 % in pitch and by at most 1.5 dB;
- at --volume 10 no sample vanishes that is not below half an LSB;
- a distant effect heard anywhere across the view is within 0.5 dB of the
  centre in total, and moving off the view it never drops more than 1 dB
  between two places 4 cells apart (while it is within 40 dB of the centre);
- a stolen voice fades out over at least 16 samples instead of being cut,
  its last sample heard at least 18 dB under its level before.

  measure.py --render PATH --replay PATH [--report]

prints the table and every check; the exit status is 1 when a goal is missed
(0 with --report, which only prints)."""
import argparse
import json
import os
import subprocess
import sys
import tempfile

import numpy as np
from scipy import signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from harness.fixtures import make_fixture  # noqa: E402

RATE = 48000
STEP = 800  # frames a step

# The goals.
FOLDED_MOST = -40.0      # dB below 8 kHz against the whole effect
DC_MOST = 2.0            # LSB
RISE_LEAST = 12.0        # dB over the thrust in a third-octave band
LOUD_BANDS = 20.0        # dB under its loudest band: the bands an effect is heard in
PITCH_RANGE = (1.0, 4.0)  # % between consecutive shots
LEVEL_MOST = 1.5         # dB between consecutive shots
PAN_MOST = 0.5           # dB from the centre, in total, anywhere across the view
FALL_STEP_MOST = 1.0     # dB between two places 4 cells apart off the view
FALL_FLOOR = -40.0       # dB from the centre: quieter places are not judged
FADE_LEAST = 16          # samples the stolen voice goes on for after the steal
FADE_END_MOST = -18.0    # dB of its last sample against its level before

failures = []


def goal(ok, message):
    """Notes a missed goal; returns ok for the table's mark."""
    if not ok:
        failures.append(message)
    return ok


def mark(ok):
    return "ok" if ok else "MISSED"


def load(path):
    """A raw render: frames x 2 (left, right), as float."""
    return np.fromfile(path, dtype="<i2").reshape(-1, 2).astype(np.float64)


def db(power):
    return 10 * np.log10(power) if power > 0 else float("-inf")


def k_weighted(x):
    """BS.1770's K-weighting at 48 kHz: the head's shelf, then the high-pass."""
    y = signal.lfilter([1.53512485958697, -2.69169618940638, 1.19839281085285],
                       [1.0, -1.69065929318241, 0.73248077421585], x, axis=0)
    return signal.lfilter([1.0, -2.0, 1.0], [1.0, -1.99004745483398, 0.99007225036621], y, axis=0)


def loudness(x):
    """BS.1770 integrated loudness in LUFS of x (full scale 32768): 400 ms
    blocks a quarter apart, gated at -70 LUFS and 10 LU under the first
    mean. An effect shorter than a block is measured in one block of 400 ms,
    the rest silence."""
    block, hop = RATE * 4 // 10, RATE // 10
    if len(x) < block:
        x = np.vstack([x, np.zeros((block - len(x), 2))])
    y = k_weighted(x / 32768.0)
    power = np.array([np.sum(np.mean(y[s:s + block] ** 2, axis=0)) for s in range(0, len(y) - block + 1, hop)])
    with np.errstate(divide="ignore"):
        levels = -0.691 + 10 * np.log10(power)
    kept = power[levels > -70]
    if len(kept) == 0:
        return float("-inf")
    relative = -0.691 + 10 * np.log10(np.mean(kept)) - 10
    with np.errstate(divide="ignore"):
        kept = kept[-0.691 + 10 * np.log10(kept) > relative]
    return -0.691 + 10 * np.log10(np.mean(kept))


def spectrum_power(x):
    """The mean power of x (both sides summed) in each frequency bin of its
    length, and the bins' frequencies: summed over bins, the mean square."""
    n = len(x)
    spectrum = np.fft.rfft(x, axis=0)
    power = np.sum(np.abs(spectrum) ** 2, axis=1) / (n * n)
    power[1:(n + 1) // 2] *= 2  # the negative frequencies' half
    return power, np.fft.rfftfreq(n, 1.0 / RATE)


# Third-octave bands from 25 Hz to 20 kHz: their centres and edges.
BAND_CENTRES = [1000 * 2 ** (n / 3) for n in range(-16, 14)]


def band_levels(x):
    """x's level in each third-octave band, dB of full scale squared."""
    power, freq = spectrum_power(x / 32768.0)
    levels = []
    for c in BAND_CENTRES:
        p = power[(freq >= c * 2 ** (-1 / 6)) & (freq < c * 2 ** (1 / 6))].sum()
        levels.append(db(p) if p > 0 else -300.0)
    return np.array(levels)


def folded_below(x, ideal, top=8000):
    """The energy below top Hz of x less ideal (what the oscillators fold
    back) against x's whole energy, in dB."""
    n = max(len(x), len(ideal))
    a, b = np.zeros((n, 2)), np.zeros((n, 2))
    a[:len(x)], b[:len(ideal)] = x, ideal
    power, freq = spectrum_power(a - b)
    return db(power[freq < top].sum() / np.mean(np.sum(a ** 2, axis=1)))


def peak_track(x, frame=1024, hop=256, pad=8):
    """The frequency of x's strongest spectral peak from 100 Hz up, in each
    Hann-windowed frame of a sliding series (between bins, from the parabola
    of the log magnitudes), and each frame's energy."""
    mono = x.sum(axis=1)
    win = np.hanning(frame)
    starts = range(0, max(1, len(mono) - frame + 1), hop)
    freq = np.fft.rfftfreq(frame * pad, 1.0 / RATE)
    low = int(np.searchsorted(freq, 100.0))
    peaks, energy = [], []
    for s in starts:
        piece = mono[s:s + frame]
        mag = np.abs(np.fft.rfft(np.pad(piece * win[:len(piece)], (0, frame * pad - len(piece)))))
        k = low + int(np.argmax(mag[low:-1]))
        y0, y1, y2 = np.log(mag[k - 1:k + 2] + 1e-9)
        den = y0 - 2 * y1 + y2
        frac = 0.5 * (y0 - y2) / den if den != 0 else 0.0
        peaks.append((k + frac) * RATE / (frame * pad))
        energy.append(np.sum(piece ** 2))
    return np.array(peaks), np.array(energy)


def pitch_ratio(a, b):
    """b's pitch over a's: the median, over the frames that hold most of a's
    energy, of the ratio of their strongest peaks at the same time from
    their starts."""
    fa, ea = peak_track(a)
    fb, _ = peak_track(b)
    n = min(len(fa), len(fb))
    kept = ea[:n] >= 0.01 * ea[:n].max()
    return float(np.median(fb[:n][kept] / fa[:n][kept]))


def check_measures():
    """The measures themselves on known signals: BS.1770's own reference, a
    997 Hz sine at full scale in one channel, reads -3.01 LUFS; an
    exponential chirp and the same chirp 2.5 % higher measure 2.5 % apart."""
    t = np.arange(2 * RATE) / RATE
    sine = np.stack([32768 * np.sin(2 * np.pi * 997 * t), np.zeros(len(t))], 1)
    level = loudness(sine)
    if abs(level + 3.01) > 0.05:
        sys.exit("measure.py: the loudness meter gives %.2f LUFS for BS.1770's reference sine (-3.01)" % level)
    t = t[:int(0.11 * RATE)]
    shape = np.exp(-t * 30)
    phase = lambda f0: 2 * np.pi * f0 * (np.exp(-t * 11) - 1) / -11  # noqa: E731
    a = np.sign(np.sin(phase(1500))) * shape * 8000
    b = np.sign(np.sin(phase(1500 * 1.025))) * shape * 8000
    ratio = pitch_ratio(np.stack([a, a], 1), np.stack([b, b], 1))
    if abs(ratio - 1.025) > 0.001:
        sys.exit("measure.py: the pitch measure gives %.4f for a pair 1.025 apart" % ratio)


def run(cmd, **kw):
    result = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, **kw)
    if result.returncode != 0:
        sys.exit("measure.py: %s failed (%d): %s" % (" ".join(cmd), result.returncode, result.stderr.decode()))
    return result.stdout


def tie_to_replay(render, replay, work, shots):
    """The ship's shot of step 1 that vantor-replay --wav plays for the fire
    key pressed then, against that shot rendered alone at its place (the
    ship's after step 1, heard from the camera then): the same samples, and
    silence after it. Then the fire key held from step 30 (a shot every 21
    steps): each shot played is, in pitch, the rendered shot of the same
    count (the camera and the ship move, so only the pitch is compared)."""
    make_fixture(work, "fixture.map")
    keys = os.path.join(work, "fire.keys")
    with open(keys, "w") as f:
        f.write("1 1 x\n30 420 x\n")
    wav, trace = os.path.join(work, "fire.wav"), os.path.join(work, "fire.trace")
    run([replay, "--map", os.path.join(work, "fixture.map"), "--frames", "420", "--keys", keys, "--wav", wav,
         "--trace", trace])
    played = np.fromfile(wav, dtype="<i2", offset=44).reshape(-1, 2).astype(np.float64)
    with open(trace) as f:
        first = json.loads(f.readline())
    ship, camera = first["ship"], first["camera"]
    alone = os.path.join(work, "alone.raw")
    run([render, "cue", "ship_shot", str(int(ship["x"])), str(int(ship["y"])), str(camera[0]), str(camera[1]), alone])
    shot = load(alone)
    held = 29 * STEP  # where the shot of step 30 begins
    print("The ship's shot of step 1 in vantor-replay --wav (the fixture map) against the shot rendered alone:")
    same = len(shot) <= held and np.array_equal(played[:len(shot)], shot) and not played[len(shot):held].any()
    print("  %d frames rendered, %s" % (len(shot), "the same samples, silence after" if same else "DIFFERENT"))
    if not same:
        sys.exit("measure.py: the shot rendered alone is not what vantor-replay --wav plays: the renders do not "
                 "measure the game's sound")
    every = 21 * STEP
    worst, count = 0.0, 0
    for k in range((len(played) - held) // every):
        mine = played[held + k * every:held + (k + 1) * every]
        r = pitch_ratio(shots[(k + 1) * every:(k + 2) * every], mine)
        worst = max(worst, abs(r - 1) * 100)
        count += 1
    print("  its %d shots of the fire key held against the rendered ones of the same count: pitch apart by at most "
          "%.2f %%" % (count, worst))
    if worst > 0.2:
        sys.exit("measure.py: the replay's shots are not the rendered ones' pitches")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--render", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--report", action="store_true", help="print only: exit 0 whatever is missed")
    args = parser.parse_args()
    check_measures()
    with tempfile.TemporaryDirectory(prefix="vantor-sound-") as work:
        index = json.loads(run([args.render, "scenes", work]))
        path = lambda name: os.path.join(work, name + ".raw")  # noqa: E731
        shots = load(path("shots"))
        tie_to_replay(args.render, args.replay, work, shots)
        print()
        effects(index, path)
        thrust_repeat(load(path("fx-thrust")))
        shot_variation(shots, index["shot_count"], index["shot_every"] * STEP)
        low_volume(index, path)
        places(index["places"])
        steal(load(path("steal-a")), load(path("steal-b")), index["steal_frame"])
    print()
    if failures:
        print("Goals missed:")
        for f in failures:
            print("  " + f)
    else:
        print("Every goal met.")
    return 0 if args.report or not failures else 1


def effects(index, path):
    thrust = load(path("fx-thrust"))
    held = thrust[RATE:11 * RATE]  # ten seconds of the held thrust, its start passed
    thrust_bands = band_levels(held)
    print("Each effect alone, centred, at full level (the thrust held for a minute; the fight: 10 s of everything)")
    print("%-17s %8s %8s %9s %13s %7s %17s" % ("effect", "length", "peak", "loudness", "folded <8kHz", "DC",
                                              "rise over thrust"))
    print("%-17s %8s %8s %9s %13s %7s %17s" % ("", "ms", "dBFS", "LUFS", "dB", "LSB", "dB (band Hz)"))
    rows = index["effects"] + ["fight"]
    for name in rows:
        x = load(path("fx-" + name if name != "fight" else "fight"))
        peak = np.max(np.abs(x))
        dc = float(np.max(np.abs(x.mean(axis=0))))
        cells = ["%8.0f" % (len(x) * 1000 / RATE), "%8.1f" % (20 * np.log10(peak / 32768) if peak else -999),
                 "%9.1f" % loudness(x)]
        ok = goal(dc < DC_MOST, "%s: DC %.2f LSB (goal under %g)" % (name, dc, DC_MOST))
        if name in ("thrust", "fight"):
            cells += ["%13s" % "-", "%7.2f%s" % (dc, "" if ok else "!"), "%17s" % "-"]
        else:
            folded = folded_below(x, load(path("ideal-" + name)))
            fok = goal(folded < FOLDED_MOST, "%s: folded energy below 8 kHz %.1f dB (goal under %g)" %
                       (name, folded, FOLDED_MOST))
            levels = band_levels(x)
            rise = np.where(levels >= levels.max() - LOUD_BANDS, levels - thrust_bands, -np.inf)
            b = int(np.argmax(rise))
            rok = goal(rise[b] >= RISE_LEAST, "%s: %.1f dB over the thrust at most (at %.0f Hz; goal at least %g)" %
                       (name, rise[b], BAND_CENTRES[b], RISE_LEAST))
            cells += ["%12.1f%s" % (folded, " " if fok else "!"), "%6.2f%s" % (dc, " " if ok else "!"),
                      "%8.1f%s (%5.0f)" % (rise[b], " " if rok else "!", BAND_CENTRES[b])]
        print("%-17s %s" % (name, " ".join(cells)))
    print("(! a goal missed: folded under %g dB, DC under %g LSB, rise at least %g dB)" %
          (FOLDED_MOST, DC_MOST, RISE_LEAST))


def thrust_repeat(thrust, start=RATE, window=8192):
    """Whether the held thrust (a minute of it) has a stretch of window
    frames from start that comes again exactly, at any distance: every
    exact period within the minute would show as one."""
    held = thrust[:60 * RATE]
    w = held[start:start + window, 0]
    rest = held[start + 1:, 0]
    corr = signal.correlate(rest, w, mode="valid", method="fft")
    sums = np.concatenate([[0.0], np.cumsum(rest ** 2)])
    energy = sums[window:] - sums[:-window]
    distance = energy - 2 * corr + np.sum(w ** 2)
    near = np.nonzero(distance < 1e-6 * np.sum(w ** 2) + 1)[0]
    repeats = [int(k) + 1 for k in near if np.array_equal(held[start + k + 1:start + k + 1 + window], held[start:start + window])]
    print()
    if repeats:
        text = "its first %d frames from 1 s come again exactly %d frames (%.3f s) later" % (
            window, repeats[0], repeats[0] / RATE)
    else:
        text = "no stretch of %d frames from 1 s comes again within the minute" % window
    ok = goal(not repeats, "the thrust held repeats: " + text)
    print("The thrust held for 60 s: %s  %s" % (text, mark(ok)))


def shot_variation(shots, count, every):
    """Consecutive ship's shots, 21 steps apart: pitch and level apart."""
    pieces = [shots[k * every:(k + 1) * every] for k in range(count)]
    pitch = [abs(pitch_ratio(pieces[k], pieces[k + 1]) - 1) * 100 for k in range(count - 1)]
    level = [abs(db(np.sum(pieces[k + 1] ** 2)) - db(np.sum(pieces[k] ** 2))) for k in range(count - 1)]
    same = sum(1 for k in range(count - 1) if np.array_equal(pieces[k], pieces[k + 1]))
    pitch_ok = goal(min(pitch) >= PITCH_RANGE[0] and max(pitch) <= PITCH_RANGE[1],
                    "consecutive shots apart in pitch by %.2f to %.2f %% (goal %g to %g %%)" %
                    (min(pitch), max(pitch), PITCH_RANGE[0], PITCH_RANGE[1]))
    level_ok = goal(max(level) <= LEVEL_MOST, "consecutive shots apart in level by up to %.2f dB (goal at most %g)" %
                    (max(level), LEVEL_MOST))
    print("%d consecutive ship's shots: pitch apart %.2f to %.2f %%  %s; level apart at most %.2f dB  %s; "
          "%d pairs the same samples" % (count, min(pitch), max(pitch), mark(pitch_ok), max(level), mark(level_ok), same))


def low_volume(index, path):
    """At --volume 10 (a hundredth of the level): samples that become zero
    though a hundredth of them is half an LSB or more, and the error."""
    print()
    print("At --volume 10: samples that vanish though not below half an LSB, and the signal to error ratio")
    for name in index["effects"]:
        full, quiet = load(path("fx-" + name)), load(path("quiet-" + name))
        exact = full / 100
        vanished = int(np.sum((quiet == 0) & (np.abs(exact) >= 0.5)))
        ser = db(np.sum(exact ** 2) / max(np.sum((quiet - exact) ** 2), 1e-30))
        ok = goal(vanished == 0, "%s at --volume 10: %d samples vanish (%.1f %% of those not below half an LSB)" %
                  (name, vanished, 100 * vanished / max(1, int(np.sum(np.abs(exact) >= 0.5)))))
        print("  %-17s %7d vanish  %6.1f dB  %s" % (name, vanished, ser, mark(ok)))


def places(entries):
    """Across the view: each place's total against the centre's. Off it: the
    largest drop between two places a step apart, while within 40 dB of the
    centre."""
    print()
    print("A distant effect's total level across the view and off it, against the centre")
    print("  %-17s %14s %14s %15s %15s %15s %15s" % ("effect", "edges L/R dB", "worst across", "off right step",
                                                   "off left step", "off top step", "off bottom step"))
    by_cue = {}
    for e in entries:
        by_cue.setdefault(e["cue"], {})[e["line"]] = np.array(e["energy"], dtype=np.float64).sum(axis=1)
    for cue, lines in by_cue.items():
        across = lines["across"]
        centre = across[len(across) // 2]
        rel = lambda v: np.array([db(p / centre) if p > 0 else -300.0 for p in v])  # noqa: E731
        a = rel(across)
        worst = float(a[np.argmax(np.abs(a))])
        ok = goal(np.max(np.abs(a)) <= PAN_MOST, "%s: %.2f dB from the centre across the view (left edge %.2f, right "
                  "edge %.2f; goal within %g)" % (cue, worst, a[0], a[-1], PAN_MOST))
        cells = ["%6.2f/%-6.2f" % (a[0], a[-1]), "%13.2f%s" % (worst, " " if ok else "!")]
        for line in ("off_right", "off_left", "off_top", "off_bottom"):
            levels = rel(lines[line])
            judged = np.maximum(levels[:-1], levels[1:]) >= FALL_FLOOR
            steps = np.abs(np.diff(levels))[judged]
            step = float(np.max(steps)) if len(steps) else 0.0
            where = int(np.nonzero(judged)[0][np.argmax(steps)]) * 4 if len(steps) else 0
            sok = goal(step <= FALL_STEP_MOST, "%s %s: drops %.2f dB in one step at %d cells off the view (goal at most "
                       "%g)" % (cue, line.replace("_", " "), step, where, FALL_STEP_MOST))
            cells.append("%6.2f at %4d%s" % (step, where, " " if sok else "!"))
        print("  %-17s %14s %14s %s" % (cue, cells[0], cells[1], " ".join(cells[2:])))
    print("(a step: 4 cells, judged while the louder place is within %g dB of the centre)" % -FALL_FLOOR)


def steal(a, b, at):
    """The stolen voice alone: the steal scene with that voice at two levels,
    one less the other (everything else in them the same samples, but for a
    few LSB that a filter over the whole sum may leave). The voice is heard
    while it stands above that floor (4 LSB, or 40 dB under its level before
    the steal if that is more); it must go on for FADE_LEAST samples after
    the steal, its last sample heard far below its level before."""
    print()
    if max(np.max(np.abs(a)), np.max(np.abs(b))) >= 29000:
        sys.exit("measure.py: the steal scene reaches the limiter; the stolen voice cannot be told apart")
    d = np.max(np.abs(a - b), axis=1)
    before = np.max(d[at - 256:at])
    floor = max(4.0, before / 100)
    heard = np.nonzero(d > floor)[0]
    if before <= floor or len(heard) == 0:
        sys.exit("measure.py: the stolen voice is not heard before the steal")
    last = int(heard[-1])
    goes_on = last - at + 1
    end = db((d[last] / before) ** 2)
    ok = goal(goes_on >= FADE_LEAST and end <= FADE_END_MOST,
              "the stolen voice goes on %d samples after the steal and ends %.1f dB under its level (goal: at least "
              "%d samples, ending at least %g dB under)" % (goes_on, -end, FADE_LEAST, -FADE_END_MOST))
    print("A stolen voice: heard %d samples after the steal, its last sample heard %.1f dB under its level before  %s"
          % (goes_on, -end, mark(ok)))


if __name__ == "__main__":
    sys.exit(main())
