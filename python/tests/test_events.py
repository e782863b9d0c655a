"""The per-frame events and track summaries: the console's files, as arrays
and DataFrames, adding up to the totals."""

import csv
import subprocess

import numpy as np
import pytest

import orvo
from conftest import GT_FOLDER, TRACKERS_FOLDER

GT = GT_FOLDER / "MOT17-train/REF11-01/gt/gt.txt"
TRACKER = TRACKERS_FOLDER / "MOT17-train/fair/data/REF11-01.txt"


def test_the_events_are_the_consoles_and_add_up_to_the_totals(console, tmp_path):
    r = orvo.evaluate(GT, TRACKER, metrics="clear", events=True)
    events_file, tracks_file = tmp_path / "events.csv", tmp_path / "tracks.csv"
    subprocess.run([console, "--metrics", "clear", "--events", str(events_file), "--tracks", str(tracks_file),
                    str(GT), str(TRACKER)], check=True, capture_output=True)

    with open(events_file, newline="") as f:
        rows = list(csv.DictReader(f))
    e = r.events
    assert len(e) == len(rows)
    for row, got in zip(rows[::97], e[::97]):
        assert int(row["frame"]) == got["frame"] and row["event"] == got["event"]
        assert row["gt_id"] == (str(got["gt_id"]) if got["has_gt"] else "")
        assert row["tracker_id"] == (str(got["tracker_id"]) if got["has_tracker"] else "")
        assert row["reason"] == got["reason"]
        if row["iou"]:
            assert float(row["iou"]) == got["iou"]
    kinds = dict(zip(*np.unique(e["event"], return_counts=True)))
    assert kinds["MATCH"] + kinds["SWITCH"] == r.clear.CLR_TP
    assert kinds["MISS"] == r.clear.CLR_FN and kinds["FP"] == r.clear.CLR_FP
    assert kinds["SWITCH"] == r.clear.IDSW
    assert int(e["fragment"].sum()) == r.clear.Frag

    with open(tracks_file, newline="") as f:
        tracks = list(csv.DictReader(f))
    t = r.tracks
    assert len(t) == len(tracks)
    first = tracks[0]
    assert (t[0]["side"], str(t[0]["id"]), t[0]["class"], t[0]["matched_ids"]) == (
        first["side"], first["id"], first["class"], first["matched_ids"])
    assert (t["side"] == "gt").sum() == r.clear.MT + r.clear.PT + r.clear.ML


def test_frames_accumulator_and_what_is_not_computed():
    gt = np.array([[1, 1, 10, 10, 20, 20, 1, 1, 1], [2, 1, 10, 10, 20, 20, 1, 1, 1]], dtype=float)
    tracker = np.array([[1, 7, 11, 10, 20, 20, 1, -1, -1], [3, 8, 50, 50, 20, 20, 1, -1, -1]], dtype=float)
    r = orvo.evaluate(gt, tracker, preproc="none", events=True)
    frame = r.events_frame()
    assert list(frame["event"]) == ["MATCH", "MISS", "FP"]
    assert frame["tracker_id"].isna().tolist() == [False, True, False]
    assert frame["gt_id"].isna().tolist() == [False, False, True]
    assert r.tracks_frame().loc[0, "identity_partner"] == 7

    acc = orvo.Accumulator()
    acc.update([1], [[10, 10, 20, 20]], [7], [[11, 10, 20, 20]])
    acc.update([1], [[10, 10, 20, 20]], [], np.zeros((0, 4)))
    assert list(acc.result(events=True).events["event"]) == ["MATCH", "MISS"]

    plain = orvo.evaluate(gt, tracker, preproc="none")
    with pytest.raises(orvo.OrvoError, match="events=True"):
        plain.events
