#!/usr/bin/env python3
"""Makes the shared Wine prefix of the Windows tests, or brings it up to
date with the installed Wine: the suite's first test (see harness/wine.py for
the prefixes).

    wine_prefix.py DIR     makes the shared prefix DIR, or brings it up to
                           date with the installed Wine
"""
import os
import sys
import time

from harness.checks import Failure
from harness.wine import refresh_shared


def main():
    if len(sys.argv) != 2:
        print("usage: wine_prefix.py DIR", file=sys.stderr)
        return 2
    shared = os.path.abspath(sys.argv[1])
    start = time.monotonic()
    try:
        refresh_shared(shared)
    except Failure as failure:
        print("FAIL:", failure)
        return 1
    print("the Wine prefix %s is ready after %.1f s" % (shared, time.monotonic() - start))
    return 0


if __name__ == "__main__":
    sys.exit(main())
