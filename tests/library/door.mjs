// The JavaScript module's doors as a command, with the arguments of door.c.
import { readFileSync, writeSync } from "node:fs";

const [modulePath, ...args] = process.argv.slice(2);
const { estimateJson, records, BrisalvenError } = await import(modulePath);

const write = (text) => writeSync(1, text);
const sheetStatus = (sheet) => {
  write(sheet);
  return JSON.parse(sheet).end.status;
};

function main() {
  try {
    if (args.length === 1 && args[0] === "lines") {
      const lines = readFileSync(0, "utf8").split("\n");
      if (lines.at(-1) === "") lines.pop();
      return sheetStatus(estimateJson(lines));
    }
    if (args.length === 1 && args[0] === "keys") {
      const answers = {};
      for (const line of readFileSync(0, "utf8").split("\n")) {
        const equals = line.indexOf("=");
        if (equals >= 0) answers[line.slice(0, equals)] = line.slice(equals + 1);
      }
      return sheetStatus(estimateJson(answers));
    }
    if (args.length === 3 && args[0] === "rooms") {
      const made = records(readFileSync(args[1]), { output: args[2], name: args[1] });
      write(made.records.join(""));
      return made.status;
    }
  } catch (error) {
    if (!(error instanceof BrisalvenError)) throw error;
    process.stderr.write(`door.mjs: ${error.code}: ${error.message}\n`);
    return 5;
  }
  process.stderr.write("usage: door.mjs MODULE lines | keys | rooms FILE FORMAT\n");
  return 2;
}

process.exitCode = main();
