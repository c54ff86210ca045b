"""Who may do what on tessaro-printer-app with its default settings: anyone on
the network prints, only a user of the admin group changes it.

"The network" is a second network namespace that the test makes: a machine
of its own with its own address, joined to this one by a veth pair, so that
the server sees a client that is not on its machine. The admin is a user the
test adds to a group of its own; both go when the test ends.

Run: python3 access_test.py APP TESSARO [TestCase ...]
"""
import os
import random
import re
import secrets
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import app_test
import harness

APP = TESSARO = None


def run(args, check=True):
    result = subprocess.run(args, capture_output=True, text=True, timeout=harness.TIMEOUT)
    if check and result.returncode != 0:
        raise RuntimeError("%s: %s%s" % (" ".join(args), result.stdout, result.stderr))
    return result


class Network:
    """A second machine: a network namespace joined to this one by a veth
    pair on a /30 of its own. Names and addresses come from the process id
    and a random number, so that runs side by side meet no one else's."""

    def __init__(self):
        tag = "%06x" % ((os.getpid() << 12 ^ random.getrandbits(24)) & 0xFFFFFF)
        self.name = "tsr-" + tag
        self.host_side, self.client_side = "tsr%sh" % tag, "tsr%sc" % tag
        n = random.getrandbits(22)
        prefix = "100.%d.%d." % (64 + (n >> 16), (n >> 8) & 0xFF)
        last = n & 0xFC
        self.host, self.client = prefix + str(last + 1), prefix + str(last + 2)

    def make(self):
        """None when made, else why it could not be."""
        if os.geteuid() != 0 or not shutil.which("ip"):
            return "network namespaces need root and iproute2's ip"
        try:
            run(["ip", "netns", "add", self.name])
        except RuntimeError as e:
            return "no network namespace could be made: %s" % e
        try:
            for step in (["ip", "link", "add", self.host_side, "type", "veth", "peer", "name", self.client_side],
                         ["ip", "link", "set", self.client_side, "netns", self.name],
                         ["ip", "addr", "add", self.host + "/30", "dev", self.host_side],
                         ["ip", "link", "set", self.host_side, "up"],
                         self.inside(["ip", "addr", "add", self.client + "/30", "dev", self.client_side]),
                         self.inside(["ip", "link", "set", self.client_side, "up"]),
                         self.inside(["ip", "link", "set", "lo", "up"])):
                run(step)
        except RuntimeError:
            self.remove()
            raise
        return None

    def inside(self, args):
        """`args` run on the other machine, in a session of its own: no
        client there finds a terminal to ask a password on."""
        return ["ip", "netns", "exec", self.name, "setsid", *args]

    def remove(self):
        # The veth pair goes with the namespace that holds one end of it.
        run(["ip", "netns", "del", self.name], check=False)
        run(["ip", "link", "del", self.host_side], check=False)


class Users:
    """A group of the test's own as the server's admin group, a user in it
    (as a further group, which is how users join a group) and one who is
    not; each with a random password."""

    def __init__(self):
        tag = "%05x" % random.getrandbits(20)
        self.group = "tsradm" + tag
        self.admin, self.other = "tsradm%su" % tag, "tsrusr%su" % tag
        self.password = {self.admin: secrets.token_urlsafe(12), self.other: secrets.token_urlsafe(12)}

    def make(self):
        if os.geteuid() != 0 or not shutil.which("useradd"):
            return "users are made by root with useradd"
        run(["groupadd", self.group])
        try:
            run(["useradd", "-M", "-N", "-G", self.group, "-s", "/usr/sbin/nologin", self.admin])
            run(["useradd", "-M", "-N", "-s", "/usr/sbin/nologin", self.other])
            lines = "".join("%s:%s\n" % pair for pair in self.password.items())
            subprocess.run(["chpasswd"], input=lines, text=True, check=True, timeout=harness.TIMEOUT)
        except (RuntimeError, subprocess.CalledProcessError):
            self.remove()
            raise
        return None

    def remove(self):
        for user in (self.admin, self.other):
            run(["userdel", user], check=False)
        run(["groupdel", self.group], check=False)


HEAD = """ATTR charset attributes-charset utf-8
ATTR naturalLanguage attributes-natural-language en
ATTR uri printer-uri $uri
ATTR name requesting-user-name %(user)s
"""


