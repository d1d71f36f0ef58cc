// The page's later part, page_later.js (the worksheet, the house and the links' coding), which
// the first question does not need: fetched once it is drawn, or before the first run of a page
// opened with a fragment, which may be a link. What uses it before it has arrived waits for it:
// the house's panel, in the page from the start, and the fragment's changes are kept and handed
// to it when it comes. A failure to load it is told once, however many uses waited for it, and
// the next use tries again.

import * as reader from "./reader.js";

export const Failure = "The worksheet and the house could not be loaded. Reload the page to " +
  "try again.";

// Its modules ({ worksheet, house }) once arrived; its loading, once begun.
let modules = null;
let loading = null, lastTry = null;
export const arrived = () => modules;

let onArrival = () => {};
export const whenArrived = (action) => { onArrival = action; };

const caption = document.getElementById("house-caption");
let failureTold = null;

export function load() {
  if (!loading) {
    loading = new Promise((resolve, reject) => {
      Module.page.laterArrived = resolve;
      const script = document.createElement("script");
      script.src = "page_later.js";
      // A script that ran without arriving (it broke) settles nothing else: this rejects.
      script.addEventListener("load", () => {
        script.remove();
        reject(new Error("page_later.js did not arrive"));
      });
      script.addEventListener("error", () => {
        script.remove();
        reject(new Error("page_later.js"));
      });
      document.head.appendChild(script);
    }).then((loaded) => {
      modules = loaded;
      onArrival(loaded);
      handOverEarlyUses();
      return loaded;
    }, (error) => {
      loading = null;
      throw error;
    });
    const attempt = loading;
    lastTry = attempt;
    attempt.catch(() => {
      early.length = 0;  // told, not done
      caption.textContent = Failure;
      if (failureTold === attempt) return;
      failureTold = attempt;
      reader.say(Failure);
    });
  }
  return loading;
}

// A use: settles once the later part has arrived, or once its failure is told (a failed try
// is tried again); never rejects.
export const use = () => load().then(() => {}, () => {});
// Settles once the last try has, without a new one after a failure.
export const ready = () => (lastTry || load()).then(() => {}, () => {});

// The uses that came before it, each as the event it was, dispatched again on its arrival.
const early = [];
function keep(target, event) {
  if (modules) return;
  // Focus and a pointer only ask for the house's program: once is enough.
  const asking = event.type === "focusin" || event.type === "pointerdown";
  if (!asking || !early.some((kept) => kept.event.type === event.type)) {
    early.push({ target, event });
  }
  use();
}
function handOverEarlyUses() {
  for (const kept of early.splice(0)) kept.target.dispatchEvent(kept.event);
}

const panel = document.getElementById("house");
// The house's buttons keep the focus where the run wants it, before this part comes and after.
panel.addEventListener("mousedown", (event) => {
  if (event.target.closest(".house-bar button")) event.preventDefault();
});
panel.addEventListener("click", (event) => {
  const button = event.target.closest("button");
  if (button) keep(button, new MouseEvent("click", { bubbles: true, cancelable: true }));
});
panel.addEventListener("change",
                       (event) => keep(event.target, new Event("change", { bubbles: true })));
for (const type of ["focusin", "pointerdown"]) {
  panel.addEventListener(type, (event) => keep(event.target, new Event(type, { bubbles: true })));
}
// A file dropped: the page does not open it in its place, and the house gets its files.
panel.addEventListener("dragover", (event) => {
  if (!modules) event.preventDefault();
});
panel.addEventListener("drop", (event) => {
  if (modules) return;
  event.preventDefault();
  const files = new DataTransfer();
  for (const file of event.dataTransfer.files) files.items.add(file);
  keep(panel, new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: files }));
});
window.addEventListener("hashchange", (event) => keep(window, new HashChangeEvent("hashchange",
  { oldURL: event.oldURL, newURL: event.newURL })));
