// The JavaScript check that the test suite runs from the project's root
// (web/lint.sh): the recommended rules, each file with the globals of where
// it runs.
const js = require('@eslint/js');
const globals = require('globals');

module.exports = [
  js.configs.recommended,
  {
    files: ['web/page/app.js', 'web/page/protocol.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, L: 'readonly', fflate: 'readonly', exifr: 'readonly', trackProtocol: 'readonly',
      trackGeotag: 'readonly', trackBackground: 'readonly' } },
  },
  {
    // The map's background: ES modules, handed Leaflet rather than taking its global.
    files: ['web/page/background.js', 'web/page/pmtiles_file.js'],
    languageOptions: { sourceType: 'module', globals: globals.browser },
  },
  {
    // Times and places alone: no page, no worker.
    files: ['web/page/geotag.js'],
    languageOptions: { sourceType: 'script', globals: { globalThis: 'readonly' } },
  },
  {
    files: ['web/page/worker.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.worker, proj4: 'readonly', geodesic: 'readonly', createTrackCore: 'readonly', trackProtocol: 'readonly' },
    },
  },
  {
    files: ['web/eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    // Node scripts that hand functions to the page to run there.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
