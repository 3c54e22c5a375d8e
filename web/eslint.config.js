// The JavaScript check that the test suite runs from the project's root
// (web/lint.sh): the recommended rules, each file with the globals of where
// it runs. The page's files are modules: a name they use comes from an
// import or from where they run (no-undef), and an import they do not use
// is an error (no-unused-vars); web/check_modules.mjs holds the imports to
// files and names that exist, and the graph to no circle.
const js = require('@eslint/js');
const globals = require('globals');

const modules = { sourceType: 'module', ecmaVersion: 2022 };

module.exports = [
  js.configs.recommended,
  {
    files: ['web/page/**/*.js'],
    languageOptions: modules,
    rules: { 'no-undef': 'error', 'no-unused-vars': 'error' },
  },
  {
    // The page's own: the browser's names.
    files: ['web/page/*.js'],
    ignores: ['web/page/protocol.js', 'web/page/zone.js', 'web/page/geotag.js'],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ['web/page/worker/*.js'],
    languageOptions: { globals: globals.worker },
  },
  {
    // The protocol and the zone are shared by the page and the worker, and
    // the photos' times and places need neither: the language's names alone.
    files: ['web/page/protocol.js', 'web/page/zone.js', 'web/page/geotag.js'],
    languageOptions: { globals: {} },
  },
  {
    files: ['web/eslint.config.js'],
    languageOptions: { sourceType: 'commonjs', globals: globals.node },
  },
  {
    files: ['web/*.mjs'],
    languageOptions: { sourceType: 'module', globals: globals.node },
  },
  {
    // Node scripts that hand functions to the page to run there.
    files: ['tests/web/**/*.mjs', 'bench/**/*.mjs'],
    languageOptions: { sourceType: 'module', globals: { ...globals.node, ...globals.browser } },
  },
];
