// What a screen reader is told: each announcement in the live log, and the line being typed in
// the key field, its caret at the cursor, so that the answer can be reviewed and the cursor heard.

const log = document.getElementById("reader");
const keys = document.getElementById("keys");
const KeptAnnouncements = 40;

// Every announcement of this run, for tests and for whoever automates the page.
export let told = [];

export function newRun() {
  told = [];
}

export function say(text) {
  if (!text) return;
  told.push(text);
  const line = document.createElement("div");
  line.textContent = text;
  log.appendChild(line);
  while (log.childNodes.length > KeptAnnouncements) log.firstChild.remove();
}

// The key field holds the entry's line; the page's own typing keeps it there.
let shown = { line: "", caret: 0 };
export function showEntry(line, caret) {
  shown = { line, caret };
  if (keys.value !== line) keys.value = line;
  if (keys.selectionStart !== caret || keys.selectionEnd !== caret) {
    keys.setSelectionRange(caret, caret);
  }
}

// The key field is named by the question waiting, which coming back to it tells.
export function nameField(question) {
  const name = question || "Answer";
  if (keys.getAttribute("aria-label") !== name) keys.setAttribute("aria-label", name);
}

// After the field was changed by what it let through (a paste), or after the end (nothing).
export const showEntryAgain = () => showEntry(shown.line, shown.caret);
