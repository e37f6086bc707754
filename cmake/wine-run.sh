#!/bin/sh
# Runs a Windows program under Wine for the tests of a cross build: quietly, in a
# Wine prefix of the tests' own (made on first use), without the prompts for Wine's
# Mono and Gecko, which no test needs.
: "${WINEPREFIX:=${TMPDIR:-/tmp}/quorvel-wine-$(id -u)}"
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
