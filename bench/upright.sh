#!/usr/bin/env bash
# The whole run of the largest upright print (75 full rows of 80 box
# characters at size 3, double strike: 300 bands, about 194 KB) into a file,
# timed next to cat copying as many bytes into a file, and the write calls
# it costs: each band must leave in exactly one write.
#
# Usage: bench/upright.sh [PATH-TO-TESSARO]   (default: build/default/tessaro)
# Needs hyperfine and strace (Debian: sudo apt-get install hyperfine strace).
set -euo pipefail
cd "$(dirname "$0")/.."

tessaro=$(realpath "${1:-build/default/tessaro}")
for tool in hyperfine strace; do
  if ! command -v "$tool" >/dev/null; then
    echo "bench/upright.sh needs $tool: sudo apt-get install $tool" >&2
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

# 6000 times ╬ (code page 437 byte 0xCE) and no line end: the page wraps
# every 80 characters, so this is the fullest page there is.
head -c 6000 /dev/zero | tr '\0' '\316' >page.txt
# A print ends with exit code 7; hyperfine is told to take it (-i), so the
# run is checked here once.
status=0
"$tessaro" page.txt -3 -d --output=print.prn </dev/null >/dev/null || status=$?
if [ "$status" -ne 7 ]; then
  echo "bench/upright.sh: the print ended with $status, not 7" >&2
  exit 1
fi
bytes=$(stat -c %s print.prn)
head -c "$bytes" /dev/zero | tr '\0' '\377' >same-size.bin
bands=$((75 * 4))  # each row: upper and lower half, each struck twice
echo "stream: $bytes bytes, $bands bands"

# dd with a block of one band copies the same bytes in as many write calls
# as the print makes: what the writes alone cost on this file system.
band_bytes=$(( (bytes - 3) / bands ))
hyperfine -i --warmup 50 --runs 500 --export-json times.json \
  -n tessaro "'$tessaro' page.txt -3 -d --output=out.prn </dev/null" \
  -n cat "cat same-size.bin >out.bin" \
  -n "dd bs=$band_bytes" "dd if=same-size.bin of=out.bin bs=$band_bytes status=none"

# Mean of tessaro over the means of cat and of dd; the target is at most
# 1.2 times cat.
read -r t_mean c_mean d_mean < <(sed -n 's/^ *"mean": \([0-9.e-]*\),*$/\1/p' times.json | head -n 3 | tr '\n' ' ') || true
awk -v t="$t_mean" -v c="$c_mean" -v d="$d_mean" 'BEGIN {
  printf "tessaro / cat = %.2f (target: at most 1.2)\n", t / c
  printf "tessaro / dd bs=one band = %.2f (the same number of write calls)\n", t / d
}'

echo
echo "write calls, all destinations (strace -c -e trace=write):"
strace -f -c -e trace=write -o summary.txt "$tessaro" page.txt -3 -d --output=out.prn </dev/null >/dev/null || true
cat summary.txt

# Writes that reached the print file: one per band, and one for the page end.
strace -e trace=openat,write -o calls.txt "$tessaro" page.txt -3 -d --output=out.prn </dev/null >/dev/null || true
fd=$(sed -n 's/^openat(.*"out\.prn".* = \([0-9]*\)$/\1/p' calls.txt)
to_file=$(grep -c "^write($fd," calls.txt || true)
echo "writes to the print file: $to_file for $bands bands and the page end (want $((bands + 1)))"
if [ "$to_file" -ne $((bands + 1)) ]; then
  echo "bench/upright.sh: a band did not leave in exactly one write" >&2
  exit 1
fi
