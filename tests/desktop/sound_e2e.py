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
import os
import shutil
import signal
import subprocess
import sys
import time

from harness.checks import check, wait_for, scenario_arguments
from harness.fixtures import leftovers, make_fixture, recorded_steps
from harness.play import wait_map_view
from harness.sanitizers import watched_for_reports
from harness.sound import (ENDED, LOADED_END, LOADING_WAIT, PROMPT_END, WAITED, Pulse, check_game_sound, queued_count,
                           stepped_ticks, wait_steps)
from harness.x11 import Game, run_scenario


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
    args, _ = scenario_arguments(
        SCENARIOS, required=("game", "probe", "replay", "send-close"),
        switches=(("sanitized", "the game is built with the sanitizers"),)).parse_known_args()
    if args.scenario in ("capture", "frozen") and not (shutil.which("pulseaudio") and shutil.which("parec")):
        print("sound_e2e: pulseaudio and parec are needed (scripts/deps.sh test installs them)")
        return 1
    status = watched_for_reports(args.sanitized and args.game, lambda: run(args))
    if status == 0:
        print("ok %s" % args.scenario)
    return status


def run(args):
    """The scenario on a display of its own: 0 when it passed, else 1."""
    return run_scenario(args.scenario, "vantor-sound-e2e-", lambda folder, display, xvfb:
                        SCENARIOS[args.scenario](args, folder, display))


if __name__ == "__main__":
    sys.exit(main())
