#!/usr/bin/env bash
# Installs the build into a scratch prefix (DESTDIR), validates the desktop
# entry and the AppStream metadata, starts the installed program by its menu
# entry's command and finds its store in the user's data folder.
# Usage: install_test.sh <build folder> <source folder> <skin helper>
set -euo pipefail
build=$1
source=$2
skin_helper=$3
id=org.example.kesvane.Kesvane

scratch=$(mktemp -d /tmp/kesvane-install-XXXXXX)
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$scratch/root cmake --install "$build" --prefix /usr >/dev/null
prefix=$scratch/root/usr

for f in bin/kesvane lib/kesvane/libSkivra.so lib/kesvane/libkesvane-browser.so \
    lib/kesvane/libkesvane-exchange.so \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || fail "no ${size}x${size} icon"
    [[ "$(file "$icon")" == *"PNG image data, $size x $size"* ]] || fail "$icon is not ${size}x${size}"
done
[ -x "$prefix/bin/kesvane" ] || fail "the program is not executable"
# The system-wide settings go where $XDG_CONFIG_DIRS points by default (under
# DESTDIR, never the prefix) and choose the web road.
system_settings=$scratch/root/etc/xdg/kesvane/kesvane.conf
[ -f "$system_settings" ] || fail "the system settings are not installed in /etc/xdg/kesvane"
grep -q '^query_road = web$' "$system_settings" || fail "the system settings do not choose the web road"
extra_etc=$(cd "$scratch/root" && find . -type f ! -path './usr/*' ! -path ./etc/xdg/kesvane/kesvane.conf)
[ -z "$extra_etc" ] || fail "unexpected files installed outside the prefix: $extra_etc"
# Nothing else is installed (no tests, benchmarks or helpers).
extra=$(cd "$prefix" && find . -type f | grep -v -e "^./bin/kesvane$" \
    -e "^./lib/kesvane/libSkivra.so$" -e "^./lib/kesvane/libkesvane-browser.so$" \
    -e "^./lib/kesvane/libkesvane-exchange.so$" \
    -e "^./share/applications/$id.desktop$" -e "^./share/metainfo/$id.metainfo.xml$" \
    -e "^./share/icons/hicolor/[0-9]*x[0-9]*/apps/$id.png$" || true)
[ -z "$extra" ] || fail "unexpected files installed: $extra"
# The installed program must not reach back into the build folder.
dynamic=$(readelf -d "$prefix/bin/kesvane")
rpaths=$(grep -E "RPATH|RUNPATH" <<<"$dynamic" || true)
if [ -n "$rpaths" ] && [[ "$rpaths" == *"$build"* ]]; then
    fail "the installed program has an RPATH into the build folder"
fi

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -q "^Icon=$id$" "$prefix/share/applications/$id.desktop" || fail "the entry names another icon"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" \
    "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metadata names another entry"

# Every outside address goes to a closed port on 127.0.0.1, so that the
# program never reaches the internet; the names come from the value table.
port=""
for _ in $(seq 1 50); do
    candidate=$((40000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$candidate") 2>/dev/null; then
        port=$candidate
        break
    fi
done
[ -n "$port" ] || fail "no closed port found"
for name in $(grep -o '{"[a-z0-9_]*_url"' "$source/config/config.cpp" | tr -d '{"'); do
    export "KESVANE_${name^^}=http://127.0.0.1:$port"
done
[ -n "${KESVANE_PUBLISHER_SITE_URL:-}" ] || fail "no address names found in config/config.cpp"

# A program in bin/ finds the skin engine in ../lib/kesvane: the skin helper
# (the main window choosing a skin) placed in the installed layout applies
# a skin; without the private folder it stops, naming the library.
unset KESVANE_SKIN_LIBRARY TEMP TMP
export QT_QPA_PLATFORM=offscreen
layout=$scratch/layout
mkdir -p "$layout/bin" "$layout/lib/kesvane"
cp "$skin_helper" "$layout/bin/"
cp "$prefix/lib/kesvane/libSkivra.so" "$layout/lib/kesvane/"
helper=$layout/bin/$(basename "$skin_helper")
out=$("$helper" "皮肤-积木" 2>&1) || fail "the skin engine in lib/kesvane was not used: $out"
grep -q "^returned$" <<<"$out" || fail "the skin helper did not come back: $out"
rm -r "$layout/lib"
status=0
out=$("$helper" "皮肤-积木" 2>&1) || status=$?
[ "$status" -eq 1 ] && grep -q "libSkivra.so" <<<"$out" || fail "without lib/kesvane the helper gave $status: $out"

# The menu entry's command, run from a scratch home with the installed bin/
# on the search path.
exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$id.desktop")
command=${exec_line%% %*}
export HOME=$scratch/home XDG_DATA_HOME=$scratch/data XDG_CONFIG_HOME=$scratch/config
mkdir -p "$HOME"
export PATH=$prefix/bin:$PATH
(cd "$scratch" && exec $command) >"$scratch/program.log" 2>&1 &
program_pid=$!

store=$XDG_DATA_HOME/kesvane/Danhao.edb
for _ in $(seq 1 300); do
    [ -f "$store" ] && break
    [ -f "$prefix/bin/Danhao.edb" ] && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the installed program ended at start"; }
# Still running a moment later: the skin engine was found in lib/kesvane.
sleep 1
kill -0 "$program_pid" 2>/dev/null || { cat "$scratch/program.log" >&2; fail "the installed program ended"; }
# The browser, loaded once the window is on screen, came from lib/kesvane.
for _ in $(seq 1 100); do
    grep -q "$prefix/lib/kesvane/libkesvane-browser.so" "/proc/$program_pid/maps" && break
    sleep 0.1
done
grep -q "$prefix/lib/kesvane/libkesvane-browser.so" "/proc/$program_pid/maps" ||
    { cat "$scratch/program.log" >&2; fail "the browser was not loaded from lib/kesvane"; }
kill -TERM "$program_pid"
status=0
wait "$program_pid" || status=$?
program_pid=""
[ "$status" -eq 0 ] || { cat "$scratch/program.log" >&2; fail "the program ended with $status on SIGTERM"; }

# The store of an installed program lives in the user's data folder, never
# beside the program. (This rule comes from store_location; on a branch
# without it the store lands in bin/ and only this check fails.)
[ ! -e "$prefix/bin/Danhao.edb" ] || fail "STORE-LOCATION: the store was made in bin/"
[ -f "$store" ] || fail "STORE-LOCATION: no store in \$XDG_DATA_HOME/kesvane"
echo "installed program ran from its menu entry; store at $store"
