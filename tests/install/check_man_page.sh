#!/bin/sh
# The manual page renders without a single groff warning, and keeps the sections a
# user looks for. Usage: check_man_page.sh PAGE
set -eu
page=$1
if ! command -v groff >/dev/null 2>&1; then
    echo "SKIP: groff is not installed"
    exit 77
fi
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
    echo "$warnings"
    exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES \
               "SEE ALSO"; do
    grep -q "^\.SH \"\{0,1\}$section\"\{0,1\}$" "$page" || { echo "no section $section"; exit 1; }
done
echo "the page renders cleanly and has every section"
