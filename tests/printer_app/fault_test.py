"""tessaro-printer-app against documents and requests that are meant to
break it: damaged pictures, raster pages that lie about their size, formats
and attribute values it does not take, a server killed mid-job. Each ends
its own job (or is refused) with a reason in the client's terms, the server
answers, and the next job prints byte for byte.

Run: python3 fault_test.py APP TESSARO [TestCase ...]
"""
import os
import re
import shutil
import signal
import subprocess
import struct
import sys
import threading
import time
import unittest
import zlib

import app_test
import harness
from app_test import FORM_END, box_rows, png_picture

WITHIN = 10  # seconds: a bad document ends its job well within this
# What a printer gets after a printout cut by a kill: zeros that close the
# longest bit image a driver sends, then CR and the page end on forms.
RESET = b"\0" * (3 * 3264) + b"\r" + FORM_END


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


SIGNATURE = b"\x89PNG\r\n\x1a\n"


def ihdr(width, height):
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))


def png_with_phys(width, height, x_dpi, y_dpi):
    """A grey picture with a resolution chunk, as PIL's save(dpi=...) writes."""
    good = png_picture(width, height)
    phys = chunk(b"pHYs", struct.pack(">IIB", round(x_dpi / 0.0254), round(y_dpi / 0.0254), 1))
    at = len(SIGNATURE) + 25  # after IHDR
    return good[:at] + phys + good[at:]


def damaged_pngs():
    """(name, bytes) of pictures that no reader can print."""
    good = png_picture(200, 120)
    idat = good.index(b"IDAT") - 4
    return [
        ("signature only", SIGNATURE),
        ("random bytes after the signature", SIGNATURE + bytes((i * 151 + 7) % 256 for i in range(3000))),
        ("IHDR without IDAT", SIGNATURE + ihdr(200, 120) + chunk(b"IEND", b"")),
        ("cut IDAT", good[:idat + 40]),
        ("20000 x 20000 header", SIGNATURE + ihdr(20000, 20000) + good[idat:]),
        ("2^31 - 1 square header", SIGNATURE + ihdr(2 ** 31 - 1, 2 ** 31 - 1) + good[idat:]),
    ]


def jpeg_picture(folder):
    """A grey JPEG of a black box, made by Ghostscript; None without it."""
    gs = shutil.which("gs")
    if gs is None:
        return None
    source = os.path.join(folder, "box.ps")
    with open(source, "w") as f:
        f.write("%!\n0 setgray 20 20 100 60 rectfill showpage\n")
    out = os.path.join(folder, "box.jpg")
    subprocess.run([gs, "-q", "-dSAFER", "-dNOPAUSE", "-dBATCH", "-sDEVICE=jpeggray", "-r30", "-g80x60",
                    "-sOutputFile=" + out, source], check=True, timeout=harness.TIMEOUT)
    with open(out, "rb") as f:
        return f.read()


