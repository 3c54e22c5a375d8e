#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need
# and a fresh machine may lack; does nothing when all are there.
set -euo pipefail
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
for package in cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14 libgtest-dev pkg-config \
               libproj-dev proj-bin gpsbabel libxml2-utils groff-base dpkg-dev time; do
  have "$package" || need+=("$package")
done
[ ${#need[@]} -eq 0 ] && exit 0
echo "installing: ${need[*]}" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${need[@]}" </dev/null
