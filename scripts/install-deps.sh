#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and the
# offline demo need. Safe to run again: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

# trayer gives the end-to-end tests' desktop a notification area (stalonetray,
# the usual one, is not in Debian 12); xclip puts pasted text on the clipboard.
PACKAGES=(
    build-essential cmake pkg-config ninja-build git
    qt6-base-dev qt6-webengine-dev qt6-image-formats-plugins qt6-l10n-tools
    qt6-declarative-dev libgl-dev
    libcurl4-openssl-dev libcpp-httplib-dev libicu-dev zlib1g-dev
    nlohmann-json3-dev libsimdjson-dev libssl-dev ca-certificates
    libcsv-dev
    libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev
    clang libclang-rt-14-dev
    xvfb xauth xdotool x11-utils imagemagick libxcb1-dev
    openbox dbus dbus-x11 at-spi2-core python3 python3-pyatspi python3-dbus util-linux
    trayer xclip
    fonts-noto-cjk poppler-utils locales
    qt6-translations-l10n desktop-file-utils appstream dpkg-dev file
    qtkeychain-qt6-dev libsecret-1-0 gnome-keyring libsecret-tools
    g++-mingw-w64-x86-64-posix wine64
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ "${#missing[@]}" -gt 0 ]; then
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The collation tests need a Chinese locale next to the default one.
if ! locale -a 2>/dev/null | grep -qi '^zh_CN.utf8$'; then
    if [ -f /etc/locale.gen ]; then
        $SUDO sed -i 's/^# *zh_CN.UTF-8 UTF-8/zh_CN.UTF-8 UTF-8/' /etc/locale.gen
        $SUDO locale-gen >/dev/null
    fi
fi
