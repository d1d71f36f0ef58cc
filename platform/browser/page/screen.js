// The 80x25 screen: the rows the run presents in their colours, the cursor, and the cells' size.

const Rows = 25;
const MaxFontRem = 1.25;  // beyond this the screen grows with the zoom, not with the window

const $ = (id) => document.getElementById(id);
const screenBox = $("screen"), cursorBox = $("cursor"), frame = $("frame");

let palette = [];
const hex = (rgb) => "#" + rgb.toString(16).padStart(6, "0");
export const setPalette = (rgb) => { palette = rgb.map(hex); };

// What the screen shows now.
export let shown = { rows: [], colors: [], width: 80,
                     cursor: { row: 1, col: 1, visible: false, insert: false }, border: 0 };
let ended = false;

const rowBoxes = [];
for (let row = 0; row < Rows; ++row) {
  const box = document.createElement("div");
  box.className = "row";
  screenBox.appendChild(box);
  rowBoxes.push(box);
}

// One row as runs of cells in the same colour.
function drawRow(box, glyphs, colors) {
  const cells = Array.from(glyphs);
  const fragment = document.createDocumentFragment();
  let start = 0;
  while (start < cells.length) {
    const color = colors.substr(start * 2, 2);
    let end = start + 1;
    while (end < cells.length && colors.substr(end * 2, 2) === color) ++end;
    const value = parseInt(color, 16);
    const span = document.createElement("span");
    span.textContent = cells.slice(start, end).join("");
    span.style.color = palette[value & 15];
    span.style.background = palette[(value >> 4) & 7];
    if (value & 128) span.className = "blink";
    fragment.appendChild(span);
    start = end;
  }
  box.replaceChildren(fragment);
}

// Unknown until the first fit, which waits for the first question to be drawn: until then no
// cursor, rather than one in the wrong place.
let cell = null;
let framePadding = 12;

export function placeCursor() {
  const c = shown.cursor;
  // After the end nothing more is typed: no cursor stands waiting.
  cursorBox.hidden = !c.visible || ended || !cell;
  if (cursorBox.hidden) return;
  const scale = shown.width === 40 ? 2 : 1;
  // An underline over the cell's two bottom scan lines of eight; the lower half in insert mode.
  const height = c.insert ? cell.height / 2 : cell.height / 4;
  const colors = shown.colors[c.row - 1] || "";
  const value = parseInt(colors.substr((c.col - 1) * 2, 2) || "07", 16);
  const style = cursorBox.style;
  style.setProperty("--cursor-color", palette[value & 15] || "#aaa");
  style.width = cell.width * scale + "px";
  style.height = height + "px";
  style.left = framePadding + (c.col - 1) * cell.width * scale + "px";
  style.top = framePadding + c.row * cell.height - height + "px";
}

// The cell of the cursor, in the frame's coordinates, for the key field to sit on.
export function cursorCell() {
  if (!cell) fit();
  const c = shown.cursor;
  const scale = shown.width === 40 ? 2 : 1;
  return { left: framePadding + (c.col - 1) * cell.width * scale,
           top: framePadding + (c.row - 1) * cell.height,
           width: cell.width * scale, height: cell.height };
}

// The cursor's row, and the last row with text, to keep in the window.
export const cursorRow = () => rowBoxes[shown.cursor.row - 1] || null;
export function lastTextRow() {
  for (let row = Math.min(shown.cursor.row, Rows); row >= 1; --row) {
    if ((shown.rows[row - 1] || "").trim()) return rowBoxes[row - 1];
  }
  return null;
}

export function setEnded(isEnded) {
  ended = isEnded;
  placeCursor();
}

export function present(rows, colors, width, cursor, border) {
  for (let row = 0; row < Rows; ++row) {
    if (rows[row] !== shown.rows[row] || colors[row] !== shown.colors[row]) {
      drawRow(rowBoxes[row], rows[row], colors[row]);
    }
  }
  if (width !== shown.width) screenBox.classList.toggle("narrow", width === 40);
  shown = { rows, colors, width, cursor, border };
  frame.style.setProperty("--border", palette[border & 15] || "#000");
  placeCursor();
}

// The size of a glyph, in CSS pixels, at which the screen fits the window; the cells in the
// PC's proportions, the glyphs in whole device pixels so that they stay crisp. Sets it, and
// returns it.
export const ReadableFontPx = 12;
const ComfortableFontPx = 16;
export function fit() {
  const probe = document.createElement("span");
  probe.textContent = "\u2588".repeat(80);
  probe.style.cssText = "font-size:100px;position:absolute;visibility:hidden;line-height:normal;" +
                        "white-space:pre;font-family:" + getComputedStyle(screenBox).fontFamily;
  document.body.appendChild(probe);
  const box = probe.getBoundingClientRect();
  probe.remove();
  const widthPerPx = box.width / 80 / 100;
  const glyphPerPx = box.height / 100;  // the height a block glyph fills
  const pixel = 1 / (window.devicePixelRatio || 1);
  const toPixels = (length) => Math.floor(length / pixel) * pixel;
  const rootPx = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  framePadding = Math.max(4, Math.min(16, Math.floor(window.innerWidth / 80)));
  // The heading and the buttons stay in view with the screen; the help below them gives way
  // (below the fold) in a window too low for it and a comfortable screen. The worksheet of a
  // run that ended, the house, and the notice of a new version, come and go: the screen keeps
  // its size.
  const main = document.querySelector("main"), mainStyle = getComputedStyle(main);
  const gap = parseFloat(mainStyle.rowGap) || 0;
  let others = parseFloat(mainStyle.paddingTop) + parseFloat(mainStyle.paddingBottom);
  let help = 0;
  for (const part of main.children) {
    if (part === frame || part.id === "worksheet" || part.id === "house" ||
        part.id === "update" ||
        getComputedStyle(part).position === "absolute" || !part.offsetHeight) continue;
    if (part.id === "about") help = part.offsetHeight + gap;
    else others += part.offsetHeight + gap;
  }
  const byWidth = (document.documentElement.clientWidth - 16 - 2 * framePadding) / 80 / widthPerPx;
  // A cell about twice as high as wide, as the PC's 8 by 16 dots.
  const byHeight = (reserved) =>
    (window.innerHeight - reserved - 2 * framePadding) / Rows / (2 * widthPerPx);
  const largest = Math.min(byWidth, MaxFontRem * rootPx);
  let size = Math.min(largest, byHeight(others + help));
  if (size < ComfortableFontPx) size = Math.min(largest, byHeight(others));
  const fontSize = Math.max(6, toPixels(size));
  // Rows at whole CSS pixels: a fraction would set their lines unevenly apart.
  cell = { width: fontSize * widthPerPx, height: Math.round(fontSize * widthPerPx * 2) };
  const style = frame.style;
  style.setProperty("--font-size", fontSize + "px");
  style.setProperty("--cell-height", cell.height + "px");
  style.setProperty("--frame", framePadding + "px");
  // Block and line glyphs stretched to the whole row, so that they join across rows.
  style.setProperty("--glyph-stretch", String(Math.max(1, cell.height / (glyphPerPx * fontSize))));
  placeCursor();
  return fontSize;
}
