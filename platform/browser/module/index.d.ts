/** A call the engine refused: `code` is the brisalven_code of brisalven.h. */
export class BrisalvenError extends Error {
  readonly code: number;
}

/** Answers by key (as the columns of a file of rooms name them), or the lines a pipe types. */
export type Answers = Readonly<Record<string, string | number>> | readonly string[];

/** A worksheet as the program's --output=json writes it (docs/worksheet.schema.json). */
export interface Worksheet {
  totalBtuPerHour: number;
  tonnage: number;
  kilowatts: number;
  answers: { key: string; prompt: string; typed: string; value: number }[];
  end: { status: number; kind: "done" | "break" | "error"; message: string | null };
  [field: string]: unknown;
}

/** One JSON record of --rooms: a room, or the house at the end (docs/rooms.schema.json). */
export interface RoomRecord {
  room: string | null;
  line: number | null;
  status: "done" | "error" | "total";
  message: string | null;
  worksheet?: Worksheet;
  [field: string]: unknown;
}

export function estimateJson(answers: Answers): string;
export function estimate(answers: Answers): Worksheet;
export function records(
  csvText: string | Uint8Array,
  options?: { output?: "json" | "csv" | "worksheet"; name?: string | null },
): { records: string[]; status: number };
export function rooms(csvText: string | Uint8Array, options?: { name?: string | null }): Generator<RoomRecord>;
