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
import tempfile
import sys
import threading
import time
import unittest

import harness
from app_test import FORM_END, box_rows

APP = TESSARO = None
PAGE_END = FORM_END  # a text job's print ends on to the next top of form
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
    """True when `got` is `full` cut after a whole band, with the page end:
    what follows the cut in `full` is a command (the next band, the next
    page's form, a page end), never the middle of a band."""
    if not got.endswith(PAGE_END):
        return False
    kept = got[:-len(PAGE_END)]
    return full.startswith(kept) and (len(kept) == len(full) or full[len(kept)] in b"\x1b\x0c")


def split_stream(test, data, streams):
    """The jobs whose streams make up a device's `data`, one after another,
    each at most once: (job, begin, end, whole), whole false for a job cut
    after a band with the page end. Streams may share their first pages (the
    words of a first row do not print without --text), so a job printed
    whole is taken before one cut, and of those cut the one that goes on
    longest. Fails `test` at bytes that are no job's."""
    at = 0
    found = []
    while at < len(data):
        left = [(name, full) for name, full in streams.items() if name not in [f[0] for f in found]]
        whole = [(name, full) for name, full in left if data.startswith(full, at)]
        if whole:
            found.append((whole[0][0], at, at + len(whole[0][1]), True))
            at = found[-1][2]
            continue
        cuts = []
        for name, full in left:
            kept = len(os.path.commonprefix([full, data[at:at + len(full)]]))
            if kept > 16 and data.startswith(PAGE_END, at + kept) and band_cut(full, data[at:at + kept] + PAGE_END):
                cuts.append((at + kept + len(PAGE_END), name))
                continue
            # Cut at the end of a page: the printer was at a top of form, so
            # the stream's own page end is the last of it (what follows may
            # begin as the next page would, up to its first band).
            end = data.rfind(PAGE_END, at, at + kept)
            if end > at + 16 and band_cut(full, data[at:end + len(PAGE_END)]):
                cuts.append((end + len(PAGE_END), name))
        if not cuts:
            test.fail("a stream that is no job's at byte %d of %d (printed: %s)" % (at, len(data), found))
        end, name = max(cuts, key=lambda c: c[0])
        found.append((name, at, end, False))
        at = end
    return found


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
        self.server = harness.Server(APP, extra=self.extra, prefix=self.prefix)
        self.server.env.update(self.environment())
        self.server.start()
        self.addCleanup(self.server.stop)
        self.folder = self.server.folder
        self.document = self.fixture("long.txt", box_rows(300))

    def environment(self):
        """What the server's environment has beside the tests' own."""
        return {}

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


    def test_a_print_that_dies_ends_its_own_job_only(self):
        uri, reader = self.fifo_printer("dies", chunk=1024, pause=0.01)
        job = self.server.print_job(uri, self.document, "text/plain")
        self.assertTrue(harness.wait_until(lambda: len(reader.got) > 20000))
        prints = children(self.server.process.pid)
        self.assertEqual(len(prints), 1, "one print's process")
        os.kill(prints[0], signal.SIGKILL)
        state, _, message = self.server.wait_job(uri, job)
        self.assertEqual(state, "aborted")
        self.assertIn("signal %d" % signal.SIGKILL, message)
        # The device got whole bands and the page end, and the server goes on.
        self.assertTrue(band_cut(stream_of(self.folder, self.document), reader.take()))
        self.assert_prints(uri, reader.take)


def children(pid):
    """The processes that `pid` started (its threads' children)."""
    found = []
    for task in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/children" % (pid, task)) as f:
            found += [int(c) for c in f.read().split()]
    return found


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


