#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Every catalogue holds every text of the sources and forms as they are now,
# each translated: lupdate finds no text it lacks, and lrelease no
# unfinished one.
#   catalogue.sh TOP LUPDATE LRELEASE
set -eu
top=$1 lupdate=$2 lrelease=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for catalogue in "$top"/translations/*.ts; do
    name=$(basename "$catalogue")
    cp "$catalogue" "$work/$name"
    "$lupdate" -silent -no-obsolete -locations none "$top/src" "$top/forms" -ts "$work/$name" \
        >"$work/lupdate.log" 2>&1 || { cat "$work/lupdate.log"; exit 1; }
    if ! cmp -s "$catalogue" "$work/$name"; then
        echo "$name lacks texts of the sources, or holds texts they no longer have"
        echo "(cmake --build build --target bioedit_lupdate takes them in):"
        diff "$catalogue" "$work/$name" || true
        status=1
    fi
    report=$("$lrelease" "$work/$name" -qm "$work/${name%.ts}.qm" 2>&1)
    case $report in
    *" 0 unfinished"*) echo "$name: $(echo "$report" | grep Generated)" ;;
    *) echo "$name has texts not translated yet:"; echo "$report"; status=1 ;;
    esac
    if grep -q 'type="unfinished"' "$work/$name"; then
        echo "$name: unfinished entries:"
        grep -B3 'type="unfinished"' "$work/$name"
        status=1
    fi
done
exit $status
