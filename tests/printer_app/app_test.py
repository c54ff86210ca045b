"""tessaro-printer-app end to end: a server of the test's own on 127.0.0.1,
printers on file: devices, jobs by ipptool and by the app's own submit; the
device must hold exactly the bytes that `tessaro --output` writes.

Run: python3 app_test.py APP TESSARO [TestCase ...]
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import harness

APP = TESSARO = None
FORM_END = b"\x0c\x1b@"  # FF, ESC @: on to the next top of form, the page end on forms


def paper_of(stream):
    """Where a stream sets the form length and where the paper stands at its
    end, in 1/216 inch from where it began, with the form set last: the
    feeds of the core's bands (ESC A, LF, CR, ESC K/L/Z) and of the raster
    pages (ESC J), FF, ESC 2, ESC C, ESC @."""
    y, spacing, form, top, sets, i = 0, 36, 0, 0, [], 0
    while i < len(stream):
        b = stream[i]
        if b == 10:
            y, i = y + spacing, i + 1
        elif b == 13:
            i += 1
        elif b == 12:
            y, i = top + ((y - top) // form + 1) * form, i + 1
        elif b == 27:
            c = stream[i + 1]
            if c == ord("A"):
                spacing, i = 3 * stream[i + 2], i + 3
            elif c == ord("2"):
                spacing, i = 36, i + 2
            elif c == ord("J"):
                y, i = y + stream[i + 2], i + 3
            elif c == ord("C") and stream[i + 2] == 0:
                form, top, i = 216 * stream[i + 3], y, i + 4
                sets.append(y)
            elif c == ord("C"):
                form, top, i = spacing * stream[i + 2], y, i + 3
                sets.append(y)
            elif c in b"KLZ":
                i += 4 + stream[i + 2] + 256 * stream[i + 3]
            elif c == ord("@"):
                spacing, i = 36, i + 2
            else:
                raise AssertionError("ESC %d at %d" % (c, i))
        else:
            raise AssertionError("byte %d at %d" % (b, i))
    return sets, y, form


def box_rows(n, width=40):
    """UTF-8 text of n rows of box drawing, each row different."""
    rows = []
    for i in range(n):
        inner = ("\u2550" * (i % width)).ljust(width, "\u2591")
        rows.append("\u2554" + inner + "\u2557 %d" % i)
    return ("\r\n".join(rows) + "\r\n").encode("utf-8")


def cp437_rows(n):
    """Code page 437 text: double box corners, lines and shades."""
    return b"".join(b"\xc9" + b"\xcd" * (i % 30) + b"\xbb\xb0\xb1\xb2 " + str(i).encode() + b"\r\n"
                    for i in range(n))


def ansi_art():
    return b"\x1b[2J\x1b[1;1H\xc9\xcd\xcd\xbb\x1b[2;1H\xba\x1b[31m\xdb\xdb\x1b[0m\xba\x1b[3;1H\xc8\xcd\xcd\xbc\r\n"


class AppCase(unittest.TestCase):
    """One server per test case class, a printer of each carriage."""

    authenticate = False  # True: the logins on, as the server is installed

    @classmethod
    def setUpClass(cls):
        cls.server = harness.Server(APP, authenticate=cls.authenticate).start()
        # Stopped even when the rest of the set-up fails, which skips
        # tearDownClass: no server outlives its tests.
        cls.addClassCleanup(cls.server.stop)
        cls.folder = cls.server.folder
        cls.wide_device = os.path.join(cls.folder, "wide.prn")
        cls.narrow_device = os.path.join(cls.folder, "narrow.prn")
        cls.wide = cls.server.add_printer("wide", cls.wide_device, "tessaro_escp_13")
        cls.narrow = cls.server.add_printer("narrow", cls.narrow_device, "tessaro_escp_8")

    def fixture(self, name, data):
        path = os.path.join(self.folder, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def take(self, device):
        """The device file's bytes, emptied for the next job."""
        with open(device, "rb") as f:
            data = f.read()
        open(device, "wb").close()
        return data

    def print_and_take(self, uri, device, document, format, attributes=()):
        job = self.server.print_job(uri, document, format, attributes)
        self.assertIsNotNone(job, "the job was refused:\n" + self.server.log_text())
        state, reasons, message = self.server.wait_job(uri, job)
        self.assertEqual(state, "completed", "%s %s\n%s" % (reasons, message, self.server.log_text()))
        return self.take(device)


