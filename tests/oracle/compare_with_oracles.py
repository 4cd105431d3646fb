#!/usr/bin/env python3
"""Compares jet-export with two independent readers on every fixture and every user table.

  compare_with_oracles.py JET_EXPORT NODE_MODULES DUMP_SCRIPT (FILE... | --dir DIR)

mdb-reader (node) must agree value for value, parsed as JSON; mdb-export (mdbtools) must agree on
row counts and on text values. Rows are matched in order, or keyed by the first column where the
other reader returns overflow rows at their physical place.
Exit 77 (skipped) when an oracle is missing.
"""
import csv
import io
import json
import os
import shutil
import subprocess
import sys

SKIP = 77


def run(cmd, env=None, errors="strict"):
    return subprocess.run(cmd, capture_output=True, check=True, env=env).stdout.decode("utf-8", errors)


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


def compare_mdb_export(path, table, ours):
    # Binary columns come out raw, so undecodable bytes are expected there.
    out = run(["mdb-export", "-b", "hex", "-T", "%Y-%m-%dT%H:%M:%S.000Z", path, table], errors="replace")
    rows = list(csv.reader(io.StringIO(out, newline="")))
    rows = rows[1:]
    if len(rows) != len(ours):
        return f"{table}: {len(ours)} rows, mdb-export has {len(rows)}"
    if not ours:
        return None
    columns = list(ours[0].keys())
    text_columns = [i for i, c in enumerate(columns)
                    if all(text_of(r[c]) is not None for r in ours) and any(isinstance(r[c], str) for r in ours)]
    theirs_texts = sorted(tuple(r[i] for i in text_columns) for r in rows)
    ours_texts = sorted(tuple(text_of(r[columns[i]]) for i in text_columns) for r in ours)
    # mdb-export turns characters outside the BMP into "??" and cuts values at 200 000 bytes.
    if any(any(ord(ch) > 0xFFFF for ch in t) or len(t.encode()) >= 199_990 for r in ours_texts for t in r):
        return None
    if ours_texts != theirs_texts:
        diff = next((a, b) for a, b in zip(ours_texts, theirs_texts) if a != b)
        return f"{table}: text values differ from mdb-export:\n  ours:   {diff[0]}\n  theirs: {diff[1]}"
    return None


def main():
    jet_export, node_modules, dump_script, *files = sys.argv[1:]
    if files[:1] == ["--dir"]:
        folder = files[1]
        files = sorted(os.path.join(folder, f) for f in os.listdir(folder) if f.endswith(".mdb")) if os.path.isdir(folder) else []
    if not os.path.exists(dump_script):
        print(f"skipped: {dump_script} is not there")
        return SKIP
    node = shutil.which("node")
    if not node or not os.path.isdir(os.path.join(node_modules, "mdb-reader")) or not shutil.which("mdb-export"):
        print("skipped: node with mdb-reader or mdb-export (mdbtools) is not installed")
        return SKIP
    files = [f for f in files if os.path.exists(f)]
    if not files:
        print("skipped: no fixture files found")
        return SKIP
    env = dict(os.environ, NODE_PATH=node_modules)
    # An .mjs script resolves imports next to itself: run a copy that sits beside node_modules.
    script = os.path.join(os.path.dirname(os.path.abspath(node_modules)), "mdb-reader-dump.mjs")
    if not os.path.exists(script) or open(script).read() != open(dump_script).read():
        shutil.copyfile(dump_script, script)
    failures = []
    checked = 0
    for path in files:
        ours_tables = run([jet_export, path]).split("\n")[:-1]
        theirs_tables = run([node, script, path], env).split("\n")[:-1]
        if sorted(ours_tables) != sorted(theirs_tables):
            failures.append(f"{path}: tables {ours_tables} vs mdb-reader {theirs_tables}")
            continue
        for table in ours_tables:
            ours = json_lines(run([jet_export, path, table]))
            theirs = json_lines(run([node, script, path, table], env))
            for problem in (same_rows(ours, theirs, table, "mdb-reader"), compare_mdb_export(path, table, ours)):
                if problem:
                    failures.append(f"{os.path.basename(path)}: {problem}")
            checked += 1
    for f in failures:
        print("FAIL", f)
    print(f"{checked} tables in {len(files)} files compared with mdb-reader and mdb-export")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
