// The page around the WebAssembly run: draws the screen the run presents, hands it the
// keyboard's events, reads rows out to a screen reader, sounds the tones, and offers the test
// interface window.brisalven. What a key means, the glyphs and the palette come from the C++
// side; nothing here knows a PC code.
(function () {
  "use strict";

  const Rows = 25;
  const TicksPerSecond = 18.2;  // the PC clock
  const Volume = 0.06;

  const $ = (id) => document.getElementById(id);
  const screenBox = $("screen"), cursorBox = $("cursor"), keys = $("keys");
  const statusLine = $("status"), againButton = $("again"), breakButton = $("break");
  const reader = $("reader"), frame = $("frame");

  const page = {
    palette: [],
    shown: { rows: [], colors: [], width: 80,
             cursor: { row: 1, col: 1, visible: false, insert: false }, border: 0 },
    end: null,
    running: false,
    waiters: [],
  };
  Module.page = page;

  // The screen.

  const rowBoxes = [];
  for (let row = 0; row < Rows; ++row) {
    const box = document.createElement("div");
    box.className = "row";
    screenBox.appendChild(box);
    rowBoxes.push(box);
  }

  const hex = (rgb) => "#" + rgb.toString(16).padStart(6, "0");

  page.setPalette = (rgb) => { page.palette = rgb.map(hex); };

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
      span.style.color = page.palette[value & 15];
      span.style.background = page.palette[(value >> 4) & 7];
      if (value & 128) span.className = "blink";
      fragment.appendChild(span);
      start = end;
    }
    box.replaceChildren(fragment);
  }

  let cell = { width: 9, height: 18 };

  function placeCursor() {
    const c = page.shown.cursor;
    cursorBox.hidden = !c.visible;
    if (!c.visible) return;
    const scale = page.shown.width === 40 ? 2 : 1;
    // An underline over the cell's two bottom scan lines of eight; the lower half in insert mode.
    const height = c.insert ? cell.height / 2 : cell.height / 4;
    const colors = page.shown.colors[c.row - 1] || "";
    const value = parseInt(colors.substr((c.col - 1) * 2, 2) || "07", 16);
    cursorBox.style.background = page.palette[value & 15] || "#aaa";
    cursorBox.style.width = cell.width * scale + "px";
    cursorBox.style.height = height + "px";
    cursorBox.style.left = framePadding + (c.col - 1) * cell.width * scale + "px";
    cursorBox.style.top = framePadding + c.row * cell.height - height + "px";
  }

  page.present = (rows, colors, width, cursor, border) => {
    for (let row = 0; row < Rows; ++row) {
      if (rows[row] !== page.shown.rows[row] || colors[row] !== page.shown.colors[row]) {
        drawRow(rowBoxes[row], rows[row], colors[row]);
      }
    }
    if (width !== page.shown.width) {
      screenBox.classList.toggle("narrow", width === 40);
    }
    page.shown = { rows, colors, width, cursor, border };
    frame.style.background = page.palette[border & 15] || "#000";
    placeCursor();
    // The first question waiting for its key: the page is ready for its user.
    if (cursor.visible && !performance.getEntriesByName("brisalven-first-wait").length) {
      performance.mark("brisalven-first-wait");
    }
  };

  // Cells in the PC's proportions, as large as the window allows, the glyphs in whole device
  // pixels so that they stay crisp. The line under the buttons gives way (below the fold) only
  // in a window too low for it and a readable screen, such as a phone on its side.
  let framePadding = 12;
  const ReadableFontPx = 12;
  function fit() {
    const probe = document.createElement("span");
    probe.textContent = "M".repeat(80);
    probe.style.fontSize = "100px";
    probe.style.position = "absolute";
    probe.style.visibility = "hidden";
    screenBox.appendChild(probe);
    const widthPerPx = probe.getBoundingClientRect().width / 80 / 100;
    probe.remove();
    const pixel = 1 / (window.devicePixelRatio || 1);
    const toPixels = (length) => Math.floor(length / pixel) * pixel;
    const bar = document.getElementById("bar").offsetHeight;
    const about = document.getElementById("about").offsetHeight;
    framePadding = Math.max(4, Math.min(16, Math.floor(window.innerWidth / 80)));
    const byWidth = (window.innerWidth - 16 - 2 * framePadding) / 80 / widthPerPx;
    // A cell about twice as high as wide, as the PC's 8 by 16 dots.
    const byHeight = (reserved) =>
      (window.innerHeight - reserved - 2 * framePadding) / Rows / (2 * widthPerPx);
    let fontSize = Math.min(byWidth, byHeight(bar + about + 40));
    if (fontSize < ReadableFontPx) {
      // The page then scrolls, and a scroll bar may take its width.
      const scroller = document.createElement("div");
      scroller.style.cssText = "position:absolute;visibility:hidden;width:100px;overflow-y:scroll";
      document.body.appendChild(scroller);
      const scrollBar = scroller.offsetWidth - scroller.clientWidth;
      scroller.remove();
      fontSize = Math.min(byWidth - scrollBar / 80 / widthPerPx, byHeight(bar + 28));
    }
    fontSize = Math.max(6, toPixels(fontSize));
    // Rows at whole CSS pixels: a fraction would set their lines unevenly apart.
    cell = { width: fontSize * widthPerPx, height: Math.round(fontSize * widthPerPx * 2) };
    const root = document.documentElement.style;
    root.setProperty("--font-size", fontSize + "px");
    root.setProperty("--cell-height", cell.height + "px");
    root.setProperty("--frame", framePadding + "px");
    placeCursor();
  }
  window.addEventListener("resize", fit);

  // The screen reader: each completed row and each question, as the C++ side picks them.

  page.announce = (text) => {
    const line = document.createElement("div");
    line.textContent = text;
    reader.appendChild(line);
    while (reader.childNodes.length > 40) reader.firstChild.remove();
  };

  // Events reach the run while it waits for one.

  // Resolves on the next event for the run, or once the page's clock reaches `deadline`
  // (seconds; none when negative).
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

  // The tones, as the run's tone queue starts and ends them: each is scheduled on the audio
  // clock for its whole length when it starts, so that timers that fire late do not stretch it.

  const audio = {
    context: null,
    started: [],      // the tones started in this run: {hz, ticks}
    oscillator: null, // the one sounding
    soundingEnds: 0,  // on the page's clock
  };
  page.audio = audio;

  // Seconds since the page was opened. The audio context's own clock stands still until the
  // page may play sound, and the run's time must not.
  audio.clock = () => performance.now() / 1000;

  audio.wake = () => {
    if (!audio.context) {
      try { audio.context = new AudioContext(); } catch (e) { audio.context = null; }
    }
    if (audio.context && audio.context.state === "suspended") audio.context.resume();
  };

  audio.toneOn = (hz, ticks) => {
    audio.toneOff();
    audio.started.push({ hz, ticks });
    const context = audio.context;
    if (!context || context.state !== "running") return;
    const oscillator = context.createOscillator();
    const gain = context.createGain();
    oscillator.type = "square";
    oscillator.frequency.value = hz;
    gain.gain.value = Volume;
    oscillator.connect(gain).connect(context.destination);
    const now = audio.clock();
    const start = context.currentTime;
    oscillator.start(start);
    audio.soundingEnds = Infinity;
    if (ticks > 0) {
      oscillator.stop(start + ticks / TicksPerSecond);
      audio.soundingEnds = now + ticks / TicksPerSecond;
    }
    audio.oscillator = oscillator;
  };

  // Ends the sounding tone now, unless its scheduled end has come (a timer that fires late).
  const stopSounding = (early) => {
    const oscillator = audio.oscillator;
    audio.oscillator = null;
    if (!oscillator) return;
    if (audio.clock() < audio.soundingEnds - early) {
      try { oscillator.stop(); } catch (e) { /* not started */ }
      audio.soundingEnds = audio.clock();
    }
    oscillator.onended = () => oscillator.disconnect();
  };
  audio.toneOff = () => stopSounding(0.002);

  // The break: the speaker falls silent at once, before the run takes the break.
  audio.silence = () => stopSounding(-Infinity);

  // The keyboard.

  const Modifier = { shift: 1, ctrl: 2, alt: 4, meta: 8, altGraph: 16 };
  let keyNames = 0;

  function pressKey(name, place, character, modifiers) {
    if (!keyNames) keyNames = Module._brisalven_key_names();
    stringToUTF8(name, keyNames, 64);
    stringToUTF8(place, keyNames + 64, 64);
    const ours = Module._brisalven_key(character, modifiers);
    if (ours) page.wake();
    return ours;
  }

  function typeText(text) {
    for (const character of text) Module._brisalven_text(character.codePointAt(0));
    page.wake();
  }
  page.pressKey = pressKey;
  page.typeText = typeText;

  keys.addEventListener("keydown", (event) => {
    audio.wake();
    if (event.isComposing || event.keyCode === 229) return;  // a composition is going on
    const characters = Array.from(event.key);
    const character = characters.length === 1 ? event.key.codePointAt(0) : 0;
    const held = (event.shiftKey ? Modifier.shift : 0) | (event.ctrlKey ? Modifier.ctrl : 0) |
                 (event.altKey ? Modifier.alt : 0) | (event.metaKey ? Modifier.meta : 0) |
                 (event.getModifierState && event.getModifierState("AltGraph")
                    ? Modifier.altGraph : 0);
    if (page.running && pressKey(event.key, event.code, character, held)) event.preventDefault();
  });

  // Text that comes without a key of its own: a phone's keyboard, dead keys, input methods.
  keys.addEventListener("beforeinput", (event) => {
    if (event.inputType === "insertCompositionText") return;
    event.preventDefault();
    if (!page.running) return;
    if (event.inputType === "deleteContentBackward") {
      pressKey("Backspace", "", 0, 0);
    } else if (event.inputType === "insertLineBreak" || event.inputType === "insertParagraph") {
      pressKey("Enter", "", 0, 0);
    } else if (event.data) {
      typeText(event.data);
    }
  });
  keys.addEventListener("compositionend", (event) => {
    if (page.running && event.data) typeText(event.data);
    keys.value = "";
  });
  // The field stays empty; an input method's text stays until its composition ends.
  keys.addEventListener("input", (event) => { if (!event.isComposing) keys.value = ""; });

  // The focus stays on the screen.
  const focusScreen = () => keys.focus({ preventScroll: true });
  for (const button of [breakButton, againButton]) {
    button.addEventListener("mousedown", (event) => event.preventDefault());
  }
  frame.addEventListener("click", focusScreen);
  // Focus that leaves for nothing in particular comes back; a button keeps it.
  keys.addEventListener("blur", () => setTimeout(() => {
    if (document.activeElement === document.body || document.activeElement === null) {
      focusScreen();
    }
  }));

  breakButton.addEventListener("click", () => {
    if (page.running) {
      Module._brisalven_break();
      page.wake();
    }
    focusScreen();
  });

  // The run.

  function start() {
    page.end = null;
    page.running = true;
    audio.started = [];
    againButton.hidden = true;
    breakButton.disabled = false;
    statusLine.textContent = "Running";
    if (document.activeElement !== keys) focusScreen();
    const run = ccall("brisalven_run", "number", [], [], { async: true });
    if (page.onRunStart) page.onRunStart();  // the run waits for its first key
    run.then((status) => {
      page.running = false;
      page.end = { status };
      if (page.onRunEnd) page.onRunEnd(status);
      placeCursor();
      statusLine.textContent = "Ended with status " + status +
                               (status === 0 ? " (normal end)" : " (error or break)");
      page.announce("The run ended with status " + status + ".");
      breakButton.disabled = true;
      againButton.hidden = false;
    });
  }
  againButton.addEventListener("click", start);

  // The interface for tests and for anyone who automates the page.
  window.brisalven = {
    screen: () => ({
      rows: page.shown.rows.slice(),
      colors: page.shown.colors.slice(),
      cursor: Object.assign({}, page.shown.cursor),
      end: page.end && { status: page.end.status },
    }),
    tones: () => audio.started.map((tone) => ({ hz: tone.hz, ticks: tone.ticks })),
  };

  // The page is laid out and given the focus while the program is still on its way.
  fit();
  focusScreen();
  Module.onRuntimeInitialized = start;
})();
