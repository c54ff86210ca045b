#!/usr/bin/env bash
# How well the words of --text read: the share of a page's words (two or more
# letters or digits, counted with repeats) that an OCR engine reads back from
# the tessaro-view picture of its printout, at every size, next to a2ps and
# Ghostscript's epson driver printing the same page at its default density and
# at 60 x 72 dpi, and its 24-pin lq850 driver (drawn by tessaro-view --pins=24);
# with a tessaro that takes them, also at --quality=high and at --pins=24.
# The picture is 240 dpi, softened by a Gaussian blur of 1.5 px (as ink
# spreads on paper) before tesseract --psm 6 reads it; sideways
# pictures are turned back first. Upright pages are the first 60 lines of each
# file, sideways pages the first 24; size 4 leaves out 3 page columns at each
# side, so its words are counted in the 74 columns it prints.
#
# Usage: bench/text-ocr.sh [-v] [BUILD-DIR] FILE...   (BUILD-DIR default build/default)
#   TESSARO_OPTIONS="--quality=high" bench/text-ocr.sh ...: tessaro's prints
#   with these options too (the a2ps rows do not change)
#   -v: also the figures of every page, in the order: sizes 1, 2, 3, 5 and 4,
#       then the four a2ps rows of gs epson and the two of gs lq850, then
#       sizes 1, 2, 3, 5 and 4 at --quality=high and at --pins=24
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

# read_back PAGE STREAM TURN [VIEW-OPTION]: OCR of the picture of STREAM.
read_back() {
  "$view" --dpi=240 ${4-} "$2" "$work/p.png" >/dev/null 2>&1
  if [ "$3" = turn ]; then convert "$work/p.png" -rotate -90 "$work/p.png"; fi
  convert "$work/p.png" -blur 0x1.5 "$work/b.png"
  tesseract "$work/b.png" - --psm 6 2>/dev/null >"$work/o.txt" || true
  score "$1" "$work/o.txt"
}

tessaro_case() {  # PAGE SIZE [PAGE-AS-PRINTED [TESSARO-OPTION [TESSARO-VIEW-OPTION]]]
  rm -f "$work/s.prn"
  # shellcheck disable=SC2086 # the options are words
  "$tessaro" "$1" "-$2" --text ${TESSARO_OPTIONS-} ${4-} --output="$work/s.prn" </dev/null >/dev/null 2>&1 || true
  read_back "${3-$1}" "$work/s.prn" "$([ "$2" -ge 4 ] && echo turn || echo no)" "${5-}"
}

# The sizes 1, 2, 3, 5 and 4 of FILE's pages with TESSARO-OPTION, their
# figures noted under KEYS (five of them).
tessaro_sizes() {  # NAME TESSARO-OPTION TESSARO-VIEW-OPTION KEY...
  local name=$1 option=$2 view_option=$3 size v
  shift 3
  for size in 1 2 3; do
    v=$(tessaro_case "$work/$name.60" $size "$work/$name.60" "$option" "$view_option"); note "$1" "$v"
    values+=("$v"); shift
  done
  v=$(tessaro_case "$work/$name.24" 5 "$work/$name.24" "$option" "$view_option"); note "$1" "$v"; values+=("$v")
  v=$(tessaro_case "$work/$name.24" 4 "$work/$name.24.cut" "$option" "$view_option"); note "$2" "$v"
  values+=("$v")
}

# The print heads and qualities come with a tessaro that names them.
heads=0
if "$tessaro" --help 2>/dev/null | grep -q -- '--pins' && "$tessaro" --help 2>/dev/null | grep -q -- '--quality'; then
  heads=1
else
  echo "bench/text-ocr.sh: $tessaro takes no --pins and --quality: those rows are left out" >&2
fi

a2ps_case() {  # PAGE [gs resolution option [gs device [tessaro-view option]]]
  iconv -f CP437 -t ISO-8859-1//TRANSLIT "$1" >"$work/l1.txt" 2>/dev/null || true
  a2ps -q -1 -R --no-header -B --borders=no -l 80 -X latin1 -o "$work/a.ps" "$work/l1.txt" 2>/dev/null || true
  gs -q -dBATCH -dNOPAUSE -sDEVICE="${3-epson}" ${2-} -dFirstPage=1 -dLastPage=1 \
     -sOutputFile="$work/a.prn" "$work/a.ps" >/dev/null 2>&1
  read_back "$1" "$work/a.prn" no "${4-}"
}

declare -A lo hi
note() {  # ROW VALUE
  if [ -z "${lo[$1]-}" ] || [ "$2" -lt "${lo[$1]}" ]; then lo[$1]=$2; fi
  if [ -z "${hi[$1]-}" ] || [ "$2" -gt "${hi[$1]}" ]; then hi[$1]=$2; fi
}
rows=("tessaro --text, size 1" "tessaro --text, size 2" "tessaro --text, size 3"
      "tessaro --text, size 5 (24 rows)" "a2ps, gs epson default density"
      "a2ps, gs epson -r60x72" "a2ps, gs epson default density (24 rows)"
      "a2ps, gs epson -r60x72 (24 rows)" "tessaro --text, size 4 (24 rows, columns 3 to 76)"
      "a2ps, gs lq850 (24 pins, 360 dpi)" "a2ps, gs lq850 (24 rows)"
      "tessaro --text --quality=high, size 1" "tessaro --text --quality=high, size 2"
      "tessaro --text --quality=high, size 3" "tessaro --text --quality=high, size 5 (24 rows)"
      "tessaro --text --quality=high, size 4 (24 rows, columns 3 to 76)"
      "tessaro --text --pins=24, size 1" "tessaro --text --pins=24, size 2" "tessaro --text --pins=24, size 3"
      "tessaro --text --pins=24, size 5 (24 rows)" "tessaro --text --pins=24, size 4 (24 rows, columns 3 to 76)")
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
  v=$(a2ps_case "$work/$name.60" "" lq850 --pins=24); note 10 "$v"; values+=("$v")
  v=$(a2ps_case "$work/$name.24" "" lq850 --pins=24); note 11 "$v"; values+=("$v")
  if [ $heads = 1 ]; then
    tessaro_sizes "$name" --quality=high "" 12 13 14 15 16
    tessaro_sizes "$name" --pins=24 --pins=24 17 18 19 20 21
  fi
  if [ $verbose = 1 ]; then echo "$name: ${values[*]}" >&2; fi
done
echo "| printout of the same pages | words read back |"
echo "|---|---|"
for key in 01 02 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21; do
  if [ -n "${lo[$key]-}" ]; then echo "| ${rows[$((10#$key - 1))]} | ${lo[$key]}–${hi[$key]} % |"; fi
done