def pwg_page(width=1020, height=792, dpi=(120, 72), black_rows=10):
    """A PWG raster document as an IPP Everywhere client sends it: one
    letter page, 1-bit black (CUPS_CSPACE_K), a black bar on top."""
    import struct
    per_line = (width + 7) // 8
    header = bytearray(1796)
    struct.pack_into(">II", header, 276, *dpi)                   # HWResolution
    struct.pack_into(">II", header, 352, 612, 792)               # PageSize, points
    struct.pack_into(">IIIIIIII", header, 372, width, height, 0, 1, 1, per_line, 0, 3)
    struct.pack_into(">I", header, 420, 1)                       # cupsNumColors
    struct.pack_into(">I", header, 452, 1)                       # TotalPageCount
    header[1732:1732 + 18] = b"na_letter_8.5x11in"

    def lines(count, data):  # one line repeated `count` times, in groups of at most 256
        out = b""
        while count > 0:
            n = min(count, 256)
            out += bytes([n - 1]) + data
            count -= n
        return out
    black = b"".join(bytes([min(left, 128) - 1, 0xFF]) for left in range(per_line, 0, -128))
    return b"RaS2" + bytes(header) + lines(black_rows, black) + lines(height - black_rows, b"\x80")


def request(operation, user, lines="", expect="successful-ok", display=()):
    return ("{\nOPERATION %s\nGROUP operation-attributes-tag\n" % operation + HEAD % {"user": user} + lines +
            "STATUS %s\n" % expect + "".join("DISPLAY %s\n" % d for d in display) + "}\n")


