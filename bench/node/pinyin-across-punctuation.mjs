// How many titles the pinyin search finds by a keyword typed across the punctuation or blanks
// between their characters (梦李白·其二 by "menglibaiqier", "mlbqe", "menglibqe"): for titles of
// the collection holding such a mark between two Han characters, a run of 2 to 6 characters around
// it, typed without the mark as full pinyin, initials, and the first half full with the rest by
// initials, with the readings pinyin-pro gives them in that title.
//
//   node bench/node/pinyin-across-punctuation.mjs POEMS.tsv SEARCH [SEARCH2 ...]
// SEARCH is a title-search-hits binary with its collection, "BINARY=FILE.mdb"; the collection's
// entry n is line n of POEMS.tsv.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { pinyin } from "pinyin-pro";

const [tsv, ...searches] = process.argv.slice(2);
if (!tsv || searches.length === 0) {
  console.error("usage: pinyin-across-punctuation.mjs POEMS.tsv BINARY=FILE.mdb [BINARY2=FILE.mdb ...]");
  process.exit(2);
}
const titles = readFileSync(tsv, "utf8").split("\n").filter((l) => l.length).map((l) => l.split("\t")[0]);
const isHan = (ch) => /\p{Script=Han}/u.test(ch);
const isMark = (ch) => /[\p{P}\p{Zs}]/u.test(ch);

// A small deterministic generator, so every run samples the same titles.
let seed = 20270104;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

const cases = [];  // { entry, full, initials, mixed }
const wanted = 500;
for (let tries = 0; cases.length < wanted && tries < 200000; ++tries) {
  const entry = Math.floor(random() * titles.length);
  const chars = [...titles[entry]];
  // The marks with a Han character on either side (after any run of marks).
  const marks = [];
  for (let i = 1; i < chars.length; ++i) {
    if (!isMark(chars[i]) || !isHan(chars[i - 1])) continue;
    let j = i;
    while (j < chars.length && isMark(chars[j])) ++j;
    if (j < chars.length && isHan(chars[j])) marks.push([i, j]);
  }
  if (!marks.length) continue;
  const [at, after] = marks[Math.floor(random() * marks.length)];
  const readings = pinyin(titles[entry], { toneType: "none", type: "array", v: true }).map((s) => s.toLowerCase());
  let from = at - 1, to = after + 1;  // one character each side, then more while they are Han
  const before = Math.floor(random() * 3), later = Math.floor(random() * 3);
  for (let n = 0; n < before && from > 0 && isHan(chars[from - 1]); ++n) --from;
  for (let n = 0; n < later && to < chars.length && isHan(chars[to]); ++n) ++to;
  const spelled = [];
  for (let i = from; i < to; ++i) if (isHan(chars[i])) spelled.push(readings[i]);
  if (!spelled.every((r) => /^[a-zv]+$/.test(r))) continue;
  const half = Math.ceil(spelled.length / 2);
  cases.push({
    entry: entry + 1,
    full: spelled.join(""),
    initials: spelled.map((r) => r[0]).join(""),
    mixed: spelled.slice(0, half).join("") + spelled.slice(half).map((r) => r[0]).join(""),
  });
}

function hitsOf(search, list) {
  const [binary, file] = search.split("=");
  const out = execFileSync(binary, [file], { input: list.join("\n") + "\n", maxBuffer: 1 << 30 }).toString();
  return out.split("\n").filter((l) => l.length).map((l) => new Set((l.split("\t")[1] || "").split(" ").filter(Boolean).map(Number)));
}

console.log(`${cases.length} titles of ${titles.length} with a mark between Han characters, typed across it\n`);
console.log(["form", ...searches.map((s) => `${s.split("=")[0]}: found`)].join(" | "));
for (const form of ["full", "initials", "mixed"]) {
  const row = searches.map((search) => {
    const hits = hitsOf(search, cases.map((c) => c[form]));
    const found = cases.filter((c, k) => hits[k].has(c.entry)).length;
    return `${found} of ${cases.length} (${(100 * found / cases.length).toFixed(1)} %)`;
  });
  console.log([form, ...row].join(" | "));
}
