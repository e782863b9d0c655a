"""Instance masks in the package: read_mots, evaluate and evaluate_benchmark
on MOTS Challenge and KITTI MOTS with every column of the reference's files,
masks given as arrays of rows and run-length texts, and the compat layer's
MOTSChallenge and KittiMOTS driven as a script drives them."""

import csv
import shutil

import numpy as np
import pytest

import orvo
import orvo.compat.trackeval as trackeval
from conftest import ROOT, assert_same_values

DATA = ROOT / "tests/metrics/data"
MOTS = DATA / "mots-synthetic"
MOTS_GT = MOTS / "gt/mot_challenge"
MOTS_TRACKERS = MOTS / "trackers/mot_challenge"
MOTS_LENGTHS = {"SYN11-01": 60, "SYN11-02": 80, "SYN11-03": 100, "SYN11-04": 120}
KITTI_MOTS = DATA / "kitti-mots-synthetic"
KITTI_MOTS_GT = KITTI_MOTS / "gt/kitti/kitti_mots_val"
KITTI_MOTS_TRACKERS = KITTI_MOTS / "trackers/kitti/kitti_mots_val"
KITTI_MOTS_LENGTHS = {"0000": 60, "0001": 80, "0002": 100, "0003": 120}
TRACKERS = ["fair", "good", "poor"]


def reference(root, tracker, cls):
    with open(root / "results" / tracker / f"{cls}_detailed.csv", newline="") as f:
        rows = list(csv.reader(f))
    return {row[0]: dict(zip(rows[0][1:], row[1:])) for row in rows[1:]}


def test_read_mots_gives_rows_and_the_files_texts(tmp_path):
    path = MOTS_GT / "MOTS-train/SYN11-01/gt/gt.txt"
    masks = orvo.read_mots(path)
    lines = path.read_text().split("\n")
    assert masks.rows.shape == (len([line for line in lines if line]), 5) and masks.rows.dtype == np.int64
    first = lines[0].split(" ")
    assert list(masks.rows[0]) == [int(v) for v in first[:5]]
    assert masks.rles[0] == first[5] and len(masks.rles) == len(masks.rows)
    broken = tmp_path / "t.txt"
    broken.write_text(lines[0] + "\n1 2002 2 480 640 R45d0\n")
    with pytest.raises(orvo.OrvoError, match=r't.txt": line 2: the run-length mask covers 155 pixels, but the '
                                             r"image's 480 x 640 has 307200"):
        orvo.read_mots(broken)


@pytest.mark.parametrize("tracker", TRACKERS)
def test_evaluate_gives_every_row_of_every_class(tracker):
    for seq, length in MOTS_LENGTHS.items():
        r = orvo.evaluate(MOTS_GT / f"MOTS-train/{seq}/gt/gt.txt", MOTS_TRACKERS / f"MOTS-train/{tracker}/data/{seq}.txt",
                          dataset="mots", seq_length=length)
        assert list(r) == ["pedestrian"]
        assert_same_values(r["pedestrian"].values(), reference(MOTS, tracker, "pedestrian")[seq], f"{tracker} {seq}")
    for seq, length in KITTI_MOTS_LENGTHS.items():
        gt, e = KITTI_MOTS_GT / f"label_02/{seq}.txt", KITTI_MOTS_TRACKERS / f"{tracker}/data/{seq}.txt"
        from_files = orvo.evaluate(gt, e, dataset="kitti-mots", seq_length=length)
        # The same masks as arrays of rows and texts.
        from_arrays = orvo.evaluate(orvo.read_mots(gt), tuple(orvo.read_mots(e)), dataset="kitti-mots",
                                    seq_length=length)
        assert list(from_files) == ["car", "pedestrian"]
        for cls in from_files:
            assert_same_values(from_files[cls].values(), reference(KITTI_MOTS, tracker, cls)[seq],
                               f"{tracker} {seq} {cls}")
            assert from_arrays[cls].values() == from_files[cls].values()


