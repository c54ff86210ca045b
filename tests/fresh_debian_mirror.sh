#!/bin/sh
# .ci/fresh-debian takes its Debian mirror from the machine's apt sources
# alone (deb822 files and one-line lists), names no host of its own, and
# stops with a message where the sources name none.
# Usage: tests/fresh_debian_mirror.sh SOURCE_DIR
set -eu
script="$1/.ci/fresh-debian"
# Without /usr/sbin on the path a script that would go on past the mirror
# (one without --mirror) stops at once for want of debootstrap, rather than
# building a Debian root.
PATH=/usr/bin:/bin
export PATH
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
check() {  # name, wanted, got
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1: wanted '$2', got '$3'"
    failed=1
  fi
}

mkdir -p "$work/deb822/sources.list.d" "$work/one-line/sources.list.d" "$work/none/sources.list.d"
printf 'Types: deb\nURIs: http://mirror.one.example/debian/\nSuites: bookworm\n' \
  >"$work/deb822/sources.list.d/debian.sources"
printf '# deb http://commented.example/debian bookworm main\ndeb [arch=amd64] http://mirror.two.example/debian bookworm main\n' \
  >"$work/one-line/sources.list"
printf 'deb http://elsewhere.example/ubuntu jammy main\n' >"$work/none/sources.list"

check "deb822 sources" http://mirror.one.example/debian "$(env -u DEBIAN_MIRROR APT_SOURCES="$work/deb822" "$script" --mirror)"
check "one-line list" http://mirror.two.example/debian "$(env -u DEBIAN_MIRROR APT_SOURCES="$work/one-line" "$script" --mirror)"
check "DEBIAN_MIRROR first" http://chosen.example/debian \
  "$(DEBIAN_MIRROR=http://chosen.example/debian APT_SOURCES="$work/deb822" "$script" --mirror)"
status=0
message=$(env -u DEBIAN_MIRROR APT_SOURCES="$work/none" "$script" --mirror 2>&1) || status=$?
check "no Debian mirror: exit status" 1 "$status"
case "$message" in
  *DEBIAN_MIRROR*) ;;
  *) echo "FAIL: no Debian mirror: the message does not name DEBIAN_MIRROR: $message"; failed=1 ;;
esac
# No host in the code: every URL stands in a comment.
if grep -v '^ *#' "$script" | grep -Eq 'https?://'; then
  echo "FAIL: .ci/fresh-debian names a host:"
  grep -n -v '^ *#' "$script" | grep -E 'https?://'
  failed=1
fi
exit "$failed"
