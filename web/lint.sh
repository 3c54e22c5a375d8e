#!/usr/bin/env bash
# The JavaScript check: ESLint, pinned in web/package-lock.json, over the
# page, its worker and protocol, the build's scripts, the browser test and
# the page's benchmark; then the page's modules (web/check_modules.mjs):
# none over 400 lines, every import to a file and a name that exist, no
# circle among them.
#   web/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x web/node_modules/.bin/eslint ]; then
  echo "web/lint.sh needs web/node_modules (npm ci in web/, which web/build.sh runs)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
web/node_modules/.bin/eslint --config web/eslint.config.js --max-warnings 0 \
  web/page web/eslint.config.js web/bundle.mjs web/check_modules.mjs tests/web bench/page_bench.mjs bench/photo_bench.mjs
exec node web/check_modules.mjs web/page
