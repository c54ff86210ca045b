#!/usr/bin/python3
"""Two printers of one tessaro-printer-app server side by side: a short job on
printer B timed alone, then while a long job prints on printer A (a FIFO read
at about 100 KB/s, a slow printer). Each time is from Print-Job until the job
is completed (its state polled every 5 ms); B beside A should take as long as
B alone.

Usage: bench/printers.py [BUILD]   (default: build/default)
"""
import os
import statistics
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "printer_app"))
import harness  # noqa: E402
from app_test import box_rows  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build", "default")
app = os.path.join(build, "src", "printer_app", "tessaro-printer-app")
server = harness.Server(app).start()
ended = False
try:
    fifo = os.path.join(server.folder, "a.fifo")
    os.mkfifo(fifo)

    def reader():
        fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        while not ended:
            try:
                os.read(fd, 1024)
            except BlockingIOError:
                pass
            time.sleep(0.01)
    threading.Thread(target=reader, daemon=True).start()
    a = server.add_printer("a", fifo)
    b = server.add_printer("b", os.path.join(server.folder, "b.prn"))
    long_text = os.path.join(server.folder, "long.txt")
    short_text = os.path.join(server.folder, "short.txt")
    with open(long_text, "wb") as f:
        f.write(box_rows(600))
    with open(short_text, "wb") as f:
        f.write(box_rows(150))

    def timed(uri, document):
        start = time.monotonic()
        job = server.print_job(uri, document, "text/plain")
        harness.wait_until(lambda: server.job(uri, job)[0] == "completed", within=60, step=0.005)
        return time.monotonic() - start

    alone = [timed(b, short_text) for _ in range(10)]
    long_job = server.print_job(a, long_text, "text/plain")
    time.sleep(1)
    beside = [timed(b, short_text) for _ in range(10)]
    still = server.job(a, long_job)[0]
    print("B alone:      median %.3f s (%.3f-%.3f)" % (statistics.median(alone), min(alone), max(alone)))
    print("B beside A:   median %.3f s (%.3f-%.3f); A meanwhile %s"
          % (statistics.median(beside), min(beside), max(beside), still))
finally:
    ended = True
    server.stop()
