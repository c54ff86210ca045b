#!/usr/bin/env bash
# The time and memory of the preview of the largest upright print, 75 full
# rows of 80 box characters at size 3 with double strike (300 bands, 194,403
# bytes of printer stream), side by side in one hyperfine run: the PNG at the
# default resolution next to ansilove drawing the same text file as a PNG
# in its own font (target: at most ansilove's time), the PNG at 720 dpi
# (target: at most 0.25 s) and the PDF at the default resolution (target: at
# most 0.3 s). Then the peak memory of each and of 240 inches of black paper,
# and, where libpng, libspng and cairo's development files are installed,
# the encoders tried for the pictures (bench/encoders.cpp) on the same page.
#
# Usage: bench/preview.sh [BUILD-DIR]   (default: build/default)
# Needs hyperfine and ansilove (Debian: sudo apt-get install hyperfine ansilove).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD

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
echo "stream: $(stat -c %s page.prn) bytes"

hyperfine --warmup 5 --runs 40 -N --export-json times.json \
  --command-name "tessaro-view PNG, default dpi" "$view page.prn page.png" \
  --command-name "ansilove PNG" "ansilove -q -o ansilove.png page.txt" \
  --command-name "tessaro-view PNG, 720 dpi" "$view --dpi=720 page.prn page-720.png" \
  --command-name "tessaro-view PDF, default dpi" "$view page.prn page.pdf"

read -r png ansi png720 pdf < <(sed -n 's/^ *"mean": \([0-9.e-]*\),*$/\1/p' times.json | head -n 4 | tr '\n' ' ') || true
awk -v p="$png" -v a="$ansi" -v h="$png720" -v d="$pdf" 'BEGIN {
  printf "PNG at the default dpi / ansilove = %.2f (target: at most 1)\n", p / a
  printf "PNG at 720 dpi: %.3f s (target: at most 0.25 s)\n", h
  printf "PDF at the default dpi: %.3f s (target: at most 0.3 s)\n", d
}'

echo
for picture in page.png page-720.png page.pdf ansilove.png; do
  echo "$picture: $(stat -c %s "$picture") bytes$(file -b "$picture" | sed -n 's/^PNG image data, \([0-9]* x [0-9]*\).*/, \1 pixels/p')"
done

# 240 inches of 60-dpi bands across the whole 13.6-inch carriage, every pin
# struck: the longest paper a picture at the default resolution holds.
printf '\033A\010' >long.prn
for band in $(seq 1 $((240 * 9))); do
  printf '\033K\060\003'
  head -c 816 /dev/zero | tr '\0' '\377'
  printf '\n'
done >>long.prn

echo
echo "peak memory (maximum resident set, KB):"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
echo "  PNG default dpi:        $(peak "$view" page.prn page.png)"
echo "  PNG 720 dpi:            $(peak "$view" --dpi=720 page.prn page-720.png)"
echo "  PDF default dpi:        $(peak "$view" page.prn page.pdf)"
echo "  PDF 720 dpi:            $(peak "$view" --dpi=720 page.prn page-720.pdf)"
echo "  PNG 1058 dpi:           $(peak "$view" --dpi=1058 page.prn page-1058.png)"
echo "  240 inches, PNG:        $(peak "$view" long.prn long.png)"
echo "  240 inches, PDF:        $(peak "$view" long.prn long.pdf)"
echo "  ansilove:               $(peak ansilove -q -o ansilove.png page.txt)"

if pkg-config --exists libpng spng cairo zlib 2>/dev/null; then
  echo
  echo "encoders on the same page (bench/encoders.cpp, best of five):"
  g++ -O2 -std=c++20 -I"$source_dir/src" "$source_dir/bench/encoders.cpp" "$build/src/preview/libtessaro_preview.a" \
    $(pkg-config --cflags --libs libpng spng cairo zlib) -lpthread -o encoders
  ./encoders page.prn 240
  ./encoders page.prn 720
else
  echo "(the encoders are compared where libpng-dev, libspng-dev and libcairo2-dev are installed)"
fi
