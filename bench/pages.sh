#!/usr/bin/env bash
# A whole document printed page by page: a 1 MB manual (examples/manual.txt
# over and over, CR LF rows of box drawing) with --pages=all at size 2 into
# a file, timed next to cat copying as many bytes into a file and next to dd
# copying them in as many write calls as the print makes (one per band of
# 538 bytes), and the peak memory of that print and of the largest inputs:
# a 1 GB file (counted for the warning of a plain print, its first page, a
# range of pages far into it), 100 MB of line feeds printed whole, and
# endless pipes. Memory must not grow with the input.
#
# Usage: bench/pages.sh [PATH-TO-TESSARO]   (default: build/default/tessaro)
# Needs hyperfine and GNU time (Debian: sudo apt-get install hyperfine time).
set -euo pipefail
cd "$(dirname "$0")/.."

tessaro=$(realpath "${1:-build/default/tessaro}")
manual=$(realpath examples/manual.txt)
if ! command -v hyperfine >/dev/null || [ ! -x /usr/bin/time ]; then
  echo "bench/pages.sh needs hyperfine and /usr/bin/time: sudo apt-get install hyperfine time" >&2
  exit 1
fi
if [ ! -x "$tessaro" ]; then
  echo "no program at $tessaro: build it with cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A print ends with exit code 7.
print() {
  local status=0
  "$tessaro" "$@" </dev/null >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 7 ]; then
    echo "bench/pages.sh: tessaro $* ended with $status, not 7" >&2
    exit 1
  fi
}

# Peak memory of one run, in kilobytes, from GNU time.
peak_kb() {
  /usr/bin/time -f '%M' -o peak.txt "$tessaro" "$@" </dev/null >/dev/null 2>&1 || true
  tail -n 1 peak.txt
}

while [ "$(stat -c %s doc.txt 2>/dev/null || echo 0)" -lt 1048576 ]; do
  cat "$manual" >>doc.txt
done
head -c 1048576 doc.txt >manual-1mb.txt
print manual-1mb.txt -2 --pages=all --output=print.prn
bytes=$(stat -c %s print.prn)
head -c "$bytes" /dev/zero | tr '\0' '\377' >same-size.bin
echo "=== 1 MB document, --pages=all at size 2: $bytes bytes of printout"
hyperfine -i --warmup 3 --runs 20 --export-json times.json \
  -n tessaro "'$tessaro' manual-1mb.txt -2 --pages=all --output=out.prn </dev/null" \
  -n cat "cat same-size.bin >out.bin" \
  -n "dd bs=538" "dd if=same-size.bin of=out.bin bs=538 status=none"
read -r t_mean c_mean d_mean < <(sed -n 's/^ *"mean": \([0-9.e-]*\),*$/\1/p' times.json | head -n 3 | tr '\n' ' ') || true
awk -v t="$t_mean" -v c="$c_mean" -v d="$d_mean" 'BEGIN {
  printf "tessaro / cat = %.2f\n", t / c
  printf "tessaro / dd bs=one band = %.2f (the same number of write calls)\n", t / d
}'
echo "peak memory: $(peak_kb manual-1mb.txt -2 --pages=all --output=out.prn) KB"

echo
echo "=== peak memory of the largest inputs (KB; target: at most 4096, whatever the length)"
# 1 GB of CR LF rows: written once, in pieces.
head -c 80 /dev/zero | tr '\0' '\304' | head -c 78 >row.txt
printf '\r\n' >>row.txt
for _ in $(seq 1 16); do cat row.txt row.txt row.txt row.txt; done >rows64.txt  # 5 KB
for _ in $(seq 1 256); do cat rows64.txt; done >rows.txt                         # 1.3 MB
: >big.txt
while [ "$(stat -c %s big.txt)" -lt 1073741824 ]; do cat rows.txt rows.txt rows.txt rows.txt >>big.txt; done
echo "1 GB file, plain print (its pages counted for the warning): $(peak_kb big.txt -2 --output=out.prn)"
echo "1 GB file, --pages=1:                                       $(peak_kb big.txt -2 --pages=1 --output=out.prn)"
echo "1 GB file, --pages=20000-20100 (read as far as page 20100): $(peak_kb big.txt -2 --pages=20000-20100 --output=out.prn)"
echo "100 MB of LF (1.4 million blank pages), --pages=all:        $(head -c 104857600 /dev/zero | tr '\0' '\n' >lf.txt; peak_kb lf.txt -2 --pages=all --output=/dev/null)"
echo "endless pipe, --pages=1:                                    $(yes "$(cat row.txt)" | /usr/bin/time -f '%M' -o peak.txt "$tessaro" - -2 --pages=1 --output=out.prn >/dev/null 2>&1 || true; tail -n 1 peak.txt)"
echo "endless pipe, --ansi --pages=1-3 at size 5:                 $(yes "$(printf '\033[1;33m\xdb\xdb\033[0m\033[5C\xb0')" | /usr/bin/time -f '%M' -o peak.txt "$tessaro" - -5 --ansi --pages=1-3 --output=out.prn >/dev/null 2>&1 || true; tail -n 1 peak.txt)"
