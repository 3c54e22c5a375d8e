#!/usr/bin/env bash
# Builds the page into build/web/site: the programs' core in WebAssembly
# (Debian's emscripten), and the page's modules bundled by esbuild
# (web/bundle.mjs) into one script, page.js, which holds the worker's script
# (with geographiclib-geodesic and the core) as a text that it starts
# its workers from, so that it works opened from the disk; Leaflet's and
# uPlot's style sheets beside it. Nothing in the folder is fetched from a network.
#   web/build.sh
set -euo pipefail
cd "$(dirname "$0")/.."
command -v emcc >/dev/null || { echo "web/build.sh needs emscripten (Debian package emscripten)" >&2; exit 1; }
cmake --preset web >/dev/null
cmake --build --preset web
if [ ! -d web/node_modules ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
site=build/web/site
rm -rf "$site"
mkdir -p "$site"
cp web/page/index.html web/page/style.css "$site"/
cp web/node_modules/leaflet/dist/leaflet.css web/node_modules/uplot/dist/uPlot.min.css "$site"/
node web/bundle.mjs build/web/web/track_core.js "$site"
echo "the page is in $site/index.html"
