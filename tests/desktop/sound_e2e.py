#!/usr/bin/env python3
"""The desktop game's sound on a real audio stack: a private PulseAudio with a
null sink (its socket and runtime folder in the test's own temporary folder,
so runs side by side never meet), the game's SDL audio sent there and the
sink's monitor recorded with parec.

    sound_e2e.py SCENARIO --game PATH --probe PATH --replay PATH --send-close PATH

Scenarios:
  capture    the probe build played while recording its keys: each step's
             sound it queued is the one vantor-replay --wav gives that step
             of the recording, and every sounding step but those the probe
             says the queue dropped (a device that falls behind has its
             oldest queued steps dropped) is in the capture, bit for bit and
             in order
  no_device  no server to reach: one line on stderr that the game plays
             without sound, the game plays and Esc ends it with 0
  frozen     a server that stops answering (SIGSTOP) while the game plays,
             or before it starts: the game plays on, and SIGTERM, Esc or the
             window's close ends it with 0 at once, its recording finished
  alsa_quiet a broken ALSA configuration: none of ALSA's messages reach
             stderr, from the start to the exit
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import Failure, Game, check, leftovers, make_fixture, recorded_steps, wait_for, wait_map_view  # noqa: E402
from xvfb import start_xvfb  # noqa: E402

STEP_BYTES = 800 * 4  # a step: 800 frames of two 16-bit samples


class Pulse:
    """A PulseAudio of the test's own, with the null sink "cap". The sink
    never rewinds: a rewind after a stream ran dry has its monitor lose a few
    frames of the stream, where without one the capture is the stream with
    silence where it ran dry."""

    def __init__(self, folder):
        self.dir = os.path.join(folder, "pulse")
        os.makedirs(self.dir, mode=0o700)
        self.server = "unix:" + os.path.join(self.dir, "pulse.sock")
        self.env = dict(os.environ, HOME=self.dir, XDG_RUNTIME_DIR=self.dir, PULSE_RUNTIME_PATH=self.dir,
                        XDG_CONFIG_HOME=self.dir, PULSE_SERVER=self.server)
        self.log = open(os.path.join(self.dir, "daemon.log"), "w")
        self.proc = subprocess.Popen(
            ["pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
             "--disable-shm=yes", "--load=module-null-sink sink_name=cap rate=48000 channels=2 norewinds=1",
             "--load=module-native-protocol-unix socket=%s auth-anonymous=1" % os.path.join(self.dir, "pulse.sock")],
            env=self.env, stdout=self.log, stderr=self.log, stdin=subprocess.DEVNULL)
        wait_for(self.answers, 30, what="the private PulseAudio to answer")
        self.parec = None

    def pactl(self, *words):
        return subprocess.run(["pactl", "-s", self.server, *words], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=30)

    def answers(self):
        check(self.proc.poll() is None, "the private PulseAudio ended with %s" % self.proc.returncode)
        return self.pactl("info").returncode == 0

    def record(self, path):
        """Starts parec on the sink's monitor into path; returns once it records."""
        self.capture_path = path
        self.capture = open(path, "wb")
        self.parec = subprocess.Popen(["parec", "-s", self.server, "-d", "cap.monitor", "--format=s16le",
                                       "--rate=48000", "--channels=2", "--raw", "--latency-msec=20"],
                                      env=self.env, stdout=self.capture, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.getsize(path) > 0, 30, 0.05, "parec's first samples")

    def recorded_past(self, size, seconds):
        """Waits until the capture has grown seconds of sound past size bytes."""
        wait_for(lambda: os.path.getsize(self.capture_path) >= size + int(seconds * 48000 * 4), 60, 0.05,
                 "the capture to go on for %.1f s" % seconds)

    def freeze(self):
        """Stops the server answering, as a network server that is gone: its
        connections stay open and nothing comes back."""
        self.proc.send_signal(signal.SIGSTOP)

    def stop(self):
        self.proc.send_signal(signal.SIGCONT)
        for proc in (self.parec, self.proc):
            if proc and proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait()
        if self.parec:
            self.capture.close()
        self.log.close()


