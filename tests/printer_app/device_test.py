"""tessaro-printer-app and its devices: printers that print side by side, and
devices that stall, vanish, turn read-only or fill up. After every fault the
server answers and the next job prints byte for byte what `tessaro` writes;
a server asked to stop ends within its bound.

Run: python3 device_test.py APP TESSARO [TestCase ...]
"""
import os
import random
import shutil
import signal
import subprocess
import sys
import threading
import time
import unittest

import harness
from app_test import PAGE_END, box_rows

APP = TESSARO = None
BAND_START = b"\x1bA\x08"  # ESC A 8: every band begins so
STOP_BOUND = 12  # seconds: the server's own bound (10) and a second or two of the test's


def folder_uri(folder):
    """A device folder: one file per job, named by the job's name."""
    return "file://" + folder + "/"


def add_on(server, name, uri):
    server.command("add", "-d", name, "-m", "tessaro_escp_13", "-v", uri)
    return server.uri(name)


def stream_of(folder, document, size=3):
    return harness.tessaro_stream(TESSARO, document, ["-%d" % size, "--utf8", "--pages=all"], folder)


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def band_cut(full, got):
    """True when `got` is `full` cut after a whole band, with the page end."""
    if not got.endswith(PAGE_END):
        return False
    kept = got[:-len(PAGE_END)]
    return full.startswith(kept) and (len(kept) == len(full) or full[len(kept):].startswith(BAND_START)
                                      or full[len(kept):] == PAGE_END)


class FifoReader:
    """The reading end of a FIFO, a printer that reads when it is told to."""

    def __init__(self, path, chunk=4096, pause=0.0):
        self.path = path
        self.chunk = chunk
        self.pause = pause
        self.got = bytearray()
        self.reading = threading.Event()
        self.reading.set()
        self.ended = False
        self.lock = threading.Lock()
        self.fd = os.open(path, os.O_RDONLY | os.O_NONBLOCK)
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while not self.ended:
            if not self.reading.wait(0.05):
                continue
            try:
                data = os.read(self.fd, self.chunk)
            except BlockingIOError:
                data = b""
            if data:
                with self.lock:
                    self.got += data
            time.sleep(self.pause if data else 0.01)

    def stop_reading(self):
        self.reading.clear()

    def read_again(self):
        self.reading.set()

    def take(self):
        """Everything read until the device has been quiet for a second."""
        last = -1
        while last != len(self.got):
            last = len(self.got)
            time.sleep(1)
        with self.lock:
            data = bytes(self.got)
            self.got.clear()
        return data

    def close(self):
        self.ended = True
        self.thread.join(timeout=5)
        os.close(self.fd)