class TextJobs(AppCase):
    """text/plain prints as `tessaro FILE --utf8 --pages=all` with the job's
    options, byte for byte, at every size and option, on both carriages."""

    CASES = [
        # job attributes (ipptool ATTR), the command line's options
        ([], ["-3"]),
        (["integer tessaro-size 1"], ["-1"]),
        (["integer tessaro-size 2"], ["-2"]),
        (["integer tessaro-size 4"], ["-4"]),
        (["integer tessaro-size 5"], ["-5"]),
        (["integer tessaro-size 2", "boolean tessaro-darker true"], ["-2", "-d"]),
        (["integer tessaro-size 4", "boolean tessaro-mirror true"], ["-4", "-m"]),
        (["integer tessaro-size 5", "integer tessaro-cut-columns 12"], ["-5", "-c12"]),
        (["integer tessaro-size 5", "integer tessaro-cut-columns 38", "boolean tessaro-darker true",
          "boolean tessaro-mirror true"], ["-5", "-c38", "-d", "-m"]),
        # The rows' numbers are words: tessaro-text prints them beside the frames.
        (["integer tessaro-size 2", "boolean tessaro-text true"], ["-2", "--text"]),
        (["integer tessaro-size 5", "boolean tessaro-text true", "boolean tessaro-mirror true"],
         ["-5", "--text", "-m"]),
        (["integer tessaro-size 2", "rangeOfInteger page-ranges 2-2"], ["-2"], "2"),
        (["integer tessaro-size 1", "rangeOfInteger page-ranges 2-3"], ["-1"], "2-3"),
    ]

    def test_every_size_and_option_on_both_carriages(self):
        document = self.fixture("doc.txt", box_rows(170))
        for case in self.CASES:
            attributes, options = case[0], case[1]
            pages = case[2] if len(case) > 2 else "all"
            for uri, device, carriage in ((self.wide, self.wide_device, []),
                                          (self.narrow, self.narrow_device, ["--carriage=8"])):
                with self.subTest(attributes=attributes, carriage=carriage):
                    got = self.print_and_take(uri, device, document, "text/plain", attributes)
                    want = harness.tessaro_stream(TESSARO, document, options + ["--utf8", "--pages=" + pages]
                                                  + carriage, self.folder)
                    self.assertEqual(got, want)

    def test_ansi_art_and_copies(self):
        art = self.fixture("art.ans", ansi_art())
        got = self.print_and_take(self.wide, self.wide_device, art, "application/vnd.tessaro-cp437",
                                  ["integer tessaro-size 2", "boolean tessaro-ansi true"])
        self.assertEqual(got, harness.tessaro_stream(TESSARO, art, ["-2", "--ansi", "--pages=all"], self.folder))
        text = self.fixture("copies.txt", box_rows(10))
        got = self.print_and_take(self.wide, self.wide_device, text, "text/plain",
                                  ["integer tessaro-size 2", "integer copies 3"])
        one = harness.tessaro_stream(TESSARO, text, ["-2", "--utf8", "--pages=all"], self.folder)
        self.assertEqual(got, one * 3)

    def test_code_page_437_sent_as_text_plain(self):
        # The drawing prints as the code page 437 file it is, not as blank
        # space; a UTF-8 text with one stray byte of another code page
        # stays UTF-8.
        cp437 = self.fixture("cp437.txt", cp437_rows(30))
        got = self.print_and_take(self.wide, self.wide_device, cp437, "text/plain", ["integer tessaro-size 2"])
        self.assertEqual(got, harness.tessaro_stream(TESSARO, cp437, ["-2", "--pages=all"], self.folder))
        stray = self.fixture("stray.txt", box_rows(30) + b"caf\xe9\r\n")
        got = self.print_and_take(self.wide, self.wide_device, stray, "text/plain", ["integer tessaro-size 2"])
        self.assertEqual(got, harness.tessaro_stream(TESSARO, stray, ["-2", "--utf8", "--pages=all"], self.folder))

    def test_the_apps_own_submit_and_printer_defaults(self):
        text = self.fixture("submit.txt", box_rows(20))
        self.server.command("submit", "-u", self.wide, "-o", "tessaro-size=2", "-o", "tessaro-darker=true",
                            "-o", "document-format=text/plain", text)
        harness.wait_until(lambda: os.path.getsize(self.wide_device) > 0)
        time.sleep(0.5)
        want = harness.tessaro_stream(TESSARO, text, ["-2", "-d", "--utf8", "--pages=all"], self.folder)
        harness.wait_until(lambda: os.path.getsize(self.wide_device) >= len(want))
        self.assertEqual(self.take(self.wide_device), want)


class TextQuality(AppCase):
    """A text job's print-quality high prints as `--quality=high`, draft and
    normal (and a job that names none: the printer's default, normal) as
    today's stream; on a 24-pin driver as `--pins=24`."""

    def test_quality_and_pins(self):
        text = self.fixture("quality.txt", box_rows(12))
        lq_device = os.path.join(self.folder, "lq24.prn")
        lq = self.server.add_printer("lq24", lq_device, "tessaro_escp2_8")
        cases = [
            (self.narrow, self.narrow_device, None, ["--carriage=8"]),
            (self.narrow, self.narrow_device, "3", ["--carriage=8"]),
            (self.narrow, self.narrow_device, "4", ["--carriage=8"]),
            (self.narrow, self.narrow_device, "5", ["--carriage=8", "--quality=high"]),
            (self.wide, self.wide_device, "5", ["--quality=high"]),
            (lq, lq_device, "4", ["--carriage=8", "--pins=24"]),
            (lq, lq_device, "5", ["--carriage=8", "--pins=24", "--quality=high"]),
        ]
        for uri, device, quality, options in cases:
            with self.subTest(uri=uri, quality=quality, options=options):
                attributes = ["enum print-quality " + quality] if quality else []
                got = self.print_and_take(uri, device, text, "text/plain", attributes)
                want = harness.tessaro_stream(TESSARO, text, ["-3", "--utf8", "--pages=all"] + options, self.folder)
                self.assertNotEqual(want, b"")
                self.assertEqual(got, want)