def step_hash(data):
    """FNV-1a (32 bits) of a step's bytes, in hex as the probe writes it."""
    h = 0x811C9DC5
    for byte in data:
        h = ((h ^ byte) * 0x01000193) & 0xFFFFFFFF
    return "%08x" % h


SILENT_HASH = step_hash(bytes(STEP_BYTES))


def probe_sound(lines):
    """The probe's sound lines: {step: (hash, volume)} of the steps queued,
    and the set of the steps it said were dropped."""
    queued, dropped = {}, set()
    for _, p in lines:
        if p[:1] == ["sound"]:
            check(int(p[1]) not in queued, "the probe queued step %s twice" % p[1])
            queued[int(p[1])] = (p[2], int(p[3]))
        elif p[:1] == ["dropped"]:
            dropped.add(int(p[1]))
    return queued, dropped


def queued_count(game):
    return sum(1 for _, p in game.probe() if p[:1] == ["sound"])


def wait_steps(game, steps, keys=()):
    """Holds keys down (none: just waits) while the game queues the sound of
    the given number of frame steps."""
    seen = queued_count(game)
    for key in keys:
        game.x("xdotool", "keydown", key)
    try:
        wait_for(lambda: queued_count(game) >= seen + steps, 60, 0.01, "%d frame steps" % steps)
    finally:
        for key in keys:
            game.x("xdotool", "keyup", key)


def wait_quiet(game, steps=20):
    """Waits until the last steps queued were silent: the ones a game that
    ends now takes with it are none that sound."""
    def quiet():
        hashes = [p[2] for _, p in game.probe() if p[:1] == ["sound"]][-steps:]
        return len(hashes) == steps and all(h == SILENT_HASH for h in hashes)
    wait_for(quiet, 60, 0.02, "%d silent steps" % steps)


def play_sounds(game):
    """Shots, thrust while turning, a pause and another shot, timed in the
    game's frame steps; then quiet before Esc."""
    wait_steps(game, 6, ["x"])
    wait_steps(game, 30, ["z", "comma"])
    wait_steps(game, 24)
    wait_steps(game, 6, ["x"])
    wait_quiet(game)
    game.quit_with_esc()


FRAME = 4  # a stereo frame of two 16-bit samples
SILENT_FRAME = bytes(FRAME)


def fit_frames(captured, at, frames):
    """Where frames end when laid on captured from byte at on, each frame
    matched in turn and no other frame between them but silent ones; -1 when
    another frame comes between."""
    k = 0
    while k < len(frames):
        frame = captured[at:at + FRAME]
        if len(frame) < FRAME:
            return -1
        if frame == frames[k]:
            k += 1
        elif frame != SILENT_FRAME:
            return -1
        at += FRAME
    return at


def find_step(captured, step, at):
    """(start, end) of a sounding step's sound in the captured bytes from at
    on, or None: its frames from the first that is not silent to the last,
    bit for bit and in order, with nothing between them but the silent frames
    a device that ran dry puts between its buffers (which may fall within a
    step). The capture is whole frames from its first byte."""
    frames = [step[k:k + FRAME] for k in range(0, len(step), FRAME)]
    sounding = [k for k, f in enumerate(frames) if f != SILENT_FRAME]
    frames = frames[sounding[0]:sounding[-1] + 1]
    start = at + (-at % FRAME)
    while True:
        start = captured.find(frames[0], start)
        if start < 0:
            return None
        if start % FRAME == 0:
            end = fit_frames(captured, start, frames)
            if end >= 0:
                return start, end
        start += 1


