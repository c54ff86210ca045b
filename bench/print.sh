#!/usr/bin/env bash
# The whole run of the largest prints into a file, timed side by side with
# cp copying as many bytes into a file (the target: at most 1.1 times cp)
# and with dd copying them in one write per band, as a printer device gets
# them; then the write calls each print costs: a file gets the stream in
# writes of 64 KiB, a character device (/dev/null standing in for the
# printer) every band in exactly one write.
#   upright: 75 full rows of 80 box characters at size 3 with double strike
#            (300 bands, about 194 KB)
#   sideways: 24 full rows of 80 box characters at size 5 with double strike
#            (200 bands, about 130 KB)
# and each of them again for a 24-pin printer (--pins=24: the same bands,
# nine times the bytes) and at --quality=high (ESC L: twice the bytes).
#
# Usage: bench/print.sh [PATH-TO-TESSARO]   (default: build/default/tessaro)
# Needs hyperfine and strace (Debian: sudo apt-get install hyperfine strace).
set -euo pipefail
cd "$(dirname "$0")/.."

tessaro=$(realpath "${1:-build/default/tessaro}")
for tool in hyperfine strace; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/print.sh needs $tool: sudo apt-get install $tool" >&2
    exit 1
  fi
done
if [ ! -x "$tessaro" ]; then
  echo "no program at $tessaro: build it with cmake --preset default && cmake --build --preset default" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# bench_print NAME CHARACTERS BANDS OPTIONS...: a page of CHARACTERS times ╬
# (code page 437 byte 0xCE) with no line end, so that it wraps every 80
# characters into full rows.
bench_print() {
  local name=$1 characters=$2 bands=$3
  shift 3
  head -c "$characters" /dev/zero | tr '\0' '\316' >"$name.txt"
  # A print ends with exit code 7; hyperfine is told to take it (-i), so the
  # run is checked here once.
  local status=0
  "$tessaro" "$name.txt" "$@" --output=print.prn </dev/null >/dev/null || status=$?
  if [ "$status" -ne 7 ]; then
    echo "bench/print.sh: the $name print ended with $status, not 7" >&2
    exit 1
  fi
  local bytes band_bytes
  bytes=$(stat -c %s print.prn)
  head -c "$bytes" /dev/zero | tr '\0' '\377' >same-size.bin
  band_bytes=$(((bytes - 3) / bands))
  echo
  echo "=== $name: tessaro $name.txt $* ($bytes bytes, $bands bands)"

  hyperfine -i --warmup 50 --runs 500 --export-json times.json \
    -n tessaro "'$tessaro' $name.txt $* --output=out.prn </dev/null" \
    -n cp "cp same-size.bin out.bin" \
    -n "dd bs=$band_bytes" "dd if=same-size.bin of=out.bin bs=$band_bytes status=none"

  # Mean of tessaro over the means of cp and of dd; the target is at most
  # 1.1 times cp.
  local t_mean c_mean d_mean
  read -r t_mean c_mean d_mean < <(sed -n 's/^ *"mean": \([0-9.e-]*\),*$/\1/p' times.json | head -n 3 | tr '\n' ' ') || true
  awk -v t="$t_mean" -v c="$c_mean" -v d="$d_mean" 'BEGIN {
    printf "tessaro / cp = %.2f (target: at most 1.1)\n", t / c
    printf "tessaro / dd bs=one band = %.2f (as many writes as a printer device gets)\n", t / d
  }'

  echo "write calls, all destinations (strace -c -e trace=write):"
  strace -f -c -e trace=write -o summary.txt "$tessaro" "$name.txt" "$@" --output=out.prn </dev/null >/dev/null || true
  cat summary.txt

  # Writes that reached the print file: full 64 KiB buffers and the rest.
  local to_file want_file to_device
  to_file=$(writes_to out.prn "$name.txt" "$@")
  want_file=$(((bytes + 65535) / 65536))
  echo "writes to the print file: $to_file for $bytes bytes (want $want_file)"
  if [ "$to_file" -ne "$want_file" ]; then
    echo "bench/print.sh: the file did not get the stream in full buffers" >&2
    exit 1
  fi
  # Writes that reached the device: one per band, and one for the page end.
  to_device=$(writes_to /dev/null "$name.txt" "$@")
  echo "writes to a character device: $to_device for $bands bands and the page end (want $((bands + 1)))"
  if [ "$to_device" -ne $((bands + 1)) ]; then
    echo "bench/print.sh: a band did not leave in exactly one write to the device" >&2
    exit 1
  fi
}

# writes_to PATH ARGS...: the write calls that a print with ARGS makes to PATH.
writes_to() {
  local path=$1 fd
  shift
  strace -e trace=openat,write -o calls.txt "$tessaro" "$@" --output="$path" </dev/null >/dev/null || true
  fd=$(sed -n "s|^openat(.*\"$path\".* = \([0-9]*\)\$|\1|p" calls.txt)
  grep -c "^write($fd," calls.txt || true
}

bench_print upright 6000 300 -3 -d
bench_print upright-24-pins 6000 300 -3 -d --pins=24
bench_print upright-high-quality 6000 300 -3 -d --quality=high
# 24 rows: 80 turned lines in 20 groups of five bands, each struck twice.
bench_print sideways 1920 200 -5 -d
bench_print sideways-24-pins 1920 200 -5 -d --pins=24
bench_print sideways-high-quality 1920 200 -5 -d --quality=high
