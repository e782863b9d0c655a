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


def test_result_on_one_thread_while_another_updates():
    # result() evaluates without the GIL: updates going on meanwhile must
    # neither corrupt it nor change what it was given. Each result is that of
    # the frames updated when it was asked for, as a sequential run gives it.
    import threading

    rng = np.random.default_rng(38)
    length, per_frame = 300, 24
    frames = []
    for _ in range(length):
        boxes = rng.uniform(0, 500, (per_frame, 4))
        boxes[:, 2:] = rng.uniform(20, 60, (per_frame, 2))
        moved = boxes + rng.normal(0, 3, boxes.shape)
        frames.append((np.arange(per_frame, dtype=float), boxes, np.arange(per_frame, dtype=float) + 100, moved))
    acc = orvo.Accumulator(metrics=("clear", "identity", "count"))
    started, done = threading.Event(), threading.Event()
    results, failures = [], []

    def ask():
        started.set()
        try:
            while not done.is_set():
                results.append(acc.result().values())
        except Exception as e:  # pragma: no cover - what the test reports
            failures.append(e)

    acc.update(*frames[0])  # an accumulator without boxes has no result
    asker = threading.Thread(target=ask)
    asker.start()
    started.wait()
    for frame in frames[1:]:
        acc.update(*frame)
    done.set()
    asker.join()
    assert not failures
    results.append(acc.result().values())
    expected = {}
    for got in results:
        count = got["CLR_Frames"]
        if count not in expected:
            sequential = orvo.Accumulator(metrics=("clear", "identity", "count"))
            for frame in frames[:count]:
                sequential.update(*frame)
            expected[count] = sequential.result().values()
        assert got == expected[count], count
    assert results[-1]["CLR_Frames"] == length
