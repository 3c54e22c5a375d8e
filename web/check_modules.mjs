// The page's modules held to their shape: no file over 400 lines, every
// import to a module that exists and of names it exports, and no circle in
// the graph of imports, so that each module's dependencies are its own and
// can be read in order. With --graph it prints each module's imports.
//   node web/check_modules.mjs web/page [--graph]
import fs from 'node:fs';
import path from 'node:path';

const MOST_LINES = 400;
// The modules web/bundle.mjs makes: the core built by emscripten, the worker's script as text.
const BUNDLED = new Set(['track-core', 'track-worker-script']);
const [root, ...options] = process.argv.slice(2);
const nodeModules = path.join(path.dirname(path.resolve(root)), 'node_modules');

const problems = [];
const files = fs.readdirSync(root, { recursive: true }).filter((name) => name.endsWith('.js')).sort();
const modules = new Map();
for (const name of files) {
  const text = fs.readFileSync(path.join(root, name), 'utf8');
  const lines = text.split('\n').length - (text.endsWith('\n') ? 1 : 0);
  if (lines > MOST_LINES) problems.push(`${name}: ${lines} lines, more than ${MOST_LINES}`);
  const exports = new Set([...text.matchAll(/^export\s+(?:async\s+)?(?:function\*?|const|let|class)\s+([\w$]+)/gm)]
    .map((match) => match[1]));
  const imports = [...text.matchAll(/^import\s+([\s\S]*?)\s+from\s+'([^']+)';/gm)].map(([, what, from]) => {
    const braces = /\{([^}]*)\}/.exec(what);
    const names = braces ? braces[1].split(',').map((part) => part.trim().split(/\s+as\s+/)[0]).filter(Boolean) : [];
    return { from, names, byDefault: !braces && !what.trim().startsWith('*') };
  });
  modules.set(name, { exports, hasDefault: /^export\s+default\b/m.test(text), imports });
}

const graph = new Map();
for (const [name, { imports }] of modules) {
  const edges = [];
  for (const { from, names, byDefault } of imports) {
    if (!from.startsWith('.')) {
      const known = BUNDLED.has(from) || fs.existsSync(path.join(nodeModules, from));
      if (!known) problems.push(`${name}: imports '${from}', which is no package in web/node_modules`);
      continue;
    }
    const target = path.normalize(path.join(path.dirname(name), from));
    const imported = modules.get(target);
    if (!imported) {
      problems.push(`${name}: imports '${from}', which is no module of the page`);
      continue;
    }
    if (byDefault && !imported.hasDefault) problems.push(`${name}: a default import of '${from}', which has none`);
    for (const wanted of names) {
      if (!imported.exports.has(wanted)) problems.push(`${name}: imports ${wanted} from '${from}', which does not export it`);
    }
    edges.push(target);
  }
  graph.set(name, edges);
}

// A circle found by a walk that meets a module still on its path.
const state = new Map();  // module → 'walking' | 'done'
function walk(name, trail) {
  if (state.get(name) === 'done') return;
  if (state.get(name) === 'walking') {
    problems.push(`a circle of imports: ${[...trail.slice(trail.indexOf(name)), name].join(' → ')}`);
    return;
  }
  state.set(name, 'walking');
  for (const next of graph.get(name)) walk(next, [...trail, name]);
  state.set(name, 'done');
}
for (const name of graph.keys()) walk(name, []);

if (options.includes('--graph')) {
  for (const [name, edges] of graph) console.log(`${name} → ${edges.join(', ') || '(none)'}`);
}
for (const problem of problems) console.log(problem);
process.exit(problems.length > 0 ? 1 : 0);