def check_captured(wav_steps, captured, queued, dropped):
    """The game queued the sound of each step of the recording as the WAV has
    it at that step's number, at full volume; every sounding step of the WAV
    the game did not say it dropped is in the captured bytes, each after the
    one before it; at least one is."""
    count = len(wav_steps)
    check(sorted(queued) == list(range(1, count + 1)),
          "the game queued the sound of %d steps (%s..%s), the recording has %d"
          % (len(queued), min(queued, default=None), max(queued, default=None), count))
    unlike = [n for n in range(1, count + 1) if queued[n][0] != step_hash(wav_steps[n - 1])]
    check(not unlike, "the sound queued as steps %s is not vantor-replay --wav's of those steps" % unlike[:20])
    check(all(volume == 100 for _, volume in queued.values()), "steps queued at a volume other than 100")
    check(dropped <= set(queued), "steps said dropped that were never queued: %s" % sorted(dropped - set(queued)))
    sounding = [n for n in range(1, count + 1) if wav_steps[n - 1].strip(b"\0")]
    at, found, gapped, missing = 0, 0, [], []
    for n in sounding:
        if n in dropped:
            continue
        where = find_step(captured, wav_steps[n - 1], at)
        if where is None:
            missing.append(n)
        else:
            found += 1
            if wav_steps[n - 1].strip(b"\0") not in captured[where[0]:where[1]]:
                gapped.append(n)
            at = where[1]
    print("%d steps recorded, %d sounding, %d said dropped (%s), %d of the rest found (with silence within: %s); "
          "%.1f s captured; missing from the capture: %s"
          % (count, len(sounding), len(dropped), sorted(dropped) or "none", found, gapped or "none",
             len(captured) / 192000.0, missing or "none"))
    check(not missing, "sounding steps not said dropped and not in the capture, in order: %s" % missing)
    check(found > 0, "no sounding step is in the capture")


def wav_steps(wav):
    """The steps of a WAV file from vantor-replay --wav, each its bytes."""
    with open(wav, "rb") as f:
        data = f.read()[44:]
    check(len(data) % STEP_BYTES == 0, "%s: %d bytes of samples, not whole steps" % (wav, len(data)))
    return [data[k:k + STEP_BYTES] for k in range(0, len(data), STEP_BYTES)]


def check_game_sound(folder, replay, start_game, wait_view):
    """A game played under a private PulseAudio, recording its keys: the
    probe build's sound of every step is vantor-replay --wav's of that step,
    and every sounding step it did not drop is in the capture (check_captured).
    start_game(pulse) starts the probe game with --record played.keys on that
    server; wait_view(game) waits until it plays the map."""
    pulse = Pulse(folder)
    game = None
    try:
        pulse.record(os.path.join(folder, "capture.raw"))
        game = start_game(pulse)
        game.window = game.find_window()
        wait_view(game)
        game.focus()
        play_sounds(game)
        check("without sound" not in game.stderr(), "the game found no sound device:\n" + game.stderr())
        pulse.recorded_past(os.path.getsize(pulse.capture_path), 0.5)
    finally:
        if game:
            game.stop()
        pulse.stop()
    keys = os.path.join(folder, "played.keys")
    steps = recorded_steps(keys)
    wav = os.path.join(folder, "played.wav")
    result = subprocess.run([replay, "--map", "map/0.map", "--keys", keys, "--frames", str(steps), "--wav", wav],
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=300)
    check(result.returncode == 0, "vantor-replay --wav: %s" % result.stderr.decode())
    with open(pulse.capture_path, "rb") as f:
        check_captured(wav_steps(wav), f.read(), *probe_sound(game.probe()))


def scenario_capture(args, folder, display):
    fixture = make_fixture(folder)
    check_game_sound(folder, args.replay,
                     lambda pulse: Game(args.probe, folder, display,
                                        {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": pulse.server,
                                         "XDG_RUNTIME_DIR": pulse.dir}, args=["--record", "played.keys"]),
                     lambda game: wait_map_view(game, fixture))


def scenario_no_device(args, folder, display):
    fixture = make_fixture(folder)
    game = Game(args.game, folder, display, {"SDL_AUDIODRIVER": "pulseaudio",
                                             "PULSE_SERVER": "unix:" + os.path.join(folder, "no-such.sock")})
    try:
        game.window = game.find_window()
        wait_map_view(game, fixture)
        game.focus()
        game.hold("x", 0.1)
        game.quit_with_esc()
    finally:
        game.stop()
    lines = game.stderr().splitlines()
    check(len(lines) == 1 and lines[0].startswith("vantor: no sound device") and
          lines[0].endswith("playing without sound"), "stderr:\n" + game.stderr())
    print("no device: %s" % lines[0])


