#!/usr/bin/env bash
# Makes sure the Debian packages the build needs are installed: as root it installs the missing
# ones; otherwise it prints the one apt-get line to run and fails.
set -euo pipefail

packages=(cmake ninja-build g++ g++-multilib binutils googletest libbenchmark-dev
          nlohmann-json3-dev libedf-dev libsndfile1-dev libcairo2-dev clang-format clang libclang-rt-dev
          sox pybind11-dev python3-pybind11 python3-dev python3-numpy python3-pandas python3-pytest
          python3-mne python3-distributed)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "Missing packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
