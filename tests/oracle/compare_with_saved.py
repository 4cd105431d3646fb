#!/usr/bin/env python3
"""Compares what jet-export writes with a saved copy, byte for byte, without any other reader.

  compare_with_saved.py JET_EXPORT SAVED_DIR DATABASE_DIR [--save]

For every SAVED_DIR/NAME.mdb.out, the database DATABASE_DIR/NAME.mdb is exported: the table list,
then each table's JSON lines. --save writes the copies anew (look at the difference before
committing it). A missing database makes the test not run (exit 77), or fail under CI (CI=true).
"""
import os
import subprocess
import sys


def export(jet_export, database):
    tables = subprocess.run([jet_export, database], capture_output=True, check=True).stdout
    out = tables
    for table in tables.decode("utf-8").split("\n")[:-1]:
        out += subprocess.run([jet_export, database, table], capture_output=True, check=True).stdout
    return out


def first_difference(ours, saved):
    a, b = ours.split(b"\n"), saved.split(b"\n")
    line = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    show = lambda lines: lines[line].decode("utf-8", "replace") if line < len(lines) else "(end)"
    return f"line {line + 1}:\n  now:   {show(a)}\n  saved: {show(b)}"


def main():
    jet_export, saved_dir, database_dir, *flags = sys.argv[1:]
    names = sorted(f[:-len(".out")] for f in os.listdir(saved_dir) if f.endswith(".mdb.out"))
    missing = [n for n in names if not os.path.exists(os.path.join(database_dir, n))]
    if missing:
        print("not run:", ", ".join(os.path.join(database_dir, n) for n in missing), "missing")
        return 1 if os.environ.get("CI") == "true" else 77
    failures = 0
    for name in names:
        ours = export(jet_export, os.path.join(database_dir, name))
        saved_path = os.path.join(saved_dir, name + ".out")
        if flags == ["--save"]:
            with open(saved_path, "wb") as f:
                f.write(ours)
            continue
        with open(saved_path, "rb") as f:
            saved = f.read()
        if ours != saved:
            print(f"FAIL {name} differs from its saved export at {first_difference(ours, saved)}")
            failures += 1
    print(f"{len(names)} databases exported, {failures} differ from the saved export")
    return 1 if failures or not names else 0


if __name__ == "__main__":
    sys.exit(main())
