#!/usr/bin/env python3
"""A unit-test program built for Windows, run under Wine in a private prefix
of its own; its output is passed on and its exit code is the test's.

    wine_unit.py PROGRAM.EXE --prefix DIR [ARGUMENTS...]

DIR is the Wine prefix all the tests share (made when missing). No display
is needed.
"""
import argparse
import os
import sys

from harness.wine import private_prefix, run_wine


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--prefix", required=True)
    args, rest = parser.parse_known_args()
    with private_prefix(os.path.abspath(args.prefix)) as (_, env):
        result = run_wine(["wine", args.program, *rest], env, timeout=300)
    sys.stdout.write(result.stdout.decode(errors="replace"))
    sys.stderr.write(result.stderr.decode(errors="replace"))
    return result.returncode


if __name__ == "__main__":
    sys.exit(main())
