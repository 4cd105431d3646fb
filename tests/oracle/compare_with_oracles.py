#!/usr/bin/env python3
"""Compares jet-export with two independent readers on every fixture and every user table.

  compare_with_oracles.py JET_EXPORT ORACLE_DIR (FILE... | --dir DIR)

ORACLE_DIR holds mdb-reader-dump.mjs and, installed beside it, mdb-reader's node_modules.

mdb-reader (node) must agree value for value, parsed as JSON; mdb-export (mdbtools) must agree on
row counts and on text values. Rows are matched in order, or keyed by the first column where the
other reader returns overflow rows at their physical place.
When an oracle or the files are missing it says what is missing and exits 77 (skipped), or 1
under CI (CI=true), where everything must be there.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys

SKIP = 77


def not_run(what):
    print(f"not run: {what} missing")
    return 1 if os.environ.get("CI") == "true" else SKIP


def run(cmd, errors="strict"):
    return subprocess.run(cmd, capture_output=True, check=True).stdout.decode("utf-8", errors)


def json_lines(text):
    # Values may hold U+2028 and friends unescaped: split on "\n" only.
    return [json.loads(line) for line in text.split("\n") if line]


def same_rows(ours, theirs, table, oracle):
    if len(ours) != len(theirs):
        return f"{table}: {len(ours)} rows, {oracle} has {len(theirs)}"
    if ours == theirs:
        return None
    # Same rows in another order: equal as multisets of whole rows.
    key = lambda row: json.dumps(row, sort_keys=True, ensure_ascii=False)
    if sorted(ours, key=key) == sorted(theirs, key=key):
        return None
    for i, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            return f"{table}: row {i} differs from {oracle}:\n  ours:   {a}\n  theirs: {b}"
    return f"{table}: rows differ from {oracle}"


def text_of(value):
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    return None  # numbers, dates and binary are formatted differently by design


def exported_intact(text):
    # mdb-export turns characters outside the BMP into "??" and cuts values at 200 000 bytes.
    return all(ord(ch) <= 0xFFFF for ch in text) and len(text.encode()) < 199_990


def compare_mdb_export(path, table, ours):
    """Returns (problem or None, number of text values compared)."""
    # Binary columns come out raw, so undecodable bytes are expected there.
    out = run(["mdb-export", "-b", "hex", "-T", "%Y-%m-%dT%H:%M:%S.000Z", path, table], errors="replace")
    theirs = list(csv.reader(io.StringIO(out, newline="")))[1:]
    if len(theirs) != len(ours):
        return f"{table}: {len(ours)} rows, mdb-export has {len(theirs)}", 0
    if not ours:
        return None, 0
    columns = list(ours[0].keys())
    text_columns = [i for i, c in enumerate(columns)
                    if all(text_of(r[c]) is not None for r in ours) and any(isinstance(r[c], str) for r in ours)]
    # Each of our rows must match one of theirs on every text value mdb-export can show intact;
    # a value it cannot is left out of that row's match, not the table's.
    remaining = {}
    for row in theirs:
        key = tuple(row[i] for i in text_columns)
        remaining[key] = remaining.get(key, 0) + 1
    partial = []
    compared = 0
    for row in ours:
        texts = tuple(text_of(row[columns[i]]) for i in text_columns)
        if all(exported_intact(t) for t in texts):
            if not remaining.get(texts):
                return f"{table}: no row of mdb-export has the text values {texts}", compared
            remaining[texts] -= 1
            compared += len(texts)
        else:
            partial.append(texts)
    for texts in partial:
        intact = [k for k, t in enumerate(texts) if exported_intact(t)]
        match = next((key for key, n in remaining.items() if n and all(key[k] == texts[k] for k in intact)), None)
        if match is None:
            return f"{table}: no row of mdb-export has the text values {texts} (values it cannot show left out)", compared
        remaining[match] -= 1
        compared += len(intact)
    return None, compared


def main():
    jet_export, oracle_dir, *files = sys.argv[1:]
    if files[:1] == ["--dir"]:
        folder = files[1]
        if not os.path.isdir(folder):
            return not_run(f"the folder {folder}")
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".mdb"))
        if not files:
            return not_run(f"the .mdb files in {folder}")
    missing = [f for f in files if not os.path.exists(f)]
    if missing:
        return not_run(", ".join(missing))
    node = shutil.which("node")
    script = os.path.join(oracle_dir, "mdb-reader-dump.mjs")
    if not node:
        return not_run("node")
    if not os.path.isdir(os.path.join(oracle_dir, "node_modules", "mdb-reader")):
        return not_run(f"mdb-reader (npm install in {oracle_dir})")
    if not shutil.which("mdb-export"):
        return not_run("mdb-export (mdbtools)")
    failures = []
    checked = 0
    text_values = 0
    for path in files:
        ours_tables = run([jet_export, path]).split("\n")[:-1]
        theirs_tables = run([node, script, path]).split("\n")[:-1]
        if sorted(ours_tables) != sorted(theirs_tables):
            failures.append(f"{path}: tables {ours_tables} vs mdb-reader {theirs_tables}")
            continue
        for table in ours_tables:
            ours = json_lines(run([jet_export, path, table]))
            theirs = json_lines(run([node, script, path, table]))
            problem, values = compare_mdb_export(path, table, ours)
            for p in (same_rows(ours, theirs, table, "mdb-reader"), problem):
                if p:
                    failures.append(f"{os.path.basename(path)}: {p}")
            text_values += values
            checked += 1
    if checked == 0:
        failures.append("no table was compared")
    for f in failures:
        print("FAIL", f)
    print(f"{checked} tables in {len(files)} files compared with mdb-reader, "
          f"{text_values} text values with mdb-export")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
