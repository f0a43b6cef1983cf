#!/usr/bin/env bash
# Installs the Debian packages the builds need (only those missing).
#   scripts/setup.sh           everything the tests need: native, sanitizers, PowerPC under qemu
#   scripts/setup.sh --native  only what the native build needs
set -euo pipefail
pkgs=(cmake g++ make libgtest-dev libbenchmark-dev libcli11-dev)
case "${1:-}" in
  --native) ;;
  "") pkgs+=(googletest g++-powerpc-linux-gnu qemu-user) ;;
  *) echo "usage: $0 [--native]" >&2; exit 2 ;;
esac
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
