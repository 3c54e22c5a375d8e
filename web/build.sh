#!/usr/bin/env bash
# Builds the page into build/web/site: the programs' core in WebAssembly
# (Debian's emscripten), proj4, geographiclib-geodesic and the core joined into the worker's script,
# which the page starts from a Blob so that it works opened from the disk,
# and Leaflet beside it, with the map's background bundled by esbuild (the land
# outline's data inside it). Nothing in the folder is fetched from a network.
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
mkdir -p "$site"
cp web/page/index.html web/page/style.css web/page/protocol.js web/page/geotag.js web/page/app.js "$site"/
cp web/node_modules/leaflet/dist/leaflet.js web/node_modules/leaflet/dist/leaflet.css "$site"/
cp web/node_modules/fflate/umd/index.js "$site"/fflate.js
cp web/node_modules/exifr/dist/full.umd.js "$site"/exifr.js
# The map's background (web/page/background.js, an ES module, with the land outline's data, pmtiles and
# protomaps-leaflet it imports) as one classic script, whose exports are the global trackBackground.
web/node_modules/.bin/esbuild web/page/background.js --bundle --format=iife --global-name=trackBackground --minify \
  --legal-comments=eof --log-level=warning --outfile="$site"/background.js
node -e '
  const fs = require("fs");
  const [proj4, geodesic, core, protocol, worker, out] = process.argv.slice(1);
  const text = (file) => fs.readFileSync(file, "utf8");
  // geographiclib-geodesic puts itself on window, which a worker calls self.
  const geodesicOnSelf = "(function (window) {\n" + text(geodesic) + "\n})(self);";
  const source = [text(proj4), geodesicOnSelf, text(core), text(protocol), text(worker)].join("\n;\n");
  fs.writeFileSync(out, "// The worker: proj4, geographiclib-geodesic, the programs in WebAssembly, the protocol and the" +
    " worker script, as one text.\n" + "self.trackWorkerSource = " + JSON.stringify(source) + ";\n");
' web/node_modules/proj4/dist/proj4.js web/node_modules/geographiclib-geodesic/geographiclib-geodesic.min.js \
  build/web/web/track_core.js web/page/protocol.js web/page/worker.js "$site/worker-source.js"
echo "the page is in $site/index.html"
