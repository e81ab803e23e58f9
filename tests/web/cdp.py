"""Headless Chromium for the browser tests and benchmarks: a static server
for the site, the browser with a fresh profile, and a small DevTools-protocol
client over Debian's python3-websocket.

    with Site(folder) as site, Browser() as browser:
        page = browser.open(site.url + "index.html")
        page.eval("1 + 1")
"""
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

from harness.checks import Failure


def chromium_path():
    """VANTOR_CHROMIUM, else chromium (or chromium-browser) on PATH."""
    path = os.environ.get("VANTOR_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")
    if not path:
        raise Failure("no chromium on PATH (set VANTOR_CHROMIUM)")
    return path


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """Serves folder (and every extra name -> path given) on 127.0.0.1."""

    def __init__(self, folder, extra=None):
        self.root = tempfile.mkdtemp(prefix="vantor-site-")
        for name in os.listdir(folder):
            os.symlink(os.path.abspath(os.path.join(folder, name)), os.path.join(self.root, name))
        for name, path in (extra or {}).items():
            os.symlink(os.path.abspath(path), os.path.join(self.root, name))
        handler = functools.partial(_QuietHandler, directory=self.root)
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def stop(self):
        """The server stops: every later request is refused."""
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.root, ignore_errors=True)


class Browser:
    """Headless Chromium on a fresh profile, or on the folder profile (kept
    when it closes: a later visit of the same browser); extra_args go on its
    command line."""

    def __init__(self, extra_args=(), profile=None):
        self.keep_profile = profile is not None
        self.profile = profile or tempfile.mkdtemp(prefix="vantor-chromium-")
        args = [chromium_path(), "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + self.profile, "--remote-debugging-port=0", *extra_args]
        if os.geteuid() == 0:
            args.append("--no-sandbox")
        args.append("about:blank")
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)  # the last run's, of a kept profile
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + 30
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if time.monotonic() > end or self.process.poll() is not None:
                self.close()
                raise Failure("chromium did not start")
            time.sleep(0.05)
        self.port = int(open(port_file).read().split()[0])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        """The browser ends; on a kept profile by its own orderly shutdown,
        which writes what the page stored to the profile."""
        if self.process.poll() is None and self.keep_profile and hasattr(self, "port"):
            try:
                with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % self.port, timeout=10) as r:
                    browser_url = json.load(r)["webSocketDebuggerUrl"]
                ws = websocket.create_connection(browser_url, timeout=10, suppress_origin=True)
                ws.send(json.dumps({"id": 1, "method": "Browser.close"}))
                self.process.wait(30)
                ws.close()
            except (OSError, ValueError, websocket.WebSocketException, subprocess.TimeoutExpired):
                pass  # ended below
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        if not self.keep_profile:
            shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url, before_load=None):
        """The browser's first page, navigated to url; before_load is a script
        run in it ahead of the page's own."""
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            targets = [t for t in json.load(r) if t["type"] == "page"]
        return self._drive(targets[0], url, before_load)

    def open_tab(self, url, before_load=None):
        """Another page of the browser's profile, as open: in a window of its
        own, so that both pages are visible and play."""
        with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % self.port, timeout=10) as r:
            ws = websocket.create_connection(json.load(r)["webSocketDebuggerUrl"], timeout=30, suppress_origin=True)
        try:
            ws.send(json.dumps({"id": 1, "method": "Target.createTarget",
                                "params": {"url": "about:blank", "newWindow": True}}))
            while True:
                message = json.loads(ws.recv())
                if message.get("id") == 1:
                    break
        finally:
            ws.close()
        if "error" in message:
            raise Failure("Target.createTarget: %s" % message["error"])
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            target = [t for t in json.load(r) if t["id"] == message["result"]["targetId"]][0]
        return self._drive(target, url, before_load)

    def _drive(self, target, url, before_load):
        page = Page(target["webSocketDebuggerUrl"])
        page.call("Page.enable")
        page.call("Runtime.enable")
        if before_load:
            page.call("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        page.navigate(url)
        return page


class Page:
    """One page target: commands, their answers, and the events seen."""

    def __init__(self, ws_url):
        self.ws = websocket.create_connection(ws_url, timeout=300, suppress_origin=True)
        self.next_id = 0
        self.events = []

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            try:
                message = json.loads(self.ws.recv())
            except websocket.WebSocketTimeoutException:
                raise Failure("%s: no answer from the page within %d s" % (method, self.ws.gettimeout()))
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise Failure("%s: %s" % (method, message["error"]))
                return message["result"]
            self.events.append(message)

    def navigate(self, url):
        self.events.clear()
        self.call("Page.navigate", url=url)
        end = time.monotonic() + 30
        while not any(e.get("method") == "Page.loadEventFired" for e in self.events):
            if time.monotonic() > end:
                raise Failure("the page did not load: " + url)
            self.call("Runtime.evaluate", expression="0")
            time.sleep(0.05)

    def eval(self, expression, timeout=300):
        """The value of a JavaScript expression (a promise is awaited); Failure
        when the page gives no answer within timeout seconds."""
        self.ws.settimeout(timeout)
        try:
            result = self.call("Runtime.evaluate", expression=expression, awaitPromise=True, returnByValue=True,
                               timeout=timeout * 1000)
        finally:
            self.ws.settimeout(300)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise Failure("page: " + str(text))
        return result["result"].get("value")

    def bytes_of(self, expression):
        """The bytes of a Uint8Array-valued expression, through base64."""
        return base64.b64decode(self.eval(
            "(async () => { const a = await (%s); let s = ''; "
            "for (let i = 0; i < a.length; i += 32768) s += String.fromCharCode.apply(null, a.subarray(i, i + 32768)); "
            "return btoa(s); })()" % expression))

    def canvas_rgba(self):
        """The canvas's 640 x 480 RGBA pixels, top row first."""
        return self.bytes_of("new Uint8Array(document.querySelector('canvas').getContext('2d')"
                             ".getImageData(0, 0, 640, 480).data.buffer)")

    def key(self, code, key, vk, down):
        self.call("Input.dispatchKeyEvent", type="keyDown" if down else "keyUp", code=code, key=key,
                  windowsVirtualKeyCode=vk, nativeVirtualKeyCode=vk)

    def wait_for(self, expression, timeout=120, what=None):
        """Polls a JavaScript expression until it is true; returns its value."""
        end = time.monotonic() + timeout
        while True:
            value = self.eval(expression)
            if value:
                return value
            if time.monotonic() > end:
                raise Failure("timed out after %d s waiting for %s" % (timeout, what or expression))
            time.sleep(0.05)
