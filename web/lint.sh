#!/usr/bin/env bash
# The JavaScript check: ESLint, pinned in web/package-lock.json, over the
# page, its worker and protocol, the browser test and the page's benchmark.
#   web/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x web/node_modules/.bin/eslint ]; then
  echo "web/lint.sh needs web/node_modules (npm ci in web/, which web/build.sh runs)"
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
exec web/node_modules/.bin/eslint --config web/eslint.config.js --max-warnings 0 \
  web/page web/eslint.config.js tests/web bench/page_bench.mjs
