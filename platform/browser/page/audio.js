// The tones, as the run's tone queue starts and ends them: each is scheduled on the audio clock
// for its whole length when it starts, so that timers that fire late do not stretch it.

const TicksPerSecond = 18.2;  // the PC clock
const Volume = 0.06;

let context = null;
let oscillator = null;  // the one sounding
let soundingEnds = 0;   // on the page's clock

// The tones started in this run: {hz, ticks}.
export let started = [];

export function newRun() {
  started = [];
}

// Seconds since the page was opened. The audio context's own clock stands still until the page
// may play sound, and the run's time must not.
export const clock = () => performance.now() / 1000;

// A key or a click: from now on the page may play sound.
export function wake() {
  if (!context) {
    try { context = new AudioContext(); } catch (e) { context = null; }
  }
  if (context && context.state === "suspended") context.resume().catch(() => {});
}

export function toneOn(hz, ticks) {
  toneOff();
  started.push({ hz, ticks });
  if (!context || context.state !== "running") return;
  const tone = context.createOscillator();
  const gain = context.createGain();
  tone.type = "square";
  tone.frequency.value = hz;
  gain.gain.value = Volume;
  tone.connect(gain).connect(context.destination);
  const start = context.currentTime;
  tone.start(start);
  soundingEnds = Infinity;
  if (ticks > 0) {
    tone.stop(start + ticks / TicksPerSecond);
    soundingEnds = clock() + ticks / TicksPerSecond;
  }
  oscillator = tone;
}

// Ends the sounding tone now, unless its scheduled end has come (a timer that fires late).
function stopSounding(early) {
  const tone = oscillator;
  oscillator = null;
  if (!tone) return;
  if (clock() < soundingEnds - early) {
    try { tone.stop(); } catch (e) { /* not started */ }
    soundingEnds = clock();
  }
  tone.onended = () => tone.disconnect();
}

export const toneOff = () => stopSounding(0.002);

// The break: the speaker falls silent at once, before the run takes the break.
export const silence = () => stopSounding(-Infinity);
