// How many of the title search's pinyin hits a reader would call right, on keywords built from
// the collection's own titles. Each keyword is a run of 2 to 4 characters of a sampled title,
// typed as a reader would: full pinyin ("jingyesi"), initials ("jys") or the first half full and
// the rest initials ("jingys"), with the readings pinyin-pro gives those characters in that title.
// A hit is right when a run of adjacent characters of its title spells the keyword with the
// readings pinyin-pro gives them there, each typed whole or by its initial (first letter, or zh,
// ch, sh), the last whole or begun.
//
//   node bench/node/pinyin-precision.mjs POEMS.tsv SEARCH [SEARCH2]
// SEARCH is a title-search-hits binary (bench/title_search_hits.cpp) with its collection, given as
// "BINARY=FILE.mdb"; the collection's entry n is line n of POEMS.tsv. With SEARCH2, also lists the
// titles judged right that SEARCH found and SEARCH2 does not.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { pinyin } from "pinyin-pro";

const [tsv, ...searches] = process.argv.slice(2);
if (!tsv || searches.length === 0) {
  console.error("usage: pinyin-precision.mjs POEMS.tsv BINARY=FILE.mdb [BINARY2=FILE.mdb]");
  process.exit(2);
}
const titles = readFileSync(tsv, "utf8").split("\n").filter((l) => l.length).map((l) => l.split("\t")[0]);
const isHan = (ch) => /\p{Script=Han}/u.test(ch);

const readingsCache = new Map();
function readingsOf(title) {
  let r = readingsCache.get(title);
  if (!r) {
    r = pinyin(title, { toneType: "none", type: "array", v: true }).map((s) => s.toLowerCase());
    readingsCache.set(title, r);
  }
  return r;
}

// A small deterministic generator, so every run samples the same keywords.
let seed = 20261214;
const random = () => ((seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648);

const initialOf = (reading) => (/^[zcs]h/.test(reading) ? reading.slice(0, 2) : reading[0]);
const keywords = { full: [], initials: [], mixed: [] };
const wanted = 150;
while (keywords.full.length < wanted) {
  const title = titles[Math.floor(random() * titles.length)];
  const chars = [...title];
  const runs = [];
  for (let i = 0; i < chars.length; ++i) {
    let j = i;
    while (j < chars.length && isHan(chars[j])) ++j;
    if (j - i >= 2) runs.push([i, j]);
    i = j;
  }
  if (!runs.length) continue;
  const [from, to] = runs[Math.floor(random() * runs.length)];
  const length = Math.min(to - from, 2 + Math.floor(random() * 3));
  const start = from + Math.floor(random() * (to - from - length + 1));
  const readings = readingsOf(title).slice(start, start + length);
  if (!readings.every((r) => /^[a-zv]+$/.test(r))) continue;
  const half = Math.ceil(length / 2);
  keywords.full.push(readings.join(""));
  keywords.initials.push(readings.map((r) => r[0]).join(""));
  keywords.mixed.push(readings.slice(0, half).join("") + readings.slice(half).map((r) => r[0]).join(""));
}

// Whether the characters from i on spell the letters from k on (typed u stands for ü).
function spells(readings, i, letters, k) {
  if (k === letters.length) return true;
  if (i >= readings.length || !/^[a-zv]+$/.test(readings[i])) return false;
  const reading = readings[i];
  let n = 0;
  while (n < reading.length && k + n < letters.length &&
         (letters[k + n] === reading[n] || (reading[n] === "v" && letters[k + n] === "u"))) ++n;
  if (n === 0) return false;
  if (k + n === letters.length) return true;  // the last character, whole or begun
  const lengths = new Set([1]);
  if (n >= 2 && /^[zcs]h/.test(reading)) lengths.add(2);
  if (n === reading.length) lengths.add(n);
  for (const m of lengths) if (spells(readings, i + 1, letters, k + m)) return true;
  return false;
}
const right = (title, keyword) => {
  const readings = readingsOf(title);
  for (let i = 0; i < readings.length; ++i) if (spells(readings, i, keyword, 0)) return true;
  return false;
};

function hitsOf(search, list) {
  const [binary, file] = search.split("=");
  const out = execFileSync(binary, [file], { input: list.join("\n") + "\n", maxBuffer: 1 << 30 }).toString();
  return out.split("\n").filter((l) => l.length).map((l) => {
    const [, numbers] = l.split("\t");
    return numbers ? numbers.split(" ").map(Number) : [];
  });
}

const results = searches.map(() => ({}));
for (const [kind, list] of Object.entries(keywords)) {
  searches.forEach((search, s) => {
    const hits = hitsOf(search, list);
    let all = 0, good = 0;
    const found = hits.map((numbers, k) => {
      const judged = numbers.map((n) => ({ n, ok: right(titles[n - 1], list[k]) }));
      all += judged.length;
      good += judged.filter((j) => j.ok).length;
      return judged;
    });
    results[s][kind] = { all, good, found };
  });
}

console.log(`${wanted} keywords of each kind from titles of ${titles.length} entries\n`);
console.log(["kind", ...searches.map((s) => `${s.split("=")[0]}: hits, right, share`)].join(" | "));
for (const kind of Object.keys(keywords)) {
  console.log([kind, ...results.map((r) => `${r[kind].all}, ${r[kind].good}, ${(100 * r[kind].good / Math.max(1, r[kind].all)).toFixed(1)} %`)].join(" | "));
}
if (searches.length === 2) {
  console.log("\nRight titles the first finds and the second does not:");
  for (const kind of Object.keys(keywords)) {
    results[0][kind].found.forEach((judged, k) => {
      const kept = new Set(results[1][kind].found[k].map((j) => j.n));
      for (const j of judged) if (j.ok && !kept.has(j.n)) console.log(`  ${kind} ${keywords[kind][k]}: ${titles[j.n - 1]}`);
    });
  }
}
