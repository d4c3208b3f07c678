#!/usr/bin/env bash
# Installs every package the build, the tests, the demo and the art generators
# (tools/*.py: PIL) need; skips what is already there. As a non-root user it
# only says what to install.
set -euo pipefail

packages=(cmake make g++ g++-multilib googletest
          g++-mingw-w64-i686 binutils-mingw-w64-i686
          wine wine32:i386
          xvfb xdotool imagemagick zip unzip libstb-dev fonts-dejavu-core
          python3 python3-pil
          clang libclang-rt-14-dev
          libbenchmark-dev:i386 valgrind)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

need_i386=0
for p in "${missing[@]}"; do [[ $p == *:i386 ]] && need_i386=1; done

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Install them as root with:" >&2
  [[ $need_i386 -eq 1 ]] && echo "  dpkg --add-architecture i386" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
if [[ $need_i386 -eq 1 ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q "${missing[@]}"
