#!/usr/bin/env python3
"""The browser build's figures beside their native yardsticks, in one run:
the typical frame step timed inside the page against vantor-step-timing (the
same timing code built natively), the page's generation of the default map
against `vantor-map generate --threads 1`, and the CPU of headless Chromium
playing at 60 Hz against the same page showing a fixed frame; the page's
memory after loading (the peak RSS of the browser's renderer processes, from
/proc) against the game's own buffers (its WebAssembly memory), at a first
visit and at a later one; and the bytes of the site a first visit downloads.

    web_bench.py --site build-web/measure --players-site build-web/site --bench-build build-bench [--short]

--site is the measuring page; the memory and the download are those of the
page players download (--players-site).
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser, Site  # noqa: E402

ROW = "%-46s %12s %12s %14s %12s %4s %5s %s"


def row(figure, ours, yardstick, ratio, goal, met, note):
    print(ROW % (figure, ours, yardstick, ratio, goal, met, len(os.sched_getaffinity(0)), "1  (%s)" % note), flush=True)


def tree_ticks(root):
    """User plus system clock ticks of root and all its descendants."""
    parents, ticks = {}, {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            fields = open("/proc/%s/stat" % name).read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(name)] = int(fields[1])
        ticks[int(name)] = int(fields[11]) + int(fields[12])
    total, todo = 0, [root]
    while todo:
        pid = todo.pop()
        total += ticks.get(pid, 0)
        todo += [p for p, parent in parents.items() if parent == pid]
    return total


def descendants(root):
    """The pids of root's descendants, from /proc."""
    parents = {}
    for name in os.listdir("/proc"):
        if name.isdigit():
            try:
                parents[int(name)] = int(open("/proc/%s/stat" % name).read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
    found, todo = [], [root]
    while todo:
        pid = todo.pop()
        children = [p for p, parent in parents.items() if parent == pid]
        found += children
        todo += children
    return found


def renderer_peak_bytes(browser):
    """The largest peak RSS (VmHWM) among the browser's renderer processes."""
    peak = 0
    for pid in descendants(browser.process.pid):
        try:
            if b"--type=renderer" not in open("/proc/%d/cmdline" % pid, "rb").read():
                continue
            for line in open("/proc/%d/status" % pid):
                if line.startswith("VmHWM:"):
                    peak = max(peak, int(line.split()[1]) * 1024)
        except OSError:
            continue
    return peak


def page_memory(site, profile):
    """(renderer peak RSS, WebAssembly memory) in bytes once the game plays,
    on the browser profile given (a later visit when it has been used)."""
    with Browser(profile=profile) as browser:
        page = browser.open(site.url + "index.html")
        page.wait_for("vantor.state === 'playing' && vantor.steps > 0", 120)
        return renderer_peak_bytes(browser), page.eval("HEAPU8.length"), page.eval("vantor.storage")


def floor_memory(site):
    """The renderer's peak RSS in bytes for the page showing a fixed frame,
    without the game: what the browser holds for any such page."""
    with Browser() as browser:
        page = browser.open(site.url + "index.html?floor")
        page.wait_for("vantor.steps > 30", 60)
        return renderer_peak_bytes(browser)


def site_bytes(folder):
    """The bytes of the files at the top of a site folder. Of the site, what a
    first visit downloads: every file but the proven runs of runs/, each
    fetched only when it is watched."""
    return sum(os.path.getsize(os.path.join(folder, name)) for name in os.listdir(folder)
               if os.path.isfile(os.path.join(folder, name)))


def browser_cpu(site, query, seconds):
    """Percent of one core the whole browser used over seconds, once settled."""
    with Browser() as browser:
        page = browser.open(site.url + "index.html" + query)
        page.wait_for("vantor.state === 'playing' || vantor.state === 'floor'", 120)
        time.sleep(4.5)  # past the loading screen's wait
        s0, t0, c0 = page.eval("vantor.steps"), time.monotonic(), tree_ticks(browser.process.pid)
        time.sleep(seconds)
        s1, t1, c1 = page.eval("vantor.steps"), time.monotonic(), tree_ticks(browser.process.pid)
        hz = os.sysconf("SC_CLK_TCK")
        return 100.0 * (c1 - c0) / hz / (t1 - t0), (s1 - s0) / (t1 - t0)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", required=True)
    ap.add_argument("--players-site", required=True)
    ap.add_argument("--bench-build", required=True)
    ap.add_argument("--short", action="store_true")
    args = ap.parse_args()
    timing = os.path.join(args.bench_build, "bench", "vantor-step-timing")
    map_tool = os.path.join(args.bench_build, "tools", "map", "vantor-map")
    rounds, runs, seconds = (3, 1, 2) if args.short else (30, 3, 10)

    print("\nBrowser build (headless Chromium; yardsticks measured in the same run)")
    with tempfile.TemporaryDirectory(prefix="vantor-web-bench-") as work, Site(args.site) as site:
        native_gen = []
        for k in range(runs):
            t0 = time.monotonic()
            subprocess.run([map_tool, "generate", "--threads", "1", "-o", os.path.join(work, "default.map")],
                           check=True, stderr=subprocess.DEVNULL)
            native_gen.append(time.monotonic() - t0)
        native_step = float(subprocess.run([timing, os.path.join(work, "default.map"), str(rounds)], check=True,
                                           capture_output=True, text=True).stdout)
        with Browser() as browser:
            page = browser.open(site.url + "index.html")
            page.wait_for("vantor.state === 'playing'", 120, "the default map")
            page_step = page.eval("vantor.benchFrameStep(%d)" % rounds)
            page_gen = min(page.eval("vantor.benchGenerate()")["ms"] for _ in range(runs)) / 1000.0
        ratio = page_step / native_step
        row("Typical frame step, browser vs native", "%.3f ms" % page_step, "%.3f ms" % native_step,
            "%.2fx" % ratio, "<= 1.50x", "yes" if ratio <= 1.5 else "NO", "same timing code, fastest of %d rounds" % rounds)
        ratio = page_gen / min(native_gen)
        row("Default map generation, page vs native", "%.3f s" % page_gen, "%.3f s" % min(native_gen),
            "%.2fx" % ratio, "<= 3.00x", "yes" if ratio <= 3.0 else "NO", "page: worker, to the bytes in hand")
        profile = tempfile.mkdtemp(prefix="vantor-web-bench-profile-")
        try:
            with Site(args.players_site) as players_site:
                floor = floor_memory(players_site)
                for visit in ("first", "later"):
                    peak, heap, storage = page_memory(players_site, profile)
                    ratio = peak / heap
                    row("Page peak RSS after loading, %s visit" % visit, "%.0f MB" % (peak / 1e6),
                        "%.0f MB" % (heap / 1e6), "%.2fx" % ratio, "<= 1.50x", "yes" if ratio <= 1.5 else "NO",
                        "renderer's VmHWM vs the game's WebAssembly memory; map %s" % storage)
                    row("  the same less the fixed-frame page's (%.0f MB)" % (floor / 1e6),
                        "%.0f MB" % ((peak - floor) / 1e6), "%.0f MB" % (heap / 1e6), "%.2fx" % ((peak - floor) / heap),
                        "-", "-", "what the game adds to the renderer beside its own memory")
        finally:
            shutil.rmtree(profile, ignore_errors=True)
        size = site_bytes(args.players_site)
        row("Site download size", "%.0f KB" % (size / 1e3), "-", "-", "<= 500 KB", "yes" if size <= 500e3 else "NO",
            "every file of %s but runs/" % args.players_site)
        runs = os.path.join(args.players_site, "runs")
        run_bytes = site_bytes(runs) if os.path.isdir(runs) else 0
        row("  the proven runs beside it", "%.0f KB" % (run_bytes / 1e3), "-", "-", "-", "-",
            "%s/runs: each fetched only when it is watched" % args.players_site)
        playing, rate = browser_cpu(site, "", seconds)
        floor, floor_rate = browser_cpu(site, "?floor", seconds)
        row("Chromium CPU at 60 Hz, %d s, game vs fixed frame" % seconds, "%.1f%%" % playing, "%.1f%%" % floor,
            "%.2fx" % (playing / floor if floor else 0), "-", "-",
            "of one core, all of Chromium's processes; %.1f and %.1f frames/s" % (rate, floor_rate))
    return 0


if __name__ == "__main__":
    sys.exit(main())
