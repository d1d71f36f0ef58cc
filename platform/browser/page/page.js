// The page around the WebAssembly run: draws the screen the run presents, or its text view,
// hands it the keyboard, tells a screen reader what happens, sounds the tones, and offers the
// test interface window.brisalven. What a key means, the glyphs and the palette come from the
// C++ side; nothing here knows a PC code. Module.page is what the C++ side calls, and what the
// page's later part (the worksheet and the house, later.js) uses of this one.

import * as audio from "./audio.js";
import * as keys from "./keys.js";
import * as later from "./later.js";
import * as loading from "./loading.js";
import * as reader from "./reader.js";
import * as screen from "./screen.js";
import * as textView from "./text_view.js";

const $ = (id) => document.getElementById(id);
const statusLine = $("status"), againButton = $("again"), breakButton = $("break");

const page = { end: null, running: false, waiters: [], audio, typeText: keys.typeText,
               pressKey: keys.pressKey, say: reader.say };
Module.page = page;

// Events reach the run while it waits for one.

// Resolves on the next event for the run, or once the page's clock reaches `deadline` (seconds;
// none when negative).
page.nextInput = (deadline) => new Promise((resolve) => {
  let timer = null;
  const waiter = () => { clearTimeout(timer); resolve(0); };
  if (deadline >= 0) {
    timer = setTimeout(() => {
      page.waiters = page.waiters.filter((w) => w !== waiter);
      resolve(0);
    }, Math.max(0, (deadline - audio.clock()) * 1000));
  }
  page.waiters.push(waiter);
});
page.wake = () => {
  const waiters = page.waiters;
  page.waiters = [];
  for (const waiter of waiters) waiter();
};

// The screen and what is read from it.

page.setPalette = screen.setPalette;

// Nothing reads the layout before the first question is drawn: until then the style sheet's
// sizes stand, and what needs the layout (the fit, the key field's place, the line in view) is
// done once that frame has been painted. `page.settled` says that it has been.
page.settled = false;
function settle() {
  if (page.settled) return;
  page.settled = true;
  textView.chooseView();
  placeKeyField();
  keepLineInView();
  later.load().catch(() => {});  // told there
}
const afterFirstPaint = () => requestAnimationFrame(() => setTimeout(settle, 0));

let markedFirstWait = false;
page.present = (rows, colors, width, cursor, border) => {
  screen.present(rows, colors, width, cursor, border);
  // The first question waiting for its key: the page is ready for its user.
  if (cursor.visible && !markedFirstWait) {
    markedFirstWait = true;
    performance.mark("brisalven-first-wait");
    afterFirstPaint();
  }
};

function placeKeyField() {
  keys.placeField(textView.textShown() ? textView.caretCell() : screen.cursorCell());
}

let endText = "";
page.read = (rows, announcement, question, prompt, line, caret, waiting) => {
  const completed = rows ? rows.slice(0, -1).split("\n") : [];
  const entry = waiting ? { prompt, line, caret, insert: screen.shown.cursor.insert } : null;
  textView.show(completed, entry);
  reader.showEntry(waiting ? line : "", waiting ? caret : 0);
  if (waiting) {
    reader.nameField(question);
    reader.say(announcement);
  } else {
    endText = announcement;  // told with the end
  }
  if (!page.settled) return;
  placeKeyField();
  if (waiting) keepLineInView();
};

// The line being typed stays in the window, however small or zoomed; at the end, the last rows
// and, as far as the window holds them too, the status below.
function keepInView(box) {
  if (box) box.scrollIntoView({ block: "nearest", inline: "nearest" });
}
// During a run, after a resize too; after the end the reader may be reading the worksheet.
function keepLineInView() {
  if (page.running && page.settled) keepInView(textView.textShown() ? textView.currentLine() : screen.cursorRow());
}
textView.whenViewChanged(keepLineInView);
function showEnd() {
  const last = textView.textShown() ? textView.lastLine() : screen.lastTextRow();
  keepInView(last);
  if (!last) return;
  const top = last.getBoundingClientRect().top;
  const below = statusLine.getBoundingClientRect().bottom - window.innerHeight;
  if (below > 0 && top > 0) window.scrollBy(0, Math.min(below, top));
}
page.refused = () => reader.say("Refused");

// The run.

// The house once the later part is there and the first run has started: nothing of it stands
// before the first question.
let runStarted = false, houseStarted = false;
function startHouse() {
  const parts = later.arrived();
  if (!parts || !runStarted || houseStarted) return;
  houseStarted = true;
  parts.house.start();
}

