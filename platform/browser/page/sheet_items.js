// The worksheet's text read back as its parts, for a window too narrow for its 80 columns: the
// lines above and below the table as they are, and each row of the table as its item and its
// numbers (typed, read as, factor, gain), the same texts the table shows.

// The item's words fill the columns before this one; the numbers stand right-aligned in the
// columns behind, each ending where its heading in the heading row ends.
const ItemWidth = 31;
const Headings = ["TYPED", "READ AS", "FACTOR", "GAIN"];

// [{ line } | { rule } | { headings } | { item, indent, numbers: [typed, read, factor, gain] }]:
// `indent` counts the blanks the item stands behind; a number not shown is "".
export function sheetItems(text) {
  const lines = text.replace(/\n$/, "").split("\n");
  const heading = lines.findIndex((line) => line.startsWith("ITEM ") &&
                                  Headings.every((name) => line.includes(name)));
  if (heading < 0) return lines.map((line) => ({ line }));
  const headingRow = lines[heading];
  const ends = [];
  let from = 0;
  for (const name of Headings) {
    const at = headingRow.indexOf(name, from);
    from = at + name.length;
    ends.push(from);
  }
  const starts = [ItemWidth, ...ends.slice(0, -1)];
  const rule = (line) => /^-+$/.test(line);
  const tableEnd = lines.findIndex((line, at) => at > heading + 1 && rule(line));
  const parts = [];
  lines.forEach((line, at) => {
    if (at === heading) {
      parts.push({ headings: Headings.slice() });
    } else if (rule(line)) {
      parts.push({ rule: true });
    } else if (at <= heading || (tableEnd >= 0 && at > tableEnd)) {
      parts.push({ line });
    } else if (/^  \S/.test(line) || /^    \S/.test(line)) {
      // An answer's row, or a menu's below it; what was typed too long for its column follows
      // on lines of its own, which are kept as they are.
      const indent = line.search(/\S/);
      parts.push({ item: line.slice(indent, ItemWidth).trim(), indent,
                   numbers: starts.map((start, column) => line.slice(start, ends[column]).trim()) });
    } else if (line.length === ends[ends.length - 1] && /\s\S+$/.test(line)) {
      // A sum: its words, as long as they are, and its gain.
      const gain = line.match(/\S+$/)[0];
      parts.push({ item: line.slice(0, line.length - gain.length).trim(), indent: 0,
                   numbers: ["", "", "", gain] });
    } else {
      parts.push({ line });  // a section's heading
    }
  });
  return parts;
}
