#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for a bounded time: first over its regression
# inputs (fuzz/regressions/TARGET, every finding so far), then fuzzing from
# its seeds (fuzz/corpus/TARGET). A finding fails the run; its input is kept
# in build/fuzz/findings and belongs in fuzz/regressions/TARGET once fixed.
#
# Usage: fuzz/run.sh [SECONDS-PER-TARGET]   (default 60)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

findings=build/fuzz/findings
mkdir -p "$findings"
status=0
for target in $(sed -n 's/^ *add_executable(\([a-z0-9_]*\)_fuzz .*/\1/p' fuzz/CMakeLists.txt); do
  binary=build/fuzz/fuzz/${target}_fuzz
  work=$(mktemp -d)
  cp -r fuzz/corpus/"$target"/. "$work"/ 2>/dev/null || true
  shopt -s nullglob
  regressions=(fuzz/regressions/"$target"/*)
  shopt -u nullglob
  echo "=== $target: ${#regressions[@]} regression inputs, then ${seconds} s of fuzzing"
  # Messages of the program itself (warnings on stderr) are not findings.
  if [ "${#regressions[@]}" -gt 0 ] &&
      ! "$binary" -runs=0 "${regressions[@]}" >/dev/null 2>"$findings/$target-regressions.log"; then
    echo "fuzz/run.sh: $target fails on a regression input:" >&2
    grep -v '^tessaro: ' "$findings/$target-regressions.log" | tail -n 30 >&2
    status=1
  fi
  if ! "$binary" "$work" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$findings/$target-" -print_final_stats=1 >"$findings/$target.log" 2>&1; then
    echo "fuzz/run.sh: $target found a fault:" >&2
    grep -v '^tessaro: ' "$findings/$target.log" | tail -n 40 >&2
    status=1
  fi
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$findings/$target.log" | sed "s/^/$target /" || true
  rm -rf "$work"
done
exit $status
