#!/usr/bin/env bash
# Builds the Debian package with cpack, checks its control fields and contents with dpkg-deb, and
# runs lintian on it, which must report no errors (warnings are allowed).
#   deb.sh BUILD_DIR VERSION
set -euo pipefail
build="$1"
version="$2"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    exit 1
fi
deb="$work/out/vesperlock_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: cpack made no $deb" >&2; ls "$work/out" >&2; exit 1; }

# Control fields.
field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = vesperlock ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = utils ] || fail "Section is '$(field Section)'"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
depends="$(field Depends)"
# Worked out from the binary by dpkg-shlibdeps, not written by hand.
for library in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libqt6core6; do
    case ", $depends," in *", $library "* | *", $library,"*) ;; *) fail "Depends lacks $library: $depends" ;; esac
done

# Contents.
dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|/$||' >"$work/contents"
for path in \
    ./usr/bin/vesperlock \
    ./usr/share/applications/vesperlock.desktop \
    ./usr/share/metainfo/io.github.vesperlock.Vesperlock.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/vesperlock.svg \
    ./usr/share/icons/hicolor/16x16/apps/vesperlock.png \
    ./usr/share/icons/hicolor/256x256/apps/vesperlock.png \
    ./usr/share/man/man1/vesperlock.1.gz \
    ./usr/share/doc/vesperlock/copyright \
    ./usr/share/doc/vesperlock/changelog.gz; do
    grep -qxF "$path" "$work/contents" || fail "the package lacks $path"
done
if grep -v '^\./usr' "$work/contents" | grep -qv '^\.$'; then
    fail "the package installs outside /usr: $(grep -v '^\./usr' "$work/contents" | tr '\n' ' ')"
fi
if dpkg-deb --contents "$deb" | awk '{print $2}' | grep -qv '^root/root$'; then
    fail "files not owned by root:root"
fi

# The packaged binary: stripped, and with no search path into the build folder.
dpkg-deb -x "$deb" "$work/root"
file -b "$work/root/usr/bin/vesperlock" | grep -q ', stripped' || fail "the binary is not stripped"
if readelf -d "$work/root/usr/bin/vesperlock" | grep -qE 'RPATH|RUNPATH'; then
    fail "the binary carries a library search path"
fi

# apt can install it here: every dependency resolves (simulated, nothing is installed).
if ! apt-get install --simulate --no-install-recommends "$deb" >"$work/apt.log" 2>&1; then
    fail "apt cannot install the package: $(tail -n 5 "$work/apt.log")"
fi

# lintian: errors fail the test; its other findings are shown for information.
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || fail "lintian reports errors"
grep -v 'running with root privileges' "$work/lintian.log" || true

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed; package contents:" >&2
    dpkg-deb --contents "$deb" >&2
    exit 1
fi
echo "deb package: ok"
