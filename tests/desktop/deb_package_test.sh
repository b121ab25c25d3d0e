#!/usr/bin/env bash
# Builds the Debian package with CPack, lists its dependencies (computed by
# dpkg-shlibdeps from the binaries) and checks the files it holds; apt
# resolves it against this machine's packages without installing it.
# Usage: deb_package_test.sh <build folder>
set -euo pipefail
build=$1
id=org.example.kesvane.Kesvane

out=$(mktemp -d /tmp/kesvane-deb-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1) ||
    { cat "$out/cpack.log" >&2; fail "cpack"; }
debs=("$out"/kesvane_*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single kesvane_*.deb in $out"
deb=${debs[0]}
echo "package: $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Package)" = kesvane ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 1.2 ] || fail "version"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
echo "Recommends: $(dpkg-deb -f "$deb" Recommends)"
# Computed, so versioned, and covering what the program and its libraries link.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 \
    libqt6webenginecore6 libqt6webenginewidgets6 libcurl4 libicu72; do
    [[ ", $depends" == *", $library (>= "* ]] || fail "Depends lacks a versioned $library"
done

listing=$(dpkg-deb -c "$deb")
contents=$(awk '{print $6}' <<<"$listing" | grep -v '/$')
expected="./usr/bin/kesvane
./usr/lib/kesvane/libSkivra.so
./usr/lib/kesvane/libkesvane-browser.so
./usr/lib/kesvane/libkesvane-exchange.so
./usr/share/applications/$id.desktop
./usr/share/metainfo/$id.metainfo.xml
./etc/xdg/kesvane/kesvane.conf"
for size in 16 22 24 32 48 64 128 256; do
    expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/$id.png"
done
if [ "$(sort <<<"$contents")" != "$(sort <<<"$expected")" ]; then
    diff <(sort <<<"$expected") <(sort <<<"$contents") >&2 || true
    fail "the package holds other files than expected"
fi
grep -q '^-rwxr-xr-x root/root .* ./usr/bin/kesvane$' <<<"$listing" || fail "program not root-owned 0755"
grep -q '^-rw-r--r-- root/root .* ./etc/xdg/kesvane/kesvane.conf$' <<<"$listing" ||
    fail "system settings not root-owned 0644"
# An installed Kesvane queries through kuaidi100's web page out of the box,
# and an upgrade keeps what the administrator changed there.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./etc/xdg/kesvane/kesvane.conf | grep -q '^query_road = web$' ||
    fail "the system settings do not choose the web road"
dpkg-deb -I "$deb" conffiles | grep -qx /etc/xdg/kesvane/kesvane.conf ||
    fail "the system settings are no conffile"
[[ "$(dpkg-deb -f "$deb" Recommends)" == *libsecret-1-0* ]] || fail "Recommends lacks libsecret-1-0"

# apt accepts the package and finds every dependency (a dry run: nothing is
# installed). Needs the package lists, so only where apt can answer.
if [ "$(id -u)" -eq 0 ] && [ -d /var/lib/apt/lists ] && ls /var/lib/apt/lists/*Packages >/dev/null 2>&1; then
    plan=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
        { echo "$plan" >&2; fail "apt-get cannot install the package"; }
    grep -q "^Inst kesvane " <<<"$plan" || { echo "$plan" >&2; fail "apt-get would not install kesvane"; }
fi
echo "ok"
