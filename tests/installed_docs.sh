#!/bin/sh
# The installed documents: the README with every picture it shows, the
# examples, and man pages that say where they are.
# Usage: tests/installed_docs.sh BUILD_DIR
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$1" --prefix "$work/usr" >/dev/null
doc="$work/usr/share/doc/tessaro"
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
[ -f "$doc/README.md" ] || fail "no README.md in share/doc/tessaro"
[ -f "$doc/examples/box.txt" ] || fail "no examples in share/doc/tessaro"
pictures=$(sed -n 's/.*](\(docs\/pictures\/[^)]*\)).*/\1/p' "$doc/README.md")
[ -n "$pictures" ] || fail "the README shows no pictures"
for p in $pictures; do
  [ -f "$doc/$p" ] || fail "the README's picture $p is not installed beside it"
done
for page in tessaro tessaro-view; do
  gzip -dc "$work/usr/share/man/man1/$page.1.gz" | grep -q '/usr/share/doc/tessaro/' ||
    fail "man page $page does not name /usr/share/doc/tessaro/"
done
exit "$failed"
