// The worksheet of a run on the page: shown when the run ends, as the native program renders it
// (the C++ side writes every text: the house's program, from the run's record), with buttons to
// copy it, save its JSON or CSV and print it, and a result link whose fragment holds the lines
// the run took. A page opened with such a link types those lines ahead into its first run, which
// lands on the same final screen.

import { fragmentOf, replayOf } from "./link.js";
import { sheetItems } from "./sheet_items.js";
import { save } from "./download.js";
import { worksheetRenderings } from "./house.js";

const Waiting = "Loading the worksheet...";
const Failed = "The worksheet could not be loaded. Reload the page to try again.";

// The run's keys, which the page's first part holds.
const { typeText, pressKey } = Module.page;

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
  '<label id="room-name-label">Room <input id="room-name" type="text" autocomplete="off"' +
  ' spellcheck="false" placeholder="printed with the date"></label>' +
  '<span id="worksheet-status" role="status"></span></div>' +
  '<p id="printed-for"></p>' +
  '<pre id="worksheet-text" tabindex="0"></pre>' +
  '<div id="worksheet-items" role="group" aria-label="Worksheet, item by item"></div>';
const style = document.createElement("style");
style.textContent =
  // Below the run's buttons, above the help.
  "#worksheet { order: 2; max-width: 100%; }" +
  "#worksheet-bar { display: flex; gap: 12px; align-items: center; flex-wrap: wrap;" +
  " justify-content: center; margin-bottom: 8px; }" +
  // The link as tall as the buttons; it, the room's name and the sheet with the page's outline.
  "#worksheet-bar a { color: #9cf; display: inline-flex; align-items: center; min-height: 44px;" +
  " padding: 0 4px; }" +
  "#room-name-label { display: inline-flex; align-items: center; gap: 6px; }" +
  "#room-name { font: inherit; min-height: 44px; box-sizing: border-box; padding: 4px 8px;" +
  " border-radius: 4px; border: 1px solid #888; background: #111; color: #eee; width: 12em; }" +
  "#worksheet-bar a:focus-visible, #room-name:focus-visible, #worksheet-text:focus-visible" +
  " { outline: 2px solid #ffff55; outline-offset: 2px; }" +
  "#printed-for { display: none; margin: 0 0 2mm; }" +
  "#worksheet-text, #worksheet-items { margin: 0 auto; padding: 8px 12px; background: #000;" +
  " color: #ddd; font-family: 'DejaVu Sans Mono', 'Liberation Mono', Menlo, Consolas, monospace;" +
  " font-size: 13px; line-height: 1.3; box-sizing: border-box; }" +
  "#worksheet-text { overflow-x: auto; width: max-content; max-width: 100%; }" +
  // Narrower than the 80 columns (and their padding): each item on two lines, its numbers
  // under the headings below it.
  "#worksheet-items { display: none; width: 100%; }" +
  "#worksheet-items .line { white-space: pre-wrap; overflow-wrap: anywhere; min-height: 1.3em; }" +
  "#worksheet-items .rule { border-top: 1px solid #777; margin: 0.5em 0; }" +
  "#worksheet-items .item { margin-top: 0.3em; }" +
  "#worksheet-items .numbers { display: grid; grid-template-columns: repeat(4, 1fr);" +
  " column-gap: 1ch; text-align: right; }" +
  "#worksheet-items .numbers span { overflow-wrap: anywhere; }" +
  "#worksheet-items .indent-4 > .line { padding-left: 2ch; }" +
  "@media screen and (max-width: 679px) {" +
  " #worksheet-text { display: none; }" +
  " #worksheet-items { display: block; }" +
  "}" +
  // Printed: the final screen and the worksheet on one page, nothing of the page's controls.
  "@media print {" +
  " @page { margin: 10mm; }" +
  " html, body { background: #fff; color: #000; height: auto; }" +
  " main { padding: 0; gap: 4mm; min-height: 0; }" +
  " :root { color-scheme: light; }" +
  " h1, #bar, #update, #about, #worksheet-bar, #worksheet-items, #keys, #cursor, #composing," +
  " #text-view { display: none !important; }" +
  " #printed-for { display: block; font-size: 9pt; }" +
  // The 80x25 screen, whichever view the window had.
  " #frame { padding: 2mm !important; --frame: 2mm !important; --font-size: 6.4pt !important;" +
  " --cell-height: 7.6pt !important;" +
  " -webkit-print-color-adjust: exact; print-color-adjust: exact; }" +
  " #screen { display: block !important; }" +
  " #worksheet-text { display: block !important; background: #fff; color: #000;" +
  " font-size: 7.4pt; line-height: 1.15; padding: 0; overflow: visible; }" +
  " #worksheet { break-inside: avoid; }" +
  "}";
document.head.appendChild(style);
document.getElementById("bar").after(panel);

const $ = (id) => document.getElementById(id);
const sheetBox = $("worksheet-text"), linkBox = $("result-link"), sheetStatus = $("worksheet-status");
const itemsBox = $("worksheet-items"), roomName = $("room-name"), printedFor = $("printed-for");

// The run that ended last: its record, its link and, once the house's program has made them,
// its renderings; and their coming, settled once they are shown (or their failure is).
let shown = null;
let arriving = Promise.resolve();

