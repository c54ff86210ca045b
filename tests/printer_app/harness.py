"""A tessaro-printer-app server of the test's own, and IPP requests to it.

Every server listens on a free port of the loopback address only, with its
state, spool, socket and log in a temporary folder (SNAP_COMMON points there),
so that it meets no other server. Every wait is bounded: nothing a test starts
outlives it.
"""
import os
import re
import socket
import subprocess
import tempfile
import time

TIMEOUT = 30  # seconds for any one wait of a test


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(check, within=TIMEOUT, step=0.05):
    """Calls check() until it gives something true or `within` seconds pass."""
    end = time.monotonic() + within
    while time.monotonic() < end:
        got = check()
        if got:
            return got
        time.sleep(step)
    return check()


def tessaro_stream(tessaro, text_path, options, folder):
    """The bytes that `tessaro FILE OPTIONS --output=F` writes. A job's pages
    are forms of the printer's loaded medium: with --pages and no --form the
    default one's, letter (11 in) on the 8-inch printer, ledger (17 in) on
    the wide one."""
    if any(o.startswith("--pages") for o in options) and not any(o.startswith("--form") for o in options):
        options = options + ["--form=11" if "--carriage=8" in options else "--form=17"]
    out = os.path.join(folder, "reference.prn")
    subprocess.run([tessaro, text_path, *options, "--output=" + out], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=TIMEOUT, check=False)
    with open(out, "rb") as f:
        data = f.read()
    os.unlink(out)
    return data



def end_process(process):
    """Asks `process` to end (SIGTERM) and kills it when it overstays; None
    or a process that has ended is left as it is."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout=15)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(timeout=5)

class Server:
    """tessaro-printer-app server in the foreground on 127.0.0.1."""

    def __init__(self, app, extra=(), authenticate=False, listen="localhost", prefix=()):
        self.app = app
        self.prefix = list(prefix)  # a command that runs the server (unshare ...), or none
        self.folder = tempfile.mkdtemp(prefix="tessaro-app-")
        self.port = free_port()
        self.env = dict(os.environ, SNAP_COMMON=self.folder)
        self.log = os.path.join(self.folder, "server.log")
        self.errors = os.path.join(self.folder, "server.err")
        self.process = None
        self.extra = list(extra)
        self.authenticate = authenticate
        # The one address it listens on: localhost, or one of this
        # machine's own that a test network reaches it by.
        self.listen = listen

    def start(self):
        args = [self.app, "server", "-o", "server-port=%d" % self.port, "-o", "listen-hostname=" + self.listen,
                "-o", "spool-directory=" + os.path.join(self.folder, "spool"), "-o", "log-file=" + self.log,
                "-o", "log-level=debug"]
        if not self.authenticate:
            args += ["-o", "auth-service=none"]
        for e in self.extra:
            args += ["-o", e]
        # What the server writes besides its log (a sanitizer's report, a
        # library's complaint) goes with the log into a failure's message.
        with open(self.errors, "ab") as errors:
            self.process = subprocess.Popen(self.prefix + args, env=self.env, stdin=subprocess.DEVNULL,
                                            stdout=subprocess.DEVNULL, stderr=errors)

        def answers():
            if self.process.poll() is not None:
                raise RuntimeError("the server ended at start:\n" + self.log_text())
            try:
                address = "127.0.0.1" if self.listen == "localhost" else self.listen
                with socket.create_connection((address, self.port), timeout=1):
                    return True
            except OSError:
                return False
        if not wait_until(answers):
            raise RuntimeError("the server did not answer")
        return self

    def stop(self):
        """Asks the server to end (SIGTERM), kills it when it overstays."""
        end_process(self.process)

    def alive(self):
        return self.process is not None and self.process.poll() is None

    def log_text(self):
        text = ""
        for path, most in ((self.log, 6000), (self.errors, 3000)):
            try:
                with open(path, errors="replace") as f:
                    text += f.read()[-most:]
            except OSError:
                pass
        return text

    def system_uri(self):
        return "ipp://localhost:%d/ipp/system" % self.port

    def uri(self, printer):
        return "ipp://localhost:%d/ipp/print/%s" % (self.port, printer)

    def command(self, *args, check=True):
        """The app's own sub-command against this server."""
        result = subprocess.run([self.app, *args], env=self.env, capture_output=True, text=True,
                                timeout=TIMEOUT)
        if check and result.returncode != 0:
            raise RuntimeError("%s: %s%s" % (" ".join(args), result.stdout, result.stderr))
        return result

    def add_printer(self, name, device_path, driver="tessaro_escp_13"):
        """A printer on a file: device; a missing regular file is made first."""
        if not os.path.exists(device_path):
            open(device_path, "wb").close()
        # Through the server's own socket: the administrator's way in.
        self.command("add", "-d", name, "-m", driver, "-v", "file://" + device_path)
        return self.uri(name)

    def ipp(self, uri, test_text, *args):
        """Runs ipptool on a test file written from `test_text`."""
        path = os.path.join(self.folder, "request-%d.test" % time.monotonic_ns())
        with open(path, "w") as f:
            f.write(test_text)
        result = subprocess.run(["ipptool", "-T", "10", "-t", *args, uri, path], capture_output=True,
                                text=True, timeout=TIMEOUT)
        os.unlink(path)
        return result.stdout + result.stderr

    def print_job(self, uri, document, format="text/plain", attributes=()):
        """Print-Job of `document` with job attributes (ipptool ATTR lines);
        the new job's id, or None when it was refused."""
        attrs = "".join("ATTR %s\n" % a for a in attributes)
        out = self.ipp(uri, PRINT_JOB % {"format": format, "attrs": attrs, "file": document})
        m = re.search(r"job-id \(integer\) = (\d+)", out)
        self.last_refusal = None if m else out
        return int(m.group(1)) if m else None

    def job(self, uri, job_id):
        """The job's state, state reasons and state message."""
        out = self.ipp(uri, GET_JOB % {"job": job_id})
        state = re.search(r"job-state \(enum\) = (\S+)", out)
        message = re.search(r"job-state-message \(textWithoutLanguage\) = (.*)", out)
        reasons = re.search(r"job-state-reasons \([^)]*\) = (.*)", out)
        return (state.group(1) if state else None, reasons.group(1).strip() if reasons else "",
                message.group(1).strip() if message else "")

    def wait_job(self, uri, job_id, within=TIMEOUT):
        """Waits for the job to end; its final state, reasons and message."""
        done = wait_until(lambda: self.job(uri, job_id)[0] in ("completed", "canceled", "aborted"),
                          within=within, step=0.1)
        return self.job(uri, job_id) if done else (self.job(uri, job_id)[0] or "unknown", "", "timed out")

    def printer(self, uri):
        out = self.ipp(uri, GET_PRINTER)
        state = re.search(r"printer-state \(enum\) = (\S+)", out)
        reasons = re.search(r"printer-state-reasons \([^)]*\) = (.*)", out)
        return (state.group(1) if state else None, reasons.group(1).strip() if reasons else "")

    def pause(self, uri):
        return self.ipp(uri, PAUSE_PRINTER)

    def cancel(self, uri, job_id):
        return self.ipp(uri, CANCEL_JOB % {"job": job_id})


