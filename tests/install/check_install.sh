#!/bin/sh
# Installs the build into a fresh prefix and checks the result as a user would meet
# it: the program under games/, answering -h with exit code 0 and leaving no log,
# and its manual page in section 6, found by man. Usage: check_install.sh BUILD_DIR
# [EMULATOR...], the emulator being what runs a cross build's program (qemu-user).
set -eu
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
program="$prefix/games/quorvel"
page="$prefix/share/man/man6/quorvel.6.gz"
test -x "$program" || { echo "no program at $program"; exit 1; }
test -f "$page" || { echo "no manual page at $page"; exit 1; }

cd "$prefix"
"$@" "$program" -h | grep -q "^-h         - this help screen$" || { echo "-h printed no help"; exit 1; }
test ! -e log.txt || { echo "-h left a log.txt"; exit 1; }

if command -v man >/dev/null 2>&1; then
    found=$(MANPATH="$prefix/share/man" man -w 6 quorvel)
    test "$found" = "$page" || { echo "man found '$found', not $page"; exit 1; }
fi
echo "installed and found: $program, $page"
