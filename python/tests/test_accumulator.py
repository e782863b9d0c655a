"""orvo.Accumulator fed frame by frame gives what orvo.evaluate gives on the
same boxes."""

import numpy as np
import pytest

import orvo
from conftest import GT_FOLDER, TRACKERS_FOLDER

FAMILIES = ("hota", "clear", "identity", "vace", "count")


def frames_of(rows, length):
    for f in range(1, length + 1):
        part = rows[rows[:, 0] == f]
        yield part[:, 1], part[:, 2:6]


@pytest.mark.parametrize("box_format", ["xywh", "xyxy"])
def test_frame_by_frame_equals_evaluate(box_format):
    gt = orvo.read_mot(GT_FOLDER / "MOT17-train/REF11-03/gt/gt.txt")
    tracker = orvo.read_mot(TRACKERS_FOLDER / "MOT17-train/fair/data/REF11-03.txt")
    # As a tracking loop has them: considered pedestrians only.
    gt = gt[(gt[:, 6] != 0) & (gt[:, 7] == 1)]
    length = int(max(gt[:, 0].max(), tracker[:, 0].max())) + 3  # empty frames at the end count
    acc = orvo.Accumulator(metrics=FAMILIES, box_format=box_format)
    for (gi, gb), (ti, tb) in zip(frames_of(gt, length), frames_of(tracker, length)):
        if box_format == "xyxy":
            gb = np.column_stack([gb[:, :2], gb[:, :2] + gb[:, 2:]])
            tb = np.column_stack([tb[:, :2], tb[:, :2] + tb[:, 2:]])
        acc.update(gi, gb, ti, tb)
    assert acc.frames == length
    expected = orvo.evaluate(gt[:, :6], tracker[:, :6], metrics=FAMILIES, preproc="none", seq_length=length)
    got = acc.result().values()
    for column, value in expected.values().items():
        assert got[column] == pytest.approx(value, rel=1e-12, abs=1e-12) if box_format == "xyxy" \
            else got[column] == value, column


def test_a_refused_frame_adds_nothing():
    acc = orvo.Accumulator(metrics="clear")
    acc.update([1], [[0, 0, 10, 10]], [7], [[0, 0, 10, 10]])
    for bad in ([[0, 0, np.inf, 10]], [[0, 0, 10]], [[0, 0, 10, 10], [1, 1, 2, 2]]):
        with pytest.raises(orvo.OrvoError):
            acc.update([1], [[0, 0, 10, 10]], [7], bad)
    with pytest.raises(orvo.OrvoError, match="IDs, ID 0"):
        acc.update([1.5], [[0, 0, 10, 10]], [], [])
    with pytest.raises(orvo.OrvoError, match="box_format"):
        acc.update([], [], [], [], box_format="cxcywh")
    acc.update([], [], [], [], frame=4)
    r = acc.result()
    assert acc.frames == 4
    assert (r.clear.CLR_TP, r.clear.CLR_FP, r.clear.CLR_Frames) == (1, 0, 4)