function linkOf(entered, breaks) {
  return location.href.replace(/#.*$/, "") + "#" + fragmentOf(entered, breaks);
}

// The lines of a result link, for the first run only.
let replay = replayOf(location.hash);

// A result link opened in the page's own tab changes only the fragment, which loads nothing:
// the page loads again, to replay it as a page of its own would.
window.addEventListener("hashchange", () => {
  if (replayOf(location.hash)) location.reload();
});

// A room of the house, { lines, atBreak, breaks }, typed as a result link's into the next run.
export function typeInNextRun(room) {
  replay = room;
}

// A run waits for its first key: a result link's lines are typed to the first one.
export function runStarted() {
  shown = null;
  panel.hidden = true;
  if (!replay) return;
  const typed = replay;
  replay = null;
  for (const line of typed.lines) typeText(line + "\n");
  if (typed.breaks) {
    typeText(typed.atBreak);
    pressKey("c", "KeyC", "c".codePointAt(0), 2);  // Ctrl+C, in its turn
  }
}

export function runEnded() {
  printHeading();
  const record = Module._brisalven_run_record();
  if (!record) return;
  const run = { record: Module.UTF8ToString(record), text: null, json: null, csv: null };
  run.link = linkOf(Module.UTF8ToString(Module._brisalven_entered()),
                    Module._brisalven_ended_by_break() !== 0);
  shown = run;
  linkBox.href = run.link;
  sheetStatus.textContent = "";
  panel.hidden = false;
  rendered(run);
}

// The run's renderings, asked of the house's program while they are not there (after a failed
// load, the next use asks again); shown once they come, if the run is still the one shown.
function rendered(run) {
  if (run.json !== null) return Promise.resolve(run);
  if (!run.arriving) {
    showSheet(Waiting);
    run.arriving = worksheetRenderings(run.record).then((made) => {
      run.arriving = null;
      if (made) Object.assign(run, made);
      if (shown === run) showSheet(made ? run.text : Failed, made !== null);
      return run;
    });
    arriving = run.arriving;
  }
  return run.arriving;
}

function showSheet(text, whole = false) {
  sheetBox.textContent = text;
  if (whole) showItems(text);
  else itemsBox.textContent = text;
}

// What the buttons do with the worksheet, once it is there.
function withSheet(action) {
  const run = shown;
  if (run) rendered(run).then(() => { if (run.json !== null) action(run); });
}

// The sheet item by item, for a narrow window: the same texts as the table.
function showItems(text) {
  const element = (className, text) => {
    const box = document.createElement("div");
    box.className = className;
    if (text !== undefined) box.textContent = text;
    return box;
  };
  const numbersOf = (texts) => {
    const row = element("numbers");
    for (const text of texts) {
      const cell = document.createElement("span");
      cell.textContent = text;
      row.appendChild(cell);
    }
    return row;
  };
  const fragment = document.createDocumentFragment();
  for (const part of sheetItems(text)) {
    if (part.rule) {
      fragment.appendChild(element("rule"));
    } else if (part.headings) {
      const headings = element("item");
      headings.append(element("line", "ITEM"), numbersOf(part.headings));
      fragment.appendChild(headings);
    } else if (part.numbers) {
      const item = element(part.indent > 2 ? "item indent-4" : "item");
      item.append(element("line", part.item), numbersOf(part.numbers));
      fragment.appendChild(item);
    } else {
      fragment.appendChild(element("line", part.line));
    }
  }
  itemsBox.replaceChildren(fragment);
}

// A printed sheet says for which room, if named, and when.
function printHeading() {
  const date = new Date();
  const day = date.getFullYear() + "-" + String(date.getMonth() + 1).padStart(2, "0") + "-" +
              String(date.getDate()).padStart(2, "0");
  const name = roomName.value.trim();
  printedFor.textContent = (name ? "Room: " + name + ". " : "") + "Printed " + day + ".";
}
window.addEventListener("beforeprint", printHeading);
roomName.addEventListener("input", printHeading);

function tell(text) {
  sheetStatus.textContent = text;
}

$("copy-worksheet").addEventListener("click", () => withSheet((run) => {
  const copied = () => tell("Copied");
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(run.text).then(copied, () => tell("Not copied"));
  } else {
    tell("Not copied");
  }
}));
$("save-json").addEventListener("click", () => withSheet((run) =>
  save(run.json, "brisalven-worksheet.json", "application/json")));
$("save-csv").addEventListener("click", () => withSheet((run) =>
  save(run.csv, "brisalven-worksheet.csv", "text/csv")));
$("print-worksheet").addEventListener("click", () => {
  printHeading();
  window.print();
});
// The buttons keep the focus where the run wants it.
for (const button of panel.querySelectorAll("button")) {
  button.addEventListener("mousedown", (event) => event.preventDefault());
}

// The test interface: the JSON document once the run has ended and its worksheet come, null
// before; the link; settled once the worksheet asked for last has come or failed to.
export const worksheetDocument = () =>
  (shown && shown.json !== null ? JSON.parse(shown.json) : null);
export const link = () => (shown ? shown.link : null);
export const ready = () => arriving.then(() => {}, () => {});
