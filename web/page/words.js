// The page's words in the user's language: Japanese or English, as the
// browser's languages say (the first of the two found among them) until the
// user chooses one with the switch in the header, which is remembered. Every
// module asks t(key, ...values) for its words; an element given its words by
// say() or the markup's data-words attributes is given them again when the
// language changes, and the modules that build their words anew hear it.
import en from './words/en.js';
import ja from './words/ja.js';

const TABLES = { en, ja };
const FALLBACK = 'en';
// Where the choice is kept between visits.
const CHOICE_KEY = 'drivelog-tracks.language';
// The markup's attributes: the text's key, an HTML text's key (the tables' own markup), the accessible name's, the values.
const TEXT_KEY = 'data-words';
const HTML_KEY = 'data-words-html';
const LABEL_KEY = 'data-words-label';
const VALUES_KEY = 'data-words-values';
const LABEL_VALUES_KEY = 'data-words-label-values';

// The first of the tables' languages among `languages` (BCP 47 tags, "ja-JP"), else English.
export function browserLanguage(languages) {
  for (const tag of languages || []) {
    const base = String(tag).toLowerCase().split('-')[0];
    if (base in TABLES) return base;
  }
  return FALLBACK;
}

function remembered() {
  try {
    const kept = localStorage.getItem(CHOICE_KEY);
    return kept in TABLES ? kept : null;
  } catch {
    return null;  // no storage for this page: the browser's languages decide
  }
}

const state = { language: remembered() ?? browserLanguage(globalThis.navigator?.languages), hearers: [] };

export const language = () => state.language;

// A value that is itself words of the page (phrase(key, ...values)), put in
// words where it is used, so that it changes language with the text around it.
export const phrase = (key, ...values) => ({ phrase: [key, ...values] });
const inWords = (value) => (value && Array.isArray(value.phrase) ? t(...value.phrase) : value);

// The words of `key` in the language of the moment; a table's function is given `values`.
export function t(key, ...values) {
  const words = TABLES[state.language][key];
  if (words === undefined) throw new Error(`no words for ${key}`);
  return typeof words === 'function' ? words(...values.map(inWords)) : words;
}

const valuesOf = (node, key = VALUES_KEY) => JSON.parse(node.getAttribute(key) || '[]');

// Attributes for element(): its text is `key`'s words, and stays so when the language changes.
export function worded(key, ...values) {
  return { [TEXT_KEY]: key, [VALUES_KEY]: JSON.stringify(values), text: t(key, ...values) };
}

// An accessible name that stays in the language of the moment.
export function labelled(key, ...values) {
  return { [LABEL_KEY]: key, [LABEL_VALUES_KEY]: JSON.stringify(values), 'aria-label': t(key, ...values) };
}

// A node's text set to `key`'s words, which change with the language.
export function say(node, key, ...values) {
  node.setAttribute(TEXT_KEY, key);
  node.setAttribute(VALUES_KEY, JSON.stringify(values));
  node.textContent = t(key, ...values);
}

// A node's text set to a text that is no words of the page (a program's message): it stays as it is.
export function sayAsIs(node, text) {
  node.removeAttribute(TEXT_KEY);
  node.removeAttribute(VALUES_KEY);
  node.textContent = text;
}

// A node's words as they are, to be given back by restoreWords().
export function wordsOf(node) {
  return { key: node.getAttribute(TEXT_KEY), values: node.getAttribute(VALUES_KEY), text: node.textContent };
}

export function restoreWords(node, kept) {
  if (kept.key === null) {
    sayAsIs(node, kept.text);
    return;
  }
  node.setAttribute(TEXT_KEY, kept.key);
  node.setAttribute(VALUES_KEY, kept.values);
  node.textContent = t(kept.key, ...valuesOf(node));
}

// Every worded element under `root` given its words again.
export function fillWords(root = document) {
  document.documentElement.lang = state.language;
  document.title = t('pageTitle');
  for (const node of root.querySelectorAll(`[${TEXT_KEY}]`)) node.textContent = t(node.getAttribute(TEXT_KEY), ...valuesOf(node));
  for (const node of root.querySelectorAll(`[${HTML_KEY}]`)) node.innerHTML = t(node.getAttribute(HTML_KEY));
  for (const node of root.querySelectorAll(`[${LABEL_KEY}]`)) {
    node.setAttribute('aria-label', t(node.getAttribute(LABEL_KEY), ...valuesOf(node, LABEL_VALUES_KEY)));
  }
}

// `hear()` after every change of language, for the words a module builds anew.
export function onLanguage(hear) {
  state.hearers.push(hear);
}

export function setLanguage(chosen) {
  if (!(chosen in TABLES)) return;
  state.language = chosen;
  try {
    localStorage.setItem(CHOICE_KEY, chosen);
  } catch {
    // Not kept: the page still shows the language chosen.
  }
  const select = document.getElementById('language');
  if (select) select.value = chosen;
  fillWords();
  for (const hear of state.hearers) hear();
}

// The switch in the header, and the page's static words filled in.
export function setUpLanguage() {
  const select = document.getElementById('language');
  select.value = state.language;
  select.addEventListener('change', () => setLanguage(select.value));
  fillWords();
}
