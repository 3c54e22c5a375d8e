// CSV fields as RFC 4180 has them: a quoted field doubles its quotes.

// One CSV line's fields.
export function csvFields(line) {
  const fields = [];
  let at = 0;
  while (at <= line.length) {
    if (line[at] === '"') {
      let value = '';
      let i = at + 1;
      for (;;) {
        const quote = line.indexOf('"', i);
        value += line.substring(i, quote);
        if (line[quote + 1] === '"') {
          value += '"';
          i = quote + 2;
        } else {
          at = quote + 2;
          break;
        }
      }
      fields.push(value);
    } else {
      const comma = line.indexOf(',', at);
      const end = comma < 0 ? line.length : comma;
      fields.push(line.substring(at, end));
      at = end + 1;
    }
  }
  return fields;
}

// A field as CSV writes it: quoted where it holds a quote, a comma or a line end.
export const csvField = (text) => (/[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);