class UntypedJobs(AppCase):
    """application/octet-stream: the printer's stream passes unchanged; text
    is UTF-8 when it holds UTF-8 box drawing, else code page 437."""

    def test_printer_stream_passes_unchanged(self):
        source = self.fixture("src.txt", cp437_rows(30))
        stream = harness.tessaro_stream(TESSARO, source, ["-5", "-d"], self.folder)
        raw = self.fixture("stream.prn", stream)
        for format in ("application/octet-stream", "application/vnd.tessaro-escp"):
            with self.subTest(format=format):
                self.assertEqual(self.print_and_take(self.wide, self.wide_device, raw, format), stream)

    def test_text_by_the_utf8_rule(self):
        cp437 = self.fixture("cp437.txt", cp437_rows(90))
        utf8 = self.fixture("utf8.txt", box_rows(90))
        for path, options in ((cp437, []), (utf8, ["--utf8"])):
            with self.subTest(path=path):
                got = self.print_and_take(self.wide, self.wide_device, path, "application/octet-stream",
                                          ["integer tessaro-size 2"])
                self.assertEqual(got, harness.tessaro_stream(TESSARO, path, ["-2", "--pages=all"] + options,
                                                             self.folder))


class BadDocuments(AppCase):
    """A bad document aborts only its own job, with a job-state-message; the
    next job prints."""

    def test_bad_documents_abort_their_own_job(self):
        empty = self.fixture("empty.txt", b"")
        garbage = self.fixture("garbage.pwg", b"RaS2" + os.urandom(3000))
        huge = self.fixture("huge.txt", b"\xcd" * (17 << 20))  # past the 16 MiB of text
        for path, format in ((empty, "text/plain"), (empty, "application/octet-stream"),
                             (garbage, "image/pwg-raster"), (huge, "text/plain")):
            with self.subTest(path=path, format=format):
                job = self.server.print_job(self.wide, path, format)
                if job is None:
                    continue  # refused at once: as good
                state, reasons, message = self.server.wait_job(self.wide, job)
                self.assertEqual(state, "aborted")
                self.assertNotEqual(message, "")
        self.assertTrue(self.server.alive())
        good = self.fixture("good.txt", box_rows(5))
        self.assertEqual(self.print_and_take(self.wide, self.wide_device, good, "text/plain"),
                         harness.tessaro_stream(TESSARO, good, ["--utf8", "--pages=all"], self.folder))


