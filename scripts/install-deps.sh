#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Orvane needs.
# Quick when everything is already there: apt is asked only for what is missing.
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config git clang libclang-rt-14-dev clang-format
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # user interface and automation bus
  qt6-base-dev qt6-base-dev-tools libqt6dbus6 dbus dbus-bin
  # media
  libavformat-dev libavcodec-dev libavutil-dev libswresample-dev ffmpeg
  # FireWire DV devices and plug events
  libraw1394-dev libavc1394-dev libiec61883-dev libudev-dev umockdev libumockdev-dev
  # X11: hot key, other processes' windows, headless display for tests
  libxcb1-dev libx11-dev xvfb xauth x11-utils xdotool
  # a small EWMH window manager for the tests of moving other programs' windows
  fluxbox
  # the example client of the automation interface (examples/automation_client.py), and the
  # tests' stand-in for the desktop's real-time service
  python3 python3-dbus python3-gi
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "installing: ${missing[*]}"
sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
