#!/usr/bin/env python3
"""Runs a command and requires its exit status and the text it prints (stdout and stderr).

  expect_run.py [--needs PATH]... --status N [--says TEXT]... [--silent] -- COMMAND...

--says: the output holds TEXT; --silent: it prints nothing. A PATH given with --needs that is
not there makes the test not run (exit 77), or fail under CI (CI=true), naming it.
"""
import argparse
import os
import subprocess
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--needs", action="append", default=[])
    parser.add_argument("--status", type=int, required=True)
    parser.add_argument("--says", action="append", default=[])
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("command", nargs="+")
    args = parser.parse_args()

    missing = [p for p in args.needs if not os.path.exists(p)]
    if missing:
        print("not run:", ", ".join(missing), "missing")
        return 1 if os.environ.get("CI") == "true" else 77

    done = subprocess.run(args.command, capture_output=True)
    output = (done.stdout + done.stderr).decode("utf-8", "replace")
    print(output, end="")
    problems = []
    if done.returncode != args.status:
        problems.append(f"exit status {done.returncode}, expected {args.status}")
    problems += [f"output lacks: {text}" for text in args.says if text not in output]
    if args.silent and output:
        problems.append("output expected to be empty")
    for p in problems:
        print("FAIL", p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
