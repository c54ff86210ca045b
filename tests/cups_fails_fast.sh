#!/bin/sh
# The CUPS tests, where cupsd cannot run its backend on the job (the
# folder of the tests is closed to the user lp: a root folder of mode
# 0700), fail within seconds and quote cupsd's error log.
# Usage: tests/cups_fails_fast.sh TESSARO_CUPS TESSARO
# Exit code 77 (a skipped test) where the CUPS tests skip.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0700 "$work"
start=$(date +%s)
TMPDIR=$work timeout 60 "$1" --tessaro="$2" --gtest_filter=cups.server_and_queue_are_found_as_lp_finds_them \
  >"$work/out.txt" 2>&1
status=$?
took=$(($(date +%s) - start))
if grep -q '^\[  SKIPPED \]' "$work/out.txt"; then
  echo "the CUPS tests skip here"
  exit 77
fi
failed=0
[ "$status" -ne 0 ] || { echo "FAIL: the CUPS test passed where cupsd cannot run its backend"; failed=1; }
[ "$took" -le 10 ] || { echo "FAIL: the CUPS test took $took s to fail"; failed=1; }
grep -q 'Unable to open print file' "$work/out.txt" ||
  { echo "FAIL: the failure does not quote cupsd's error log:"; cat "$work/out.txt"; failed=1; }
exit "$failed"
