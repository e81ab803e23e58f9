"""The games' sound on a real audio stack: a private PulseAudio with a null
sink (its socket and runtime folder in the test's own temporary folder, so
runs side by side never meet), the sink's monitor recorded with parec, and
the probe's sound lines checked against vantor-replay --wav and the
capture."""
import os
import signal
import subprocess

from harness.checks import check, wait_for
from harness.fixtures import recorded_steps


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


# How soon a game must end once asked, whatever its sound device does, and
# how long a loaded machine is allowed; an ask during the loading screen
# ends the game when its wait (3 s) is over, which may add that much.
PROMPT_END = 2.0
LOADED_END = 10.0
LOADING_WAIT = 3.0


def stepped_ticks(game):
    return sum(1 for _, p in game.probe() if p[:2] == ["tick", "1"])


WAITED = "vantor: the sound device has not answered in 1 s: playing without sound until it does"
ENDED = "vantor: the sound device has not answered in 1 s: ending without it"
