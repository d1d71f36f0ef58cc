// The house: the rooms the page's runs gave, each kept by its lines (as its result link holds
// them) and its row of the file that --rooms reads. The rooms' batch makes the table, the saved
// files and the report of that file, so that they are what brisalven --rooms writes for it: a
// program of its own (brisalven_house.js and .wasm), loaded only once the house is needed or a
// run has ended (it renders the run's worksheet too), so that nothing of it stands before the
// first question. Kept in the browser's storage, in a
// house link, and in files.

import { save } from "./download.js";
import { houseFragmentOf, houseOf, replayOf } from "./link.js";

const Csv = 0, JsonLines = 1, Html = 3;
const Total = "total";
const FileName = "house.csv";
const StorageKey = "brisalven-house";
// A house of about a thousand rooms; a larger file is not a house, and its report would take
// the page's memory.
const LargestFile = 64 * 1024;
const Loading = "Loading the house...";
const LoadFailure = "The house could not be loaded. Reload the page to try again.";

const $ = (id) => document.getElementById(id);
// The reader, which the page's first part holds.
const { say } = Module.page;

// The panel is in the page from the start, so that nothing moves when this part comes.
const panel = $("house");
const addButton = $("add-room"), replaceButton = $("replace-room"), roomsBody = $("house-rooms");
const totalFoot = $("house-total"), caption = $("house-caption"), linkBox = $("house-link");
const problemsBox = $("house-problems"), openInput = $("open-house");
const NoRooms = "No rooms yet";
caption.textContent = NoRooms;  // not the failure of an earlier try to load this part

// Each room: { name, cells (its row after the name's cell), lines, atBreak, breaks }.
let rooms = [];
let header = "";
// The last table made: the records' first cells, the house row last.
let table = [];
// The room that Open ran again, which its run may replace.
let opened = null;
// The run that ended last, while it can be added.
let ended = null;

// The house's program, once loaded; its loading, once begun.
let engine = null;
let loading = null;
// What the house does waits for the program, one thing after another; a failure to load it
// is told, and the next use tries again.
let queue = Promise.resolve();

function loadEngine() {
  if (!loading) {
    caption.textContent = Loading;
    loading = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "brisalven_house.js";
      script.addEventListener("load", () => {
        script.remove();
        // createHouse rejects nothing when its wasm cannot be had: it aborts, which is told.
        createHouse({ onAbort: reject }).then(resolve, reject);
      });
      script.addEventListener("error", () => {
        script.remove();
        reject(new Error("brisalven_house.js"));
      });
      document.head.appendChild(script);
    }).then((loaded) => {
      engine = loaded;
      header = text(engine._brisalven_house_header());
      show();
    }, (error) => {
      loading = null;
      throw error;
    });
  }
  return loading;
}

// A failed load is told once, however many uses waited for it (a click's pointerdown and the
// click itself are two).
let failureTold = null;
function failedToLoad(attempt) {
  caption.textContent = LoadFailure;
  if (failureTold === attempt) return;
  failureTold = attempt;
  say(LoadFailure);
}

// `action` once the program is there, after what the house was asked before. A use shares the
// load in flight, or begins one.
function withEngine(action) {
  const attempt = loadEngine();
  attempt.catch(() => {});  // handled in its turn below, not left unhandled meanwhile
  queue = queue.then(() => attempt.then(action, () => failedToLoad(attempt)));
  return queue;
}
// The test interface: settled once everything asked of the house so far is done.
export const ready = () => queue;

// The worksheet of a run that ended, from its record (the page's brisalven_run_record): its
// text, JSON and CSV once the program is there, as the native program writes them; null when
// the program could not be loaded, which the house tells.
export function worksheetRenderings(record) {
  let made = null;
  return withEngine(() => {
    const rendering = (format) => text(call("brisalven_worksheet", [record], [format]));
    made = { text: rendering(0), json: rendering(1), csv: rendering(2) };
    if (made.json === null) made = null;
  }).then(() => made);
}

// Texts to the program and back. Every text goes by the program's heap, whatever its length.
function call(name, texts, numbers = []) {
  const places = texts.map((text) => {
    const bytes = new TextEncoder().encode(text);
    const at = engine._malloc(bytes.length + 1);
    engine.HEAPU8.set(bytes, at);
    engine.HEAPU8[at + bytes.length] = 0;
    return at;
  });
  try {
    return engine["_" + name](...places, ...numbers);
  } finally {
    places.forEach((at) => engine._free(at));
  }
}
const text = (pointer) => (pointer ? engine.UTF8ToString(pointer) : null);

const nameCell = (name) => text(call("brisalven_csv_field", [name]));
const rowOf = (room) => nameCell(room.name) + room.cells;
export const houseCsv = () => header + rooms.map(rowOf).join("");

