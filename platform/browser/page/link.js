// The coding of a result link's fragment, with nothing of the page in it.

// Every line the run took, as its line editor handed them over (the ones asked again too),
// each encoded and ended by a comma (which an encoded one never holds), so that an empty line
// shows too; after a break, the line as it was then follows the last comma. `entered` holds
// the lines each ended by a line feed, then the line at a break.
export function fragmentOf(entered, breaks) {
  const lines = entered.split("\n");
  const atBreak = lines.pop();
  let fragment = "lines=" + lines.map((line) => encodeURIComponent(line) + ",").join("");
  if (breaks) fragment += encodeURIComponent(atBreak) + "&end=break";
  return fragment;
}

// A fragment of ours as { lines, atBreak, breaks }, or null. Links made before the lines asked
// again were kept name the list "answers"; they read the same.
export function replayOf(hash) {
  const fields = new Map(hash.replace(/^#/, "").split("&").map((field) => {
    const at = field.indexOf("=");
    return at < 0 ? [field, ""] : [field.slice(0, at), field.slice(at + 1)];
  }));
  const list = fields.has("lines") ? fields.get("lines") : fields.get("answers");
  if (list === undefined) return null;
  const lines = list.split(",");
  const atBreak = lines.pop();
  const breaks = fields.get("end") === "break";
  try {
    return { lines: lines.map(decodeURIComponent),
             atBreak: breaks ? decodeURIComponent(atBreak) : "", breaks };
  } catch (e) {
    return null;  // not a link of ours
  }
}

// A house link's fragment: "house=", then each room as its name, ";" and its lines as a result
// link codes them (the line at a break after the last comma, then ";break"); the rooms apart by
// "|", which an encoded text never holds.
export function houseFragmentOf(rooms) {
  return "house=" + rooms.map((room) => encodeURIComponent(room.name) + ";" +
    room.lines.map((line) => encodeURIComponent(line) + ",").join("") +
    (room.breaks ? encodeURIComponent(room.atBreak) + ";break" : "")).join("|");
}

// The rooms of a house link as [{ name, lines, atBreak, breaks }], or null for another fragment.
export function houseOf(hash) {
  const text = hash.replace(/^#/, "");
  if (!text.startsWith("house=")) return null;
  const body = text.slice("house=".length);
  if (body === "") return [];
  try {
    return body.split("|").map((part) => {
      const [name, list, end] = part.split(";");
      if (list === undefined) throw new Error("a room without its lines");
      const lines = list.split(",");
      const atBreak = lines.pop();
      const breaks = end === "break";
      return { name: decodeURIComponent(name), lines: lines.map(decodeURIComponent),
               atBreak: breaks ? decodeURIComponent(atBreak) : "", breaks };
    });
  } catch (e) {
    return null;  // not a link of ours
  }
}
