#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What a distribution asks of the package besides what lintian checks: its
# name, an extended description, no maintainer scripts (the MIME, desktop
# and icon caches follow the triggers of the packages that own them, on
# removal too), the copyright in the machine-readable form, the changelog
# of this version, the manual page, and a stripped binary.
set -euo pipefail
deb=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "$deb: $*"; exit 1; }

[ -f "$deb" ] || fail "missing"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "not version $version"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"

dpkg-deb --ctrl-tarfile "$deb" | tar -t | sed 's|^\./||' | grep -v '^$' | LC_ALL=C sort >"$work/control"
printf 'control\nmd5sums\n' | diff - "$work/control" || fail "holds more than control and md5sums"

dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/bioedit
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "copyright not in the machine-readable form"
grep -qx 'License: GPL-3+' "$doc/copyright" || fail "copyright names no GPL-3+"
[ "$(dpkg-parsechangelog -l "$doc/changelog.gz" -S Version)" = "$version" ] || fail "changelog not of $version"
zcat "$work/root/usr/share/man/man1/bioedit.1.gz" | grep -q '^\.TH BIOEDIT 1 ' || fail "no manual page"
readelf -S -W "$work/root/usr/bin/bioedit" >"$work/sections"
! grep -E '\.(debug_[a-z]+|symtab)( |$)' "$work/sections" || fail "binary not stripped"
