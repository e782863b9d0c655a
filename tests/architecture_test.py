#!/usr/bin/env python3
"""ARCHITECTURE.md names every unit under src/ (a .h/.cpp pair or a lone
file, by its base name) in the folder's list of its Units section, and names
no unit that is gone. Usage: architecture_test.py REPOSITORY_ROOT"""

import pathlib
import re
import sys


def units_on_disk(root: pathlib.Path) -> set:
    return {(str(p.parent.relative_to(root)), p.stem)
            for p in (root / "src").rglob("*") if p.suffix in (".h", ".cpp")}


def units_in_map(text: str) -> set:
    named, folder = set(), None
    for line in text.splitlines():
        heading = re.match(r"### `(src/[^`]*?)/?`", line)
        if heading:
            folder = heading.group(1)
        elif line.startswith("#"):
            folder = None
        elif folder:
            item = re.match(r"- `([^`]+)`:", line)
            if item:
                named.add((folder, item.group(1)))
    return named


def main() -> int:
    root = pathlib.Path(sys.argv[1]).resolve()
    on_disk = units_on_disk(root)
    named = units_in_map((root / "ARCHITECTURE.md").read_text(encoding="utf-8"))
    failed = False
    for folder, unit in sorted(on_disk - named):
        print(f"ARCHITECTURE.md: unit {folder}/{unit} is not named under ### `{folder}/`")
        failed = True
    for folder, unit in sorted(named - on_disk):
        print(f"ARCHITECTURE.md: {folder}/{unit} is named but no such .h or .cpp exists")
        failed = True
    if not failed:
        print(f"{len(on_disk)} units under src/, each named in ARCHITECTURE.md")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
