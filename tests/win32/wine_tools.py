#!/usr/bin/env python3
"""The Windows tools under Wine against the Linux tools, byte for byte: maps
that vantor-map.exe generate writes, the reports of vantor-map.exe info, and
the traces, tables and raw frames of vantor-replay.exe for a few key scripts
on a generated map and on the e2e tests' small fixture map, files named in
Cyrillic and CJK among them, and of vantor-replay.exe --level N for sample
levels' proven runs; and a Ctrl-C that leaves no temporary file.

    wine_tools.py SCENARIO --map-tool LINUX-VANTOR-MAP --replay LINUX-VANTOR-REPLAY
                  --win-map VANTOR-MAP.EXE --win-replay VANTOR-REPLAY.EXE --helper WINE-HELPER.EXE --prefix DIR
                  [--runs LEVEL-RUNS-FOLDER]

Scenarios: generate, info, interrupt, replay, levels. Exit 0 on success. DIR is the
Wine prefix all the tests share (made when missing); the scenario runs in a
private prefix over it (harness/wine.py). No display is needed.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from harness.checks import Failure, check, wait_for, scenario_arguments
from harness.fixtures import FILE_BYTES, make_fixture, sha256_file
from harness.wine import private_prefix, run_wine, windows_path

FRAME_BYTES = 640 * 480 * 3


def run(args, command, folder, windows, utf8=False):
    """Runs a tool of one build in folder; (exit code, stdout bytes, stderr text).
    A Windows tool runs through run_wine (started again when Wine ended it
    before a word of it was heard). With utf8 Wine reads the command line as UTF-8 (C.UTF-8, a locale every
    Debian has), so that characters beyond ASCII reach the program as typed;
    its ANSI code page stays 1252."""
    if windows:
        env = dict(args.env)
        if utf8:
            env.update(LC_ALL="C.UTF-8", LANG="C.UTF-8")
        result = run_wine(["wine", *command], env, cwd=folder, timeout=300)
    else:
        result = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=300)
    return result.returncode, result.stdout, result.stderr.decode(errors="replace")


# Names the ANSI code page (1252) cannot hold, in Cyrillic and in CJK: a
# narrow call would hand the tool "??.map", or a look-alike that names
# another file. The tools take the command line as typed and name files in
# wide text, so each is written and read under its own name.
CJK = "\u51fa\u529b"            # 出力
CYRILLIC = "\u0416\u0451\u043b\u0442\u044b\u0439"  # Жёлтый


def leftovers(folder, known):
    """Files in folder (and below) that are not among known: temporary files left behind."""
    found = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.relpath(os.path.join(root, name), folder)
            if path not in known:
                found.append(path)
    return found


def generated_map(args, folder, name="generated.map"):
    """The default map, made by the Linux vantor-map in folder."""
    rc, _, err = run(args, [args.map_tool, "generate", "-o", name], folder, False)
    check(rc == 0, "the Linux vantor-map generate failed: " + err)
    return name


# ---------------------------------------------------------------- scenarios
def scenario_generate(args, folder):
    """vantor-map.exe generate writes the bytes the Linux tool writes: for the
    defaults and for another seed, over a map already there and into folders
    not made yet (named with backslashes), and leaves no temporary file; also
    under Cyrillic and CJK names, which the ANSI code page cannot hold."""
    cases = [([], "default.map", None),
             (["--seed", "7", "--vantors", "99", "--threads", "3"], "seed7.map", None),
             (["--seed", "7", "--vantors", "99"], "over.map", b"an older file in the way"),
             (["--seed", "123456789", "--vantors", "5"], "new\\sub\\five.map", None)]
    for options, target, existing in cases:
        linux_target = target.replace("\\", "/")
        expected_path = os.path.join(folder, "linux-" + os.path.basename(linux_target))
        rc, _, err = run(args, [args.map_tool, "generate", *options, "-o", expected_path], folder, False)
        check(rc == 0, "Linux generate %s: %s" % (options, err))
        path = os.path.join(folder, linux_target)
        if existing is not None:
            with open(path, "wb") as f:
                f.write(existing)
        rc, _, err = run(args, [args.win_map, "generate", *options, "-o", target], folder, True)
        check(rc == 0, "vantor-map.exe generate %s: exit %d: %s" % (options, rc, err))
        check(os.path.getsize(path) == FILE_BYTES, "%s: %d bytes" % (target, os.path.getsize(path)))
        want, got = sha256_file(expected_path), sha256_file(path)
        check(got == want, "%s %s: sha256 %s, the Linux tool's %s" % (target, options, got, want))
        print("generate %s -o %s: sha256 %s as on Linux" % (" ".join(options) or "(defaults)", target, got[:16]))
        os.remove(expected_path)
        stray = leftovers(folder, {linux_target.replace("/", os.sep)})
        check(not stray, "files left beside the map: %r" % stray)
        os.remove(path)
    # Names outside the code page, as a full path into a folder so named and
    # into folders not made yet: the Linux tool's bytes under those names.
    rc, _, err = run(args, [args.map_tool, "generate", "--vantors", "5", "-o", "linux-small.map"], folder, False)
    check(rc == 0, "Linux generate --vantors 5: " + err)
    os.mkdir(os.path.join(folder, CYRILLIC))
    windows_folder = "Z:" + folder.replace("/", "\\")
    for target in (windows_folder + "\\" + CYRILLIC + "\\" + CJK + ".map", "made\\" + CJK + "\\" + CYRILLIC + ".map"):
        path = os.path.join(folder, target.replace(windows_folder + "\\", "").replace("\\", "/"))
        rc, _, err = run(args, [args.win_map, "generate", "--vantors", "5", "-o", target], folder, True, utf8=True)
        check(rc == 0 and os.path.exists(path), "generate -o %s: exit %d: %s" % (target, rc, err))
        want, got = sha256_file(os.path.join(folder, "linux-small.map")), sha256_file(path)
        check(got == want, "%s: sha256 %s, the Linux tool's %s" % (target, got, want))
        stray = leftovers(os.path.dirname(path), {os.path.basename(path)})
        check(not stray, "files left beside %s: %r" % (target, stray))
        print("generate -o %s: written under that name, as on Linux" % target)
        os.remove(path)
    # A name with an unpaired surrogate has no UTF-8 form, and a stand-in would
    # name another file: refused as a bad argument, before any work.
    for tool, words in ((args.win_map, "generate -o made\\a~b.map"), (args.win_map, "info a~b.map"),
                        (args.win_replay, "--map fixture.map --frames 2 --trace a~b.json")):
        before = sorted(os.listdir(folder))
        result = run_wine(["wine", args.helper, "surrogate", '"%s" %s' % (windows_path(tool), words)], args.env,
                          cwd=folder, timeout=300)
        said = result.stdout.decode(errors="replace").replace("\r\n", "\n")
        err = result.stderr.decode(errors="replace")
        check(said.endswith("exit code 2\ndone\n") and err.count("\n") == 1 and "unpaired surrogate" in err,
              "%s %s: %r, %r" % (os.path.basename(tool), words, said, err))
        check(sorted(os.listdir(folder)) == before, "%s %s left %r" % (os.path.basename(tool), words,
                                                                       sorted(os.listdir(folder))))
        print("%s %s refused: %s" % (os.path.basename(tool), words, err.strip()))


def scenario_info(args, folder):
    """vantor-map.exe info prints the Linux tool's report, byte for byte, with
    its exit code, for a generated map, the fixture, short, empty, missing and
    overlong files (line ends and Ctrl-Z in the short ones: read in text mode
    they would count other bytes than the file holds), and files of 3 GiB and
    of 4 GiB and a map, whose sizes need more than 32 bits."""
    generated_map(args, folder)
    make_fixture(folder, "fixture.map")

    def filled(name, size):
        with open(os.path.join(folder, name), "wb") as f:
            f.write((b"\r\n\x1a\x00" * (size // 4 + 1))[:size])
        return name

    def overlong(name):
        shutil.copyfile(os.path.join(folder, "generated.map"), os.path.join(folder, name))
        with open(os.path.join(folder, name), "ab") as f:
            f.write(b"\r\n" * 5)
        return name

    def huge(name, size):
        """A sparse file of size bytes (more than 32 bits count)."""
        with open(os.path.join(folder, name), "wb") as f:
            f.truncate(size)
        return name

    cases = [("generated", "generated.map", 0), ("fixture", "fixture.map", 0),
             ("short", filled("short.map", 5000), 1), ("empty", filled("empty.map", 0), 1),
             ("grid only", filled("grid.map", 100000000), 1), ("missing", "missing.map", 1),
             ("overlong", overlong("overlong.map"), 0), ("3 GiB", huge("3gib.map", 3 << 30), 0),
             ("4 GiB and a map", huge("4gib.map", (1 << 32) + FILE_BYTES), 0)]
    # Names outside the code page, read and named in the report as on Linux.
    shutil.copyfile(os.path.join(folder, "fixture.map"), os.path.join(folder, CYRILLIC + ".map"))
    cases += [("named in Cyrillic", CYRILLIC + ".map", 0), ("missing, named in CJK", CJK + ".map", 1)]
    for name, path, want_rc in cases:
        linux = run(args, [args.map_tool, "info", path], folder, False)
        windows = run(args, [args.win_map, "info", path], folder, True, utf8=not path.isascii())
        check(linux[0] == want_rc, "%s: the Linux tool's exit code %d" % (name, linux[0]))
        check(windows[0] == linux[0], "%s: exit %d, the Linux tool's %d" % (name, windows[0], linux[0]))
        check(windows[1] == linux[1], "%s: the report differs:\n--- Linux\n%s--- Windows\n%s"
              % (name, linux[1].decode(errors="replace"), windows[1].decode(errors="replace")))
        print("info %s: %d report bytes as on Linux, exit %d" % (name, len(linux[1]), linux[0]))


# Key scripts: thrust, turns and fire; a new game in the middle; Esc ending
# the run early; and one with Windows line ends.
KEY_SCRIPTS = {
    "fly": b"1 400 z\n100 900 comma\n300 320 x\n350 2000 x\n500 700 period\n1200 1500 z comma\n"
           b"2200 2900 x z\n",
    "new game": b"# a new game twice\n1 300 z x\n301 301 f2\n302 900 period z\n1500 1500 f2\n1501 2999 x comma\n",
    "esc": b"1 200 z\n150 250 x\n260 260 esc\n",
    "crlf": b"1 500 z\r\n200 800 comma x\r\n900 1200 period\r\n",
}


def replay_outputs(args, folder, windows, tag, map_path, script, frames, steps, level=None):
    """Runs one build's replay (on map_path, or with level on level N); the
    outputs it wrote, as {name: bytes}, and the trace it printed on stdout."""
    out = os.path.join(folder, tag)
    os.makedirs(out, exist_ok=True)
    played = ["--level", str(level)] if level else ["--map", map_path]
    command = [args.win_replay if windows else args.replay, *played, "--frames", str(frames),
               "--keys", script, "--trace", os.path.join(tag, "trace.json"), "--wav", os.path.join(tag, "sound.wav")]
    for s in steps:
        command += ["--frame", "%d:%s" % (s, os.path.join(tag, "frame-%d.rgb" % s)),
                    "--tables", "%d:%s" % (s, os.path.join(tag, "tables-%d.bin" % s))]
    rc, _, err = run(args, command, folder, windows)
    check(rc == 0, "%s replay: exit %d: %s" % ("Windows" if windows else "Linux", rc, err))
    files = {}
    for name in sorted(os.listdir(out)):
        with open(os.path.join(out, name), "rb") as f:
            files[name] = f.read()
    # The trace on stdout too: binary mode, \n line ends.
    rc, printed, err = run(args, [command[0], *played, "--frames", str(frames), "--keys", script,
                                  "--trace", "-"], folder, windows)
    check(rc == 0, "trace on stdout: exit %d: %s" % (rc, err))
    return files, printed


def scenario_replay(args, folder):
    """vantor-replay.exe writes the Linux replay's trace, tables, raw frames and
    sound (--wav), byte for byte, for each key script on a generated map and on the fixture;
    a raw frame is the PNG frame's pixels with the bottom row first."""
    generated_map(args, folder)
    make_fixture(folder, "fixture.map")
    for name, text in KEY_SCRIPTS.items():
        with open(os.path.join(folder, name.replace(" ", "-") + ".keys"), "wb") as f:
            f.write(text)
    for map_path, frames in (("generated.map", 3000), ("fixture.map", 1500)):
        for name in KEY_SCRIPTS:
            script = name.replace(" ", "-") + ".keys"
            ends = 260 if name == "esc" else frames
            steps = [0, 1, ends // 2, ends]
            linux, linux_printed = replay_outputs(args, folder, False, "linux", map_path, script, frames, steps)
            windows, windows_printed = replay_outputs(args, folder, True, "windows", map_path, script, frames, steps)
            case = "%s, %s" % (map_path, name)
            check(sorted(windows) == sorted(linux), "%s: files %r, on Linux %r" % (case, sorted(windows), sorted(linux)))
            for file_name, data in linux.items():
                if file_name.endswith(".rgb"):
                    check(len(data) == FRAME_BYTES, "%s: %s has %d bytes" % (case, file_name, len(data)))
                check(windows[file_name] == data, "%s: %s differs from the Linux replay's" % (case, file_name))
            sound = linux["sound.wav"]
            check(len(sound) == 44 + ends * 3200 and sound[44:].strip(b"\0"),
                  "%s: the sound of %d steps is %d bytes, or silent" % (case, ends, len(sound)))
            trace_lines = linux["trace.json"].count(b"\n")
            check(trace_lines == ends, "%s: %d trace lines for %d steps" % (case, trace_lines, ends))
            check(linux_printed == linux["trace.json"] and windows_printed == linux_printed,
                  "%s: the trace on stdout is not the trace file's" % case)
            print("replay %s: trace (%d lines), %d frames, %d tables and the sound as on Linux"
                  % (case, trace_lines, len(steps), len(steps)))
            shutil.rmtree(os.path.join(folder, "linux"))
            shutil.rmtree(os.path.join(folder, "windows"))
    # The raw frame against the Linux PNG of the same step, flipped to bottom row first.
    png = os.path.join(folder, "frame.png")
    rc, _, err = run(args, [args.replay, "--map", "generated.map", "--frames", "600", "--keys", "fly.keys",
                            "--frame", "600:" + png, "--frame", "600:frame.rgb"], folder, False)
    check(rc == 0, "Linux replay of a PNG frame: " + err)
    flipped = subprocess.run(["convert", png, "-flip", "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                             check=True, timeout=60).stdout
    with open(os.path.join(folder, "frame.rgb"), "rb") as f:
        raw = f.read()
    check(raw == flipped, "the raw frame is not the PNG frame with its bottom row first")
    check(len(set(raw[i:i + 3] for i in range(0, len(raw), 3))) > 2, "the frame at step 600 is nearly blank")
    print("the raw frame is the PNG frame, bottom row first")
    # What the Windows build cannot write is refused before the run.
    rc, _, err = run(args, [args.win_replay, "--map", "fixture.map", "--frames", "1", "--frame", "1:f.png"],
                     folder, True)
    check(rc == 2 and "N:FILE.rgb" in err and not os.path.exists(os.path.join(folder, "f.png")),
          "a PNG frame on Windows: exit %d: %s" % (rc, err))
    print("vantor-replay.exe refuses a PNG frame: %s" % err.strip())
    # Names that differ in letter case only are one file on Windows: refused
    # before the run, nothing written.
    os.mkdir(os.path.join(folder, "case"))
    rc, _, err = run(args, [args.win_replay, "--map", "fixture.map", "--frames", "3", "--frame", "1:case/f.rgb",
                            "--frame", "2:case/F.rgb"], folder, True)
    check(rc == 2 and "the same file as the output case/f.rgb" in err and not os.listdir(os.path.join(folder, "case")),
          "two frames named f.rgb and F.rgb: exit %d: %s" % (rc, err))
    print("vantor-replay.exe refuses two outputs that differ in letter case only: %s" % err.strip())
    # Names outside the code page, for what is read (the map, the keys) and for
    # every output: each read and written under its own name, as on Linux.
    def unicode_outputs(windows):
        where = os.path.join(folder, "windows" if windows else "linux")
        os.mkdir(where)
        shutil.copyfile(os.path.join(folder, "fixture.map"), os.path.join(where, CYRILLIC + ".map"))
        shutil.copyfile(os.path.join(folder, "fly.keys"), os.path.join(where, CJK + ".keys"))
        outputs = [CJK + ".json", CYRILLIC + "-1.rgb", CJK + "-2.bin", "caf\u00e9.wav"]
        rc, _, err = run(args, [args.win_replay if windows else args.replay, "--map", CYRILLIC + ".map",
                                "--keys", CJK + ".keys", "--frames", "200", "--trace", outputs[0],
                                "--frame", "100:" + outputs[1], "--tables", "200:" + outputs[2], "--wav", outputs[3]],
                         where, windows, utf8=True)
        check(rc == 0, "%s replay of names outside the code page: exit %d: %s"
              % ("Windows" if windows else "Linux", rc, err))
        check(sorted(os.listdir(where)) == sorted(outputs + [CYRILLIC + ".map", CJK + ".keys"]),
              "written: %r" % sorted(os.listdir(where)))
        files = {}
        for name in outputs:
            with open(os.path.join(where, name), "rb") as f:
                files[name] = f.read()
        shutil.rmtree(where)
        return files
    linux, windows = unicode_outputs(False), unicode_outputs(True)
    for name, data in linux.items():
        check(windows[name] == data, "%s differs from the Linux replay's" % name)
    print("vantor-replay.exe reads %s.map and %s.keys and writes %s under their names, as on Linux"
          % (CYRILLIC, CJK, ", ".join(sorted(linux))))


# The longest stretch of a sample level's run replayed under Wine: the other
# levels' runs are replayed whole by the native suite.
LEVEL_SLICE = 3000


def level_runs(args):
    """The proven runs the tree holds, as {level: path}, from the runs'
    folder (NN.keys, NN the level in two digits)."""
    check(args.runs and os.path.isdir(args.runs), "no folder of the levels' proven runs: %r" % args.runs)
    runs = {}
    for name in sorted(os.listdir(args.runs)):
        if len(name) == 7 and name.endswith(".keys") and name[:2].isdigit() and name[:2] != "00":
            runs[int(name[:2])] = os.path.join(args.runs, name)
    return runs


def run_par(path):
    """A proven run's par: the steps of its last line, "# P steps"."""
    with open(path, "rb") as f:
        last = f.read().splitlines()[-1].decode()
    check(last.startswith("# ") and last.endswith(" steps") and last[2:-6].isdigit(),
          "%s: its last line is not \"# P steps\": %r" % (path, last))
    return int(last[2:-6])


def scenario_levels(args, folder):
    """vantor-replay.exe --level N writes the Linux replay's trace, raw frames,
    tables and sound, byte for byte, for level 1's proven run to its par (the
    win: no vantor left) and for the first steps of the last level's run; and
    refuses what the Linux tool refuses (no such level, a run of another
    level, a run whose digest is not the level's) with the same exit code and
    line."""
    runs = level_runs(args)
    check(1 in runs, "the tree holds no proven run of level 1 in %s" % args.runs)
    samples = [(1, runs[1], run_par(runs[1]))]
    last = max(runs)
    if last != 1:
        samples.append((last, runs[last], min(run_par(runs[last]), LEVEL_SLICE)))
    for level, path, frames in samples:
        script = "level-%02d.keys" % level
        shutil.copyfile(path, os.path.join(folder, script))
        steps = [0, 1, frames // 2, frames]
        linux, linux_printed = replay_outputs(args, folder, False, "linux", None, script, frames, steps, level)
        windows, windows_printed = replay_outputs(args, folder, True, "windows", None, script, frames, steps, level)
        case = "level %d, %d steps of its run" % (level, frames)
        check(sorted(windows) == sorted(linux), "%s: files %r, on Linux %r"
              % (case, sorted(windows), sorted(linux)))
        for file_name, data in linux.items():
            check(windows[file_name] == data, "%s: %s differs from the Linux replay's" % (case, file_name))
        trace = linux["trace.json"].splitlines()
        check(len(trace) == frames and linux_printed == linux["trace.json"] and windows_printed == linux_printed,
              "%s: %d trace lines, or the trace on stdout is not the file's" % (case, len(trace)))
        check(len(linux["sound.wav"]) == 44 + frames * 3200 and linux["sound.wav"][44:].strip(b"\0"),
              "%s: the sound is %d bytes, or silent" % (case, len(linux["sound.wav"])))
        if level == 1:
            check(b'"vantors_alive":0,' in trace[-1],
                  "level 1's run does not end with every vantor gone: %r" % trace[-1])
        print("%s: trace, %d frames, %d tables and the sound as on Linux" % (case, len(steps), len(steps)))
        shutil.rmtree(os.path.join(folder, "linux"))
        shutil.rmtree(os.path.join(folder, "windows"))
    # The refusals, each against the Linux tool's.
    with open(runs[1], "rb") as f:
        text = f.read()
    head = text.split(b"\n", 1)[0]
    check(b", digest " in head, "level 1's run names no digest: %r" % head)
    digest = head.rsplit(b" ", 1)[1]
    tampered = head[:-len(digest)] + (b"0" if digest[:1] != b"0" else b"1") + digest[1:]
    with open(os.path.join(folder, "tampered.keys"), "wb") as f:
        f.write(tampered + text[len(head):])
    cases = [("no such level", ["--level", "999", "--frames", "5"]),
             ("a run of level 1 as level 2", ["--level", "2", "--keys", "level-01.keys", "--frames", "5"]),
             ("a run whose digest is not the level's", ["--level", "1", "--keys", "tampered.keys", "--frames", "5"])]
    for what, command in cases:
        linux = run(args, [args.replay, *command], folder, False)
        windows = run(args, [args.win_replay, *command], folder, True)
        said = windows[2].replace("\r\n", "\n")
        check(linux[0] == 2 and linux[2].count("\n") == 1,
              "%s: the Linux tool: exit %d: %r" % (what, linux[0], linux[2]))
        check(windows[0] == linux[0] and said == linux[2],
              "%s: exit %d %r, on Linux exit %d %r" % (what, windows[0], said, linux[0], linux[2]))
        print("%s: refused as on Linux: %s" % (what, said.strip()))


def scenario_interrupt(args, folder):
    """Ctrl-C (Wine hands a SIGINT of its process to the console's control
    handler) while vantor-replay.exe writes a trace: the temporary file being
    written goes, the old trace stays as it was."""
    generated_map(args, folder)
    with open(os.path.join(folder, "t.json"), "w") as f:
        f.write("the old trace")
    game = subprocess.Popen(["wine", args.win_replay, "--map", "generated.map", "--frames", "2000000000",
                             "--trace", "t.json"], cwd=folder, env=args.env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        wait_for(lambda: any(n.startswith(".t.json.tmp-") for n in os.listdir(folder)), 60,
                 what="the temporary trace")
        time.sleep(1.0)
        game.send_signal(signal.SIGINT)
        rc = game.wait(30)
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()
    # Wine's exit code for a process ended by Ctrl-C is not Windows's, so it is not checked.
    stray = leftovers(folder, {"generated.map", "t.json"})
    check(not stray, "files left after Ctrl-C: %r" % stray)
    with open(os.path.join(folder, "t.json")) as f:
        check(f.read() == "the old trace", "the old trace was changed")
    print("Ctrl-C during a replay: exit %d, no temporary file left, the old trace as it was" % rc)


SCENARIOS = {"generate": scenario_generate, "info": scenario_info, "interrupt": scenario_interrupt,
             "replay": scenario_replay, "levels": scenario_levels}


def main():
    args = scenario_arguments(SCENARIOS, required=("map-tool", "replay", "win-map", "win-replay",
                                                   ("helper", "the tests' Windows helper"),
                                                   ("prefix", "the shared Wine prefix")),
                              optional=(("runs", "the folder of the levels' proven runs, levels/runs"),)).parse_args()
    folder = tempfile.mkdtemp(prefix="vantor-wine-tools-")
    try:
        for tool in (args.map_tool, args.replay, args.win_map, args.win_replay):
            check(os.path.isfile(tool), "no %s (make windows builds it)" % tool)
        with private_prefix(os.path.abspath(args.prefix)) as (_, env):
            args.env = env
            SCENARIOS[args.scenario](args, folder)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
