"""Shared fixtures: the reference benchmark with the reference evaluator's
files, and the console built beside the package."""

import csv
import os
import pathlib

import pytest

ROOT = pathlib.Path(__file__).resolve().parents[2]
REFERENCE = pathlib.Path(os.environ.get("ORVO_REFERENCE", ROOT / "tests/metrics/data/mot17-synthetic"))
GT_FOLDER = REFERENCE / "gt/mot_challenge"
TRACKERS_FOLDER = REFERENCE / "trackers/mot_challenge"
SEQUENCES = ["REF11-01", "REF11-02", "REF11-03", "REF11-04"]
TRACKERS = ["fair", "good", "poor"]
ALL_FAMILIES = ("hota", "clear", "identity", "vace", "count")

# (results folder, preprocessing, families): the reference's runs.
MODES = [
    ("results/mot17", "mot17", ("hota", "clear", "identity", "count")),
    ("results/plain", "none", ("hota", "clear", "identity", "count")),
    ("results-with-vace/mot17", "mot17", ALL_FAMILIES),
    ("results-with-vace/plain", "none", ALL_FAMILIES),
]


def reference_rows(mode: str, tracker: str):
    """The reference's detailed CSV: {seq: {column: text}}."""
    with open(REFERENCE / mode / tracker / "pedestrian_detailed.csv", newline="") as f:
        rows = list(csv.reader(f))
    header = rows[0]
    return {row[0]: dict(zip(header[1:], row[1:])) for row in rows[1:]}


def assert_same_values(values: dict, expected: dict, where: str) -> None:
    """Every column as the reference writes it: the same number, integers as
    integers and reals as reals."""
    assert list(values) == list(expected), where
    for column, text in expected.items():
        got = values[column]
        if "." in text or "e" in text or "n" in text:
            assert isinstance(got, float), f"{where} {column}: {got!r} is not a real"
            assert repr(got) == text, f"{where} {column}: {got!r} != {text}"
        else:
            assert isinstance(got, int) and got == int(text), f"{where} {column}: {got!r} != {text}"


@pytest.fixture(scope="session")
def console() -> str:
    path = os.environ.get("ORVO_CONSOLE", str(ROOT / "build/src/console/orvo-console"))
    if not os.path.exists(path):
        pytest.skip("orvo-console is not built")
    return path
