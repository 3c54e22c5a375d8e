// Bundles the page's modules (web/page) with esbuild into the two scripts a
// page opened from the disk can run: the worker's (worker/worker.js with
// geographiclib-geodesic and the programs' WebAssembly core), which
// goes into the page's script as its text, for the page starts its workers
// from a Blob of it; and the page's (main.js with Leaflet, fflate, exifr and
// uPlot, the speed chart's).
//   node web/bundle.mjs CORE_JS OUT_DIR
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const [coreScript, outDir] = process.argv.slice(2);
const page = path.join(path.dirname(fileURLToPath(import.meta.url)), 'page');
const common = { bundle: true, format: 'iife', platform: 'browser', target: 'es2022', charset: 'utf8',
  logLevel: 'warning', legalComments: 'inline' };

const worker = await esbuild.build({ ...common, entryPoints: [path.join(page, 'worker', 'worker.js')], write: false,
  alias: { 'track-core': path.resolve(coreScript) } });

// The worker's script as the text of the module 'track-worker-script'.
const workerScript = {
  name: 'track-worker-script',
  setup(build) {
    build.onResolve({ filter: /^track-worker-script$/ }, () => ({ path: 'worker', namespace: 'track-worker-script' }));
    build.onLoad({ filter: /.*/, namespace: 'track-worker-script' }, () => ({ contents: worker.outputFiles[0].text,
      loader: 'text' }));
  },
};
await esbuild.build({ ...common, entryPoints: [path.join(page, 'main.js')], outfile: path.join(outDir, 'page.js'),
  plugins: [workerScript] });
