#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# An install into a prefix and its removal by scripts/uninstall leave the
# prefix as it was, its MIME and desktop caches too: one that holds another
# program's files and caches, and one that was empty. A file that a Debian
# package owns is kept (dpkg-query is a stand-in that says so of the names
# with "owned" in them).
set -euo pipefail
top=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/bin"
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
case "$2" in
*owned*) echo "stand-in: $2" ;;
*) echo "dpkg-query: no path found matching pattern $2" >&2; exit 1 ;;
esac
EOF
chmod +x "$work/bin/dpkg-query"
export PATH=$work/bin:$PATH
# The caches' tools say where a prefix that the desktop does not search is.
export XDG_DATA_DIRS=$work/shared/share:$work/empty/share:/usr/share

# Every folder and file under the prefix, with the bytes of each file.
snapshot() {
  (cd "$1" && find . -mindepth 1 -printf '%y %p\n' | LC_ALL=C sort && find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}

install_and_remove() {
  local prefix=$1 before after
  before=$(snapshot "$prefix")
  cmake --install "$build" --prefix "$prefix" --component bioedit >/dev/null
  cp "$build/install_manifest_bioedit.txt" "$work/manifest"
  grep -q 'bioedit\.desktop' "$prefix/share/applications/mimeinfo.cache" ||
    { echo "$prefix: the install did not offer the editor for its types"; exit 1; }
  grep -q 'x-valdrenn-bio' "$prefix/share/mime/globs2" ||
    { echo "$prefix: the install did not add the record file's type"; exit 1; }
  "$top/scripts/uninstall" "$work/manifest"
  after=$(snapshot "$prefix")
  if [ "$before" != "$after" ]; then
    echo "$prefix differs after the removal:"
    diff <(echo "$before") <(echo "$after") || true
    exit 1
  fi
}

# A prefix where another program is installed, with its caches built.
shared=$work/shared
mkdir -p "$shared/bin" "$shared/share/applications" "$shared/share/mime/packages"
printf '#!/bin/sh\n' >"$shared/bin/other"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=other %%f\nMimeType=text/x-other;\n' \
  >"$shared/share/applications/other.desktop"
cat >"$shared/share/mime/packages/other.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<mime-info xmlns="http://www.freedesktop.org/standards/shared-mime-info">
  <mime-type type="text/x-other">
    <comment>Other text</comment>
    <glob pattern="*.other"/>
  </mime-type>
</mime-info>
EOF
update-mime-database "$shared/share/mime"
update-desktop-database "$shared/share/applications"
install_and_remove "$shared"

# A prefix that was empty stays empty.
mkdir "$work/empty"
install_and_remove "$work/empty"

# Files that a package owns stay; the others of the list go.
owned=$work/third
mkdir -p "$owned/share/doc"
printf 'owned\n' >"$owned/share/doc/owned-file"
printf 'mine\n' >"$owned/share/doc/mine"
printf '%s\n' "$owned/share/doc/owned-file" "$owned/share/doc/mine" >"$work/manifest"
message=$("$top/scripts/uninstall" "$work/manifest" 2>&1)
[ -f "$owned/share/doc/owned-file" ] || { echo "a file that a package owns was removed"; exit 1; }
[ ! -e "$owned/share/doc/mine" ] || { echo "a file that no package owns was kept"; exit 1; }
[ "$message" = "uninstall: kept $owned/share/doc/owned-file: the package stand-in owns it" ] ||
  { echo "uninstall said: $message"; exit 1; }
