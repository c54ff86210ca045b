#!/usr/bin/env bash
# The time to make a picture of the largest upright print, 75 full rows of
# 80 box characters at size 3 with double strike (300 bands, about 194 KB of
# printer stream), as a PNG and as a PDF at the default resolution, next to
# ansilove drawing the same text file as a PNG in its own font.
#
# Usage: bench/preview.sh [BUILD-DIR]   (default: build/default)
# Needs hyperfine and ansilove (Debian: sudo apt-get install hyperfine ansilove).
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build/default}")
tessaro=$build/tessaro
view=$build/tessaro-view
for tool in hyperfine ansilove; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/preview.sh needs $tool: sudo apt-get install $tool" >&2
    exit 1
  fi
done
for program in "$tessaro" "$view"; do
  if [ ! -x "$program" ]; then
    echo "no program at $program: build with cmake --preset default && cmake --build --preset default" >&2
    exit 1
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 6000 times ╬ (code page 437 byte 0xCE) with no line end: it wraps every 80
# characters into 75 full rows.
head -c 6000 /dev/zero | tr '\0' '\316' >page.txt
status=0
"$tessaro" page.txt -3 -d --output=page.prn >/dev/null || status=$?
if [ "$status" -ne 7 ]; then
  echo "the print ended with exit code $status, not 7" >&2
  exit 1
fi
"$view" page.prn page.png
"$view" page.prn page.pdf
ansilove -q -o ansilove.png page.txt >/dev/null

hyperfine --warmup 2 --runs 10 -N \
  --command-name "tessaro-view to PNG" "$view page.prn page.png" \
  --command-name "tessaro-view to PDF" "$view page.prn page.pdf" \
  --command-name "ansilove to PNG" "ansilove -q -o ansilove.png page.txt"

echo
echo "stream $(stat -c %s page.prn) bytes; PNG $(stat -c %s page.png) bytes; PDF $(stat -c %s page.pdf) bytes;" \
  "ansilove PNG $(stat -c %s ansilove.png) bytes"
echo "peak memory (KB): PNG $(/usr/bin/time -f %M "$view" page.prn page.png 2>&1 >/dev/null)," \
  "PDF $(/usr/bin/time -f %M "$view" page.prn page.pdf 2>&1 >/dev/null)"
