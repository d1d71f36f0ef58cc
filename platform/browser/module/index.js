// The engine of brisalven for JavaScript, in Node and in browsers: libbrisalven compiled to
// WebAssembly, and these few functions over its C interface. Each gives what the program
// writes, byte for byte: a worksheet as --output=json writes it, the records of --rooms.
import createEngine from "./brisalven_engine.mjs";

// In a browser the engine fetches its wasm from beside itself; in Node it is read here.
const options = {};
if (typeof process === "object" && process.versions?.node) {
  const { readFile } = await import("node:fs/promises");
  options.wasmBinary = await readFile(new URL("./brisalven_engine.wasm", import.meta.url));
}
const engine = await createEngine(options);
const encoder = new TextEncoder();
const decoder = new TextDecoder();
const OK = 0;
const FORMATS = { csv: 0, json: 1, worksheet: 2 };
const ANSWER_BYTES = 16; // brisalven_answer: four 32-bit fields

/** A call the engine refused: `code` is the brisalven_code, `message` says why. */
export class BrisalvenError extends Error {
  constructor(code, message) {
    super(message);
    this.name = "BrisalvenError";
    this.code = code;
  }
}

// The engine's memory that a call uses, freed together after it.
class Scratch {
  constructor() {
    this.blocks = [];
  }
  bytes(text) {
    const bytes = typeof text === "string" ? encoder.encode(text) : text;
    const at = this.alloc(bytes.length);
    engine.HEAPU8.set(bytes, at);
    return [at, bytes.length];
  }
  alloc(size) {
    const at = engine._malloc(Math.max(size, 1));
    if (at === 0) throw new RangeError("out of memory");
    this.blocks.push(at);
    return at;
  }
  free() {
    for (const at of this.blocks) engine._free(at);
  }
}

const textAt = (at, length) => decoder.decode(engine.HEAPU8.slice(at, at + length));

// A call made with a result to fill: its JSON text (null for none), or its error thrown.
function call(scratch, make) {
  const out = scratch.alloc(4);
  const code = make(out);
  const result = engine.HEAPU32[out >> 2];
  try {
    if (code !== OK) {
      const message = result
        ? engine.UTF8ToString(engine._brisalven_result_message(result))
        : engine.UTF8ToString(engine._brisalven_code_text(code));
      throw new BrisalvenError(code, message);
    }
    const length = scratch.alloc(4);
    const json = engine._brisalven_result_json(result, length);
    return {
      json: json ? textAt(json, engine.HEAPU32[length >> 2]) : null,
      status: engine._brisalven_result_status(result),
    };
  } finally {
    engine._brisalven_result_free(result);
  }
}

/**
 * The worksheet of one room as JSON text, as `brisalven --output=json` writes it. `answers`
 * is an object of answers by key, as the columns of a file of rooms name them (a key not
 * given is Enter alone), or an array of the lines a pipe would type, one an answer.
 */
export function estimateJson(answers) {
  const scratch = new Scratch();
  try {
    if (Array.isArray(answers)) {
      const [at, length] = scratch.bytes(answers.map((line) => `${line}\n`).join(""));
      return call(scratch, (out) => engine._brisalven_estimate_lines(at, length, out)).json;
    }
    const entries = Object.entries(answers);
    const table = scratch.alloc(entries.length * ANSWER_BYTES);
    entries.forEach(([key, text], i) => {
      const fields = [...scratch.bytes(String(key)), ...scratch.bytes(String(text))];
      engine.HEAPU32.set(fields, (table + i * ANSWER_BYTES) >> 2);
    });
    return call(scratch, (out) => engine._brisalven_estimate(table, entries.length, out)).json;
  } finally {
    scratch.free();
  }
}

/** The worksheet of one room as an object; see estimateJson for `answers`. */
export function estimate(answers) {
  return JSON.parse(estimateJson(answers));
}

/**
 * The records of a batch of rooms from CSV text, each as `brisalven --rooms` writes it
 * (`output`: "json", "csv" or "worksheet"), and the batch's status: 0 when every room was
 * computed, 1 when some failed. `name` is the file the messages name ("text" if none).
 */
export function records(csvText, { output = "json", name = null } = {}) {
  if (!(output in FORMATS)) throw new BrisalvenError(8, `unknown format ${output}`);
  const scratch = new Scratch();
  const made = [];
  const take = engine.addFunction((context, at, length) => {
    made.push(textAt(at, length));
    return 0;
  }, "iiii");
  try {
    const [at, length] = scratch.bytes(csvText);
    const named = name === null ? 0 : scratch.bytes(`${name}\0`)[0];
    const { status } = call(scratch, (out) =>
      engine._brisalven_rooms(at, length, named, FORMATS[output], take, 0, out),
    );
    return { records: made, status };
  } finally {
    engine.removeFunction(take);
    scratch.free();
  }
}

/** Each room of a batch as an object, then the house: the JSON records of --rooms. */
export function* rooms(csvText, { name = null } = {}) {
  for (const record of records(csvText, { output: "json", name }).records) {
    yield JSON.parse(record);
  }
}
