#!/usr/bin/env bash
# Installs the build into a scratch root, as `cmake --install` does for a system-wide install, and
# checks the layout and the files a freedesktop desktop reads, with the ecosystem's own validators.
#   install-layout.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build="$1"
source="$2"
version="$3"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
root="$work/root"
usr="$root/usr"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

# The program.
binary="$usr/bin/vesperlock"
if [ -x "$binary" ] && file -b "$binary" | grep -q '^ELF'; then :; else fail "no executable at usr/bin/vesperlock"; fi

# The desktop entry: valid, and every name in it leads to an installed file.
desktop="$usr/share/applications/vesperlock.desktop"
if desktop-file-validate "$desktop"; then :; else fail "desktop-file-validate rejects $desktop"; fi
key() { sed -n "s/^$1=//p" "$desktop" | head -n 1; }
[ "$(key Type)" = Application ] || fail "Type is '$(key Type)', not Application"
exec_program="$(key Exec | cut -d ' ' -f 1)"
[ "$exec_program" = vesperlock ] || fail "Exec starts '$exec_program', not vesperlock from PATH"
[ -x "$usr/bin/$exec_program" ] || fail "Exec's program $exec_program is not installed in usr/bin"
case ";$(key Categories)" in *";Utility;"*) ;; *) fail "Categories '$(key Categories)' lack Utility" ;; esac
[ "$(key Icon)" = vesperlock ] || fail "Icon is '$(key Icon)', not vesperlock"

# The icon theme: the scalable original and the usual bitmap sizes, each as large as its folder says.
icons="$usr/share/icons/hicolor"
svg="$icons/scalable/apps/vesperlock.svg"
if [ -f "$svg" ] && file -b "$svg" | grep -qi 'svg'; then :; else fail "no SVG icon at $svg"; fi
for size in 16 22 24 32 48 64 128 256; do
    png="$icons/${size}x${size}/apps/vesperlock.png"
    if [ ! -f "$png" ]; then
        fail "no ${size}x${size} icon"
    elif ! file -b "$png" | grep -q "^PNG image data, $size x $size,"; then
        fail "${size}x${size} icon is $(file -b "$png")"
    fi
done

# The AppStream metainfo: valid, pointing at the desktop entry and naming this version.
metainfo="$usr/share/metainfo/io.github.vesperlock.Vesperlock.metainfo.xml"
if appstreamcli validate --no-net "$metainfo"; then :; else fail "appstreamcli rejects $metainfo"; fi
grep -q '<launchable type="desktop-id">vesperlock.desktop</launchable>' "$metainfo" ||
    fail "metainfo does not launch vesperlock.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo has no release $version"
grep -q '<binary>vesperlock</binary>' "$metainfo" || fail "metainfo does not provide the binary"
# The installed tree as a whole: metainfo, desktop entry and icons found together.
if appstreamcli validate-tree --no-net "$root"; then :; else fail "appstreamcli validate-tree rejects the install"; fi

# The manual page, compressed the way Debian wants it, and the Debian documentation files.
man="$usr/share/man/man1/vesperlock.1.gz"
if gzip -t "$man" && zcat "$man" | grep -q '^\.TH VESPERLOCK 1'; then :; else fail "no manual page at $man"; fi
[ -s "$usr/share/doc/vesperlock/copyright" ] || fail "no copyright file"
changelog_version="$(dpkg-parsechangelog -l "$source/packaging/changelog" -S Version)"
[ "$changelog_version" = "$version" ] || fail "changelog's latest version is $changelog_version, not $version"
zcat "$usr/share/doc/vesperlock/changelog.gz" | cmp -s - "$source/packaging/changelog" ||
    fail "installed changelog.gz differs from packaging/changelog"

# Nothing lands outside the prefix.
outside="$(cd "$root" && find . -mindepth 1 -maxdepth 1 ! -name usr)"
[ -z "$outside" ] || fail "installed outside usr/: $outside"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; installed files:" >&2
    (cd "$root" && find . -type f | sort) >&2
    exit 1
fi
echo "install layout: ok"
