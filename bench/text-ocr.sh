#!/usr/bin/env bash
# How well the words of --text read: the share of a page's words (two or more
# letters or digits, counted with repeats) that an OCR engine reads back from
# the tessaro-view picture of its printout, at every size, next to a2ps and
# Ghostscript's epson driver printing the same page at its default density and
# at 60 x 72 dpi. The picture is 240 dpi, softened by a Gaussian blur of 1.5 px
# (as ink spreads on paper) before tesseract --psm 6 reads it; sideways
# pictures are turned back first. Upright pages are the first 60 lines of each
# file, sideways pages the first 24; size 4 leaves out 3 page columns at each
# side, so its words are counted in the 74 columns it prints.
#
# Usage: bench/text-ocr.sh [-v] [BUILD-DIR] FILE...   (BUILD-DIR default build/default)
#   TESSARO_OPTIONS="--quality=high" bench/text-ocr.sh ...: tessaro's prints
#   with these options too (the a2ps rows do not change)
#   -v: also the figures of every page, in the order: sizes 1, 2, 3, 5 and 4,
#       then the four a2ps rows
# Needs tesseract-ocr, imagemagick, a2ps and ghostscript
# (Debian: sudo apt-get install tesseract-ocr imagemagick a2ps ghostscript).
set -euo pipefail

verbose=0
if [ "${1-}" = -v ]; then verbose=1; shift; fi
build=build/default
if [ -d "${1-}" ]; then build=$1; shift; fi
tessaro=$(realpath "$build/tessaro")
view=$(realpath "$build/tessaro-view")
for tool in tesseract convert a2ps gs iconv; do
  command -v "$tool" >/dev/null || { echo "bench/text-ocr.sh needs $tool" >&2; exit 1; }
done
[ $# -gt 0 ] || { echo "usage: bench/text-ocr.sh [-v] [BUILD-DIR] FILE..." >&2; exit 64; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# score PAGE OCR-TEXT: the per cent of PAGE's words that OCR-TEXT holds.
score() {
  /usr/bin/python3 - "$1" "$2" <<'EOF'
import collections, re, sys
words = lambda t: collections.Counter(re.findall(r'[A-Za-z0-9]{2,}', t))
page = words(open(sys.argv[1], 'rb').read().decode('cp437'))
read = words(open(sys.argv[2], encoding='utf-8', errors='replace').read())
print('%.0f' % (100 * sum(min(n, read[w]) for w, n in page.items()) / max(1, sum(page.values()))))
EOF
}

# read_back PAGE STREAM TURN: OCR of the picture of STREAM.
read_back() {
  "$view" --dpi=240 "$2" "$work/p.png" >/dev/null
  if [ "$3" = turn ]; then convert "$work/p.png" -rotate -90 "$work/p.png"; fi
  convert "$work/p.png" -blur 0x1.5 "$work/b.png"
  tesseract "$work/b.png" - --psm 6 2>/dev/null >"$work/o.txt" || true
  score "$1" "$work/o.txt"
}

tessaro_case() {  # PAGE SIZE [PAGE-AS-PRINTED]
  # shellcheck disable=SC2086 # the options are words
  "$tessaro" "$1" "-$2" --text ${TESSARO_OPTIONS-} --output="$work/s.prn" </dev/null >/dev/null 2>&1 || true
  read_back "${3-$1}" "$work/s.prn" "$([ "$2" -ge 4 ] && echo turn || echo no)"
}

a2ps_case() {  # PAGE [gs resolution option]
  iconv -f CP437 -t ISO-8859-1//TRANSLIT "$1" >"$work/l1.txt" 2>/dev/null || true
  a2ps -q -1 -R --no-header -B --borders=no -l 80 -X latin1 -o "$work/a.ps" "$work/l1.txt" 2>/dev/null || true
  gs -q -dBATCH -dNOPAUSE -sDEVICE=epson ${2-} -dFirstPage=1 -dLastPage=1 \
     -sOutputFile="$work/a.prn" "$work/a.ps" >/dev/null 2>&1
  read_back "$1" "$work/a.prn" no
}

declare -A lo hi
note() {  # ROW VALUE
  if [ -z "${lo[$1]-}" ] || [ "$2" -lt "${lo[$1]}" ]; then lo[$1]=$2; fi
  if [ -z "${hi[$1]-}" ] || [ "$2" -gt "${hi[$1]}" ]; then hi[$1]=$2; fi
}
rows=("tessaro --text, size 1" "tessaro --text, size 2" "tessaro --text, size 3"
      "tessaro --text, size 5 (24 rows)" "a2ps, gs epson default density"
      "a2ps, gs epson -r60x72" "a2ps, gs epson default density (24 rows)"
      "a2ps, gs epson -r60x72 (24 rows)" "tessaro --text, size 4 (24 rows, columns 3 to 76)")
for file in "$@"; do
  name=$(basename "$file")
  head -n 60 "$file" >"$work/$name.60"
  head -n 24 "$file" >"$work/$name.24"
  values=()
  for size in 1 2 3; do v=$(tessaro_case "$work/$name.60" $size); note 0$size "$v"; values+=("$v"); done
  v=$(tessaro_case "$work/$name.24" 5); note 04 "$v"; values+=("$v")
  expand "$work/$name.24" | cut -c4-77 >"$work/$name.24.cut"
  v=$(tessaro_case "$work/$name.24" 4 "$work/$name.24.cut"); note 09 "$v"; values+=("$v")
  v=$(a2ps_case "$work/$name.60"); note 05 "$v"; values+=("$v")
  v=$(a2ps_case "$work/$name.60" -r60x72); note 06 "$v"; values+=("$v")
  v=$(a2ps_case "$work/$name.24"); note 07 "$v"; values+=("$v")
  v=$(a2ps_case "$work/$name.24" -r60x72); note 08 "$v"; values+=("$v")
  if [ $verbose = 1 ]; then echo "$name: ${values[*]}" >&2; fi
done
echo "| printout of the same pages | words read back |"
echo "|---|---|"
for i in 1 2 3 4 5 6 7 8 9; do
  echo "| ${rows[$((i - 1))]} | ${lo[0$i]}–${hi[0$i]} % |"
done
