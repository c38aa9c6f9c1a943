#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Without a display scripts/run names the command that runs it on an X
# server of its own. That command, with --version, prints what the program
# prints and nothing else: the build, with nothing to do, says nothing.
set -eu
top=$1
version=$2
cd "$top"
hint=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ./scripts/run --version 2>&1 || true)
command=${hint#*under Xvfb with: }
[ "$command" != "$hint" ] || { echo "no command in: $hint"; exit 1; }
output=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash -c "$command" 2>&1)
first=$(printf '%s\n' "$output" | head -n 1)
[ "$first" = "bioedit (Valdrenn Bio Editor) $version" ] || { printf '%s printed:\n%s\n' "$command" "$output"; exit 1; }
[ "$output" = "$("$BIOEDIT_BUILD_DIR/src/main/bioedit" --version)" ] || {
    printf '%s printed more than the version:\n%s\n' "$command" "$output"
    exit 1
}