HEAD = """ATTR charset attributes-charset utf-8
ATTR naturalLanguage attributes-natural-language en
ATTR uri printer-uri $uri
ATTR name requesting-user-name tester
"""

PRINT_JOB = """{
NAME "Print-Job"
OPERATION Print-Job
GROUP operation-attributes-tag
""" + HEAD + """ATTR mimeMediaType document-format %(format)s
GROUP job-attributes-tag
%(attrs)sFILE %(file)s
STATUS successful-ok
DISPLAY job-id
}
"""

GET_JOB = """{
NAME "Get-Job-Attributes"
OPERATION Get-Job-Attributes
GROUP operation-attributes-tag
""" + HEAD + """ATTR integer job-id %(job)s
ATTR keyword requested-attributes job-state,job-state-reasons,job-state-message
STATUS successful-ok
DISPLAY job-state
DISPLAY job-state-reasons
DISPLAY job-state-message
}
"""

CANCEL_JOB = """{
NAME "Cancel-Job"
OPERATION Cancel-Job
GROUP operation-attributes-tag
""" + HEAD + """ATTR integer job-id %(job)s
STATUS successful-ok
}
"""

GET_PRINTER = """{
NAME "Get-Printer-Attributes"
OPERATION Get-Printer-Attributes
GROUP operation-attributes-tag
""" + HEAD + """ATTR keyword requested-attributes printer-state,printer-state-reasons
STATUS successful-ok
DISPLAY printer-state
DISPLAY printer-state-reasons
}
"""

PAUSE_PRINTER = """{
NAME "Pause-Printer"
OPERATION Pause-Printer
GROUP operation-attributes-tag
""" + HEAD + """STATUS successful-ok
}
"""
