#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Debian package in a folder of its own, as `cpack` in the build
# folder does, and checks that the list of files of an install into a
# prefix, build/install_manifest.txt, is as it was: the package installs a
# component, whose list is another.
set -eu
build=$1
packages=$2
manifest=$build/install_manifest.txt
listed() {
  if [ -f "$manifest" ]; then cksum <"$manifest"; else echo none; fi
}
before=$(listed)
rm -rf "$packages"
cpack --config "$build/CPackConfig.cmake" -B "$packages"
[ "$(listed)" = "$before" ] || { echo "cpack changed $manifest"; exit 1; }