class OnTheNetwork(unittest.TestCase):
    """A server listening on the address the other machine reaches, with a
    printer on a file."""

    extra = []
    authenticate = True

    @classmethod
    def setUpClass(cls):
        cls.net = Network()
        why = cls.net.make()
        if why:
            raise unittest.SkipTest(why)
        cls.addClassCleanup(cls.net.remove)
        cls.users = Users()
        why = cls.users.make()
        if why:
            raise unittest.SkipTest(why)
        cls.addClassCleanup(cls.users.remove)
        cls.server = harness.Server(APP, extra=["admin-group=" + cls.users.group] + cls.extra,
                                    authenticate=cls.authenticate, listen=cls.net.host).start()
        cls.addClassCleanup(cls.server.stop)
        cls.folder = cls.server.folder
        os.chmod(cls.folder, 0o755)  # the other machine's cupsd runs its backend as lp
        cls.device = os.path.join(cls.folder, "wide.prn")
        cls.server.add_printer("wide", cls.device)

    def uri(self, scheme="ipp", login=None, printer="wide"):
        user = "%s:%s@" % login if login else ""
        return "%s://%s%s:%d/ipp/print/%s" % (scheme, user, self.net.host, self.server.port, printer)

    def remote_ipp(self, uri, test_text, document=None):
        """ipptool on the other machine; its output and whether every test
        in the file passed."""
        path = os.path.join(self.folder, "remote-%d.test" % time.monotonic_ns())
        with open(path, "w") as f:
            f.write(test_text)
        args = ["ipptool", "-T", "10", "-t"] + (["-f", document] if document else []) + [uri, path]
        result = subprocess.run(self.net.inside(args), capture_output=True, text=True, timeout=harness.TIMEOUT)
        os.unlink(path)
        return result.stdout + result.stderr, result.returncode == 0

    def fixture(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        os.chmod(path, 0o644)
        return path

    def take(self):
        with open(self.device, "rb") as f:
            data = f.read()
        open(self.device, "wb").close()
        return data

    def ended_at_a_top_of_form(self):
        """A raster job is whole on the device: it ends at the top of a form."""
        with open(self.device, "rb") as f:
            data = f.read()
        if len(data) < 100 or not data.endswith(b"\x1b@"):
            return False
        sets, end, form = app_test.paper_of(data)
        return len(sets) > 0 and end % form == 0

    def local_uri(self, printer="wide"):
        return "ipp://%s:%d/ipp/print/%s" % (self.net.host, self.server.port, printer)

    def printer_value(self, name, printer="wide"):
        out = self.server.ipp(self.local_uri(printer),
                              request("Get-Printer-Attributes", "tester",
                                      "ATTR keyword requested-attributes %s\n" % name, display=[name]))
        m = re.search(r"%s \([^)]*\) = (.*)" % re.escape(name), out)
        return m.group(1).strip() if m else None

    def remote_post(self, url, login, body):
        """A form posted from the other machine: the HTTP status it got."""
        script = ("import base64, ssl, sys, urllib.error, urllib.request\n"
                  "url, login, body = sys.argv[1:4]\n"
                  "r = urllib.request.Request(url, data=body.encode(), method='POST')\n"
                  "r.add_header('Content-Type', 'application/x-www-form-urlencoded')\n"
                  "if login: r.add_header('Authorization', 'Basic ' + base64.b64encode(login.encode()).decode())\n"
                  "c = ssl._create_unverified_context()\n"
                  "class Stay(urllib.request.HTTPRedirectHandler):\n"
                  "    def redirect_request(self, *a): return None\n"
                  "o = urllib.request.build_opener(Stay, urllib.request.HTTPSHandler(context=c))\n"
                  "try: print(o.open(r, timeout=20).status)\n"
                  "except urllib.error.HTTPError as e: print(e.code)\n")
        out = subprocess.run(self.net.inside([sys.executable, "-c", script, url, "%s:%s" % login if login else "",
                                              body]), capture_output=True, text=True, timeout=harness.TIMEOUT)
        return int(out.stdout.strip()) if out.stdout.strip().isdigit() else out.stdout + out.stderr


class RemoteAccess(OnTheNetwork):
    """The server as it is installed: the PAM login on, no auth option."""

    def test_anyone_prints_over_ipp_and_ipps(self):
        text = self.fixture("anyone.txt", app_test.box_rows(12))
        want = harness.tessaro_stream(TESSARO, text, ["--utf8", "--pages=all"], self.folder)
        document = "ATTR mimeMediaType document-format text/plain\n"
        raster = self.fixture("page.pwg", pwg_page())
        for scheme in ("ipp", "ipps"):
            uri = self.uri(scheme)
            with self.subTest(scheme=scheme, operation="Print-Job of PWG raster"):
                out, passed = self.remote_ipp(uri, request("Print-Job", "alice", "ATTR mimeMediaType document-format "
                                                           "image/pwg-raster\nFILE $filename\n"), raster)
                self.assertTrue(passed, out)

                self.assertTrue(harness.wait_until(self.ended_at_a_top_of_form), self.server.log_text())
                got = self.take()
                self.assertTrue(got.startswith(b"\x1b@"))
                self.assertIn(b"\x1bL", got)  # 120 x 72 bit images
            for name, test in (
                    ("Validate-Job", request("Validate-Job", "alice", document)),
                    ("Print-Job", request("Print-Job", "alice", document + "FILE $filename\n")),
                    ("Create-Job, Send-Document",
                     request("Create-Job", "alice", "", display=["job-id"]) +
                     request("Send-Document", "alice", "ATTR integer job-id $job-id\n" + document +
                             "ATTR boolean last-document true\nFILE $filename\n")),
                    ("Get-Jobs", request("Get-Jobs", "bob", "ATTR keyword which-jobs all\n")),
                    ("Get-Printer-Attributes", request("Get-Printer-Attributes", "bob"))):
                with self.subTest(scheme=scheme, operation=name):
                    out, passed = self.remote_ipp(uri, test, text)
                    self.assertTrue(passed, out)
                    if "FILE" in test:
                        self.assertTrue(harness.wait_until(lambda: os.path.getsize(self.device) >= len(want)),
                                        self.server.log_text())
                        time.sleep(0.3)
                        self.assertEqual(self.take(), want)

    def test_a_cups_queue_on_the_other_machine(self):
        if not os.path.exists("/usr/sbin/cupsd"):
            self.skipTest("cupsd is not installed (Debian package cups-daemon)")
        cups = RemoteCups(self.folder, self.net)
        self.addCleanup(cups.stop)
        cups.start()
        cups.run("lpadmin", "-p", "q", "-E", "-v", self.local_uri(), "-m", "everywhere")
        text = self.fixture("cups.txt", app_test.cp437_rows(20))
        want = harness.tessaro_stream(TESSARO, text, ["--pages=all"], self.folder)  # on the printer's forms
        cups.run("lp", "-d", "q", "-o", "raw", text)
        self.assertTrue(harness.wait_until(lambda: os.path.getsize(self.device) >= len(want), within=60),
                        cups.log() + self.server.log_text())
        time.sleep(0.5)
        self.assertEqual(self.take(), want)
        cups.run("lp", "-d", "q", text)
        self.assertTrue(harness.wait_until(self.ended_at_a_top_of_form, within=120),
                        cups.log() + self.server.log_text())
        raster = self.take()
        self.assertTrue(raster.startswith(b"\x1b@"))
        self.assertIn(b"\x1bL", raster)

    def logins(self, every=True):
        """Each way in but the admin's, then the admin's: (who, login, may).
        Not `every`: no login, a wrong password, the admin's (each refused
        login costs PAM's delay)."""
        admin, other = self.users.admin, self.users.other
        wrong = [("a wrong password", (admin, secrets.token_urlsafe(9)), False)]
        if every:
            wrong += [("another wrong password", (admin, secrets.token_hex(1)), False),
                      ("an empty password", (admin, ""), False),
                      ("a user not in the admin group", (other, self.users.password[other]), False)]
        return [("no login", None, False)] + wrong + [("the admin", (admin, self.users.password[admin]), True)]

    def test_changes_need_an_admin_login(self):
        # Each change goes from what is there to something else: a refused
        # one leaves it, the admin's makes it.
        def set_size(now):
            wanted = str(int(now) % 5 + 1)
            return wanted, request("Set-Printer-Attributes", "mallory",
                                   "GROUP printer-attributes-tag\nATTR integer tessaro-size-default %s\n" % wanted)

        def pause_or_resume(now):
            return ("stopped", request("Pause-Printer", "mallory")) if now == "idle" else \
                ("idle", request("Resume-Printer", "mallory"))
        # PAPPL counts these two as printing: without the login rules of
        # this server anyone would stop the printer taking jobs.
        def disable_or_enable(now):
            return ("false", request("Disable-Printer", "mallory")) if now == "true" else \
                ("true", request("Enable-Printer", "mallory"))
        changes = (("tessaro-size-default", set_size, ("ipp", "ipps"), True),
                   ("printer-state", pause_or_resume, ("ipp", "ipps"), False),
                   ("printer-is-accepting-jobs", disable_or_enable, ("ipps",), False))
        for attribute, change, schemes, every in changes:
            for scheme in schemes:
                for who, login, may in self.logins(every):
                    with self.subTest(attribute=attribute, scheme=scheme, login=who):
                        now = self.printer_value(attribute)
                        wanted, test = change(now)
                        out, passed = self.remote_ipp(self.uri(scheme, login), test)
                        self.assertEqual(passed, may, out)
                        self.assertEqual(self.printer_value(attribute), wanted if may else now, out)
        self.assertEqual(self.printer_value("printer-state"), "idle")
        admin = (self.users.admin, self.users.password[self.users.admin])
        self.remote_ipp(self.uri("ipps", admin), request("Enable-Printer", "admin"))
        self.assertEqual(self.printer_value("printer-is-accepting-jobs"), "true")

    def test_another_clients_job(self):
        self.server.command("pause", "-d", "wide")
        self.addCleanup(self.server.command, "resume", "-d", "wide")
        text = self.fixture("held.txt", app_test.box_rows(3))
        own = self.server.print_job(self.local_uri(), text, "text/plain")
        theirs = self.server.print_job(self.local_uri(), text, "text/plain")
        self.assertIsNotNone(own)
        self.assertIsNotNone(theirs)
        # harness.print_job asks as "tester": that is the owner of both.
        out, passed = self.remote_ipp(self.uri(), request("Cancel-Job", "tester", "ATTR integer job-id %d\n" % own))
        self.assertTrue(passed, out)
        self.assertEqual(self.server.job(self.local_uri(), own)[0], "canceled")
        cancel = request("Cancel-Job", "mallory", "ATTR integer job-id %d\n" % theirs)
        for who, login, may in self.logins():
            with self.subTest(login=who):
                out, passed = self.remote_ipp(self.uri("ipps", login), cancel)
                self.assertEqual(passed, may, out)
                self.assertEqual(self.server.job(self.local_uri(), theirs)[0], "canceled" if may else "pending")

    def test_cancel_current_job_needs_the_admin(self):
        fifo = os.path.join(self.folder, "slow.fifo")
        os.mkfifo(fifo)
        self.server.add_printer("slow", fifo)
        reading = threading.Event()
        reading.set()
        self.addCleanup(reading.clear)

        def reader():
            fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                while reading.is_set():
                    try:
                        os.read(fd, 256)
                    except BlockingIOError:
                        pass
                    time.sleep(0.05)
            finally:
                os.close(fd)
        threading.Thread(target=reader, daemon=True).start()
        text = self.fixture("long.txt", app_test.box_rows(400))
        job = self.server.print_job(self.local_uri("slow"), text, "text/plain")
        self.assertTrue(harness.wait_until(lambda: self.server.job(self.local_uri("slow"), job)[0] == "processing"))
        for who, login, may in self.logins(every=False):
            with self.subTest(login=who):
                out, passed = self.remote_ipp(self.uri("ipp", login, "slow"), request("Cancel-Current-Job", "tester"))
                self.assertEqual(passed, may, out)
                if may:
                    state = self.server.wait_job(self.local_uri("slow"), job)[0]
                    self.assertEqual(state, "canceled")
                else:
                    self.assertEqual(self.server.job(self.local_uri("slow"), job)[0], "processing")

    def test_the_web_form_refuses_a_post_without_the_admin(self):
        before = self.printer_value("tessaro-size-default")
        page = "%s:%d/wide/printing" % (self.net.host, self.server.port)
        for who, login, _ in self.logins()[:-1]:
            for scheme in ("http", "https"):
                with self.subTest(login=who, scheme=scheme):
                    status = self.remote_post(scheme + "://" + page, login, "tessaro-size=1")
                    self.assertNotEqual(status, 200)
                    self.assertEqual(self.printer_value("tessaro-size-default"), before)

    def test_the_browser_logs_in_and_changes_a_default(self):
        import browser
        if browser.find_chromium() is None:
            self.skipTest("chromium is not installed")
        web = browser.Browser(self.folder, ignore_certificates=True)
        self.addCleanup(web.close)
        page = "https://%s:%d/wide/printing" % (self.net.host, self.server.port)
        size = "document.querySelector('input[name=\"tessaro-size\"]')"
        web.answer_events(None)
        web.load(page)
        self.assertIsNone(web.evaluate(size + " && " + size + ".value"), "the form showed without a login")
        now = self.printer_value("tessaro-size-default")
        wanted = str(int(now) % 5 + 1)
        web.answer_events((self.users.admin, self.users.password[self.users.admin]))
        web.load(page)
        self.assertEqual(web.evaluate(size + ".value"), now)
        web.evaluate(size + ".value = '%s'; document.getElementById('form').submit();" % wanted)
        time.sleep(0.5)
        web.wait_for_page()
        self.assertEqual(self.printer_value("tessaro-size-default"), wanted)
        text = self.fixture("web.txt", app_test.box_rows(6))
        out, passed = self.remote_ipp(self.uri(), request("Print-Job", "alice", "ATTR mimeMediaType document-format "
                                                          "text/plain\nFILE $filename\n"), text)
        self.assertTrue(passed, out)
        want = harness.tessaro_stream(TESSARO, text, ["-" + wanted, "--utf8", "--pages=all"], self.folder)
        self.assertTrue(harness.wait_until(lambda: os.path.getsize(self.device) >= len(want)))
        time.sleep(0.3)
        self.assertEqual(self.take(), want)


class RemoteWithoutLogins(OnTheNetwork):
    """-o auth-service=none: the network still prints, and changes nothing."""

    extra = ["auth-service=none"]
    authenticate = True  # the option comes from `extra`

    def test_the_network_prints_and_changes_nothing(self):
        text = self.fixture("open.txt", app_test.box_rows(5))
        out, passed = self.remote_ipp(self.uri(), request("Print-Job", "alice", "ATTR mimeMediaType document-format "
                                                          "text/plain\nFILE $filename\n"), text)
        self.assertTrue(passed, out)
        want = harness.tessaro_stream(TESSARO, text, ["--utf8", "--pages=all"], self.folder)
        self.assertTrue(harness.wait_until(lambda: os.path.getsize(self.device) >= len(want)))
        time.sleep(0.3)
        self.assertEqual(self.take(), want)
        # Disable-Printer is one that PAPPL counts as printing.
        for operation, attribute, value in (("Pause-Printer", "printer-state", "idle"),
                                            ("Disable-Printer", "printer-is-accepting-jobs", "true")):
            for scheme in ("ipp", "ipps"):
                with self.subTest(operation=operation, scheme=scheme):
                    out, passed = self.remote_ipp(self.uri(scheme), request(operation, "mallory"))
                    self.assertFalse(passed, out)
                    self.assertEqual(self.printer_value(attribute), value)
        admin = (self.users.admin, self.users.password[self.users.admin])
        self.remote_ipp(self.uri("ipps", admin), request("Enable-Printer", "admin"))
        self.assertEqual(self.printer_value("printer-is-accepting-jobs"), "true")
        size = self.printer_value("tessaro-size-default")
        page = "%s:%d/wide/printing" % (self.net.host, self.server.port)
        for scheme in ("http", "https"):
            with self.subTest(scheme=scheme):
                self.assertNotEqual(self.remote_post(scheme + "://" + page, None, "tessaro-size=1"), 200)
                self.assertEqual(self.printer_value("tessaro-size-default"), size)


class NoServer(unittest.TestCase):
    """A sub-command that needs the server and finds none says so and ends
    with 69, leaving no server of its own behind."""

    def test_subcommands_without_a_server(self):
        folder = self.enterContext(tempfile.TemporaryDirectory(prefix="tessaro-none-"))
        env = dict(os.environ, SNAP_COMMON=folder)
        text = os.path.join(folder, "t.txt")
        with open(text, "wb") as f:
            f.write(b"x\r\n")
        for args in (["printers"], ["add", "-d", "p", "-m", "tessaro_escp_13", "-v", "file:///dev/null"],
                     ["submit", text], [text], ["jobs"], ["status"], ["shutdown"], ["-o", "printers=1", "delete",
                                                                                     "-d", "p"]):
            with self.subTest(args=args):
                started = time.monotonic()
                result = subprocess.run([APP, *args], env=env, capture_output=True, text=True,
                                        timeout=harness.TIMEOUT)
                self.assertEqual(result.returncode, 69, result.stdout + result.stderr)
                self.assertIn("no server is running", result.stderr)
                self.assertLess(time.monotonic() - started, 5)
                self.assertEqual(processes_with(folder), [])
        # What PAPPL itself starts for a sub-command that found no server
        # ends at once, with the same words.
        result = subprocess.run([APP, "server", "-o", "private-server=true"], env=env, capture_output=True,
                                text=True, timeout=harness.TIMEOUT)
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("no server is running", result.stderr)
        self.assertEqual(processes_with(folder), [])


def processes_with(folder):
    """The processes whose environment holds SNAP_COMMON=folder."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/environ" % pid, "rb") as f:
                if ("SNAP_COMMON=%s" % folder).encode() in f.read().split(b"\0"):
                    found.append(int(pid))
        except OSError:
            pass
    return found


class WithoutDnssd(app_test.AppCase):
    """Every page answers when DNS-SD cannot be browsed (no avahi-daemon):
    the page that adds a printer lists the devices it can find."""

    def test_every_page_answers(self):
        if os.path.exists("/run/avahi-daemon/socket"):
            self.skipTest("avahi-daemon runs on this machine")
        import urllib.request
        base = "http://127.0.0.1:%d" % self.server.port
        for page in ("/", "/addprinter", "/wide/", "/wide/printing", "/wide/delete", "/addprinter", "/"):
            with self.subTest(page=page):
                with urllib.request.urlopen(base + page, timeout=harness.TIMEOUT) as answer:
                    self.assertEqual(answer.status, 200)
                self.assertTrue(self.server.alive(), self.server.log_text())


class ConformanceAsInstalled(app_test.Conformance):
    """CUPS's suites against the server with its logins on: printing asks
    for none, so they fail no more than with the logins off."""

    authenticate = True


class RemoteCups(app_test.CupsServer):
    """The test's cupsd on the other machine, on its own loopback address."""

    def __init__(self, folder, net):
        super().__init__(folder)
        self.net = net

    def start(self):
        self.process = subprocess.Popen(
            ["ip", "netns", "exec", self.net.name, "/usr/sbin/cupsd", "-f", "-c",
             os.path.join(self.dir, "cupsd.conf"), "-s", os.path.join(self.dir, "cups-files.conf")],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not harness.wait_until(lambda: self.answers(), step=0.2):
            raise RuntimeError("cupsd did not answer:\n" + self.log())

    def answers(self):
        return subprocess.run(self.command(["lpstat", "-r"]), capture_output=True, text=True,
                              timeout=harness.TIMEOUT).stdout.startswith("scheduler is running")

    def command(self, args):
        return self.net.inside(["env", "CUPS_SERVER=127.0.0.1:%d" % self.port, *args])

    def run(self, *args):
        result = subprocess.run(self.command(list(args)), capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError("%s: %s%s\n%s" % (" ".join(args), result.stdout, result.stderr, self.log()))
        return result.stdout


def main():
    global APP, TESSARO
    APP, TESSARO = sys.argv[1], sys.argv[2]
    app_test.APP, app_test.TESSARO = APP, TESSARO
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])


if __name__ == "__main__":
    main()
