#!/usr/bin/env bash
# What --text costs: the same largest prints with and without it, timed side
# by side in one hyperfine run (the target: at most 5 % slower), and the peak
# memory (maximum resident set size) of each, which must stay the same.
#   upright:  75 full rows of a manual page, words and a framed table, at
#             size 3 with double strike (300 bands)
#   sideways: its first 24 rows at size 5 with double strike (200 bands)
#
# Usage: bench/text.sh [PATH-TO-TESSARO]   (default: build/default/tessaro)
# Needs hyperfine and GNU time (Debian: sudo apt-get install hyperfine time).
set -euo pipefail
cd "$(dirname "$0")/.."

tessaro=$(realpath "${1:-build/default/tessaro}")
command -v hyperfine >/dev/null || { echo "bench/text.sh needs hyperfine: sudo apt-get install hyperfine" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/text.sh needs GNU time: sudo apt-get install time" >&2; exit 1; }
[ -x "$tessaro" ] || { echo "no program at $tessaro: build it first" >&2; exit 1; }
page=$(realpath examples/text-page.txt)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 75 rows of 80 characters: the example page's 24 rows, repeated, every line
# made 80 characters wide (lines of 80 need no line end).
tr -d '\r' <"$page" | awk '{ s = $0; while (length(s) < 80) s = s " "; print substr(s, 1, 80) }' >rows.txt
for _ in 1 2 3 4; do cat rows.txt; done | head -n 75 | tr -d '\n' >page.txt

bench() {  # NAME OPTIONS...
  local name=$1
  shift
  echo
  echo "=== $name: tessaro page.txt $* [--text] ($(stat -c %s page.txt) bytes of text)"
  # -N: no shell between, so the shell's start does not dilute the ratio;
  # hyperfine gives the program no standard input, so no key stops a print.
  hyperfine -N -i --warmup 50 --runs 1000 --export-json "$name.json" \
    -n without "$tessaro page.txt $* --output=out.prn" \
    -n text "$tessaro page.txt $* --text --output=out.prn" 2>&1 | grep -E '^Benchmark|Time|±'
  local a b
  read -r a b < <(sed -n 's/^ *"mean": \([0-9.e-]*\),*$/\1/p' "$name.json" | head -n 2 | tr '\n' ' ') || true
  awk -v a="$a" -v b="$b" 'BEGIN { printf "hyperfine: --text / without = %.3f (target: at most 1.05)\n", b / a }'
  # hyperfine runs one command after the other, so a change in the load of a
  # shared machine falls on one of them; here the two alternate, run by run,
  # and the processor time (user and system) of each run is summed.
  /usr/bin/python3 - "$tessaro" "$@" <<'EOF'
import resource, subprocess, sys
tessaro, options = sys.argv[1], sys.argv[2:]
def cpu():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
total = {'without': 0.0, 'text': 0.0}
for i in range(2000):
    for name, extra in (('without', []), ('text', ['--text'])):
        before = cpu()
        subprocess.run([tessaro, 'page.txt', *options, *extra, '--output=out.prn'],
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        total[name] += cpu() - before
print('alternating, processor time of 2000 runs each: without %.3f s, --text %.3f s, --text / without = %.3f'
      % (total['without'], total['text'], total['text'] / total['without']))
EOF
  for option in "" --text; do
    /usr/bin/time -f "peak RSS ${option:-without}: %M KB" "$tessaro" page.txt "$@" $option --output=out.prn \
      </dev/null >/dev/null 2>time.txt || true
    grep 'peak RSS' time.txt
  done
}

bench upright -3 -d
bench sideways -5 -d
