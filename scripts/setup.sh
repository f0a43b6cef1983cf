#!/usr/bin/env bash
# Installs the Debian packages the builds need (only those missing).
set -euo pipefail
pkgs=(cmake g++ make googletest libgtest-dev libbenchmark-dev libcli11-dev g++-powerpc-linux-gnu qemu-user)
missing=()
for p in "${pkgs[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
