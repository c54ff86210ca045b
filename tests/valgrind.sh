#!/usr/bin/env bash
# Memcheck over whole runs of the built program: every size, double strike,
# sideways with the row order kept and columns cut, UTF-8 input, whole
# documents, ANSI art, text on standard input, and the ways out before the
# end of the page (Escape on standard input, a printer that takes no byte, a
# file that is not there). Any memory error or a
# definite leak fails the test; memory still held at exit is no fault, since
# a run ends with exit().
#
# Usage: valgrind.sh PROGRAM EXAMPLES_FOLDER
# Exit code 77 (a skipped test for CTest) when valgrind is not installed.
set -u

if [ "$#" -ne 2 ]; then
  echo "usage: $0 PROGRAM EXAMPLES_FOLDER" >&2
  exit 2
fi
program=$(realpath "$1")
examples=$(realpath "$2")
if ! command -v valgrind >/dev/null 2>&1; then
  echo "valgrind is not installed (Debian package valgrind): skipped"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessaro-valgrind-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$examples/box.txt" "$examples/table.txt" "$examples/box-utf8.txt" "$examples/manual.txt" "$examples/logo.ans" "$work/"
printf '\033' >"$work/escape.key"
cd "$work" || exit 2

failed=0
# run EXIT_CODE KEYS_FILE ARGUMENTS...: the program under memcheck must end
# with EXIT_CODE, which valgrind replaces with 1 when it found a fault.
run() {
  local want=$1 keys=$2
  shift 2
  local status=0
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --log-file=memcheck.log "$program" "$@" <"$keys" >stdout.log 2>stderr.log || status=$?
  if [ "$status" -eq "$want" ] && [ ! -s memcheck.log ]; then
    echo "clean ($status): tessaro $*"
  else
    echo "FAILED (exit $status, not $want): tessaro $*"
    cat memcheck.log stderr.log
    failed=1
  fi
}

for size in -1 -2 -3 -4 -5; do
  run 7 /dev/null table.txt "$size" --output=out.prn
done
run 7 /dev/null table.txt -3 -d --output=out.prn
run 7 /dev/null table.txt -2 -d --output=out.prn
run 7 /dev/null box.txt -5 -m -c5 --output=out.prn
run 7 /dev/null box.txt -4 -d -m --output=out.prn
run 7 /dev/null box-utf8.txt -2 --utf8 --output=out.prn
run 7 /dev/null box-utf8.txt -5 --utf8 --strict --output=out.prn
run 7 escape.key table.txt -3 --output=out.prn
run 7 /dev/null manual.txt -2 --output=out.prn
run 7 /dev/null manual.txt -2 --pages=all --output=out.prn
run 7 /dev/null manual.txt -5 -c3 --pages=2,4- --output=out.prn
run 7 escape.key manual.txt -2 --pages=all --output=out.prn
run 7 manual.txt - -3 --pages=1-2 --output=out.prn
run 7 /dev/null logo.ans --ansi -3 --output=out.prn
run 7 /dev/null logo.ans --ansi --utf8 -4 --pages=all --output=out.prn
run 74 /dev/null table.txt -2 --output=/dev/full
run 13 /dev/null missing.txt -2 --output=out.prn
run 0 /dev/null --help

if [ "$failed" -ne 0 ]; then
  echo "memcheck found faults"
  exit 1
fi
echo "memcheck: all runs clean"
