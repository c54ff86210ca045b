"""Headless chromium driven over its DevTools protocol (a WebSocket on
127.0.0.1), with nothing but the standard library: load a page, run a
script in it, wait for the next page."""
import base64
import json
import os
import shutil
import socket
import struct
import subprocess
import tempfile
import urllib.request

import harness


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, folder, ignore_certificates=False):
        self.port = harness.free_port()
        self.profile = tempfile.mkdtemp(prefix="chromium-", dir=folder)
        self.process = subprocess.Popen(
            [find_chromium(), "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--disable-extensions", "--user-data-dir=" + self.profile]
            # The server's own certificate, which it made itself.
            + (["--ignore-certificate-errors"] if ignore_certificates else [])
            + ["--remote-debugging-address=127.0.0.1", "--remote-debugging-port=%d" % self.port, "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        pages = harness.wait_until(self.pages, within=60, step=0.2)
        if not pages:
            raise RuntimeError("chromium did not start")
        url = [p for p in pages if p.get("type") == "page"][0]["webSocketDebuggerUrl"]
        self.sock = self.connect(url)
        self.next_id = 0
        self.credentials = None

    def pages(self):
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port, timeout=2) as r:
                return json.loads(r.read())
        except OSError:
            return None

    def connect(self, url):
        rest = url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.split(":")
        sock = socket.create_connection((host, int(port)), timeout=harness.TIMEOUT)
        key = base64.b64encode(os.urandom(16)).decode()
        sock.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
        reply = b""
        while b"\r\n\r\n" not in reply:
            reply += sock.recv(1)
        if b" 101 " not in reply.split(b"\r\n")[0]:
            raise RuntimeError("no WebSocket: %r" % reply)
        return sock

    def send_frame(self, text):
        data = text.encode()
        mask = os.urandom(4)
        head = b"\x81"
        n = len(data)
        if n < 126:
            head += bytes([0x80 | n])
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        self.sock.sendall(head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(data)))

    def read_exact(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                raise RuntimeError("chromium closed the connection")
            data += chunk
        return data

    def read_frame(self):
        b0, b1 = self.read_exact(2)
        n = b1 & 0x7F
        if n == 126:
            n = struct.unpack(">H", self.read_exact(2))[0]
        elif n == 127:
            n = struct.unpack(">Q", self.read_exact(8))[0]
        payload = self.read_exact(n)
        return payload.decode(errors="replace") if b0 & 0x0F == 1 else ""

    def send(self, method, **params):
        """Sends a command without waiting for its answer; its id."""
        self.next_id += 1
        self.send_frame(json.dumps({"id": self.next_id, "method": method, "params": params}))
        return self.next_id

    def call(self, method, **params):
        waiting = self.send(method, **params)
        while True:
            frame = self.read_frame()
            if not frame:
                continue
            message = json.loads(frame)
            if message.get("id") == waiting:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.answer_event(message)

    def answer_events(self, credentials):
        """From now on the browser's requests wait for this script: each goes
        on, and a server that asks for a login (HTTP Basic) gets
        `credentials` (user, password), or none when it is None, as a user
        who cancels the browser's login box."""
        self.credentials = credentials
        self.call("Fetch.enable", handleAuthRequests=True, patterns=[{"urlPattern": "*"}])

    def answer_event(self, message):
        params = message.get("params", {})
        if message.get("method") == "Fetch.requestPaused":
            self.send("Fetch.continueRequest", requestId=params["requestId"])
        elif message.get("method") == "Fetch.authRequired":
            if self.credentials is None:
                answer = {"response": "CancelAuth"}
            else:
                answer = {"response": "ProvideCredentials", "username": self.credentials[0],
                          "password": self.credentials[1]}
            self.send("Fetch.continueWithAuth", requestId=params["requestId"], authChallengeResponse=answer)

    def evaluate(self, script):
        result = self.call("Runtime.evaluate", expression=script, returnByValue=True)
        return result.get("result", {}).get("value")

    def load(self, url):
        self.call("Page.navigate", url=url)
        self.wait_for_page(url)

    def wait_for_page(self, url=None):
        def ready():
            state = self.evaluate("document.readyState + ' ' + location.href")
            return state is not None and state.startswith("complete") and (url is None or url in state)
        if not harness.wait_until(ready, step=0.1):
            raise RuntimeError("the page did not load")

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass
        harness.end_process(self.process)