class Load(AppCase):
    """20 jobs from 4 clients at once: every one prints whole, in the order
    the server accepted them."""

    def test_twenty_jobs_from_four_clients(self):
        documents = [self.fixture("load%d.txt" % i, box_rows(3 + i)) for i in range(20)]
        accepted = []
        sent_at = {}
        answered_at = {}
        lock = threading.Lock()

        def client(first):
            for i in range(first, 20, 4):
                sent = time.monotonic()
                job = self.server.print_job(self.wide, documents[i], "text/plain", ["integer tessaro-size 1"])
                with lock:
                    accepted.append((job, i))
                    sent_at[job], answered_at[job] = sent, time.monotonic()
        threads = [threading.Thread(target=client, args=(c,)) for c in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join(timeout=harness.TIMEOUT)
        self.assertEqual(len(accepted), 20)
        self.assertNotIn(None, [job for job, _ in accepted], self.server.last_refusal)
        for job, _ in accepted:
            self.assertEqual(self.server.wait_job(self.wide, job)[0], "completed", self.server.log_text())
        streams = {job: harness.tessaro_stream(TESSARO, documents[i], ["-1", "--utf8", "--pages=all"], self.folder)
                   for job, i in accepted}
        data = self.take(self.wide_device)
        printed = split_into_jobs(data, streams)
        self.assertNotIn(None, printed, "a torn or mixed print after jobs %s (%d of %d bytes):\n%s"
                         % (printed[:-1], sum(len(streams[j]) for j in printed[:-1]), len(data),
                            self.server.log_text()))
        self.assertEqual(sorted(printed), sorted(streams), "not every job printed whole, once")
        # A job accepted (answered) before another was sent prints before it;
        # of two jobs sent at once the server's order is either.
        for at, later in enumerate(printed):
            for earlier in printed[at + 1:]:
                self.assertFalse(answered_at[earlier] < sent_at[later],
                                 "job %d was accepted before job %d was sent but printed after it: %s"
                                 % (earlier, later, printed))


class CupsClient(AppCase):
    """A CUPS client with an IPP Everywhere queue to the server: `lp -o raw`
    prints a code page 437 file exactly as tessaro does; `lp FILE` arrives as
    raster and prints as bit images."""

    def setUp(self):
        if not shutil.which("cupsd") and not os.path.exists("/usr/sbin/cupsd"):
            self.skipTest("cupsd is not installed (Debian package cups-daemon)")
        self.cups = CupsServer(self.folder)
        self.addCleanup(self.cups.stop)
        self.cups.start()

    def test_raw_and_converted_prints(self):
        self.cups.run("lpadmin", "-p", "q", "-E", "-v", self.wide, "-m", "everywhere")
        text = self.fixture("cups.txt", cp437_rows(20))
        self.assertTrue(self.cups_print(["-o", "raw", text], lambda: os.path.getsize(self.wide_device) > 0),
                        self.cups.log() + self.server.log_text())
        # A short file: on the wide printer's ledger forms, else as printed
        # alone.
        want = harness.tessaro_stream(TESSARO, text, ["--pages=all"], self.folder)
        self.assertEqual(harness.tessaro_stream(TESSARO, text, [], self.folder),
                         harness.tessaro_stream(TESSARO, text, ["--pages=all", "--form=none"], self.folder))
        harness.wait_until(lambda: os.path.getsize(self.wide_device) >= len(want))
        time.sleep(0.5)
        self.assertEqual(self.take(self.wide_device), want)

        self.assertTrue(self.cups_print([text], lambda: self.ended_at_a_top_of_form(self.wide_device), 120),
                        self.cups.log() + self.server.log_text())
        raster = self.take(self.wide_device)
        self.assertTrue(raster.startswith(b"\x1b@"))
        self.assertIn(b"\x1bL", raster)  # 120 x 72, the printer's normal density

    def cups_print(self, args, printed, within=60):
        """`lp -d q ARGS` until `printed()`. cupsd on a busy machine now and
        then aborts a job on a queue just made ("Unable to convert file 0
        to printable format", before anything reaches the server): such a
        job, ended with nothing printed, is sent again, twice at most."""
        for _ in range(3):
            self.cups.run("lp", "-d", "q", *args)
            harness.wait_until(lambda: printed() or not self.cups.run("lpstat", "-W", "not-completed", "-o", "q")
                               .strip(), within=within)
            # A job that cupsd has passed on prints soon after it.
            if harness.wait_until(printed, within=15):
                return True
        return False

    def ended_at_a_top_of_form(self, path):
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < 100 or not data.endswith(b"\x1b@"):
            return False
        sets, end, form = paper_of(data)
        return len(sets) > 0 and end % form == 0

    def tail(self, path):
        with open(path, "rb") as f:
            data = f.read()
        return data[-3:]


def png_picture(width, height, frame=0, inside=160):
    """A grey PNG with a frame 4 dots wide, made here (8-bit grey, no
    filter): black around grey 160 unless told."""
    import struct
    import zlib
    rows = b""
    for y in range(height):
        row = bytes(frame if x < 4 or y < 4 or x >= width - 4 or y >= height - 4 else inside for x in range(width))
        rows += b"\x00" + row

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def pwg_page(width, height, dpi, rows):
    """A PWG raster document of one 8-bit grey page (white where `rows`,
    a function of the row number, gives no black columns), made here."""
    import struct
    header = bytearray(1796)
    header[0:9] = b"PwgRaster"
    fields = {
        280: dpi[0], 284: dpi[1], 344: 1, 356: width * 72 // dpi[0], 360: height * 72 // dpi[1],
        376: width, 380: height, 388: 8, 392: 8, 396: width, 404: 18,  # sgray
        424: 1, 456: 1,  # one colour; TotalPageCount
    }
    for offset, value in fields.items():
        struct.pack_into(">I", header, offset - 4, value)
    data = b"RaS2" + bytes(header)
    for y in range(height):
        black = set(rows(y))
        line = bytes(0 if x in black else 255 for x in range(width))
        # One line (repeat count 0), then runs: a literal run of up to 128
        # pixels is 257 - n pixels after the byte n.
        data += b"\x00"
        for at in range(0, width, 128):
            chunk = line[at:at + 128]
            data += bytes([257 - len(chunk) if len(chunk) > 1 else 0]) + chunk
    return data


def image_columns(stream, command):
    """The columns of every `command` image (ESC K, L or Z) that hold a dot."""
    columns = set()
    at = stream.find(b"\r\x1b" + command)
    while at >= 0:
        n = stream[at + 3] | stream[at + 4] << 8
        columns.update(x for x in range(n) if stream[at + 5 + x])
        at = stream.find(b"\r\x1b" + command, at + 5 + n)
    return columns


class RasterJobs(AppCase):
    """Pictures print as bit images at the printer's densities: draft 60 x 72
    (ESC K), normal 120 x 72 (ESC L), high 240 x 216 (ESC Z in three passes
    1/216 inch apart)."""

    def test_densities(self):
        picture = self.fixture("frame.png", png_picture(200, 120))
        for quality, command, passes in (("3", b"\x1bK", False), ("4", b"\x1bL", False), ("5", b"\x1bZ", True)):
            with self.subTest(quality=quality):
                got = self.print_and_take(self.wide, self.wide_device, picture, "image/png",
                                          ["enum print-quality " + quality])
                self.assertTrue(got.startswith(b"\x1b@"))
                # The page is a form of the loaded ledger: 17 inches from the
                # top of form it set, and it ends at the next one.
                self.assertEqual(paper_of(got), ([0], 17 * 216, 17 * 216))
                self.assertIn(command, got)
                self.assertEqual(b"\x1bJ\x01" in got, passes)
                for other in {b"\x1bK", b"\x1bL", b"\x1bZ"} - {command}:
                    self.assertNotIn(b"\r" + other, got)

    def test_the_narrow_line_prints_the_printable_area(self):
        """The 8-inch driver's letter page is printable from 0.25 to 8.25
        inches: the head's first column prints the page's column at 0.25
        inch, and a line at 8.2 inches prints."""
        page = self.fixture("edges.pwg", pwg_page(1020, 72, (120, 72), lambda y: (36, 984) if y < 16 else ()))
        got = self.print_and_take(self.narrow, self.narrow_device, page, "image/pwg-raster",
                                  ["enum print-quality 4"])
        self.assertEqual(image_columns(got, b"L"), {36 - 30, 984 - 30})

    def test_white_prints_nothing_at_every_quality(self):
        """An 8-bit picture of pure white: PAPPL dithers it with the driver's
        matrices, whose white prints no dot (its own photo matrix put one in
        every 16 x 16 dots at high quality)."""
        white = self.fixture("white.png", png_picture(200, 120, frame=255, inside=255))
        for quality in ("3", "4", "5"):
            with self.subTest(quality=quality):
                got = self.print_and_take(self.narrow, self.narrow_device, white, "image/png",
                                          ["enum print-quality " + quality])
                self.assertEqual(paper_of(got), ([0], 11 * 216, 11 * 216))  # one letter form, fed through
                images = [command for command in (b"\x1bK", b"\x1bL", b"\x1bZ") if b"\r" + command in got]
                self.assertEqual(images, [], "a white page of %d bytes holds bit images" % len(got))

    def test_the_24_pin_driver_prints_24_dot_columns(self):
        """The 24-pin drivers print at 120, 180 and 360 x 180 (ESC * 33, 39,
        40, three bytes a column), fed by n/180 inch."""
        device = os.path.join(self.folder, "lq.prn")
        lq = self.server.add_printer("lq", device, "tessaro_escp2_8")
        picture = self.fixture("frame24.png", png_picture(200, 120))
        for quality, mode in (("3", 33), ("4", 39), ("5", 40)):
            with self.subTest(quality=quality):
                got = self.print_and_take(lq, device, picture, "image/png", ["enum print-quality " + quality])
                self.assertTrue(got.startswith(b"\x1b@"))
                self.assertTrue(got.endswith(b"\x1b@"))
                self.assertIn(b"\r\x1b*" + bytes([mode]), got)
                self.assertIn(b"\x1bJ\x18", got)
                for command in (b"\x1bK", b"\x1bL", b"\x1bZ"):
                    self.assertNotIn(b"\r" + command, got)


GET_MEDIA = """{
NAME "Get-Printer-Attributes"
OPERATION Get-Printer-Attributes
GROUP operation-attributes-tag
""" + harness.HEAD + """ATTR keyword requested-attributes media-supported,media-ready
STATUS successful-ok
DISPLAY media-supported
DISPLAY media-ready
}
"""


class ContinuousForms(AppCase):
    """The loaded medium is the form: each page of a text job on a form of its
    own, as `tessaro --form=LENGTH --pages=all` prints it; every job ends at
    the top of a form, so the next begins on a fresh one."""

    def load(self, name, driver, medium):
        device = os.path.join(self.folder, name + ".prn")
        uri = self.server.add_printer(name, device, driver)
        self.server.command("modify", "-d", name, "-o", "media-ready=" + medium)
        return uri, device

    def test_media_are_the_forms(self):
        out = self.server.ipp(self.wide, GET_MEDIA)
        for medium in ("na_fanfold-us_11x14.875in", "na_fanfold-eur_8.5x12in", "na_letter_8.5x11in",
                       "iso_a4_210x297mm", "custom_min_3x1in", "custom_max_14.875x22in"):
            self.assertIn(medium, out)
        document = self.fixture("three.txt", box_rows(170))  # three pages of 75 rows
        for name, driver, medium, form in (("euro", "tessaro_escp_13", "na_fanfold-eur_8.5x12in", "12"),
                                           ("us", "tessaro_escp_13", "na_fanfold-us_11x14.875in", "11"),
                                           ("a4", "tessaro_escp_8", "iso_a4_210x297mm", "70lines")):
            with self.subTest(medium=medium):
                uri, device = self.load(name, driver, medium)
                carriage = ["--carriage=8"] if driver == "tessaro_escp_8" else []
                got = self.print_and_take(uri, device, document, "text/plain", ["integer tessaro-size 2"])
                want = harness.tessaro_stream(TESSARO, document, ["-2", "--utf8", "--pages=all", "--form=" + form]
                                              + carriage, self.folder)
                self.assertEqual(got, want)
                sets, end, length = paper_of(got)
                self.assertEqual(len(sets), 3)
                self.assertEqual([y % length for y in sets + [end]], [0, 0, 0, 0])

    def test_two_jobs_in_a_row_each_begin_on_a_new_form(self):
        uri, device = self.load("row", "tessaro_escp_13", "na_fanfold-eur_8.5x12in")
        short = self.fixture("short.txt", box_rows(5))
        picture = self.fixture("small.png", png_picture(100, 60))
        jobs = [(short, "text/plain"), (short, "text/plain"), (picture, "image/png"), (short, "text/plain")]
        stream = b""
        for document, format in jobs:
            job = self.server.print_job(uri, document, format, ["integer tessaro-size 2"])
            self.assertIsNotNone(job)
            state, reasons, message = self.server.wait_job(uri, job)
            self.assertEqual(state, "completed", "%s %s" % (reasons, message))
        stream = self.take(device)
        sets, end, length = paper_of(stream)
        self.assertEqual(length, 12 * 216)
        # Every job's (and page's) form set at a top of form, one form after
        # the last: the short jobs take one form each, the picture one.
        self.assertEqual(sets, [k * length for k in range(len(jobs))])
        self.assertEqual(end, len(jobs) * length)


class CupsServer:
    """cupsd of the test's own: its files in a folder, 127.0.0.1 only."""

    def __init__(self, folder):
        self.dir = tempfile.mkdtemp(prefix="cups-", dir=folder)
        # The backends run as the user lp: the spool must be reachable.
        for path in (folder, self.dir):
            os.chmod(path, 0o755)
        self.port = harness.free_port()
        self.process = None
        for sub in ("spool/tmp", "cache", "state", "log", "ppd"):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        d = self.dir
        with open(os.path.join(d, "cupsd.conf"), "w") as f:
            # A backend that fails once (a busy machine) tries again soon,
            # instead of stopping the queue for good as cupsd does by default.
            f.write("Listen 127.0.0.1:%d\nLogLevel debug\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                    "ErrorPolicy retry-job\nJobRetryInterval 2\n"
                    "<Location />\n Order allow,deny\n Allow all\n</Location>\n"
                    "<Policy default>\n <Limit All>\n  Order deny,allow\n  Allow all\n </Limit>\n</Policy>\n"
                    % self.port)
        with open(os.path.join(d, "cups-files.conf"), "w") as f:
            f.write("ServerRoot %s\nStateDir %s/state\nCacheDir %s/cache\nRequestRoot %s/spool\n"
                    "TempDir %s/spool/tmp\nAccessLog %s/log/access_log\nErrorLog %s/log/error_log\n"
                    "PageLog %s/log/page_log\nPrintcap %s/printcap\nSandboxing Relaxed\n" % ((d,) * 9))

    def start(self):
        cupsd = shutil.which("cupsd") or "/usr/sbin/cupsd"
        self.process = subprocess.Popen([cupsd, "-f", "-c", os.path.join(self.dir, "cupsd.conf"), "-s",
                                         os.path.join(self.dir, "cups-files.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        def answers():
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                return False
        if not harness.wait_until(answers):
            raise RuntimeError("cupsd did not answer:\n" + self.log())

    def run(self, *args):
        env = dict(os.environ, CUPS_SERVER="127.0.0.1:%d" % self.port)
        result = subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=120)
        if result.returncode != 0:
            raise RuntimeError("%s: %s%s\n%s" % (" ".join(args), result.stdout, result.stderr, self.log()))
        return result.stdout

    def log(self):
        try:
            with open(os.path.join(self.dir, "log", "error_log"), errors="replace") as f:
                return f.read()[-4000:]
        except OSError:
            return ""

    def stop(self):
        harness.end_process(self.process)


class Conformance(AppCase):
    """CUPS's IPP conformance suites. Two failures are PAPPL 1.3.1's own and
    allowed: its printer-uri-supported has one value but uri-security-supported
    two (none and tls) for it; and overrides-supported is missing, as this
    printer takes no per-page overrides."""

    SUITES = (("ipp-everywhere.test", "png"), ("ipp-2.0.test", "txt"))
    ALLOWED = {"RFC 8011 section 4.2.5: Get-Printer-Attributes Operation (default)",
               "PWG 5100.14 section 5.1/5.2 - Required Operations and Attributes"}

    def test_suites(self):
        time.sleep(1.5)  # printer-up-time must be above 0
        files = {"png": self.fixture("suite.png", png_picture(200, 120)),
                 "txt": self.fixture("suite.txt", box_rows(10))}
        for suite, kind in self.SUITES:
            path = "/usr/share/cups/ipptool/" + suite
            if not os.path.exists(path):
                self.skipTest("CUPS's suites are not installed (Debian package cups-ipp-utils)")
            with self.subTest(suite=suite):
                out = subprocess.run(["ipptool", "-T", "30", "-t", "-f", files[kind], self.wide, path],
                                     capture_output=True, text=True, timeout=200).stdout
                passed = re.findall(r"^\s+(.*?)\s+\[PASS\]", out, re.M)
                failed = {name.strip() for name in re.findall(r"^\s+(.*?)\s+\[FAIL\]", out, re.M)}
                self.assertGreater(len(passed), 5, out[-3000:])
                self.assertLessEqual(failed, self.ALLOWED, out[-3000:])
        self.assertTrue(self.server.alive())


class WebInterface(AppCase):
    """The printer's page in headless chromium: a default changed through its
    form (tessaro-size) is the size of the next job."""

    def test_default_size_from_the_form(self):
        import browser
        if browser.find_chromium() is None:
            self.skipTest("chromium is not installed")
        web = browser.Browser(self.folder)
        self.addCleanup(web.close)
        page = "http://localhost:%d/wide/printing" % self.server.port
        web.load(page)
        self.assertEqual(web.evaluate("document.querySelector('input[name=\"tessaro-size\"]').value"), "3")
        web.evaluate("document.querySelector('input[name=\"tessaro-size\"]').value = '2';"
                     "document.getElementById('form').submit();")
        time.sleep(0.5)
        web.wait_for_page()
        web.load(page)
        self.assertEqual(web.evaluate("document.querySelector('input[name=\"tessaro-size\"]').value"), "2")
        text = self.fixture("web.txt", box_rows(12))
        got = self.print_and_take(self.wide, self.wide_device, text, "text/plain")
        self.assertEqual(got, harness.tessaro_stream(TESSARO, text, ["-2", "--utf8", "--pages=all"], self.folder))


def split_into_jobs(data, streams):
    """The jobs whose streams make up `data`, in order; every stream differs
    from every other, so at each place at most one fits. None marks a place
    where no whole stream fits (a torn or mixed print)."""
    order = []
    at = 0
    while at < len(data):
        fits = [job for job, s in streams.items() if data.startswith(s, at)]
        if not fits:
            return order + [None]
        job = max(fits, key=lambda j: len(streams[j]))
        order.append(job)
        at += len(streams[job])
    return order


class Restart(unittest.TestCase):
    """A job that waits in the spool (its printer paused) survives a restart
    of the server, and prints after it."""

    def test_spooled_job_prints_after_a_restart(self):
        server = harness.Server(APP).start()
        self.addCleanup(server.stop)
        device = os.path.join(server.folder, "printer.prn")
        uri = server.add_printer("kept", device)
        server.pause(uri)
        document = os.path.join(server.folder, "kept.txt")
        with open(document, "wb") as f:
            f.write(box_rows(8))
        job = server.print_job(uri, document, "text/plain", ["integer tessaro-size 2"])
        time.sleep(1)
        self.assertEqual(server.job(uri, job)[0], "pending")
        server.stop()
        server.start()
        self.assertEqual(server.wait_job(uri, job)[0], "completed", server.log_text())
        with open(device, "rb") as f:
            got = f.read()
        self.assertEqual(got, harness.tessaro_stream(TESSARO, document, ["-2", "--utf8", "--pages=all"],
                                                     server.folder))


class Security(unittest.TestCase):
    """The server listens on the loopback addresses only; the administrative
    pages ask for a user (PAM); no job names a file or an argument of its own."""

    def test_loopback_authentication_and_no_job_arguments(self):
        import urllib.error
        import urllib.request
        server = harness.Server(APP, authenticate=True).start()
        self.addCleanup(server.stop)
        device = os.path.join(server.folder, "printer.prn")
        uri = server.add_printer("locked", device)
        listening = listening_addresses(server.port)
        self.assertTrue(listening)
        self.assertEqual(listening - {"127.0.0.1", "::1"}, set())
        # The loopback address itself: a fresh root may have no hosts file
        # that names localhost, and the server answers on either.
        base = "http://127.0.0.1:%d" % server.port
        with urllib.request.urlopen(base + "/locked/", timeout=10) as page:
            self.assertEqual(page.status, 200)
        for admin in ("/locked/printing", "/locked/delete", "/security"):
            with self.subTest(page=admin):
                with self.assertRaises(urllib.error.HTTPError) as refused:
                    urllib.request.urlopen(base + admin, timeout=10)
                self.assertEqual(refused.exception.code, 401)
        text = os.path.join(server.folder, "t.txt")
        with open(text, "wb") as f:
            f.write(box_rows(4))
        planted = os.path.join(server.folder, "planted.prn")
        job = server.print_job(uri, text, "text/plain", ["keyword tessaro-text --output=" + planted])
        if job is not None:
            server.wait_job(uri, job)
        self.assertFalse(os.path.exists(planted))


def listening_addresses(port):
    """The local addresses that listen on TCP `port`, from /proc/net."""
    found = set()
    for table, width in (("/proc/net/tcp", 8), ("/proc/net/tcp6", 32)):
        try:
            with open(table) as f:
                lines = f.readlines()[1:]
        except OSError:
            continue
        for line in lines:
            local, state = line.split()[1], line.split()[3]
            address, hex_port = local.split(":")
            if state != "0A" or int(hex_port, 16) != port:
                continue
            raw = bytes.fromhex(address)
            if width == 8:
                found.add(socket.inet_ntop(socket.AF_INET, raw[::-1]))
            else:
                words = b"".join(raw[i:i + 4][::-1] for i in range(0, 16, 4))
                found.add(socket.inet_ntop(socket.AF_INET6, words))
    return found


class SlowDevice(unittest.TestCase):
    """A FIFO read slowly is a slow printer: a job cancelled mid-print ends
    with the page end; a reader that goes away stops the printer, with a
    reason, and the server lives."""

    def setUp(self):
        self.server = harness.Server(APP).start()
        self.addCleanup(self.server.stop)
        self.fifo = os.path.join(self.server.folder, "printer.fifo")
        os.mkfifo(self.fifo)
        self.got = bytearray()
        self.reading = True

    def tearDown(self):
        self.reading = False

    def reader(self, chunk, pause, stop_after=None):
        """Reads the FIFO `chunk` bytes at a time with a pause between."""
        def read():
            fd = os.open(self.fifo, os.O_RDONLY | os.O_NONBLOCK)
            try:
                while self.reading:
                    try:
                        data = os.read(fd, chunk)
                    except BlockingIOError:
                        time.sleep(0.01)
                        continue
                    if not data:
                        time.sleep(0.01)
                        continue
                    self.got += data
                    if stop_after is not None and len(self.got) >= stop_after:
                        return
                    time.sleep(pause)
            finally:
                os.close(fd)
        thread = threading.Thread(target=read, daemon=True)
        thread.start()
        return thread

    def test_cancel_mid_print_ends_with_the_page_end(self):
        uri = self.server.add_printer("slow", self.fifo)
        self.reader(512, 0.02)
        document = os.path.join(self.server.folder, "long.txt")
        with open(document, "wb") as f:
            f.write(box_rows(300))
        job = self.server.print_job(uri, document, "text/plain", ["integer tessaro-size 3"])
        self.assertIsNotNone(job)
        self.assertTrue(harness.wait_until(lambda: len(self.got) > 20000))
        self.server.cancel(uri, job)
        state, _, _ = self.server.wait_job(uri, job)
        self.assertEqual(state, "canceled")
        full = harness.tessaro_stream(TESSARO, document, ["-3", "--utf8", "--pages=all"], self.server.folder)
        # Everything the device took arrives: wait until it stops growing.
        last = -1
        while last != len(self.got):
            last = len(self.got)
            time.sleep(1)
        got = bytes(self.got)
        self.assertLess(len(got), len(full))
        self.assertTrue(got.endswith(FORM_END))
        self.assertTrue(full.startswith(got[:-len(FORM_END)]))
        # Stopped after a whole band: what follows in the full stream is the
        # next band (after the feed to a new form, where the cut fell before
        # a row that goes on past a perforation or before the next page's
        # form commands); the paper went on to the top of the next form.
        rest = re.sub(rb"^\x0c(\x1b@\x1b2\x1bC(\x00.|.))?", b"", full[len(got) - len(FORM_END):], flags=re.S)
        self.assertTrue(rest.startswith(b"\x1bA\x08"), full[len(got) - len(FORM_END):][:16].hex(" "))
        # Every form set stands at a top of form (the next page's, when the
        # cancel fell after the first), and the paper ends at one.
        sets, end, form = paper_of(got)
        self.assertEqual(([at % form for at in sets], end % form), ([0] * len(sets), 0))

    def test_device_gone_stops_the_printer(self):
        uri = self.server.add_printer("gone", self.fifo)
        reader = self.reader(4096, 0.01, stop_after=8192)
        document = os.path.join(self.server.folder, "long.txt")
        with open(document, "wb") as f:
            f.write(box_rows(300))
        job = self.server.print_job(uri, document, "text/plain")
        reader.join(timeout=harness.TIMEOUT)
        state, reasons, message = self.server.wait_job(uri, job)
        self.assertEqual(state, "aborted", message)
        self.assertIn("offline", message)
        printer_state, printer_reasons = self.server.printer(uri)
        self.assertEqual(printer_state, "stopped")
        self.assertIn("offline", printer_reasons)
        self.assertTrue(self.server.alive())


def main():
    global APP, TESSARO
    APP, TESSARO = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])


if __name__ == "__main__":
    main()
