// The worksheet of a run on the page: shown when the run ends, as the native program renders it
// (the C++ side writes every text), with buttons to copy it, save its JSON or CSV and print it,
// and a result link whose fragment holds the lines the run took. A page opened with such a link
// types those lines ahead into its first run, which lands on the same final screen.

import * as keys from "./keys.js";

const Text = 0, Json = 1, Csv = 2;

// The panel, below the buttons of the run.
const panel = document.createElement("section");
panel.id = "worksheet";
panel.hidden = true;
panel.setAttribute("aria-label", "Worksheet");
panel.innerHTML =
  '<div id="worksheet-bar">' +
  '<button id="copy-worksheet" type="button">Copy as text</button>' +
  '<button id="save-json" type="button">Save JSON</button>' +
  '<button id="save-csv" type="button">Save CSV</button>' +
  '<button id="print-worksheet" type="button">Print</button>' +
  '<a id="result-link" href="" target="_blank" rel="noopener">Result link</a>' +
  '<span id="worksheet-status" role="status"></span></div>' +
  '<pre id="worksheet-text" tabindex="0"></pre>';
const style = document.createElement("style");
style.textContent =
  // Below the run's buttons, above the help.
  "#worksheet { order: 2; max-width: 100%; }" +
  "#worksheet-bar { display: flex; gap: 12px; align-items: center; flex-wrap: wrap;" +
  " justify-content: center; margin-bottom: 8px; }" +
  "#worksheet-bar a { color: #9cf; }" +
  "#worksheet-text { margin: 0 auto; padding: 8px 12px; background: #000; color: #ddd;" +
  " font-family: 'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace;" +
  " font-size: 13px; line-height: 1.3; overflow-x: auto; width: max-content; max-width: 100%;" +
  " box-sizing: border-box; }" +
  // Printed: the final screen and the worksheet on one page, nothing of the page's controls.
  "@media print {" +
  " @page { margin: 10mm; }" +
  " html, body { background: #fff; color: #000; height: auto; }" +
  " main { padding: 0; gap: 4mm; min-height: 0; }" +
  " h1, #bar, #about, #worksheet-bar, #keys, #cursor, #composing, #text-view" +
  " { display: none !important; }" +
  // The 80x25 screen, whichever view the window had.
  " #frame { padding: 2mm !important; --frame: 2mm !important; --font-size: 6.4pt !important;" +
  " --cell-height: 7.6pt !important;" +
  " -webkit-print-color-adjust: exact; print-color-adjust: exact; }" +
  " #screen { display: block !important; }" +
  " #worksheet-text { background: #fff; color: #000; font-size: 7.4pt; line-height: 1.15;" +
  " padding: 0; overflow: visible; }" +
  " #worksheet { break-inside: avoid; }" +
  "}";
document.head.appendChild(style);
document.getElementById("bar").after(panel);

const $ = (id) => document.getElementById(id);
const sheetBox = $("worksheet-text"), linkBox = $("result-link"), sheetStatus = $("worksheet-status");

// The run that ended last: its renderings and its link.
let shown = null;

function rendering(format) {
  const text = Module._brisalven_worksheet(format);
  return text ? Module.UTF8ToString(text) : null;
}

// Every line the run took, as its line editor handed them over (the ones asked again too),
// each encoded and ended by a comma (which an encoded one never holds), so that an empty line
// shows too; after a break, the line as it was then follows the last comma. Keys typed ahead
// and never read are in none of them.
function linkOf(entered, breaks) {
  const lines = entered.split("\n");
  const atBreak = lines.pop();
  let fragment = "lines=" + lines.map((line) => encodeURIComponent(line) + ",").join("");
  if (breaks) fragment += encodeURIComponent(atBreak) + "&end=break";
  return location.href.replace(/#.*$/, "") + "#" + fragment;
}

// A fragment of ours, or null. Links made before the rejected lines were kept name the list
// "answers"; they read the same.
function replayOf(hash) {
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

// The lines of a result link, for the first run only.
let replay = replayOf(location.hash);

// A result link opened in the page's own tab changes only the fragment, which loads nothing:
// the page loads again, to replay it as a page of its own would.
window.addEventListener("hashchange", () => {
  if (replayOf(location.hash)) location.reload();
});

// A run waits for its first key: a result link's lines are typed to the first one.
export function runStarted() {
  shown = null;
  panel.hidden = true;
  if (!replay) return;
  const typed = replay;
  replay = null;
  for (const line of typed.lines) keys.typeText(line + "\n");
  if (typed.breaks) {
    keys.typeText(typed.atBreak);
    keys.pressKey("c", "KeyC", "c".codePointAt(0), 2);  // Ctrl+C, in its turn
  }
}

export function runEnded() {
  const json = rendering(Json);
  if (json === null) return;
  shown = { text: rendering(Text), json, csv: rendering(Csv) };
  shown.link = linkOf(Module.UTF8ToString(Module._brisalven_entered()),
                      JSON.parse(json).end.kind === "break");
  sheetBox.textContent = shown.text;
  linkBox.href = shown.link;
  sheetStatus.textContent = "";
  panel.hidden = false;
}

function tell(text) {
  sheetStatus.textContent = text;
}

function save(text, name, type) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const anchor = document.createElement("a");
  anchor.href = url;
  anchor.download = name;
  document.body.appendChild(anchor);
  anchor.click();
  anchor.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

$("copy-worksheet").addEventListener("click", () => {
  if (!shown) return;
  const copied = () => tell("Copied");
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(shown.text).then(copied, () => tell("Not copied"));
  } else {
    tell("Not copied");
  }
});
$("save-json").addEventListener("click", () => {
  if (shown) save(shown.json, "brisalven-worksheet.json", "application/json");
});
$("save-csv").addEventListener("click", () => {
  if (shown) save(shown.csv, "brisalven-worksheet.csv", "text/csv");
});
$("print-worksheet").addEventListener("click", () => window.print());
// The buttons keep the focus where the run wants it.
for (const button of panel.querySelectorAll("button")) {
  button.addEventListener("mousedown", (event) => event.preventDefault());
}

// The test interface: the JSON document once the run has ended, null before; the link.
export const worksheetDocument = () => (shown ? JSON.parse(shown.json) : null);
export const link = () => (shown ? shown.link : null);