class PaperOut(DeviceCase):
    """A printer (a character device) that takes nothing and reports paper
    out: the printer says 'media-empty' and the job "the printer reports paper
    out" while it waits; once it takes data again the reason goes and the job
    ends. /dev/null stands in for the printer (tests/printer_shim.cpp)."""

    def environment(self):
        shim = os.environ.get("TESSARO_PRINTER_SHIM")
        if not shim:
            self.skipTest("no printer shim given")
        return {"LD_PRELOAD": shim, "TESSARO_TEST_STALL_MS": "4000",
                "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"}

    def test_paper_out_is_the_printers_reason_while_it_waits(self):
        uri = add_on(self.server, "lx300", "file:///dev/null")
        job = self.server.print_job(uri, self.document, "text/plain")
        self.assert_state_within(uri, "processing", "media-empty", within=5)
        self.assertIn("the printer reports paper out", self.server.job(uri, job)[2])
        self.assertEqual(self.server.wait_job(uri, job)[0], "completed", self.server.log_text())
        self.assert_state_within(uri, "idle", "none", within=5)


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
    # -r: the server's own root, also when the test runs in a chroot (entering
    # a mount namespace alone puts a process at that namespace's root).
    enter = ["nsenter", "-m", "-r", "-t"]
    if os.geteuid() != 0:
        run = ["unshare", "-U", "-r", "-m", "--propagation", "private"]
        enter = ["nsenter", "-U", "-m", "-r", "--preserve-credentials", "-t"]
    if shutil.which("unshare") is None or shutil.which("nsenter") is None:
        return None
    # A namespace alone is not enough (a chroot whose root is no mount point
    # makes one but mounts nothing in it): mount a small tmpfs there.
    probe = tempfile.mkdtemp()
    try:
        mounted = subprocess.run(run + ["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe],
                                 capture_output=True).returncode == 0
    finally:
        os.rmdir(probe)
    if not mounted:
        return None
    return run, enter


class MountedDevice(DeviceCase):
    """The device folder on a small file system of the test's own (tmpfs in
    the server's mount namespace)."""

    def setUp(self):
        namespace = mount_namespace()
        if namespace is None:
            self.skipTest("no mount namespace here that mounts a tmpfs (unshare)")
        self.prefix, self.enter = namespace
        super().setUp()
        self.mounted = os.path.join(self.folder, "mounted")
        os.mkdir(self.mounted)
        try:
            self.inside("mount", "-t", "tmpfs", "-o", "size=512k", "tmpfs", self.mounted)
        except subprocess.CalledProcessError as e:
            self.skipTest("the server's mount namespace mounts no tmpfs here: %s" % e.stderr.decode(errors="replace"))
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
    the printers print at the same time, and the server's memory stays flat.
    Printer 0 is a FIFO read fast, printer 1 a folder."""

    def test_hundred_jobs_two_printers(self):
        fifo_uri, reader = self.fifo_printer("p0", chunk=65536, pause=0.01)
        folder = os.path.join(self.folder, "p1")
        os.mkdir(folder)
        printers = [fifo_uri, add_on(self.server, "p1", folder_uri(folder))]
        # The jobs that are cancelled are long, so that the cancel comes
        # while they wait or print; each document's first row is its own.
        cancelled = {i for i in range(100) if i % 9 == 4}
        documents = [self.fixture("load%d.txt" % i, ("j%d\r\n" % i).encode() + box_rows(
            3000 if i in cancelled else 400 if i % 2 == 0 else 20 + (i * 37) % 160)) for i in range(100)]
        sizes = [1 + i % 5 for i in range(100)]
        streams = {i: harness.tessaro_stream(TESSARO, documents[i], ["-%d" % sizes[i], "--utf8", "--pages=all"],
                                             self.folder) for i in range(100)}
        jobs = {}
        lock = threading.Lock()
        samples = []  # (bytes printer 0 took, bytes in printer 1's folder)
        done = threading.Event()

        def watch():
            while not done.is_set():
                samples.append((len(reader.got), sum(e.stat().st_size for e in os.scandir(folder))))
                time.sleep(0.005)

        def client(first):
            for i in range(first, 100, 8):
                printer = printers[i % 2]
                job = self.server.print_job(printer, documents[i], "text/plain",
                                            ["integer tessaro-size %d" % sizes[i], "name job-name j%d" % i])
                with lock:
                    jobs[i] = job
                if i in cancelled and job is not None:
                    self.server.cancel(printer, job)

        warm = self.fixture("warm.txt", box_rows(10))
        for _ in range(4):
            self.server.wait_job(printers[1], self.server.print_job(printers[1], warm, "text/plain"))
        time.sleep(1)
        memory_before = rss_kib(self.server.process.pid)
        watcher = threading.Thread(target=watch, daemon=True)
        watcher.start()
        clients = [threading.Thread(target=client, args=(c,)) for c in range(8)]
        for t in clients:
            t.start()
        for t in clients:
            t.join(timeout=120)
        self.assertNotIn(None, jobs.values(), self.server.last_refusal)
        ended = {i: self.server.wait_job(printers[i % 2], job, within=60)[0] for i, job in jobs.items()}
        data = reader.take()
        done.set()
        watcher.join(timeout=5)
        memory_after = rss_kib(self.server.process.pid)
        sys.stderr.write("server memory: %d KiB after the warm-up, %d KiB after 100 jobs\n"
                         % (memory_before, memory_after))
        self.assertTrue(set(ended.values()) <= {"completed", "canceled", "aborted"}, ended)
        self.assertIn("canceled", ended.values())

        # Printer 0: its jobs one after another, each once, whole when
        # completed; every completed one is there.
        printed = split_stream(self, data, {i: streams[i] for i in jobs if i % 2 == 0})
        for i, _, _, whole in printed:
            self.assertEqual(whole, ended[i] == "completed", "job %d %s" % (i, ended[i]))
        self.assertLessEqual({i for i in jobs if i % 2 == 0 and ended[i] == "completed"},
                             {i for i, *_ in printed})
        # Printer 1: a file for each job, once.
        for i in (i for i in jobs if i % 2 == 1):
            path = os.path.join(folder, "j%d-1.prn" % i)
            self.assertFalse(os.path.exists(os.path.join(folder, "j%d-2.prn" % i)), "job %d twice" % i)
            got = b""
            if os.path.exists(path):
                with open(path, "rb") as f:
                    got = f.read()
            if ended[i] == "completed":
                self.assertEqual(got, streams[i], "job %d" % i)
            else:
                self.assertTrue(got == b"" or band_cut(streams[i], got), "job %d: not cut after a band" % i)

        # Side by side: printer 1 wrote while printer 0 was more than a
        # pipe's worth before the end of the job it took, so that job was
        # still being sent by the server, not only drained from the pipe.
        margin = 2 * 65536

        def mid_job(taken):
            return any(begin <= taken and end - taken > margin for _, begin, end, _ in printed)
        beside = [b for a, b in zip(samples, samples[1:]) if b[1] > a[1] and mid_job(b[0])]
        self.assertTrue(beside, "printer 1 never printed while printer 0 printed")
        if os.environ.get("TESSARO_SANITIZED") != "1":
            self.assertLess(memory_after - memory_before, 8 * 1024, "the server grew over the run")


class Stopping(DeviceCase):
    """SIGTERM at any moment ends the server within its bound; at the next
    start the jobs that waited print, once each, and the one being printed
    is not printed again (nor at all, when it had printed no band yet). Shutdown after a session of jobs is the server's
    own exit."""

    def test_sigterm_at_random_moments_and_restart(self):
        uri, reader = self.fifo_printer("p", chunk=4096, pause=0.01)
        randomness = random.Random(os.getpid())
        streams = {}
        jobs = []
        for round_ in range(3):
            for i in range(3):
                # Each document differs from the others in its first row,
                # so that each band tells whose it is.
                name = "r%dj%d" % (round_, i)
                document = self.fixture(name + ".txt", ("%s\r\n" % name).encode() + box_rows(120))
                job = self.server.print_job(uri, document, "text/plain")
                self.assertIsNotNone(job)
                jobs.append(job)
                streams[name] = stream_of(self.folder, document)
            time.sleep(randomness.uniform(0, 1.5))
            asked = time.monotonic()
            self.server.process.send_signal(signal.SIGTERM)
            self.assertEqual(self.server.process.wait(timeout=STOP_BOUND), 0, self.server.log_text())
            self.assertLess(time.monotonic() - asked, STOP_BOUND)
            self.server.start()
        ended = {}
        for name, job in zip(streams, jobs):
            ended[name] = self.server.wait_job(uri, job, within=60)[0]
            self.assertIn(ended[name], ("completed", "aborted"))
        data = reader.take()
        printed = split_stream(self, data, streams)
        seen = [name for name, *_ in printed]
        self.assertEqual(len(seen), len(set(seen)), "a job printed twice")
        for name, _, _, whole in printed:
            self.assertTrue(whole or ended[name] == "aborted", name)
        # Every job printed, but one that a stop caught before its first
        # band: it printed nothing and ends aborted, as a job the stop
        # interrupted does (at most one a stop).
        missing = sorted(set(streams) - set(seen))
        self.assertTrue(all(ended[name] == "aborted" for name in missing), (missing, ended))
        self.assertLessEqual(len(missing), 3, missing)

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
