#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the tools need
# and a fresh machine may lack; does nothing when all are there. One line
# says what is installed; the package manager's own output goes to
# build/install-deps.log and is shown only when the installation fails.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'ok installed'; }
for package in cmake ninja-build g++ clang libclang-rt-14-dev clang-format-14 libgtest-dev libbenchmark-dev pkg-config \
               libproj-dev proj-bin gpsbabel gdal-bin libxml2-utils groff-base dpkg-dev time emscripten node-acorn chromium \
               imagemagick libimage-exiftool-perl python3-fastkml python3-shapely libreoffice-calc-nogui; do
  have "$package" || need+=("$package")
done
[ ${#need[@]} -eq 0 ] && exit 0
mkdir -p build
log=build/install-deps.log
echo "installing with apt-get: ${need[*]} (log: $log)" >&2
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! { "${sudo[@]}" apt-get update -qq && "${sudo[@]}" apt-get install -y -qq "${need[@]}"; } </dev/null >"$log" 2>&1; then
  cat "$log" >&2
  echo "installing ${need[*]} failed; the log above is kept in $log" >&2
  exit 1
fi