def test_masks_that_overlap_are_refused_with_their_place():
    gt = orvo.read_mots(MOTS_GT / "MOTS-train/SYN11-02/gt/gt.txt")
    tracker = orvo.read_mots(MOTS / "error_cases/overlapping_tracker_masks/trackers/mot_challenge/MOTS-train/overlap/"
                                    "data/SYN11-02.txt")
    with pytest.raises(orvo.OrvoError, match=r'"tracker array": frame 41: the masks of line \d+ \(ID \d+\) and line '
                                             r"\d+ \(ID \d+\) share \d+ pixels"):
        orvo.evaluate(gt, tracker, dataset="mots", seq_length=80)
    with pytest.raises(orvo.OrvoError, match="tracker: 2 rows but 1 run-length masks"):
        orvo.evaluate(gt, (tracker.rows[:2], tracker.rles[:1]), dataset="mots")


@pytest.mark.parametrize("dataset,gt,trackers,root,classes", [
    ("mots", MOTS_GT, MOTS_TRACKERS, MOTS, ["pedestrian"]),
    ("kitti-mots", KITTI_MOTS_GT, KITTI_MOTS_TRACKERS, KITTI_MOTS, ["car", "pedestrian"]),
])
def test_evaluate_benchmark_writes_the_reference_files(dataset, gt, trackers, root, classes, tmp_path):
    b = orvo.evaluate_benchmark(gt, trackers, dataset=dataset, jobs=2)
    assert b.trackers == TRACKERS and not b.errors
    b.write(tmp_path)
    for tracker in TRACKERS:
        for cls in classes:
            for name in (f"{cls}_detailed.csv", f"{cls}_summary.txt"):
                assert (tmp_path / tracker / name).read_bytes() == (root / "results" / tracker / name).read_bytes()


def test_a_script_evaluates_mots_and_kitti_mots_as_with_the_reference(tmp_path):
    shutil.copytree(MOTS / "trackers", tmp_path / "mots")
    eval_config = trackeval.Evaluator.get_default_eval_config()
    eval_config.update({"PRINT_CONFIG": False, "LOG_ON_ERROR": None, "PRINT_RESULTS": False})
    mots_config = trackeval.datasets.MOTSChallenge.get_default_dataset_config()
    mots_config.update({"GT_FOLDER": str(MOTS_GT), "TRACKERS_FOLDER": str(tmp_path / "mots/mot_challenge"),
                        "PRINT_CONFIG": False})
    kitti_config = trackeval.datasets.KittiMOTS.get_default_dataset_config()
    kitti_config.update({"GT_FOLDER": str(KITTI_MOTS_GT), "TRACKERS_FOLDER": str(KITTI_MOTS_TRACKERS),
                         "OUTPUT_FOLDER": str(tmp_path / "kitti"), "PRINT_CONFIG": False})
    metrics_config = {"METRICS": ["HOTA", "CLEAR", "Identity"], "THRESHOLD": 0.5}
    evaluator = trackeval.Evaluator(eval_config)
    datasets = [trackeval.datasets.MOTSChallenge(mots_config), trackeval.datasets.KittiMOTS(kitti_config)]
    metrics = [m(metrics_config) for m in (trackeval.metrics.HOTA, trackeval.metrics.CLEAR, trackeval.metrics.Identity)]
    res, msg = evaluator.evaluate(datasets, metrics)
    assert msg == {"MOTSChallenge": {t: "Success" for t in TRACKERS}, "KittiMOTS": {t: "Success" for t in TRACKERS}}
    for tracker in TRACKERS:
        for name in ("pedestrian_detailed.csv", "pedestrian_summary.txt"):
            got = tmp_path / "mots/mot_challenge/MOTS-train" / tracker / name
            assert got.read_bytes() == (MOTS / "results" / tracker / name).read_bytes()
        for cls in ("car", "pedestrian"):
            for name in (f"{cls}_detailed.csv", f"{cls}_summary.txt"):
                got = tmp_path / "kitti" / tracker / name
                assert got.read_bytes() == (KITTI_MOTS / "results" / tracker / name).read_bytes()
    hota = res["KittiMOTS"]["good"]["COMBINED_SEQ"]["car"]["HOTA"]["HOTA"]
    assert np.mean(hota) == pytest.approx(float(reference(KITTI_MOTS, "good", "car")["COMBINED"]["HOTA___AUC"]))