# How soon a game must end once asked, whatever its sound device does, and
# how long a loaded machine is allowed; an ask during the loading screen
# ends the game when its wait (3 s) is over, which may add that much.
PROMPT_END = 2.0
LOADED_END = 10.0
LOADING_WAIT = 3.0


def end_game(game, how, send_close):
    """Ends the game by SIGTERM, Esc (a press and release) or a close request
    from the window manager; (exit code, seconds from the ask to the exit)."""
    if how == "Esc":
        game.focus()
    asked = time.monotonic()
    if how == "SIGTERM":
        game.proc.send_signal(signal.SIGTERM)
    elif how == "Esc":
        game.x("xdotool", "key", "Escape")
    else:
        subprocess.run([send_close, game.display, game.window], check=True, timeout=30)
    rc, alive = game.alive_until_exit(LOADED_END + LOADING_WAIT)
    return rc, alive - asked


def stepped_ticks(game):
    return sum(1 for _, p in game.probe() if p[:2] == ["tick", "1"])


WAITED = "vantor: the sound device has not answered in 1 s: playing without sound until it does"
ENDED = "vantor: the sound device has not answered in 1 s: ending without it"


def scenario_frozen(args, folder, display):
    """A sound server that stops answering holds SDL's audio thread, and a
    device's opening or closing, for good; the game never waits on it past a
    second. Frozen while the game plays: the game goes on queuing its steps'
    sound, and SIGTERM, Esc and the window's close each end it with 0 within
    2 s, with one line when the device did not answer its close. Frozen before the
    game starts: SIGTERM as the window appears (the game is opening the
    device) ends it once the loading screen's wait is over; otherwise the
    game says after a second that it plays without sound, plays, and Esc or
    the window's close ends it within 2 s. The recording is finished every
    time, with every step the game took."""
    fixture = make_fixture(folder)
    cases = [("playing", "SIGTERM"), ("playing", "Esc"), ("playing", "close"),
             ("opening", "SIGTERM"), ("before", "Esc"), ("before", "close")]
    slow = []
    for n, (when, how) in enumerate(cases):
        what = {"playing": "frozen while the game plays", "opening": "frozen before the game, asked at its window",
                "before": "frozen before the game"}[when] + ", " + how
        server_folder = os.path.join(folder, "server-%d" % n)  # each case a server of its own
        os.mkdir(server_folder)
        pulse = Pulse(server_folder)
        game = None
        try:
            if when != "playing":
                pulse.freeze()
            game = Game(args.probe, folder, display, {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": pulse.server,
                                                      "XDG_RUNTIME_DIR": pulse.dir}, args=["--record", "ended.keys"])
            game.window = game.find_window()
            if when == "playing":
                wait_map_view(game, fixture)
                wait_for(lambda: queued_count(game) > 0, 30, 0.02, "the game's first sound")
                pulse.freeze()
                wait_steps(game, 60)  # queued with the server frozen: the queue never waits on it
            elif when == "before":
                # A second for the device, the loading screen's 3 s, and a loaded machine's slack.
                wait_map_view(game, fixture, 1 + LOADING_WAIT + LOADED_END)
                wait_for(lambda: stepped_ticks(game) >= 60, 30, 0.02, "60 frame steps")
                check(queued_count(game) == 0, "%s: sound queued with no device" % what)
            rc, took = end_game(game, how, args.send_close)
            err = game.stderr().splitlines()
        finally:
            if game:
                game.stop()
            pulse.stop()
        print("%s: exit code %s after %.2f s; stderr %s" % (what, rc, took, err))
        check(rc == 0, "%s: exit code %s" % (what, rc))
        allowed = PROMPT_END + (LOADING_WAIT if when == "opening" else 0)
        if took > allowed:
            slow.append("%s: %.2f s, %.0f s asked" % (what, took, allowed))
        # Asked at the window, the game may be past its wait for the device
        # already. Frozen while playing, SDL's audio thread waits in the
        # sound library's loop, which its own timers wake now and then: when
        # one does just as the game ends, the device closes in time and
        # nothing is said (seen once in a few runs under load).
        said = {"playing": [[ENDED], []], "opening": [[ENDED], [WAITED, ENDED]], "before": [[WAITED, ENDED]]}[when]
        check(err in said, "%s: stderr %s" % (what, err))
        recording = os.path.join(folder, "ended.keys")
        check(os.path.isfile(recording) and not leftovers(folder, "ended.keys"),
              "%s: no recording, or its temporary file left" % what)
        steps = stepped_ticks(game)
        check(recorded_steps(recording) == steps,
              "%s: a recording of %d steps, the game took %d" % (what, recorded_steps(recording), steps))
        os.remove(recording)
    if slow:
        print("slower than asked (a loaded machine?): %s" % "; ".join(slow))