function start() {
  page.end = null;
  page.running = true;
  endText = "";
  audio.newRun();
  reader.newRun();
  textView.newRun();
  screen.setEnded(false);
  againButton.hidden = true;
  breakButton.disabled = false;
  statusLine.textContent = "Running";
  keys.focusKeys();
  const ahead = keys.typedAhead();
  const run = Module.ccall("brisalven_run", "number", [], [], { async: true });
  // The run waits for its first key by now: what was typed ahead goes to it.
  keys.startRun(page.wake, ahead);
  const parts = later.arrived();
  if (parts) {
    parts.worksheet.runStarted();
    parts.house.runStarted();
  }
  runStarted = true;
  startHouse();
  offerUpdate();
  run.then((status) => {
    settle();
    page.running = false;
    page.end = { status };
    keys.endRun();
    screen.setEnded(true);
    const how = status === 0 ? "The run ended normally." : "The run ended with status " +
                status + " (an error or a break).";
    const next = " Enter or Run again starts a new run.";
    statusLine.textContent = how + next;
    reader.say((endText ? endText + "\n" : "") + how + next);
    reader.nameField("Run ended. Enter starts a new run");
    breakButton.disabled = true;
    againButton.hidden = false;
    if (later.arrived()) {
      laterRunEnded();
    } else {
      showEnd();
      later.use();
    }
    offerUpdate();
  });
}
againButton.addEventListener("click", start);

// The worksheet and the house of a run that ended, shown once the later part is there.
function laterRunEnded() {
  const parts = later.arrived();
  parts.worksheet.runEnded();
  parts.house.runEnded();
  showEnd();
}
// The later part, come after the first question (or before the first run of a page with a
// fragment): the run that ended meanwhile shown, a house link or a stored house opened.
later.whenArrived((parts) => {
  // A room of the house opened: its lines typed into a new run, once none is going on.
  parts.house.whenRunAgain((room) => {
    if (page.running) return false;
    parts.worksheet.typeInNextRun(room);
    start();
    return true;
  });
  if (page.end) laterRunEnded();
  startHouse();
});
keys.whenEndedEnter(start);

breakButton.addEventListener("click", () => {
  if (page.running) {
    Module._brisalven_break();
    page.wake();
  }
  keys.focusKeys();
});
breakButton.addEventListener("mousedown", (event) => event.preventDefault());

loading.whenFailed(() => {
  afterFirstPaint();
  statusLine.textContent = loading.Failure;
  reader.say(loading.Failure);
  document.documentElement.classList.add("failed");
  breakButton.disabled = true;
});

// Keys typed while the program loads show, until the run takes them.
keys.whenTypedWhileLoading((typed) => {
  statusLine.textContent = typed ? "Loading… Typed so far: " + typed.replace(/\n/g, " ⏎ ") :
    "Loading…";
});

// A new version of the page, which the service worker installs while this one is open, runs
// from the next load on: the page says so, and offers the reload while no run is half answered.
const update = $("update"), reloadButton = $("reload");
let updated = false;
function offerUpdate() {
  if (!updated) return;
  const halfAnswered = page.running && keys.typedInRun();
  update.hidden = false;
  reloadButton.hidden = halfAnswered;
  $("update-text").textContent = halfAnswered
    ? "A new version of this page is ready; the reload is offered when this run ends."
    : "A new version of this page is ready.";
}
reloadButton.addEventListener("click", () => location.reload());
keys.whenFirstTyped(() => offerUpdate());
if ("serviceWorker" in navigator) {
  let controlled = !!navigator.serviceWorker.controller;
  navigator.serviceWorker.addEventListener("controllerchange", () => {
    // The first worker takes over the page it was installed from, the version it keeps.
    if (controlled) {
      updated = true;
      offerUpdate();
    }
    controlled = true;
  });
}

// The interface for tests and for anyone who automates the page.
window.brisalven = {
  screen: () => ({
    rows: screen.shown.rows.slice(),
    colors: screen.shown.colors.slice(),
    cursor: Object.assign({}, screen.shown.cursor),
    end: page.end && { status: page.end.status },
  }),
  // Whether the end is on the screen, so that a key pressed now starts a new run.
  endShown: keys.endShown,
  tones: () => audio.started.map((tone) => ({ hz: tone.hz, ticks: tone.ticks })),
  told: () => reader.told.slice(),
  // Settled once the page's later part has arrived (or its failure is told), so that the
  // worksheet, the link and the house are shown, the worksheet once the house's program has
  // rendered it (or its failure is told); the worksheet and the link are null before.
  ready: () => later.ready().then(() => later.arrived() && later.arrived().worksheet.ready()),
  worksheet: () => (later.arrived() ? later.arrived().worksheet.worksheetDocument() : null),
  link: () => (later.arrived() ? later.arrived().worksheet.link() : null),
  house: () => later.arrived().house.state(),
  // Settled once the house has done what it was asked (its program loaded only when needed).
  houseReady: () => later.ready().then(() => later.arrived() && later.arrived().house.ready()),
};

// Once it has been seen, the page opens without the network: its files kept by a service
// worker, which it asks for once the page has loaded, so as not to slow the first run.
window.addEventListener("load", () => {
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(() => {});
  }
});

// A page opened with a fragment, which may be a result link, starts its first run once the later
// part, which reads it, is there; others at once.
Module.onRuntimeInitialized = () => {
  if (location.hash) later.use().then(start);
  else start();
};
