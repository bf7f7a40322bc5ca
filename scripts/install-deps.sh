#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavlin need. Quick when
# everything is already there; run as root (or through sudo).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
    qt6-base-dev qt6-base-private-dev qt6-declarative-dev qt6-declarative-private-dev qt6-l10n-tools qt6-tools-dev qt6-tools-dev-tools
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
    qcoro-qt6-dev libsystemd-dev libudev-dev libicu-dev libssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    systemd dbus dbus-daemon python3 python3-dbus python3-gi python3-dbusmock xvfb xauth
    at-spi2-core python3-pyatspi xdotool imagemagick libqt6svg6 qt6-svg-dev x11-utils trayer
    systemd-container pkexec polkitd lintian appstream desktop-file-utils dpkg-dev devscripts iproute2
    gnome-shell gnome-shell-extension-appindicator xfce4-panel xfwm4 sway waybar grim xwayland qt6-wayland
    plasma-workspace kwin-x11 plasma-desktop-data
    libdbusmenu-tools libglib2.0-bin gir1.2-gtk-3.0 hicolor-icon-theme
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
