#!/usr/bin/env python3
"""Runs every case folder of the console corpus and compares its outputs.

Each case holds the event files, args.json (the arguments, run in the case's
folder) and expected/: the exit status, the report and the brief file, the
latter two also with every real at full precision (<<value>>). The text
around the numbers and every integer must be identical; a real printed with
p decimals may differ from the full value by half a unit of its last place
plus 2e-6 (single-precision sums may round the other way); a NaN must be a
NaN. Usage: run_cases.py CONSOLE CASES_DIR [CASE ...]
"""

import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

# A real as printf pads it to its field's width.
REAL = r" *([-+]?(?:nan|-?nan|inf|\d+(?:\.\d*)?(?:[eE][-+]?\d+)?|\.\d+))"
MARK = re.compile(r"<<(.*?)>>")


def compare_text(actual: str, raw: str, what: str) -> list:
    """Mismatches between an output and its full-precision form."""
    problems = []
    got = actual.splitlines()
    want = raw.splitlines()
    if len(got) != len(want):
        problems.append(f"{what}: {len(got)} lines, expected {len(want)}")
    for number, (line, pattern_line) in enumerate(zip(got, want), 1):
        pieces = MARK.split(pattern_line)
        texts, values = pieces[0::2], pieces[1::2]
        pattern = "".join(re.escape(t) + (REAL if i < len(values) else "") for i, t in enumerate(texts))
        match = re.fullmatch(pattern, line)
        if not match:
            problems.append(f"{what} line {number}: {line!r}, expected {pattern_line!r}")
            continue
        for printed, full in zip(match.groups(), values):
            expected = float(full)
            shown = float(printed)
            if math.isnan(expected) or math.isnan(shown):
                if not (math.isnan(expected) and math.isnan(shown)):
                    problems.append(f"{what} line {number}: {printed}, expected {full}")
                continue
            decimals = len(printed.split(".")[1]) if "." in printed and "e" not in printed.lower() else 0
            if abs(shown - expected) > 0.5 * 10 ** -decimals + 2e-6:
                problems.append(f"{what} line {number}: {printed}, expected {full}")
    return problems


def run_case(console: str, case: str) -> list:
    run_args = json.load(open(os.path.join(case, "args.json")))
    expected = os.path.join(case, "expected")
    with tempfile.TemporaryDirectory() as work:
        for name in os.listdir(case):
            source = os.path.join(case, name)
            if os.path.isfile(source) and name != "args.json":
                shutil.copy(source, work)
        if os.path.exists(os.path.join(work, "brief-before.txt")):
            shutil.copy(os.path.join(work, "brief-before.txt"), os.path.join(work, "brief.txt"))
        run = subprocess.run([console] + run_args["args"], cwd=work, capture_output=True, timeout=300)
        want_exit = int(open(os.path.join(expected, "exit")).read())
        if run.returncode != want_exit:
            return [f"exit {run.returncode}, expected {want_exit}; stderr: {run.stderr.decode(errors='replace')}"]
        if want_exit != 0:
            return []
        problems = []
        if os.path.exists(os.path.join(expected, "report-raw.txt")):
            if run_args.get("report_on_stdout"):
                report = run.stdout.decode()
            else:
                args = run_args["args"]
                name = args[args.index("--report") + 1] if "--report" in args else args[args.index("-r") + 1]
                report = open(os.path.join(work, name), newline="").read()
            problems += compare_text(report, open(os.path.join(expected, "report-raw.txt")).read(), "report")
        if run_args.get("brief") and os.path.exists(os.path.join(expected, "brief-raw.txt")):
            # The raw form holds the lines the run wrote; those before it
            # were in the file already and must be kept as they were.
            brief = open(os.path.join(work, "brief.txt"), newline="").read().splitlines()
            printed = open(os.path.join(expected, "brief.txt"), newline="").read().splitlines()
            raw = open(os.path.join(expected, "brief-raw.txt")).read().splitlines()
            kept = len(printed) - len(raw)
            if len(brief) != len(printed):
                problems.append(f"brief: {len(brief)} lines, expected {len(printed)}")
            elif brief[:kept] != printed[:kept]:
                problems.append(f"brief: the lines before the run's are {brief[:kept]!r}, expected {printed[:kept]!r}")
            else:
                problems += compare_text("\n".join(brief[kept:]), "\n".join(raw), "brief")
        return problems


def main() -> int:
    console, cases_dir = os.path.abspath(sys.argv[1]), sys.argv[2]
    names = sys.argv[3:] or sorted(n for n in os.listdir(cases_dir) if n.startswith("case_"))
    failed = 0
    for name in names:
        problems = run_case(console, os.path.join(cases_dir, name))
        if problems:
            failed += 1
            print(f"FAIL {name}")
            for problem in problems[:5]:
                print(f"  {problem}")
    print(f"{len(names) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