def damaged_jpegs(good):
    """(name, bytes) of JPEG pictures that do not print."""
    sof = good.index(b"\xff\xc0")
    huge = bytearray(good)
    struct.pack_into(">HH", huge, sof + 5, 20000, 20000)  # height, width
    return [("cut", good[:len(good) // 2]), ("20000 x 20000 header", bytes(huge)),
            ("signature only", good[:4])]


def pwg(*pages):
    """A PWG raster document: the sync word, then the pages."""
    return b"RaS2" + b"".join(pages)


def pwg_header(width, height, bits=1, dpi=(120, 72), bytes_per_line=None, pages=1):
    """A PWG raster page header (big-endian, 1796 bytes): 1-bit black,
    8-bit grey or 24-bit sRGB, one of `pages` pages."""
    h = bytearray(1796)
    h[0:9] = b"PwgRaster"
    if bytes_per_line is None:
        bytes_per_line = (width * bits + 7) // 8

    def put(offset, *values):
        struct.pack_into(">" + "I" * len(values), h, offset, *values)
    put(276, *dpi)                                       # HWResolution
    put(352, width * 72 // dpi[0], height * 72 // dpi[1])  # PageSize in points
    put(372, width, height)                              # cupsWidth, cupsHeight
    colours = 3 if bits == 24 else 1
    put(384, bits // colours, bits, bytes_per_line)      # bits per colour and pixel, bytes a row
    put(396, 0, {1: 3, 8: 18, 24: 19}[bits])             # chunked; black, sGray or sRGB
    put(420, colours)
    put(452, pages)                                      # TotalPageCount
    return bytes(h)


def pwg_rows(bytes_per_line, rows, value):
    """`rows` rows, each `bytes_per_line` bytes of `value`, PWG-compressed
    (one row each, runs of at most 128 bytes)."""
    row = bytearray([0])
    left = bytes_per_line
    while left > 0:
        n = min(left, 128)
        row += bytes([n - 1, value])
        left -= n
    return bytes(row) * rows


def pwg_page(width, height, bits=1, dpi=(120, 72), rows_sent=None, black=True):
    bytes_per_line = (width * bits + 7) // 8
    value = (0xFF if black else 0) if bits == 1 else (0 if black else 255)
    sent = height if rows_sent is None else rows_sent
    return pwg_header(width, height, bits, dpi) + pwg_rows(bytes_per_line, sent, value)


def bit_image_widths(stream, command=b"\x1bL"):
    """The column counts of every bit image of `command` in a stream."""
    return [n1 + 256 * n2 for n1, n2 in re.findall(re.escape(b"\r" + command) + b"(.)(.)", stream, re.S)
            for n1, n2 in [(n1[0], n2[0])]]


def read_slowly(fifo, chunk, got, stop):
    """A printer that takes its bytes slowly: a thread that reads `fifo`
    `chunk` bytes at a time, 20 ms apart, into `got`, until the writer
    closes it or `stop` is set. Started, and returned."""
    def read():
        with open(fifo, "rb", buffering=0) as f:
            while not stop.is_set():
                data = f.read(chunk)
                if not data:
                    return
                got.extend(data)
                time.sleep(0.02)
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    return reader


def short_job_prints(test, server, uri, device, before=b""):
    """A short text job on a server of the test's own prints as tessaro
    prints it, after `before` on the device (which held nothing else); its
    job id."""
    short = os.path.join(server.folder, "short.txt")
    with open(short, "wb") as f:
        f.write(box_rows(5))
    job = server.print_job(uri, short, "text/plain")
    test.assertEqual(server.wait_job(uri, job)[0], "completed", server.log_text())
    with open(device, "rb") as f:
        test.assertEqual(f.read(), before + harness.tessaro_stream(app_test.TESSARO, short, ["--utf8", "--pages=all"],
                                                                   server.folder))
    return job


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        return int(re.search(r"VmRSS:\s+(\d+)", f.read()).group(1))


class FaultCase(app_test.AppCase):

    def refusal(self):
        return self.server.last_refusal or ""

    def ends_aborted(self, uri, job, within=WITHIN):
        """The job's end: aborted within `within` seconds, with a reason that
        names no file of the server's and no option of the command line."""
        start = time.monotonic()
        state, reasons, message = self.server.wait_job(uri, job, within=within)
        took = time.monotonic() - start
        self.assertEqual(state, "aborted", "%s %s\n%s" % (reasons, message, self.server.log_text()))
        self.assertLess(took, within)
        self.assertNotIn(message, ("", "Job aborted."))
        self.assertNotIn(self.folder, message)
        self.assertNotIn("--", message)
        return message

    def next_job_prints(self, uri=None, device=None):
        """The server answers and a text job prints as tessaro prints it."""
        uri, device = uri or self.wide, device or self.wide_device
        self.assertTrue(self.server.alive(), self.server.log_text())
        self.take(device)
        good = self.fixture("next.txt", box_rows(6))
        self.assertEqual(self.print_and_take(uri, device, good, "text/plain"),
                         harness.tessaro_stream(app_test.TESSARO, good, ["--utf8", "--pages=all"], self.folder))


class DamagedPictures(FaultCase):
    """PAPPL's own PNG reader looped for ever on these; the app's ends the
    job at once, sent as image/png or untyped."""

    def test_damaged_pngs_end_their_own_job(self):
        for name, data in damaged_pngs():
            path = self.fixture("bad.png", data)
            for format in ("image/png", "application/octet-stream"):
                with self.subTest(picture=name, format=format):
                    job = self.server.print_job(self.wide, path, format)
                    self.assertIsNotNone(job, self.refusal())
                    message = self.ends_aborted(self.wide, job)
                    self.assertIn("PNG", message)
                    self.next_job_prints()

    def test_damaged_jpegs_end_their_own_job(self):
        good = jpeg_picture(self.folder)
        if good is None:
            self.skipTest("gs (Debian package ghostscript) makes the JPEG pictures")
        for name, data in damaged_jpegs(good):
            path = self.fixture("bad.jpg", data)
            for format in ("image/jpeg", "application/octet-stream"):
                with self.subTest(picture=name, format=format):
                    job = self.server.print_job(self.wide, path, format)
                    self.assertIsNotNone(job, self.refusal())
                    self.assertIn("JPEG", self.ends_aborted(self.wide, job))
        path = self.fixture("good.jpg", good)
        got = self.print_and_take(self.wide, self.wide_device, path, "image/jpeg")
        self.assertTrue(got.startswith(b"\x1b@") and got.endswith(b"\x1b@"))
        self.assertIn(b"\r\x1bL", got)
        self.next_job_prints()

    def test_pictures_with_a_resolution_print(self):
        # A square resolution prints at its size, one across and down that
        # differ (PIL's dpi=(60, 72)) is scaled to the page: both print.
        for x_dpi, y_dpi in ((60, 72), (72, 72)):
            with self.subTest(dpi=(x_dpi, y_dpi)):
                path = self.fixture("phys.png", png_with_phys(200, 120, x_dpi, y_dpi))
                got = self.print_and_take(self.wide, self.wide_device, path, "image/png")
                self.assertTrue(got.startswith(b"\x1b@") and got.endswith(b"\x1b@"))
                self.assertIn(b"\r\x1bL", got)
        self.next_job_prints()

    def test_cancel_of_a_picture_job_ends_it(self):
        # Waiting, and while it prints on a printer that takes its bytes
        # slowly: the job ends canceled, the second at a top of form.
        self.server.pause(self.wide)
        path = self.fixture("big.png", png_picture(1600, 1600))
        job = self.server.print_job(self.wide, path, "image/png")
        self.server.cancel(self.wide, job)
        self.assertEqual(self.server.wait_job(self.wide, job, within=WITHIN)[0], "canceled")
        self.server.ipp(self.wide, RESUME_PRINTER)
        self.next_job_prints()

        fifo = os.path.join(self.folder, "slow.fifo")
        os.mkfifo(fifo)
        uri = self.server.add_printer("slow", fifo)
        got = bytearray()
        done = threading.Event()
        read_slowly(fifo, 1024, got, done)
        self.addCleanup(done.set)
        job = self.server.print_job(uri, path, "image/png", ["enum print-quality 5"])
        self.assertTrue(harness.wait_until(lambda: len(got) > 10000))
        self.server.cancel(uri, job)
        self.assertEqual(self.server.wait_job(uri, job, within=WITHIN)[0], "canceled")
        last = -1
        while last != len(got):  # until the device has taken the rest
            last = len(got)
            time.sleep(0.5)
        # Ended at a top of form, with ESC @.
        sets, end, form = app_test.paper_of(bytes(got))
        self.assertTrue(got.endswith(b"\x1b@") and sets and end % form == 0, bytes(got[-40:]))
        done.set()


class HostileRaster(FaultCase):
    """PWG raster pages larger than the medium are clipped to it; headers
    that claim more than the server reads, or more than they send, end the
    job at once; the server's memory stays as it was."""

    def test_a_page_larger_than_the_medium_is_clipped(self):
        # The wide printer's ledger is 11 x 17 inches: 1320 dots at 120 dpi
        # across, of which the 1290 from the quarter-inch left margin print
        # (the head's first column is the printable area's edge), 1224 rows
        # at 72 down (153 bands).
        for bits, rows, bands in ((1, 40, 5), (8, 40, 5), (1, 1300, 153)):
            with self.subTest(bits=bits, rows=rows):
                path = self.fixture("wide.pwg", pwg(pwg_page(1400, rows, bits)))
                got = self.print_and_take(self.wide, self.wide_device, path, "image/pwg-raster")
                # Black to the page's edges: every band reaches the medium's
                # right edge, not a dot more, and no band is past its length.
                widths = bit_image_widths(got)
                self.assertEqual(set(widths), {1320 - 30}, got[:200])
                self.assertEqual(len(widths), bands)
        self.next_job_prints()

    def test_headers_that_claim_too_much_end_the_job_at_once(self):
        cases = [
            # name, document, words the message holds
            ("2^30 dots wide", pwg(pwg_header(2 ** 30, 10, 8) + pwg_rows(64, 10, 0)), "larger than"),
            ("2^30 dots wide, 1 bit", pwg(pwg_header(2 ** 30, 10, 1) + pwg_rows(2 ** 27, 2, 0)), "larger than"),
            ("30000 dots wide", pwg(pwg_page(30000, 8, 1)), "larger than"),
            ("2^31 - 1 rows, 50 sent", pwg(pwg_header(1000, 2 ** 31 - 1) + pwg_rows(125, 50, 0xFF)), "larger than"),
            ("16000 rows, 50 sent", pwg(pwg_header(1000, 16000) + pwg_rows(125, 50, 0xFF)), "after 50 of its 16000"),
            ("cut in the rows past the medium", pwg(pwg_header(1000, 6000) + pwg_rows(125, 5000, 0)), "after 5000"),
            ("cut in the second page's header", pwg(pwg_header(1000, 16, pages=2) + pwg_rows(125, 16, 0),
                                                     pwg_header(1000, 16, pages=2)[:900]), "page 1 of the 2"),
            ("rows that do not match the width", pwg(pwg_header(1000, 16, 1, bytes_per_line=64)), "damaged"),
            ("24 bits a dot", pwg(pwg_header(100, 16, 24)), "bits a dot"),
            ("garbage", b"RaS2" + bytes((i * 37 + 11) % 256 for i in range(3000)), ""),
            ("no raster at all", b"This is not a raster document.\n" * 20, "not PWG or Apple raster"),
        ]
        before = rss_kib(self.server.process.pid)
        for name, data, words in cases:
            with self.subTest(case=name):
                path = self.fixture("lying.pwg", data)
                job = self.server.print_job(self.wide, path, "image/pwg-raster")
                self.assertIsNotNone(job, self.refusal())
                self.assertIn(words, self.ends_aborted(self.wide, job))
                self.next_job_prints()
        # What one page could make the server allocate is two rows of 8 KiB
        # and a band: nothing near the 1 GiB rows the first header claims.
        self.assertLess(rss_kib(self.server.process.pid) - before, 32 * 1024)


class RefusedRequests(FaultCase):
    """A format or an attribute value that the printer does not take refuses
    the job when it is sent, and names what it takes."""

    def test_unsupported_formats_are_refused(self):
        page = self.fixture("page.html", b"<html><body>box</body></html>")
        for format in ("application/x-foo", "text/html"):
            with self.subTest(format=format):
                self.assertIsNone(self.server.print_job(self.wide, page, format))
                self.assertIn("client-error-document-format-not-supported", self.refusal())
        self.next_job_prints()

    VALUES = [
        "integer tessaro-size 9",
        "integer tessaro-size 0",
        "integer tessaro-size -1",
        "integer tessaro-size 2147483647",
        "boolean tessaro-size true",
        "keyword tessaro-size 2junk",
        "collection tessaro-size {MEMBER integer value 2}",
        "integer tessaro-size " + ",".join(["2"] * 10000),
        "integer tessaro-cut-columns 39",
        "integer tessaro-cut-columns -1",
        "integer tessaro-darker 1",
        "keyword tessaro-mirror yes",
        "name tessaro-darker 1",
        "boolean tessaro-text true,false",
        "integer tessaro-ansi 0",
        "rangeOfInteger page-ranges 2147483647-2147483647",
    ]

    def test_invalid_vendor_values_are_refused(self):
        text = self.fixture("t.txt", box_rows(4))
        for value in self.VALUES:
            with self.subTest(value=value[:60]):
                self.assertIsNone(self.server.print_job(self.wide, text, "text/plain", [value]))
                self.assertIn("client-error-attributes-or-values-not-supported", self.refusal())
        self.next_job_prints()

    def test_values_sent_as_text_print(self):
        # How CUPS sends -o tessaro-size=2 -o tessaro-cut-columns=12 (names),
        # and a boolean as one.
        text = self.fixture("text-values.txt", box_rows(12))
        got = self.print_and_take(self.wide, self.wide_device, text, "text/plain",
                                  ["name tessaro-size 5", "name tessaro-cut-columns 12", "boolean tessaro-darker true"])
        self.assertEqual(got, harness.tessaro_stream(app_test.TESSARO, text, ["-5", "-c12", "-d", "--utf8",
                                                                              "--pages=all"], self.folder))

    def test_a_range_past_the_document_says_so_in_the_jobs_terms(self):
        text = self.fixture("one-page.txt", box_rows(4))
        job = self.server.print_job(self.wide, text, "text/plain", ["rangeOfInteger page-ranges 5-5"])
        message = self.ends_aborted(self.wide, job)
        self.assertIn("page-ranges", message)
        self.next_job_prints()

    def test_the_printer_default_is_what_a_job_without_the_value_gets(self):
        out = self.server.ipp(self.narrow, SET_DEFAULT % {"value": "integer tessaro-size-default 2"})
        self.assertNotIn("FAIL", out)
        # A default that no job could ask for is refused, and the last stays.
        for bad in ("integer tessaro-size-default 9", "boolean tessaro-size-default true",
                    "integer tessaro-darker-default 1"):
            with self.subTest(default=bad):
                out = self.server.ipp(self.narrow, SET_DEFAULT % {"value": bad})
                self.assertIn("client-error-attributes-or-values-not-supported", out)
        text = self.fixture("default.txt", box_rows(8))
        got = self.print_and_take(self.narrow, self.narrow_device, text, "text/plain")
        self.assertEqual(got, harness.tessaro_stream(app_test.TESSARO, text,
                                                     ["-2", "--utf8", "--pages=all", "--carriage=8"], self.folder))
        self.server.ipp(self.narrow, SET_DEFAULT % {"value": "integer tessaro-size-default 3"})


class KilledMidJob(unittest.TestCase):
    """A server killed (kill -9) while a job prints: after the restart that
    job ends aborted with its reason, the printer is reset (the cut bit
    image closed, the page end on forms), and the next job prints whole
    after it. PAPPL saves its jobs only when a setting
    changes or a job ends: the job is either in its saved state as
    processing, or not at all."""

    def test_the_interrupted_job_ends_and_the_printer_is_reset(self):
        for saved in (True, False):
            with self.subTest(saved=saved):
                self.kill_mid_job_and_restart(saved)

    def kill_mid_job_and_restart(self, saved):
        server = harness.Server(app_test.APP).start()
        self.addCleanup(server.stop)
        device = os.path.join(server.folder, "printer.prn")
        os.mkfifo(device)
        uri = server.add_printer("killed", device)
        got = bytearray()
        reading = threading.Event()
        reader = read_slowly(device, 512, got, reading)
        long_text = os.path.join(server.folder, "long.txt")
        with open(long_text, "wb") as f:
            f.write(box_rows(400))
        job = server.print_job(uri, long_text, "text/plain")
        self.assertTrue(harness.wait_until(lambda: len(got) > 20000), server.log_text())
        if saved:
            # A printer added now saves the job as processing.
            server.add_printer("other", os.path.join(server.folder, "other.prn"))
            state_file = os.path.join(server.folder, "tessaro-printer-app.state")

            def in_state():
                with open(state_file) as f:
                    return ' id="%d" ' % job in f.read()
            self.assertTrue(harness.wait_until(in_state))
        server.process.send_signal(signal.SIGKILL)
        server.process.wait(timeout=harness.TIMEOUT)
        reading.set()
        reader.join(timeout=harness.TIMEOUT)
        # The printer's device is a file from here on: what the restart sends.
        os.unlink(device)
        open(device, "wb").close()
        server.start()
        state, reasons, message = server.wait_job(uri, job)
        self.assertEqual(state, "aborted", server.log_text())
        self.assertIn("server stopped", message)
        self.assertNotEqual(short_job_prints(self, server, uri, device, RESET), job)
        server.stop()


class FullSpool(unittest.TestCase):
    """A spool whose file system is full (a 256 KiB tmpfs of the server's
    own mount namespace): the job that does not fit ends aborted with the
    reason, and the next one prints."""

    def test_a_document_the_spool_cannot_keep_ends_its_job(self):
        if subprocess.run(["unshare", "--map-root-user", "--mount", "true"], capture_output=True).returncode != 0:
            self.skipTest("no mount namespace of the test's own (unshare)")
        server = harness.Server(app_test.APP)
        spool = os.path.join(server.folder, "spool")
        os.mkdir(spool)
        wrapper = os.path.join(server.folder, "small-spool")
        with open(wrapper, "w") as f:
            f.write("#!/bin/sh\nexec unshare --map-root-user --mount sh -c "
                    "'mount -t tmpfs -o size=256k tmpfs \"$0\" && exec \"$@\"' '%s' '%s' \"$@\"\n"
                    % (spool, app_test.APP))
        os.chmod(wrapper, 0o755)
        server.app = wrapper
        server.start()
        self.addCleanup(server.stop)
        device = os.path.join(server.folder, "printer.prn")
        uri = server.add_printer("full", device)
        big = os.path.join(server.folder, "big.txt")
        with open(big, "wb") as f:
            f.write(box_rows(8000))  # some 1 MiB
        job = server.print_job(uri, big, "text/plain")
        if job is None:
            # Refused as it arrived: the response still names the job.
            named = re.search(r"job-id \(integer\) = (\d+)", server.last_refusal)
            self.assertIsNotNone(named, server.last_refusal)
            job = int(named.group(1))
        state, reasons, message = server.wait_job(uri, job)
        self.assertEqual(state, "aborted", server.log_text())
        # ENOSPC, or a write cut short that PAPPL reports with no error.
        self.assertRegex(message, "spool: (No space left on device|the spool is full)")
        short_job_prints(self, server, uri, device)


HEAD = harness.HEAD

RESUME_PRINTER = """{
NAME "Resume-Printer"
OPERATION Resume-Printer
GROUP operation-attributes-tag
""" + HEAD + """STATUS successful-ok
}
"""

SET_DEFAULT = """{
NAME "Set-Printer-Attributes"
OPERATION Set-Printer-Attributes
GROUP operation-attributes-tag
""" + HEAD + """GROUP printer-attributes-tag
ATTR %(value)s
STATUS successful-ok
}
"""


def main():
    app_test.APP, app_test.TESSARO = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], "-v"] + sys.argv[3:])


if __name__ == "__main__":
    main()
