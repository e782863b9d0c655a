"""orvo.evaluate_seed gives the console's seed evaluation."""

import json
import subprocess

import numpy as np
import pytest

import orvo
from conftest import ROOT


def test_the_brief_line_and_frames_as_the_console(console, tmp_path):
    sample = ROOT / "data/sample"
    out = tmp_path / "seed.json"
    subprocess.run([console, "-c", "0.5", "--json", str(out), "-r", str(tmp_path / "report.txt"),
                    str(sample / "gt.txt"), str(sample / "tracker.txt")], check=True, capture_output=True)
    expected = json.loads(out.read_text())["seed"]
    s = orvo.evaluate_seed(sample / "gt.txt", sample / "tracker.txt", coverage=0.5)
    for name, value in s.brief.items():
        assert np.float32(value) == np.float32(expected[name]), name
    assert s.coverage == pytest.approx(0.5) and len(s.frames["frame"]) == expected["frames"]
    # The frames' counts add up to the totals; the objects are the GT's ten.
    for name in ("FN", "FP", "MT", "MO", "FIT", "FIO"):
        assert s.frames[name].sum() == s.brief[name], name
    # Each object's F-measure, in the report's order.
    report = (tmp_path / "report.txt").read_text()
    lines = [line for line in report.splitlines() if line.startswith("---  F-measure (")]
    assert [f"---  F-measure ({i:3d}): {f:.6f}" for i, f in zip(s.objects["id"], s.objects["fmeasure"])] == lines
    assert sorted(s.objects["id"].tolist()) == list(range(1, 11))
    frames = s.frames_to_pandas()
    assert frames.index.name == "frame" and list(frames.columns)[:2] == ["gt", "FP"]


def test_errors_name_the_file(tmp_path):
    with pytest.raises(orvo.OrvoError, match='Ground Truth file "/nonexistent": cannot be opened'):
        orvo.evaluate_seed("/nonexistent", ROOT / "data/sample/tracker.txt")
    empty = tmp_path / "empty.txt"
    empty.write_text("")
    with pytest.raises(orvo.OrvoError, match="has no frames to evaluate"):
        orvo.evaluate_seed(empty, ROOT / "data/sample/tracker.txt")
    with pytest.raises(orvo.OrvoError, match="types"):
        orvo.evaluate_seed(ROOT / "data/sample/gt.txt", ROOT / "data/sample/tracker.txt", types=[])