class DeviceCase(unittest.TestCase):
    extra = ()
    prefix = ()

    def setUp(self):
        self.server = harness.Server(APP, extra=self.extra, prefix=self.prefix).start()
        self.addCleanup(self.server.stop)
        self.folder = self.server.folder
        self.document = self.fixture("long.txt", box_rows(300))

    def fixture(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def fifo_printer(self, name, **reader):
        fifo = os.path.join(self.folder, name + ".fifo")
        os.mkfifo(fifo)
        device = FifoReader(fifo, **reader)
        self.addCleanup(device.close)
        return add_on(self.server, name, "file://" + fifo), device

    def assert_state_within(self, uri, state, reason, within=harness.TIMEOUT):
        """The printer reaches `state` with `reason` among its reasons (or
        exactly 'none')."""
        def there():
            got = self.server.printer(uri)
            ok = got[0] == state and (reason in got[1].split(",") if reason != "none" else got[1] == "none")
            return got if ok else None
        got = harness.wait_until(there, within=within, step=0.1)
        self.assertTrue(got, "printer %s, not %s %s\n%s" % (self.server.printer(uri), state, reason,
                                                           self.server.log_text()))

    def assert_prints(self, uri, read, name="next"):
        """A job prints after the fault: `read()` gives the device's bytes."""
        document = self.fixture(name + ".txt", box_rows(40))
        job = self.server.print_job(uri, document, "text/plain", ["name job-name " + name])
        self.assertIsNotNone(job, self.server.last_refusal)
        state, reasons, message = self.server.wait_job(uri, job)
        self.assertEqual(state, "completed", "%s %s\n%s" % (reasons, message, self.server.log_text()))
        self.assertEqual(read(), stream_of(self.folder, document))


class SideBySide(DeviceCase):
    """Two printers of one server: a job on B starts and ends while a long
    job on A is printing."""

    def test_a_job_on_b_prints_while_a_prints(self):
        slow, reader = self.fifo_printer("slow", chunk=2048, pause=0.02)
        quick_folder = os.path.join(self.folder, "quick")
        os.mkdir(quick_folder)
        quick = add_on(self.server, "quick", folder_uri(quick_folder))
        long_job = self.server.print_job(slow, self.document, "text/plain")
        self.assertTrue(harness.wait_until(lambda: len(reader.got) > 50000))
        short = self.fixture("short.txt", box_rows(60))
        for i in range(3):
            job = self.server.print_job(quick, short, "text/plain", ["name job-name b%d" % i])
            self.assertEqual(self.server.wait_job(quick, job)[0], "completed", self.server.log_text())
            self.assertEqual(self.server.job(slow, long_job)[0], "processing",
                             "the job on B waited for the long job on A")
            with open(os.path.join(quick_folder, "b%d-1.prn" % i), "rb") as f:
                self.assertEqual(f.read(), stream_of(self.folder, short))
        self.assertEqual(self.server.wait_job(slow, long_job)[0], "completed")
        self.assertEqual(reader.take(), stream_of(self.folder, self.document))


class StalledDevice(DeviceCase):
    """A FIFO whose reader stops reading: the printer says it takes no data;
    Cancel-Job and SIGTERM end the job within seconds; once it reads again the
    printer gets the rest of its band and the page end, then the next job."""

    extra = ("device-timeout=4",)

    def stall(self):
        uri, reader = self.fifo_printer("stalled", chunk=1024, pause=0.01)
        job = self.server.print_job(uri, self.document, "text/plain")
        self.assertTrue(harness.wait_until(lambda: len(reader.got) > 20000))
        reader.stop_reading()
        self.assert_state_within(uri, "processing", "offline", within=10)
        self.assertIn("takes no data", self.server.job(uri, job)[2])
        return uri, reader, job

    def assert_cut_then_next(self, uri, reader):
        """Read again, the device gets the rest of the band it was cut in and
        the page end before the next job's first band."""
        reader.read_again()
        full = stream_of(self.folder, self.document)

        def after_the_cut():
            data = reader.take()
            ends = [at + len(PAGE_END) for at in range(len(data)) if data.startswith(PAGE_END, at)]
            cut = next((end for end in ends if band_cut(full, data[:end])), None)
            self.assertIsNotNone(cut, "no whole band and page end before the next job")
            return data[cut:]
        self.assert_prints(uri, after_the_cut)

    def test_cancel_ends_the_job_and_the_band_follows(self):
        uri, reader, job = self.stall()
        self.server.cancel(uri, job)
        asked = time.monotonic()
        self.assertEqual(self.server.wait_job(uri, job, within=STOP_BOUND)[0], "canceled")
        self.assertLess(time.monotonic() - asked, STOP_BOUND)
        self.assert_cut_then_next(uri, reader)
        self.assert_state_within(uri, "idle", "none", within=5)

    def test_the_device_timeout_aborts_the_job_and_stops_the_printer(self):
        uri, reader, job = self.stall()
        state, _, message = self.server.wait_job(uri, job, within=STOP_BOUND)
        self.assertEqual(state, "aborted")
        self.assertIn("took no data for 4 seconds", message)
        self.assert_state_within(uri, "stopped", "offline", within=3)
        # Reading again mends it: the printer goes on without an operator.
        self.assert_cut_then_next(uri, reader)
        self.assert_state_within(uri, "idle", "none", within=5)

    def test_sigterm_ends_the_server_within_the_bound(self):
        self.stall()
        asked = time.monotonic()
        self.server.process.send_signal(signal.SIGTERM)
        self.assertEqual(self.server.process.wait(timeout=STOP_BOUND), 0)
        self.assertLess(time.monotonic() - asked, STOP_BOUND)


class MissingDevice(DeviceCase):
    """A device that is not there when a job starts: the printer is stopped
    with 'offline' and the job says why; once it is back the job prints and
    the reason goes."""

    def test_vanished_folder_and_fifo_without_reader(self):
        folder = os.path.join(self.folder, "gone")
        os.mkdir(folder)  # a printer is added on a device that is there
        fifo = os.path.join(self.folder, "unread.fifo")
        os.mkfifo(fifo)
        readers = []

        def read_folder():
            with open(os.path.join(folder, "next-1.prn"), "rb") as f:
                return f.read()

        def read_fifo():
            return readers[0].take()

        # name, device URI, breaks it, mends it, the device's bytes
        cases = [
            ("folder", folder_uri(folder), lambda: os.rmdir(folder), lambda: os.mkdir(folder), read_folder),
            ("fifo", "file://" + fifo, lambda: None, lambda: readers.append(FifoReader(fifo)), read_fifo),
        ]
        for name, uri, break_it, mend, read in cases:
            with self.subTest(name):
                printer = add_on(self.server, name, uri)
                break_it()
                document = self.fixture(name + ".txt", box_rows(40))
                job = self.server.print_job(printer, document, "text/plain", ["name job-name next"])
                self.assert_state_within(printer, "stopped", "offline", within=10)
                self.assertIn("not there" if name == "folder" else "has no reader",
                              self.server.job(printer, job)[2])
                mend()
                self.assertEqual(self.server.wait_job(printer, job)[0], "completed", self.server.log_text())
                self.assertEqual(read(), stream_of(self.folder, document))
                self.assert_state_within(printer, "idle", "none", within=5)
        for r in readers:
            r.close()


def mount_namespace():
    """A command that runs a process in a mount namespace of its own, and
    the command that enters it; None where the machine gives none."""
    run = ["unshare", "-m", "--propagation", "private"]
    enter = ["nsenter", "-m", "-t"]
    if os.geteuid() != 0:
        run = ["unshare", "-U", "-r", "-m", "--propagation", "private"]
        enter = ["nsenter", "-U", "-m", "--preserve-credentials", "-t"]
    if shutil.which("unshare") is None or shutil.which("nsenter") is None:
        return None
    if subprocess.run(run + ["true"], capture_output=True).returncode != 0:
        return None
    return run, enter


class MountedDevice(DeviceCase):
    """The device folder on a small file system of the test's own (tmpfs in
    the server's mount namespace)."""

    def setUp(self):
        namespace = mount_namespace()
        if namespace is None:
            self.skipTest("no mount namespace here (unshare)")
        self.prefix, self.enter = namespace
        super().setUp()
        self.mounted = os.path.join(self.folder, "mounted")
        os.mkdir(self.mounted)
        self.inside("mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", self.mounted)
        self.printer = add_on(self.server, "mounted", folder_uri(self.mounted))

    def inside(self, *command):
        subprocess.run(self.enter + [str(self.server.process.pid)] + list(command), check=True,
                       capture_output=True, timeout=harness.TIMEOUT)

    def read_next(self):
        path = "/proc/%d/root%s/next-1.prn" % (self.server.process.pid, self.mounted)
        with open(path, "rb") as f:
            data = f.read()
        os.unlink(path)
        return data

    def test_read_only_folder(self):
        self.inside("mount", "-o", "remount,ro", self.mounted)
        job = self.server.print_job(self.printer, self.document, "text/plain", ["name job-name next"])
        self.assert_state_within(self.printer, "stopped", "other", within=10)
        self.assertIn("read-only", self.server.job(self.printer, job)[2])
        self.inside("mount", "-o", "remount,rw", self.mounted)
        self.assertEqual(self.server.wait_job(self.printer, job)[0], "completed", self.server.log_text())
        self.assertEqual(self.read_next(), stream_of(self.folder, self.document))
        self.assert_state_within(self.printer, "idle", "none", within=5)

    def test_full_file_system(self):
        filler = "/proc/%d/root%s/filler" % (self.server.process.pid, self.mounted)
        with open(filler, "wb") as f:
            try:
                f.write(b"\0" * (440 * 1024))
            except OSError:
                pass
        job = self.server.print_job(self.printer, self.document, "text/plain", ["name job-name full"])
        state, _, message = self.server.wait_job(self.printer, job)
        self.assertEqual(state, "aborted")
        self.assertIn("spool-area-full", message)
        self.assert_state_within(self.printer, "stopped", "spool-area-full", within=5)
        os.unlink(filler)
        # Freed: no reason is left, and no 'offline' while it is idle.
        self.assert_state_within(self.printer, "idle", "none", within=5)
        self.assert_prints(self.printer, self.read_next)


class Load(DeviceCase):
    """100 jobs from 8 clients over two printers, with cancels in between:
    every accepted job ends, every completed one is `tessaro`'s stream once,
    the printers print at the same time, and the server's memory stays flat."""

    def test_hundred_jobs_two_printers(self):
        folders = [os.path.join(self.folder, "p%d" % p) for p in range(2)]
        printers = []
        for p, folder in enumerate(folders):
            os.mkdir(folder)
            printers.append(add_on(self.server, "p%d" % p, folder_uri(folder)))
        documents = [self.fixture("load%d.txt" % i, box_rows(20 + (i * 37) % 160)) for i in range(100)]
        sizes = [1 + i % 5 for i in range(100)]
        jobs = {}
        lock = threading.Lock()
        both_printing = threading.Event()
        done = threading.Event()

        def watch():
            while not done.is_set():
                if all(self.server.printer(p)[0] == "processing" for p in printers):
                    both_printing.set()
                time.sleep(0.01)

        def client(first):
            for i in range(first, 100, 8):
                printer = printers[i % 2]
                job = self.server.print_job(printer, documents[i], "text/plain",
                                            ["integer tessaro-size %d" % sizes[i], "name job-name j%d" % i])
                with lock:
                    jobs[i] = job
                if i % 9 == 4 and job is not None:
                    self.server.cancel(printer, job)

        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        for warm in range(4):
            self.server.print_job(printers[warm % 2], documents[warm], "text/plain", ["name job-name warm"])
        time.sleep(1)
        memory_before = rss_kib(self.server.process.pid)
        clients = [threading.Thread(target=client, args=(c,)) for c in range(8)]
        for t in clients:
            t.start()
        for t in clients:
            t.join(timeout=120)
        self.assertNotIn(None, jobs.values(), self.server.last_refusal)
        ended = {}
        for i, job in jobs.items():
            ended[i] = self.server.wait_job(printers[i % 2], job, within=60)[0]
        done.set()
        memory_after = rss_kib(self.server.process.pid)
        sys.stderr.write("server memory: %d KiB after the warm-up, %d KiB after 100 jobs\n"
                         % (memory_before, memory_after))
        self.assertTrue(set(ended.values()) <= {"completed", "canceled", "aborted"}, ended)
        self.assertIn("completed", ended.values())
        self.assertIn("canceled", ended.values())
        for i, state in ended.items():
            printed = os.path.join(folders[i % 2], "j%d-1.prn" % i)
            self.assertFalse(os.path.exists(os.path.join(folders[i % 2], "j%d-2.prn" % i)), "job %d twice" % i)
            if state == "completed":
                with open(printed, "rb") as f:
                    self.assertEqual(f.read(), harness.tessaro_stream(
                        TESSARO, documents[i], ["-%d" % sizes[i], "--utf8", "--pages=all"], self.folder),
                        "job %d" % i)
        self.assertTrue(both_printing.is_set(), "the two printers never printed at the same time")
        self.assertLess(memory_after - memory_before, 8 * 1024, "the server grew over the run")


class Stopping(DeviceCase):
    """SIGTERM at any moment ends the server within its bound; at the next
    start the jobs that waited print, once each, and the one being printed
    is not printed again. Shutdown after a session of jobs is the server's
    own exit."""

    def test_sigterm_at_random_moments_and_restart(self):
        folder = os.path.join(self.folder, "out")
        os.mkdir(folder)
        printer = add_on(self.server, "p", folder_uri(folder))
        big = self.fixture("big.txt", box_rows(1500))
        full = stream_of(self.folder, big)
        randomness = random.Random(os.getpid())
        names = []
        for round_ in range(3):
            for i in range(4):
                name = "r%dj%d" % (round_, i)
                self.assertIsNotNone(self.server.print_job(printer, big, "text/plain", ["name job-name " + name]))
                names.append(name)
            time.sleep(randomness.uniform(0, 0.6))
            asked = time.monotonic()
            self.server.process.send_signal(signal.SIGTERM)
            self.assertEqual(self.server.process.wait(timeout=STOP_BOUND), 0, self.server.log_text())
            self.assertLess(time.monotonic() - asked, STOP_BOUND)
            self.server.start()

        def all_printed():
            return all(os.path.exists(os.path.join(folder, n + "-1.prn")) for n in names)
        harness.wait_until(all_printed, within=60)
        time.sleep(1)
        for name in names:
            with self.subTest(name):
                path = os.path.join(folder, name + "-1.prn")
                self.assertTrue(os.path.exists(path), "never printed")
                self.assertFalse(os.path.exists(os.path.join(folder, name + "-2.prn")), "printed twice")
                with open(path, "rb") as f:
                    got = f.read()
                self.assertTrue(got == full or band_cut(full, got), "neither whole nor cut after a band")

    def test_shutdown_after_a_session_is_the_servers_own_exit(self):
        uri, reader = self.fifo_printer("slow", chunk=1024, pause=0.01)
        small = self.fixture("small.txt", box_rows(10))
        threads = [threading.Thread(target=self.server.print_job, args=(uri, small, "text/plain"))
                   for _ in range(10)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=harness.TIMEOUT)
        job = self.server.print_job(uri, self.document, "text/plain")
        reader.stop_reading()
        time.sleep(1)
        self.server.cancel(uri, job)
        asked = time.monotonic()
        self.server.command("shutdown")
        self.assertEqual(self.server.process.wait(timeout=STOP_BOUND), 0, self.server.log_text())
        self.assertLess(time.monotonic() - asked, STOP_BOUND)


def main():
    global APP, TESSARO
    APP, TESSARO = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])


if __name__ == "__main__":
    main()
