// The keyboard: the key field's events reach the run, which says which keys are its own; the
// others (the browser's shortcuts, Shift+Tab and F6 out of the screen) are left to the browser.
// A paste is typed key by key, as a terminal does; keys typed while the program loads wait in
// the field until it runs.

import * as audio from "./audio.js";
import * as reader from "./reader.js";

const keys = document.getElementById("keys");
const frame = document.getElementById("frame");
const composing = document.getElementById("composing");

const Modifier = { shift: 1, ctrl: 2, alt: 4, meta: 8, altGraph: 16 };

// "loading" until the program is there, then "running" or "ended".
let phase = "loading";
// When the end of the last run was on the screen, on the events' clock; none until then.
let endShownAt = Infinity;
let ends = 0;
let wake = () => {};
let keyNames = 0;
// Whether the run took a key, and who is told of its first.
let typed = false;
let onFirstTyped = () => {};
export const typedInRun = () => typed;
export const whenFirstTyped = (action) => { onFirstTyped = action; };
function took() {
  if (typed) return;
  typed = true;
  onFirstTyped();
}

// The run's own calls, once the program is there.
export function pressKey(name, place, character, modifiers) {
  if (!keyNames) keyNames = Module._brisalven_key_names();
  Module.stringToUTF8(name, keyNames, 64);
  Module.stringToUTF8(place, keyNames + 64, 64);
  const ours = Module._brisalven_key(character, modifiers);
  if (ours) {
    took();
    wake();
  }
  return ours;
}

// Text as typed keys: a line end is Enter, a tab is Tab.
export function typeText(text) {
  for (const character of text.replace(/\r\n?/g, "\n")) {
    if (character === "\n") pressKey("Enter", "Enter", 0, 0);
    else if (character === "\t") pressKey("Tab", "Tab", 0, 0);
    else Module._brisalven_text(character.codePointAt(0));
  }
  if (text) took();
  wake();
}

// What was typed into the field while the program loaded, taken from it.
export function typedAhead() {
  const ahead = phase === "loading" ? keys.value : "";
  keys.value = "";
  return ahead;
}

// A run waits for its first key: `ahead` is typed to it.
export function startRun(onInput, ahead) {
  wake = onInput;
  phase = "running";
  typed = false;
  if (ahead) typeText(ahead);
}

// The run ended: its end is on the screen once the next frame has been painted.
export function endRun() {
  phase = "ended";
  keys.value = "";
  endShownAt = Infinity;
  const end = ++ends;
  requestAnimationFrame(() => setTimeout(() => {
    if (end === ends && phase === "ended") endShownAt = performance.now();
  }, 0));
}

// Whether a key pressed now would start a new run.
export const endShown = () => phase === "ended" && endShownAt !== Infinity;

let onLoadingTyped = () => {};
export const whenTypedWhileLoading = (action) => { onLoadingTyped = action; };

let onEndKey = () => {};
export const whenEndedEnter = (action) => { onEndKey = action; };

keys.addEventListener("keydown", (event) => {
  audio.wake();
  if (event.isComposing || event.keyCode === 229) return;  // a composition is going on
  if (phase === "loading") return;  // the field keeps what is typed
  if (phase === "ended") {
    if (event.key === "Enter" && !event.shiftKey && !event.ctrlKey && !event.altKey &&
        !event.metaKey) {
      event.preventDefault();
      // Typed ahead (before the end showed, or the repeat of a key held down since): dropped.
      if (!event.repeat && event.timeStamp >= endShownAt) onEndKey();
    }
    return;
  }
  const characters = Array.from(event.key);
  const character = characters.length === 1 ? event.key.codePointAt(0) : 0;
  const held = (event.shiftKey ? Modifier.shift : 0) | (event.ctrlKey ? Modifier.ctrl : 0) |
               (event.altKey ? Modifier.alt : 0) | (event.metaKey ? Modifier.meta : 0) |
               (event.getModifierState && event.getModifierState("AltGraph")
                  ? Modifier.altGraph : 0);
  if (pressKey(event.key, event.code, character, held)) event.preventDefault();
});

// Text that comes without a key of its own: a phone's keyboard, dead keys, input methods.
keys.addEventListener("beforeinput", (event) => {
  // A paste is typed by the paste handler, and left to change the field, which the next
  // showing of the line puts right.
  if (phase === "loading" || event.inputType === "insertCompositionText" ||
      event.inputType === "insertFromPaste") {
    return;
  }
  event.preventDefault();
  if (phase === "ended") return;
  if (event.inputType === "deleteContentBackward") {
    pressKey("Backspace", "Backspace", 0, 0);
  } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
    pressKey("Enter", "Enter", 0, 0);
  } else if (event.data) {
    typeText(event.data);
  }
});

keys.addEventListener("paste", (event) => {
  if (phase !== "running") return;
  const text = event.clipboardData && event.clipboardData.getData("text/plain");
  if (text) typeText(text);
});
keys.addEventListener("input", (event) => {
  if (phase === "loading") onLoadingTyped(keys.value);
  else if (!event.isComposing) reader.showEntryAgain();
});

// What an input method composes shows at the cursor until it is committed.
keys.addEventListener("compositionupdate", (event) => {
  composing.textContent = event.data || "";
  composing.hidden = !event.data;
});
keys.addEventListener("compositionend", (event) => {
  composing.hidden = true;
  composing.textContent = "";
  if (phase === "running" && event.data) typeText(event.data);
});

// The field sits on the cursor, where an input method shows its window.
export function placeField(cell) {
  const style = keys.style;
  style.left = cell.left + "px";
  style.top = cell.top + "px";
  style.height = cell.height + "px";
  composing.style.left = cell.left + "px";
  composing.style.top = cell.top + "px";
}

export const focusKeys = () => keys.focus({ preventScroll: true });

// A click on the screen gives it the keys, unless it selected text to copy.
frame.addEventListener("click", () => {
  const selection = window.getSelection();
  if (!selection || selection.isCollapsed) focusKeys();
});

// A phone's keyboard opens on numbers; this button gives its letters, and back.
const layout = document.getElementById("letters");
layout.addEventListener("click", () => {
  const letters = keys.inputMode !== "text";
  keys.inputMode = letters ? "text" : "decimal";
  layout.setAttribute("aria-pressed", String(letters));
  focusKeys();
});
