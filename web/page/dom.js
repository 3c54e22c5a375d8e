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