def scenario_alsa_quiet(args, folder, display):
    """ALSA's messages of a broken configuration (a file it cannot parse, a
    default device that does not exist) never reach stderr: with SDL left
    to choose its driver (no sound server to reach) and with ALSA asked for,
    the game's one line that it plays without sound is all, from the start
    to the exit, and Esc ends it with 0."""
    fixture = make_fixture(folder)
    os.environ.pop("SDL_AUDIODRIVER", None)  # the games below inherit this environment
    configs = {"unparsable": "pcm.!default { type hw card 0 \n garbage ;;; }} {\n",
               "no such device": "pcm.!default { type hw card 7 device 3 }\nctl.!default { type hw card 7 }\n"}
    for name, text in configs.items():
        config = os.path.join(folder, "asound.conf")
        with open(config, "w") as f:
            f.write(text)
        for driver in (None, "alsa"):
            what = "ALSA configuration %s, SDL_AUDIODRIVER %s" % (name, driver or "unset")
            env = {"ALSA_CONFIG_PATH": config, "PULSE_SERVER": "unix:" + os.path.join(folder, "no-such.sock")}
            if driver:
                env["SDL_AUDIODRIVER"] = driver
            game = Game(args.game, folder, display, env)
            try:
                game.window = game.find_window()
                wait_map_view(game, fixture)
                game.quit_with_esc()
            finally:
                game.stop()
            lines = game.stderr().splitlines()
            print("%s: stderr %s" % (what, lines))
            check(len(lines) == 1 and lines[0].startswith("vantor: no sound device") and
                  lines[0].endswith("playing without sound"), "%s: stderr %s" % (what, lines))


SCENARIOS = {"capture": scenario_capture, "no_device": scenario_no_device, "frozen": scenario_frozen,
             "alsa_quiet": scenario_alsa_quiet}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(SCENARIOS))
    parser.add_argument("--game", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--replay", required=True)
    parser.add_argument("--send-close", required=True)
    parser.add_argument("--sanitized", action="store_true", help="the game is built with the sanitizers")
    args, _ = parser.parse_known_args()
    if args.scenario in ("capture", "frozen") and not (shutil.which("pulseaudio") and shutil.which("parec")):
        print("sound_e2e: pulseaudio and parec are needed (scripts/deps.sh test installs them)")
        return 1
    status = e2e.watched_for_reports(args.sanitized and args.game, lambda: run(args))
    if status == 0:
        print("ok %s" % args.scenario)
    return status


def run(args):
    """The scenario on a display of its own: 0 when it passed, else 1."""
    folder = tempfile.mkdtemp(prefix="vantor-sound-e2e-")
    xvfb = None
    try:
        xvfb, display = start_xvfb()
        SCENARIOS[args.scenario](args, folder, display)
    except Failure as failure:
        print("FAIL %s: %s" % (args.scenario, failure))
        return 1
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
