"""The tests' one failure and one check: a check that does not hold raises
Failure with its message, which the suite prints as the test's "FAIL:" line;
wait_for polls for a state rather than sleeping for it; scenario_arguments
reads a suite's command line."""
import argparse
import time


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def wait_for(predicate, timeout, interval=0.1, what="condition"):
    """Polls predicate until it gives a true value, which is returned."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > end:
            raise Failure("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def scenario_arguments(scenarios, required=(), optional=(), switches=()):
    """A suite's command line: the scenario's name (a key of scenarios), then
    --NAME VALUE for each of required and optional (these "" when not given)
    and the --NAME switches; each entry NAME or (NAME, HELP)."""
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=sorted(scenarios))
    for entries, options in ((required, {"required": True}), (optional, {"default": ""}),
                             (switches, {"action": "store_true"})):
        for entry in entries:
            name, text = (entry, None) if isinstance(entry, str) else entry
            parser.add_argument("--" + name, help=text, **options)
    return parser
