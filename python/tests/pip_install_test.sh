#!/usr/bin/env bash
# The package installs from the source tree with the one pip command of
# README.md into a fresh virtual environment of Debian's interpreter, and the
# installed package gives the console's HOTA on the sample.
# Usage: pip_install_test.sh PYTHON SOURCE_DIR ORVO_CONSOLE
set -euo pipefail
python=$1
source=$(cd "$2" && pwd)
console=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$python" -m venv --system-site-packages "$work/venv"
(cd "$source" && "$work/venv/bin/python3" -m pip install --no-build-isolation --no-index . >"$work/pip.log" 2>&1) ||
  { tail -40 "$work/pip.log"; exit 1; }
"$console" --metrics hota --preproc none --json "$work/sample.json" "$source/data/sample/gt.txt" \
  "$source/data/sample/tracker.txt" >/dev/null
cd "$work"  # away from the source tree: the installed package is imported
"$work/venv/bin/python3" - "$source" "$work/sample.json" <<'PY'
import importlib.metadata, json, sys
import orvo
source, expected = sys.argv[1], json.load(open(sys.argv[2]))["standard"]["HOTA___AUC"]
got = orvo.evaluate(f"{source}/data/sample/gt.txt", f"{source}/data/sample/tracker.txt", preproc="none").hota.HOTA
assert orvo.__file__.startswith(sys.prefix), orvo.__file__
assert got == expected, (got, expected)
assert importlib.metadata.version("orvo") == orvo.__version__, (importlib.metadata.version("orvo"), orvo.__version__)
import orvo.compat.motmetrics as mm  # every subpackage is installed
assert mm.__file__.startswith(sys.prefix), mm.__file__
print(f"1 passed, 0 failed: installed orvo {orvo.__version__} gives HOTA {got}, the console's value")
PY
