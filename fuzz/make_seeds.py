#!/usr/bin/env python3
"""Writes the seed inputs of the print-path fuzz target from the example
files and the byte-exact test cases. The fuzz target reads its command line
from the end of the input (one byte per number) and the keys and the file
from the front, so a seed is laid out the same way."""
import os
import re
import sys

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
source = open(os.path.join(here, "print_path_fuzz.cpp")).read()
block = re.search(r"vocabulary\[\] = \{(.*?)\};", source, re.S).group(1)
vocabulary = re.findall(r'"((?:[^"\\]|\\.)*)"', block)


def seed(words, keys=b"", file=b""):
    tail = [len(words)]
    for w in words:
        if w == "box.txt":
            tail.append(3)
        else:
            tail += [0, vocabulary.index(w)]
    # Keys: a random-length string ends at a backslash followed by another byte.
    front = keys.replace(b"\\", b"\\\\") + b"\\x"
    return front + file + bytes(reversed(tail))


def example(name):
    return open(os.path.join(root, "examples", name), "rb").read()


two_row_box = b"\xC9\xCD\xBB" + b" " * 77 + b"\xC8\xCD\xBC" + b" " * 77 + b"\0"
seeds = {
    "box_size_2": seed(["box.txt", "-2"], file=example("box.txt")),
    "table_size_3_double": seed(["box.txt", "-3", "-d"], file=example("table.txt")),
    "shades_size_1": seed(["-1", "box.txt"], file=example("shades.txt")),
    "table_size_4": seed(["box.txt", "-4"], file=example("table.txt")),
    "shades_size_5_mirror": seed(["box.txt", "-5", "-m"], file=example("shades.txt")),
    "box_size_4_cut": seed(["box.txt", "-4", "-c5"], file=example("box.txt")),
    "utf8_styles": seed(["box.txt", "--utf8", "-2"], file=example("styles-utf8.txt")),
    "utf8_box_strict": seed(["box.txt", "--utf8", "--strict", "-5"], file=example("box-utf8.txt")),
    "two_row_box_size_5": seed(["box.txt", "-5", "-d"], file=two_row_box),
    "ruled_row_escape": seed(["box.txt", "-3"], keys=b"\x1b", file=b"\xC4\r\n\xC4\r\n"),
    "empty_file_size_4": seed(["box.txt", "-4"]),
    "manual_all_pages_size_2": seed(["box.txt", "-2", "--pages=all"], file=example("manual.txt")),
    "manual_pages_sideways_escape": seed(["/tmp/box.txt", "--pages=1,3-", "-5"], keys=b"a\x1b",
                                         file=example("manual.txt")),
    "logo_ansi_size_3": seed(["box.txt", "--ansi", "-3"], file=example("logo.ans")),
    "logo_ansi_pages_size_4": seed(["box.txt", "--ansi", "--pages=-2", "-4", "-d"], file=example("logo.ans")),
    "table_size_3_narrow_carriage": seed(["box.txt", "-3", "--carriage=8"], file=example("table.txt")),
    "box_size_2_narrow_carriage": seed(["--carriage=8", "box.txt", "-2", "-d"], file=example("box.txt")),
}
out = os.path.join(here, "corpus", "print_path")
os.makedirs(out, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
utf8_out = os.path.join(here, "corpus", "utf8")
os.makedirs(utf8_out, exist_ok=True)
for name in ("box-utf8.txt", "styles-utf8.txt"):
    with open(os.path.join(utf8_out, name), "wb") as f:
        f.write(example(name))
ansi_out = os.path.join(here, "corpus", "ansi_screen")
os.makedirs(ansi_out, exist_ok=True)
with open(os.path.join(ansi_out, "logo.ans"), "wb") as f:
    f.write(example("logo.ans"))

# The whole-run target: the same layout, with the input given as a file or
# a pipe (one byte after the words) and its name always last.
run_source = open(os.path.join(here, "whole_run_fuzz.cpp")).read()
run_block = re.search(r"vocabulary\[\] = \{(.*?)\};", run_source, re.S).group(1)
run_vocabulary = re.findall(r'"((?:[^"\\]|\\.)*)"', run_block)


def run_seed(words, keys=b"", file=b"", pipe=False):
    tail = [len(words)]
    for w in words:
        tail += [0, run_vocabulary.index(w)]
    tail.append(1 if pipe else 0)
    front = keys.replace(b"\\", b"\\\\") + b"\\x"
    return front + file + bytes(reversed(tail))


run_seeds = {
    "box_size_2": run_seed(["-2"], file=example("box.txt")),
    "table_size_4_double_pipe": run_seed(["-4", "-d"], file=example("table.txt"), pipe=True),
    "manual_pages_size_5_escape": run_seed(["--pages=1,3-", "-5"], keys=b"a\x1b", file=example("manual.txt")),
    "manual_all_pages_pipe_narrow": run_seed(["--pages=all", "--carriage=8", "-3"], file=example("manual.txt"),
                                             pipe=True),
    "logo_ansi_pages": run_seed(["--ansi", "--pages=-2", "-1"], file=example("logo.ans")),
    "utf8_strict_preview": run_seed(["--utf8", "--strict", "--preview=a.png"], file=example("box-utf8.txt")),
    "bad_option": run_seed(["--printer=", "-2"], file=example("box.txt")),
}
run_out = os.path.join(here, "corpus", "whole_run")
os.makedirs(run_out, exist_ok=True)
for name, data in run_seeds.items():
    with open(os.path.join(run_out, name), "wb") as f:
        f.write(data)
print(f"{len(seeds)} print-path seeds, {len(run_seeds)} whole-run seeds, 2 UTF-8 seeds, 1 ANSI seed",
      file=sys.stderr)
