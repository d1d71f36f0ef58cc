// The page's modules that hold no page: the result link's coding and the worksheet read back
// item by item, under node's own test runner, without a browser.
import assert from "node:assert/strict";
import { test } from "node:test";

import { fragmentOf, houseFragmentOf, houseOf, replayOf } from "../../platform/browser/page/link.js";
import { sheetItems } from "../../platform/browser/page/sheet_items.js";

test("a run's lines come back from its link as they were taken", () => {
  // The lines each ended by a line feed, then the line at a break; the fragment.
  const cases = [
    ["3\n10\n1\n", false, "lines=3,10,1,"],
    ["\n\n", false, "lines=,,"],
    ["1,5\n&H2\n50%\n", false, "lines=1%2C5,%26H2,50%25,"],
    ["é ü\n", false, "lines=%C3%A9%20%C3%BC,"],
    ["3\n12", true, "lines=3,12&end=break"],
    ["", true, "lines=&end=break"],
  ];
  for (const [entered, breaks, fragment] of cases) {
    assert.equal(fragmentOf(entered, breaks), fragment);
    const lines = entered.split("\n");
    const atBreak = lines.pop();
    assert.deepEqual(replayOf("#" + fragment), { lines, atBreak: breaks ? atBreak : "", breaks });
  }
});

test("links of the first form read the same; other fragments are not ours", () => {
  assert.deepEqual(replayOf("#answers=3,10,&end=break"),
                   { lines: ["3", "10"], atBreak: "", breaks: true });
  for (const hash of ["", "#top", "#answer=3,", "#lines=%E0%A4%A,"]) {
    assert.equal(replayOf(hash), null, hash);
  }
  assert.deepEqual(replayOf("#lines"), { lines: [], atBreak: "", breaks: false });
});

// What the native program writes for the answers 3, "1 2", Enter and 12345678901.
const Sheet = [
  "BRISALVEN WORKSHEET: how the estimate was made",
  "Numbers as the program prints them; gains in B.T.U. per hour.",
  "",
  "ITEM                                 TYPED       READ AS   FACTOR          GAIN",
  "-".repeat(79),
  "DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)",
  "  Door and arch width, feet              3             3      300           900",
  "SUN THROUGH WINDOWS (SQUARE FEET)",
  "  Window facing N.E.                   1 2            12     none             0",
  "    Shading menu: selects none     (Enter)             0",
  "  Window facing E.                 (below)  1.234568E+10",
  "      typed: 12345678901",
  "Structure: doors+sun+conduction+walls+ceiling+floor                       25902",
  "-".repeat(79),
  "End: error, status 3: Overflow at address 0011:0001",
].join("\n") + "\n";

test("the worksheet item by item holds the table's texts", () => {
  assert.deepEqual(sheetItems(Sheet), [
    { line: "BRISALVEN WORKSHEET: how the estimate was made" },
    { line: "Numbers as the program prints them; gains in B.T.U. per hour." },
    { line: "" },
    { headings: ["TYPED", "READ AS", "FACTOR", "GAIN"] },
    { rule: true },
    { line: "DOORS AND ARCHES TO UNCOOLED ROOMS (FEET)" },
    { item: "Door and arch width, feet", indent: 2, numbers: ["3", "3", "300", "900"] },
    { line: "SUN THROUGH WINDOWS (SQUARE FEET)" },
    { item: "Window facing N.E.", indent: 2, numbers: ["1 2", "12", "none", "0"] },
    { item: "Shading menu: selects none", indent: 4, numbers: ["(Enter)", "0", "", ""] },
    { item: "Window facing E.", indent: 2, numbers: ["(below)", "1.234568E+10", "", ""] },
    { line: "      typed: 12345678901" },
    { item: "Structure: doors+sun+conduction+walls+ceiling+floor", indent: 0,
      numbers: ["", "", "", "25902"] },
    { rule: true },
    { line: "End: error, status 3: Overflow at address 0011:0001" },
  ]);
});

test("a text without the table's heading is kept line by line", () => {
  assert.deepEqual(sheetItems("one\ntwo\n"), [{ line: "one" }, { line: "two" }]);
});

test("a house link holds every room's name and lines, and gives them back", () => {
  const rooms = [
    { name: "Living room", lines: ["3", "10", "1"], atBreak: "", breaks: false },
    { name: 'Hall, "big" | <b>;', lines: ["1,5", ""], atBreak: "12", breaks: true },
    { name: "", lines: [], atBreak: "", breaks: true },
    { name: "é", lines: ["é ü"], atBreak: "", breaks: false },
  ];
  const fragment = houseFragmentOf(rooms);
  assert.equal(fragment.split("|").length, rooms.length);
  assert.deepEqual(houseOf("#" + fragment), rooms);
  assert.equal(houseFragmentOf([]), "house=");
  assert.deepEqual(houseOf("#house="), []);
});

test("fragments that are not a house link's give no house", () => {
  for (const hash of ["", "#lines=3,", "#house", "#house=Hall", "#house=%E0%A4%A;3,"]) {
    assert.equal(houseOf(hash), null, hash);
  }
});
