#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, when
# any is missing. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  clang libclang-rt-14-dev clang-format
  libcurl4-openssl-dev libsqlite3-dev sqlite3 libcpp-httplib-dev libjpeg-dev zlib1g-dev
  libexpat1-dev
  nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-webengine-dev qt6-svg-dev libqt6svg6 qt6-image-formats-plugins libgl-dev
  # The video player's engine; the player's tests and benchmark make their
  # media files with the ffmpeg command.
  libmpv-dev ffmpeg
  xvfb xauth fonts-dejavu-core libxcb1-dev
  qt6-translations-l10n
  dpkg-dev file desktop-file-utils appstream
  yt-dlp
  # The session bus: the tests of the media controls, the screensaver and
  # the notifications start a private one.
  dbus-daemon
  # Only for bench/remote_play_bench, which plays the demo's streams with
  # Debian's own player beside the program's.
  mpv
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}" >&2
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
