"""The reports of a sanitized build's programs, gathered in a folder of the
test's own and failing the test whatever its scenario saw."""
import glob
import os
import re
import shutil
import subprocess
import tempfile
import time

from harness.checks import Failure, check


# A sanitized build's reports (--sanitized): every program a test starts
# writes what AddressSanitizer and LeakSanitizer report to a file of a folder
# of the test's own rather than to its stderr, which the scenarios read; the
# test reads the folder at its end, and a report fails it whatever the
# scenario saw, printed whole. UBSan, a runtime of its own beside GCC's
# AddressSanitizer, writes to stderr whatever log_path says: the game's
# stderr is read for its reports, which are kept in the folder too. The leak
# checker passes over only blocks that system libraries keep to the end,
# each named in lsan.supp.
LSAN_SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "lsan.supp")
UBSAN_REPORT = re.compile(r"^\S+:\d+:\d+: runtime error: ", re.M)
report_folder = None


# What the sanitized game's own processes get besides: Mesa unloads its
# OpenGL driver when SDL closes the display, before the leak check at exit,
# and the blocks the driver holds in its static data then look leaked (from
# frames of a module no longer there, which no suppression can name). The
# driver preloaded stays to the end, and its blocks are reachable; the
# sanitizer's runtime has to come first of the preloaded libraries.
SANITIZED_GAME = {}


def send_sanitizer_reports(folder, game):
    """Has the programs started from now on write their sanitizer reports to
    files in folder, the options already set kept, and fills SANITIZED_GAME
    for the sanitized binary game."""
    global report_folder
    report_folder = folder

    def add(name, options):
        os.environ[name] = ":".join(o for o in (os.environ.get(name), options) if o)
    add("ASAN_OPTIONS", "log_path=" + os.path.join(folder, "asan"))
    add("LSAN_OPTIONS", "suppressions=%s:print_suppressions=0" % LSAN_SUPPRESSIONS)
    linked = subprocess.run(["ldd", game], stdout=subprocess.PIPE, timeout=30).stdout.decode()
    runtime = re.search(r"^\s*libasan\.so\S* => (\S+)", linked, re.M)
    drivers = glob.glob("/usr/lib/*/dri/swrast_dri.so") + glob.glob("/usr/lib/dri/swrast_dri.so")
    check(runtime is not None, "%s is not linked with AddressSanitizer's runtime" % game)
    check(drivers != [], "no swrast_dri.so, Mesa's software OpenGL driver, to preload")
    SANITIZED_GAME["LD_PRELOAD"] = "%s:%s" % (runtime.group(1), drivers[0])


def watched_for_reports(game, run):
    """run()'s exit status; with game, the binary of a sanitized build, 1 when
    any program run started reported anything, the reports printed."""
    if not game:
        return run()
    folder, status = tempfile.mkdtemp(prefix="vantor-e2e-reports-"), 1
    try:
        send_sanitizer_reports(folder, game)
        status = run()
    except Failure as failure:
        print("FAIL:", failure)
    finally:
        # Printed before whatever else ends the test: a game that a fault
        # ended can end a scenario in ways it does not check for.
        found = sanitizer_reports(folder)
        shutil.rmtree(folder, ignore_errors=True)
        if found:
            print("FAIL: the sanitizers reported:\n" + found, flush=True)
            status = 1
    return status


def keep_ubsan_report(stderr_text, program):
    """Keeps what a sanitized program's stderr_text has from UBSan's first
    report on in the report folder, in a file named after program."""
    found = UBSAN_REPORT.search(stderr_text)
    if found:
        with open(os.path.join(report_folder, "ubsan-%s.%d" % (program, time.monotonic_ns())), "w") as f:
            f.write(stderr_text[found.start():])


def sanitizer_reports(folder):
    """The reports written to folder, one text, empty when there are none."""
    texts = []
    for name in sorted(os.listdir(folder)):
        with open(os.path.join(folder, name), errors="replace") as f:
            texts.append("%s:\n%s" % (name, f.read().strip()))
    return "\n\n".join(texts)
