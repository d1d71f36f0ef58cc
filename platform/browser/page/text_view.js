// The text view: the run's dialogue as lines of text at the page's own font size, which zoom and
// the reader's font setting enlarge and a narrow window reflows, with the entry being typed and
// its cursor below. It shows the same screen as the 80x25 one, read row by row.

import { fit, ReadableFontPx } from "./screen.js";

const root = document.documentElement;
const view = document.getElementById("text-view");
const lines = document.getElementById("lines");
const current = document.getElementById("current");
const switchButton = document.getElementById("view");
const Remembered = "brisalven-view";

let chosen = null;  // "text" or "screen" once the reader has switched; until then the fit decides
try { chosen = localStorage.getItem(Remembered); } catch (e) { chosen = null; }

export const textShown = () => root.classList.contains("view-text");

let viewChanged = () => {};
export const whenViewChanged = (action) => { viewChanged = action; };

// The view the window can show: the screen where its glyphs are readable, else the text view.
export function chooseView() {
  const readable = fit() >= ReadableFontPx;
  const text = chosen ? chosen === "text" : !readable;
  root.classList.toggle("view-text", text);
  root.classList.toggle("view-screen", !text);
  if (text) fit();  // the page around the screen changed
  scrollToEnd();
  viewChanged();
}

switchButton.addEventListener("click", () => {
  chosen = textShown() ? "screen" : "text";
  try { localStorage.setItem(Remembered, chosen); } catch (e) { /* not remembered */ }
  chooseView();
});
window.addEventListener("resize", chooseView);

function scrollToEnd() {
  if (textShown()) view.scrollTop = view.scrollHeight;
}

export function newRun() {
  lines.replaceChildren();
  current.replaceChildren();
}

// `rows` completed since the last showing; while an entry waits, its prompt, line and caret.
export function show(rows, entry) {
  if (rows.length) {
    const fragment = document.createDocumentFragment();
    for (const row of rows) {
      const line = document.createElement("div");
      line.textContent = row;
      fragment.appendChild(line);
    }
    lines.appendChild(fragment);
  }
  if (!entry) {
    current.replaceChildren();
  } else {
    const line = entry.line, caret = entry.caret;
    const atCursor = document.createElement("span");
    atCursor.className = entry.insert ? "caret insert" : "caret";
    atCursor.textContent = line.charAt(caret) || "\u00a0";
    current.replaceChildren(entry.prompt + " " + line.slice(0, caret), atCursor, line.slice(caret + 1));
  }
  scrollToEnd();
}

// The line being typed, and the last line with text, to keep in the window.
export const currentLine = () => current;
export function lastLine() {
  for (let line = lines.lastElementChild; line; line = line.previousElementSibling) {
    if (line.textContent) return line;
  }
  return null;
}

// Where the cursor of the text view stands, in the frame's coordinates.
export function caretCell() {
  const caret = current.querySelector(".caret");
  const frame = document.getElementById("frame").getBoundingClientRect();
  const box = (caret || current).getBoundingClientRect();
  return { left: box.left - frame.left, top: box.top - frame.top, width: box.width || 8,
           height: box.height || 16 };
}
