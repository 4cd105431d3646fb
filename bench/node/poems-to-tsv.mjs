// Writes every Tang poem, Song poem and Song ci of the chinese-poetry package as TSV lines:
// title, author line, verses. Tabs and line breaks inside the text become blanks.
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";

const require = createRequire(import.meta.url);
const dist = join(dirname(require.resolve("chinese-poetry/package.json")), "dist");
const clean = (s) => String(s ?? "").replace(/[\t\r\n]+/g, " ").trim();
const numbered = (folder, prefix) =>
  readdirSync(join(dist, folder))
    .filter((f) => f.startsWith(prefix) && f.endsWith(".json"))
    .sort((a, b) => parseInt(a.slice(prefix.length)) - parseInt(b.slice(prefix.length)))
    .map((f) => join(dist, folder, f));

const sources = [
  ...numbered("quantangshi", "poet.tang."),
  ...numbered("quantangshi", "poet.song."),
  ...numbered("songci", "ci.song."),
];
process.stdout.on("error", (e) => { if (e.code === "EPIPE") process.exit(0); throw e; });
for (const file of sources) {
  let out = "";
  for (const poem of JSON.parse(readFileSync(file, "utf8"))) {
    const title = clean(poem.title ?? poem.rhythmic) || "无题";
    const verses = (poem.paragraphs ?? []).map(clean).filter((v) => v.length > 0);
    out += [title.slice(0, 255), "作者：" + clean(poem.author), ...verses].join("\t") + "\n";
  }
  process.stdout.write(out);
}
