"""The tests' one failure and one check: a check that does not hold raises
Failure with its message, which the suite prints as the test's "FAIL:" line;
wait_for polls for a state rather than sleeping for it."""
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