function today() {
  return new Date().toISOString().slice(0, 10);
}
function pageAddress() {
  return /^https?:$/.test(location.protocol) ? location.href.replace(/#.*$/, "") : "";
}

// The rooms' batch over the house's file, as brisalven --rooms=house.csv writes it.
function batch(format, csv = houseCsv(), file = FileName) {
  const status = call("brisalven_rooms", [file, csv, today(), pageAddress()], [format]);
  return { status, output: text(engine._brisalven_rooms_output()),
           problems: text(engine._brisalven_rooms_problems()) };
}

// The run that ended last, by the lines its result link holds, taken when it is added (a new
// run may start while the house's program loads); the program runs them again for its row.
function endedRun() {
  const fragment = window.brisalven.link();
  return fragment ? replayOf(fragment.replace(/^[^#]*/, "")) : null;
}
function roomFromRun(name, replay) {
  if (!replay) return null;
  return roomFromLines({ name, lines: replay.lines, atBreak: replay.atBreak,
                         breaks: replay.breaks });
}

function roomFromLines(room) {
  const entered = room.lines.map((line) => line + "\n").join("") + room.atBreak;
  const row = text(call("brisalven_house_row_of_lines", [room.name, entered], [room.breaks]));
  return Object.assign({}, room, { cells: row.slice(nameCell(room.name).length) });
}

function keep() {
  try {
    localStorage.setItem(StorageKey, JSON.stringify({ header, rooms }));
  } catch (e) {
    // Storage refused (a private window, full): the house stays for this page.
  }
}

// The table of the house's file, with the messages of its rows.
function show() {
  const made = batch(Csv);
  table = JSON.parse(text(engine._brisalven_rooms_table()));
  // The rows kept where they are, so that a field being edited keeps its focus.
  rooms.forEach((room, index) => {
    const row = roomRow(room, index, table[index]);
    const kept = roomsBody.rows[index];
    if (!kept) {
      roomsBody.appendChild(row);
      return;
    }
    const field = kept.querySelector(".room-name");
    if (field === document.activeElement && field.value === room.name) {
      row.cells[0].replaceChild(field, row.querySelector(".room-name"));
    }
    kept.replaceWith(row);
  });
  while (roomsBody.rows.length > rooms.length) roomsBody.lastChild.remove();
  const total = table[rooms.length];
  totalFoot.replaceChildren();
  if (total) {
    const row = document.createElement("tr");
    const head = document.createElement("th");
    head.scope = "row";
    head.textContent = "House";
    row.appendChild(head);
    for (const cell of [total[1], total[2], total[3], total[5] || total[4]]) {
      const box = document.createElement("td");
      box.textContent = cell;
      row.appendChild(box);
    }
    totalFoot.appendChild(row);
  }
  caption.textContent = rooms.length === 0 ? NoRooms :
    "House: " + rooms.length + (rooms.length === 1 ? " room" : " rooms");
  problemsBox.hidden = made.problems === "";
  problemsBox.textContent = made.problems;
  linkBox.href = location.href.replace(/#.*$/, "") + "#" + houseFragmentOf(rooms);
}

function button(label, name, action) {
  const box = document.createElement("button");
  box.type = "button";
  box.textContent = label;
  box.setAttribute("aria-label", label + " " + name);
  box.addEventListener("click", action);
  return box;
}

function roomRow(room, index, record) {
  const row = document.createElement("tr");
  const head = document.createElement("th");
  head.scope = "row";
  const shownName = room.name || "Room " + (index + 1);
  const field = document.createElement("input");
  field.className = "room-name";
  field.type = "text";
  field.value = room.name;
  field.placeholder = "Room " + (index + 1);
  field.setAttribute("aria-label", "Name of room " + (index + 1));
  field.addEventListener("change", () => rename(index, field.value));
  const actions = document.createElement("div");
  actions.className = "room-actions";
  actions.append(
    button("Open", shownName, () => openRoom(index)),
    button("Up", shownName, () => move(index, -1)),
    button("Down", shownName, () => move(index, 1)),
    button("Remove", shownName, () => remove(index)));
  actions.children[1].disabled = index === 0;
  actions.children[2].disabled = index === rooms.length - 1;
  head.append(field, actions);
  row.appendChild(head);
  const cells = record || ["", "", "", "", "", ""];
  for (const cell of [cells[1], cells[2], cells[3]]) {
    const box = document.createElement("td");
    box.textContent = cell;
    row.appendChild(box);
  }
  const status = document.createElement("td");
  status.className = "message";
  status.textContent = cells[4];
  if (cells[5]) {
    const message = document.createElement("div");
    message.textContent = cells[5];
    status.appendChild(message);
  }
  row.appendChild(status);
  return row;
}

// `told` is said after the table is made again; with the house's total where `withTotal`.
function changed(told, focusAt, withTotal = false) {
  keep();
  show();
  say(withTotal ? told + totalTold() : told);
  if (focusAt !== undefined) {
    const target = roomsBody.querySelectorAll("tr")[focusAt];
    const field = target && target.querySelector(".room-name");
    if (field) field.focus();
  }
}

function named(room, index) {
  return room.name ? room.name : "room " + (index + 1);
}

function rename(index, name) {
  rooms[index] = Object.assign({}, rooms[index], { name });
  changed("Room " + (index + 1) + " renamed " + (name || "without a name") + ".", index);
}

function move(index, step) {
  const to = index + step;
  if (to < 0 || to >= rooms.length) return;
  const [room] = rooms.splice(index, 1);
  rooms.splice(to, 0, room);
  if (opened === index) opened = to;
  changed("Moved " + named(room, to) + " to place " + (to + 1) + " of " + rooms.length + ".", to);
}

function remove(index) {
  const [room] = rooms.splice(index, 1);
  if (opened === index) opened = null;
  if (opened !== null && opened > index) opened -= 1;
  replaceButton.hidden = opened === null || !ended;
  changed("Removed " + named(room, index) + ". ", Math.min(index, rooms.length - 1), true);
}

// A file of rooms holds no break: the house answers what the run did not with Enter alone.
function brokenTold(room) {
  return room.breaks ? "Its run ended by a break: in the house, the questions it did not answer" +
    " are answered with Enter alone (0). " : "";
}

function totalTold() {
  const total = table[rooms.length];
  if (!total || rooms.length === 0) return "The house has no rooms.";
  return "House: " + rooms.length + (rooms.length === 1 ? " room, " : " rooms, ") +
    (total[1] ? total[1] + " B.T.U. per hour." : total[5]);
}

// Open: the room's lines typed into a new run, which may then replace it.
let runAgain = null;
export function whenRunAgain(action) {
  runAgain = action;
}
function openRoom(index) {
  const room = rooms[index];
  const nameField = $("room-name");
  if (nameField) nameField.value = room.name;
  opened = index;
  if (runAgain && !runAgain(room)) {
    opened = null;
    say("A run is going on: Open works once it has ended.");
  }
}

export function runStarted() {
  ended = null;
  addButton.disabled = true;
  replaceButton.hidden = true;
}

// A run that ended may be added: the house's program is loaded now, while it is looked at.
export function runEnded() {
  ended = true;
  addButton.disabled = false;
  replaceButton.hidden = opened === null;
  withEngine(() => {});
}

function roomName() {
  const field = $("room-name");
  return field ? field.value.trim() : "";
}

addButton.addEventListener("click", () => {
  if (!ended) return;
  const name = roomName(), replay = endedRun();
  withEngine(() => {
    const room = roomFromRun(name, replay);
    if (!room) return;
    rooms.push(room);
    opened = null;
    replaceButton.hidden = true;
    changed("Added " + named(room, rooms.length - 1) + " to the house. " + brokenTold(room),
            undefined, true);
  });
});
replaceButton.addEventListener("click", () => {
  if (!ended || opened === null || !rooms[opened]) return;
  const name = roomName(), replay = endedRun();
  withEngine(() => {
    if (opened === null || !rooms[opened]) return;
    const room = roomFromRun(name, replay);
    if (!room) return;
    rooms[opened] = room;
    const at = opened;
    opened = null;
    replaceButton.hidden = true;
    changed("Replaced " + named(room, at) + " in the house. " + brokenTold(room), undefined,
            true);
  });
});

export const reportHtml = () => batch(Html).output;

$("save-house-csv").addEventListener("click", () =>
  withEngine(() => save(houseCsv(), FileName, "text/csv")));
$("save-house-jsonl").addEventListener("click", () =>
  withEngine(() => save(batch(JsonLines).output, "house.jsonl", "application/jsonl")));
$("save-report").addEventListener("click", () =>
  withEngine(() => save(reportHtml(), "house-report.html", "text/html")));
// Printed, the report itself: the house's table, then each room on a page of its own.
$("print-house").addEventListener("click", () => withEngine(printReport));
function printReport() {
  const before = $("house-print");
  if (before) before.remove();
  const frame = document.createElement("iframe");
  frame.id = "house-print";
  frame.title = "House report";
  frame.style.cssText = "position: absolute; width: 0; height: 0; border: 0;";
  frame.addEventListener("load", () => {
    frame.contentWindow.addEventListener("afterprint", () => frame.remove());
    frame.contentWindow.print();
  });
  frame.srcdoc = reportHtml();
  document.body.appendChild(frame);
}

// A file of rooms, as --rooms reads it: the house becomes its rooms, each row in the house's
// columns; a file the batch cannot read at all leaves the house as it was and says why.
function openText(name, content) {
  const made = batch(Csv, content, name);
  if (made.status === 2) {
    problemsBox.hidden = false;
    problemsBox.textContent = made.problems;
    say("Not opened: " + made.problems);
    return;
  }
  const rows = text(call("brisalven_house_rows", [content])).split("\r\n").slice(0, -1)
    .map((row) => row + "\r\n");
  const records = batch(JsonLines, header + rows.join("")).output.split("\n")
    .filter((line) => line).map((line) => JSON.parse(line));
  rooms = rows.map((row, index) => {
    const record = records[index] || {};
    const answers = (record.worksheet && record.worksheet.answers) || [];
    const roomName = typeof record.room === "string" ? record.room : "";
    return { name: roomName, cells: row.slice(nameCell(roomName).length),
             lines: answers.map((answer) => answer.typed), atBreak: "",
             breaks: record.status === "break" };
  });
  opened = null;
  changed("Opened " + name + ". ", undefined, true);
}

function openFile(file) {
  if (file.size > LargestFile) {
    say("Not opened: " + file.name + " is larger than the page holds (" +
               LargestFile / 1024 + " KB).");
    return;
  }
  // In its turn with what the house is asked next, however long the file takes to read.
  withEngine(() => file.arrayBuffer().then((bytes) => {
    const view = new Uint8Array(bytes);
    // UTF-16 by its byte order mark, as --rooms reads it; UTF-8 otherwise.
    const encoding = view[0] === 0xff && view[1] === 0xfe ? "utf-16le" :
      view[0] === 0xfe && view[1] === 0xff ? "utf-16be" : "utf-8";
    openText(file.name, new TextDecoder(encoding).decode(view));
  }, () => say("Not opened: " + file.name + " could not be read.")));
}
openInput.addEventListener("change", () => {
  if (openInput.files.length > 0) openFile(openInput.files[0]);
  openInput.value = "";
});
panel.addEventListener("dragover", (event) => event.preventDefault());
panel.addEventListener("drop", (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) openFile(event.dataTransfer.files[0]);
});

// The house from a house link, or as the storage kept it; every row made again where the
// program's columns are not those it was kept with.
function fromLink(linked) {
  rooms = linked.map((room) => roomFromLines(room));
}
function storedHouse() {
  try {
    return JSON.parse(localStorage.getItem(StorageKey) || "null");
  } catch (e) {
    return null;
  }
}
// After the first question is drawn: the house's program does not compete with the page's.
function afterFirstPaint() {
  return new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
}
// A house link or a stored house loads the house's program once the run shows its question;
// otherwise nothing of the house is loaded until a run ends or the panel is used.
export function start() {
  const linked = houseOf(location.hash);
  const kept = linked ? null : storedHouse();
  if (!linked && !(kept && Array.isArray(kept.rooms))) return;
  caption.textContent = Loading;
  queue = queue.then(afterFirstPaint);
  withEngine(() => {
    let made = false;
    try {
      if (linked) {
        fromLink(linked);
        made = true;
      } else {
        rooms = kept.header === header ? kept.rooms : kept.rooms.map((room) => roomFromLines(room));
      }
    } catch (e) {
      rooms = [];
    }
    if (made) keep();
    show();
  });
}
panel.addEventListener("focusin", () => withEngine(() => {}));
panel.addEventListener("pointerdown", () => withEngine(() => {}));
window.addEventListener("hashchange", () => {
  const linked = houseOf(location.hash);
  if (!linked) return;
  withEngine(() => {
    fromLink(linked);
    opened = null;
    changed("Opened the house of the link. ", undefined, true);
  });
});
// Another tab changed the house: this one shows it too, once it has shown its own.
window.addEventListener("storage", (event) => {
  if (event.key !== StorageKey || !engine) return;
  withEngine(() => {
    try {
      const kept = JSON.parse(event.newValue || "null");
      rooms = !kept ? [] : kept.header === header ? kept.rooms : kept.rooms.map(roomFromLines);
      opened = null;
      show();
    } catch (e) {}
  });
});

// The test interface.
export const state = () => ({
  csv: houseCsv(),
  table: table.map((record) => record.slice()),
  rooms: rooms.map((room) => ({ name: room.name, lines: room.lines.slice(),
                                atBreak: room.atBreak, breaks: room.breaks })),
  link: linkBox.href,
  records: (format) => batch(format === "json" ? JsonLines : format === "html" ? Html : Csv).output,
  report: reportHtml,
  open: openText,
});
