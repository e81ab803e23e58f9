#!/usr/bin/env python3
"""The resources of the Windows programs, read from their PE files with
wrestool (icoutils): the icon group holds the game's icon, drawn afresh by
the native vantor-icon with its alpha, at each size Windows shows, pixel for
pixel, each a 32-bit image; the
version information gives the project's version in its numbers and strings;
the manifest declares the supported Windows releases, per-monitor DPI
awareness, long paths and the user's own rights. No Wine is needed.

    pe_resources.py --version X.Y.Z --icon-tool NATIVE-VANTOR-ICON EXE...

Exit 0 when every program passes.
"""
import argparse
import glob
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

from harness.checks import Failure, check

ICON_SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
# Windows 10/11, 8.1, 8 and 7, as their compatibility GUIDs.
SUPPORTED_OS = {"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
                "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"}


def wrestool(exe, *words):
    result = subprocess.run(["wrestool", *words, exe], stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    check(result.returncode == 0, "wrestool %s %s: %s" % (" ".join(words), exe, result.stderr.decode()))
    return result.stdout


def rgba(png):
    """The pixels of a PNG as 8-bit RGBA bytes, with its width and height."""
    size = subprocess.run(["identify", "-format", "%w %h", png], stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout.split()
    data = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], stdout=subprocess.PIPE, check=True,
                          timeout=60).stdout
    return int(size[0]), int(size[1]), data


def check_icon(exe, args, work):
    """The icon group: one picture per size, each a 32-bit image with alpha
    (its directory says 32 bits a pixel, and the picture has clear and opaque
    pixels both), the native vantor-icon's drawing with --alpha at that size,
    pixel for pixel and alpha for alpha."""
    ico = os.path.join(work, "group.ico")
    group = wrestool(exe, "-x", "--type=14")
    with open(ico, "wb") as f:
        f.write(group)
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1 and count == len(ICON_SIZES), "%s: an icon directory of %d entries" % (exe, count))
    for n in range(count):
        w, h, _, _, _, bits = struct.unpack_from("<BBBBHH", group, 6 + 16 * n)
        check(bits == 32, "%s: the %dx%d icon has %d bits a pixel, not 32" % (exe, w or 256, h or 256, bits))
    out = os.path.join(work, "icons")
    os.makedirs(out)
    subprocess.run(["icotool", "-x", "-o", out, ico], check=True, timeout=60)
    found = {}
    for png in glob.glob(os.path.join(out, "*.png")):
        w, h, data = rgba(png)
        check(w == h and w not in found, "%s: an icon of %dx%d, or two of one size" % (exe, w, h))
        found[w] = data
    check(sorted(found) == list(ICON_SIZES), "%s: icon sizes %s, not %s" % (exe, sorted(found), ICON_SIZES))
    for size, data in found.items():
        drawn = os.path.join(work, "drawn-%d.png" % size)
        subprocess.run([args.icon_tool, "--size", str(size), "--alpha", "-o", drawn], check=True, timeout=60)
        _, _, want = rgba(drawn)
        alphas = data[3::4]
        check(min(alphas) == 0 and max(alphas) == 255, "%s: the %dx%d icon's alpha runs from %d to %d"
              % (exe, size, size, min(alphas), max(alphas)))
        check(data == want, "%s: the %dx%d icon is not vantor-icon's drawing" % (exe, size, size))


def check_version(exe, version):
    """VS_FIXEDFILEINFO's file and product versions are X.Y.Z.0, and the
    strings FileVersion and ProductVersion are X.Y.Z."""
    raw = wrestool(exe, "-x", "--raw", "--type=16")
    at = raw.find(struct.pack("<I", 0xFEEF04BD))
    check(at >= 0, "%s: no VS_FIXEDFILEINFO" % exe)
    ms, ls, pms, pls = struct.unpack_from("<IIII", raw, at + 8)
    want = tuple(int(n) for n in version.split(".")) + (0,)
    for name, hi, lo in (("file", ms, ls), ("product", pms, pls)):
        got = (hi >> 16, hi & 0xFFFF, lo >> 16, lo & 0xFFFF)
        check(got == want, "%s: %s version %s, not %s" % (exe, name, got, want))
    text = raw.decode("utf-16-le", errors="replace")
    for key in ("FileVersion", "ProductVersion"):
        m = re.search(key + r"\x00+([^\x00]*)", text)
        check(m and m.group(1) == version, "%s: %s %r" % (exe, key, m and m.group(1)))
    name = os.path.basename(exe)
    m = re.search(r"OriginalFilename\x00+([^\x00]*)", text)
    check(m and m.group(1) == name, "%s: OriginalFilename %r" % (exe, m and m.group(1)))


def check_manifest(exe):
    """The manifest (resource 1 of type 24) as XML: the four supported
    releases, PerMonitorV2 awareness (with the older per-monitor form), long
    paths, asInvoker."""
    root = ET.fromstring(wrestool(exe, "-x", "--raw", "--type=24", "--name=1"))

    def all_named(local):
        return [e for e in root.iter() if e.tag.rsplit("}", 1)[-1] == local]
    ids = {e.get("Id") for e in all_named("supportedOS")}
    check(ids == SUPPORTED_OS, "%s: supported releases %s" % (exe, sorted(ids)))
    awareness = [e.text.replace(" ", "").split(",") for e in all_named("dpiAwareness")]
    check(awareness and awareness[0][0] == "PerMonitorV2", "%s: dpiAwareness %s" % (exe, awareness))
    check([e.text for e in all_named("dpiAware")] == ["true/pm"], "%s: no per-monitor dpiAware" % exe)
    check([e.text for e in all_named("longPathAware")] == ["true"], "%s: not long-path aware" % exe)
    check([e.get("level") for e in all_named("requestedExecutionLevel")] == ["asInvoker"],
          "%s: not asInvoker" % exe)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--version", required=True)
    parser.add_argument("--icon-tool", required=True)
    parser.add_argument("exes", nargs="+")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vantor-pe-")
    try:
        for n, exe in enumerate(args.exes):
            folder = os.path.join(work, str(n))
            os.makedirs(folder)
            check_icon(exe, args, folder)
            check_version(exe, args.version)
            check_manifest(exe)
            print("%s: icon at %s, version %s, manifest" % (os.path.basename(exe),
                                                           " ".join(map(str, ICON_SIZES)), args.version))
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
