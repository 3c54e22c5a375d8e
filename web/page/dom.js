// The page's elements made and its files saved, the same way everywhere.
export function element(tag, attributes = {}, children = []) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (name === 'text') node.textContent = value;
    else node.setAttribute(name, value);
  }
  for (const child of children) node.append(child);
  return node;
}

// A text for Leaflet's tooltips as text: Leaflet puts a string in as HTML,
// and names come from the files (a waypoint named "<img onerror=…>").
// A parent's children made these, moving only what must move: a child that
// stays where it was is not touched, so a list of a thousand trips into which
// a day's few arrive lays out those few, not the thousand.
export function keepChildren(parent, children) {
  const wanted = new Set(children);
  for (const child of [...parent.children]) if (!wanted.has(child)) child.remove();
  let at = parent.firstElementChild;
  for (const child of children) {
    if (at === child) at = at.nextElementSibling;
    else parent.insertBefore(child, at);
  }
}

export function textOf(text) {
  return element('span', { text });
}

export function save(blob, name) {
  const link = element('a', { href: URL.createObjectURL(blob), download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}

// A task of its own, so that a long run of work never holds the page.
export const nextTask = () => new Promise((resolve) => { setTimeout(resolve, 0); });
