#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/setup against a dpkg database of its own, in which cmake is
# installed and xdotool was removed but not purged: dpkg still knows xdotool,
# with its configuration files, but its programs are gone. apt-get, sudo and
# cmake are stand-ins that note how they were called.
set -eu
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/dpkg/info" "$work/dpkg/updates" "$work/bin"
: >"$work/dpkg/available"
package() {
    printf 'Package: %s\nStatus: %s\nPriority: optional\nSection: misc\nArchitecture: all\n' "$1" "$2"
    printf 'Version: 1.0\nMaintainer: Nobody <nobody@example.org>\nDescription: stand-in\n\n'
}
{
    package cmake 'install ok installed'
    package xdotool 'deinstall ok config-files'
} >"$work/dpkg/status"
for tool in apt-get cmake; do
    printf '#!/bin/sh\necho "%s $*" >>"%s/calls"\n' "$tool" "$work" >"$work/bin/$tool"
done
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
chmod +x "$work/bin/"*

DPKG_ADMINDIR=$work/dpkg PATH=$work/bin:$PATH BIOEDIT_BUILD_DIR=$work/build "$top/scripts/setup" >"$work/output"
install=$(grep '^apt-get install' "$work/calls" || true)
case " $install " in
*" xdotool "*) ;;
*) echo "xdotool, removed but not purged, was not installed: ${install:-no apt-get install}"; exit 1 ;;
esac
case " $install " in
*" cmake "*) echo "cmake, installed, was installed again: $install"; exit 1 ;;
esac
grep -q '^cmake --build ' "$work/calls" || { echo "setup did not build"; exit 1; }
echo "installed: ${install#apt-get install }"
