"""KITTI and BDD100K in the package: the readers, per-class results of
evaluate and evaluate_benchmark with every column of the reference's files,
the combined classes, the compat layer's Kitti2DBox and BDD100K driven as a
script drives them, and MOTChallenge files in a flat layout."""

import csv
import pickle
import shutil
import subprocess

import numpy as np
import pytest

import orvo
import orvo.compat.trackeval as trackeval
from conftest import ROOT, assert_same_values

DATA = ROOT / "tests/metrics/data"
KITTI = DATA / "kitti-synthetic"
KITTI_GT = KITTI / "gt/kitti/kitti_2d_box_train"
KITTI_TRACKERS = KITTI / "trackers/kitti/kitti_2d_box_train"
KITTI_LENGTHS = {"0000": 120, "0001": 140, "0002": 160, "0003": 180}
BDD = DATA / "bdd100k-synthetic"
BDD_GT = BDD / "gt/bdd100k/bdd100k_val"
BDD_TRACKERS = BDD / "trackers/bdd100k/bdd100k_val"
BDD_VIDEOS = ["0a963b96-7fad03d5", "5bf0fa32-a93a6b80", "bef43ad0-c2d24198"]
BDD_CLASSES = ["pedestrian", "rider", "car", "bus", "truck", "train", "motorcycle", "bicycle"]
BDD_COMBINED = ["cls_comb_cls_av", "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"]
TRACKERS = ["fair", "good", "poor"]


def reference(root, tracker, cls):
    with open(root / "results" / tracker / f"{cls}_detailed.csv", newline="") as f:
        rows = list(csv.reader(f))
    return {row[0]: dict(zip(rows[0][1:], row[1:])) for row in rows[1:]}


def test_readers_give_the_boxes_and_name_what_is_wrong(tmp_path):
    boxes = orvo.read_kitti(KITTI_GT / "label_02/0000.txt")
    assert boxes.shape[1] == len(orvo.DATASET_COLUMNS) == 11
    assert orvo.dataset_types("kitti")[int(boxes[1, 2])] == "Van"
    assert boxes[1, 3] == 425.944766 and boxes[1, 9] == 2  # x1 and occlusion of the second row
    with pytest.warns(UserWarning, match="rows of a negative id skipped"):
        orvo.read_kitti(KITTI_TRACKERS / "fair/data/0000.txt")
    labels = orvo.read_bdd100k(BDD_GT / "0a963b96-7fad03d5.json")
    assert orvo.dataset_types("bdd100k")[int(labels[0, 2])] == "other person"
    assert labels[1, 10] == 1.0  # the crowd box
    broken = tmp_path / "v.json"
    broken.write_text('[{"index": 0, "labels": [{"id": "1", "category": "lorry"}]}]')
    with pytest.raises(orvo.OrvoError, match=r'v.json": frame 1 of the list \(index 0\), label 1: the category "lorry"'):
        orvo.read_bdd100k(broken)
    assert orvo.dataset_classes("kitti") == ["car", "pedestrian"]


@pytest.mark.parametrize("tracker", TRACKERS)
def test_evaluate_gives_every_row_of_every_class(tracker):
    for seq, length in KITTI_LENGTHS.items():
        r = orvo.evaluate(KITTI_GT / f"label_02/{seq}.txt", KITTI_TRACKERS / f"{tracker}/data/{seq}.txt",
                          dataset="kitti", seq_length=length)
        assert list(r) == ["car", "pedestrian"]
        for cls in r:
            assert_same_values(r[cls].values(), reference(KITTI, tracker, cls)[seq], f"{tracker} {seq} {cls}")
    for video in BDD_VIDEOS:
        r = orvo.evaluate(BDD_GT / f"{video}.json", BDD_TRACKERS / f"{tracker}/data/{video}.json", dataset="bdd100k")
        assert list(r) == BDD_CLASSES + BDD_COMBINED
        for cls in BDD_CLASSES:
            assert_same_values(r[cls].values(), reference(BDD, tracker, cls)[video], f"{tracker} {video} {cls}")


def console_blocks(path):
    """The console's CSV of one sequence: {class: {row name: {column: text}}}."""
    blocks, name, header = {}, None, None
    with open(path, newline="") as f:
        for row in csv.reader(f):
            if len(row) == 2 and row[0] == "class":
                name, header = row[1], None
            elif row and header is None:
                header = row
            elif row:
                blocks.setdefault(name, {})[row[0]] = dict(zip(header[1:], row[1:]))
    return blocks


@pytest.mark.parametrize("tracker", TRACKERS)
def test_combined_classes_of_a_sequence_are_the_consoles(tracker, console, tmp_path):
    # Python and the console (and the window, whose tests compare it with the
    # console) make the combined classes by one rule: each class's sequence
    # combined before the classes are.
    for video in BDD_VIDEOS:
        gt, e = BDD_GT / f"{video}.json", BDD_TRACKERS / f"{tracker}/data/{video}.json"
        out = tmp_path / f"{video}.csv"
        subprocess.run([console, "--dataset", "bdd100k", "--metrics", "hota,clear,identity,count", "--csv", str(out),
                        str(gt), str(e)],
                       check=True, capture_output=True)
        blocks = console_blocks(out)
        r = orvo.evaluate(gt, e, dataset="bdd100k")
        for cls in BDD_COMBINED:
            assert_same_values(r[cls].values(), blocks[cls]["COMBINED"], f"{tracker} {video} {cls}")


def test_arrays_and_classes():
    gt = orvo.read_kitti(KITTI_GT / "label_02/0002.txt")
    tracker = orvo.read_kitti(KITTI_TRACKERS / "good/data/0002.txt")
    from_files = orvo.evaluate(KITTI_GT / "label_02/0002.txt", KITTI_TRACKERS / "good/data/0002.txt",
                               dataset="kitti", seq_length=160, classes=["Pedestrian"])
    assert list(from_files) == ["pedestrian"]
    from_arrays = orvo.evaluate(gt, tracker, dataset="kitti", seq_length=160, classes="pedestrian")
    assert from_arrays["pedestrian"].values() == from_files["pedestrian"].values()
    with pytest.raises(orvo.OrvoError, match='class "cyclist" is not evaluated on KITTI'):
        orvo.evaluate(gt, tracker, dataset="kitti", classes=["cyclist"])
    with pytest.raises(orvo.OrvoError, match="Ground Truth array\": frame 100 is outside the sequence.s frames 0 to 99"):
        orvo.evaluate(gt, tracker, dataset="kitti", seq_length=100)


@pytest.mark.parametrize("dataset,gt,trackers,root,classes", [
    ("kitti", KITTI_GT, KITTI_TRACKERS, KITTI, ["car", "pedestrian"]),
    ("bdd100k", BDD_GT, BDD_TRACKERS, BDD, BDD_CLASSES + BDD_COMBINED),
])
def test_evaluate_benchmark_writes_the_reference_files(dataset, gt, trackers, root, classes, tmp_path):
    b = orvo.evaluate_benchmark(gt, trackers, dataset=dataset, jobs=2)
    assert b.trackers == TRACKERS and not b.errors
    written = b.write(tmp_path)
    assert len(written) == len(TRACKERS) * len(classes) * 2
    for tracker in TRACKERS:
        for cls in classes:
            for name in (f"{cls}_detailed.csv", f"{cls}_summary.txt"):
                assert (tmp_path / tracker / name).read_bytes() == (root / "results" / tracker / name).read_bytes()
            assert_same_values(b[tracker]["COMBINED"][cls].values(), reference(root, tracker, cls)["COMBINED"],
                               f"{tracker} {cls}")
    table = b.to_pandas()
    assert list(table.index.names) == ["tracker", "class", "seq"]
    assert table.loc[("good", classes[0], "COMBINED"), "HOTA___AUC"] == b["good"]["COMBINED"][classes[0]].hota.HOTA
    # Per-sequence results pickle and combine exactly, whatever their order.
    parts = [pickle.loads(pickle.dumps(b["good"][seq])) for seq in reversed(b.sequences)]
    assert orvo.combine(parts) == b["good"]["COMBINED"]


def test_a_script_evaluates_kitti_and_bdd100k_as_with_the_reference(tmp_path, capsys):
    shutil.copytree(KITTI / "trackers", tmp_path / "kitti")
    eval_config = trackeval.Evaluator.get_default_eval_config()
    eval_config.update({"PRINT_CONFIG": False, "LOG_ON_ERROR": None})
    kitti_config = trackeval.datasets.Kitti2DBox.get_default_dataset_config()
    kitti_config.update({"GT_FOLDER": str(KITTI_GT), "TRACKERS_FOLDER": str(tmp_path / "kitti/kitti/kitti_2d_box_train"),
                         "PRINT_CONFIG": False})
    bdd_config = trackeval.datasets.BDD100K.get_default_dataset_config()
    bdd_config.update({"GT_FOLDER": str(BDD_GT), "TRACKERS_FOLDER": str(BDD_TRACKERS),
                       "OUTPUT_FOLDER": str(tmp_path / "bdd"), "PRINT_CONFIG": False})
    metrics_config = {"METRICS": ["HOTA", "CLEAR", "Identity"], "THRESHOLD": 0.5}
    evaluator = trackeval.Evaluator(eval_config)
    datasets = [trackeval.datasets.Kitti2DBox(kitti_config), trackeval.datasets.BDD100K(bdd_config)]
    metrics = [m(metrics_config) for m in (trackeval.metrics.HOTA, trackeval.metrics.CLEAR, trackeval.metrics.Identity)]
    res, msg = evaluator.evaluate(datasets, metrics)
    assert msg == {"Kitti2DBox": {t: "Success" for t in TRACKERS}, "BDD100K": {t: "Success" for t in TRACKERS}}
    for tracker in TRACKERS:
        for cls in ("car", "pedestrian"):
            for name in (f"{cls}_detailed.csv", f"{cls}_summary.txt"):
                got = tmp_path / "kitti/kitti/kitti_2d_box_train" / tracker / name
                assert got.read_bytes() == (KITTI / "results" / tracker / name).read_bytes()
        for cls in BDD_CLASSES + BDD_COMBINED:
            for name in (f"{cls}_detailed.csv", f"{cls}_summary.txt"):
                assert (tmp_path / "bdd" / tracker / name).read_bytes() == (BDD / "results" / tracker / name).read_bytes()
    combined = res["BDD100K"]["good"]["COMBINED_SEQ"]
    assert list(combined) == BDD_CLASSES + BDD_COMBINED
    assert set(res["BDD100K"]["good"]) == set(BDD_VIDEOS) | {"COMBINED_SEQ"}
    row = reference(BDD, "good", "cls_comb_cls_av")["COMBINED"]
    assert combined["cls_comb_cls_av"]["CLEAR"]["MOTA"] == float(row["MOTA"])
    assert isinstance(combined["HUMAN"]["HOTA"]["HOTA"], np.ndarray)
    printed = capsys.readouterr().out
    assert "Evaluating 3 tracker(s) on 4 sequence(s) for 2 class(es) on Kitti2DBox dataset" in printed
    assert ("%-35s" % "HOTA: good-cls_comb_det_av") in printed
    assert ("%-35s" % "CLEAR: poor-car") in printed
    with pytest.raises(trackeval.utils.TrackEvalException, match=r"Only classes \[car, pedestrian\] are valid"):
        trackeval.datasets.Kitti2DBox(dict(kitti_config, CLASSES_TO_EVAL=["Cyclist"]))


def test_only_the_combined_classes_are_printed_when_asked(capsys):
    config = trackeval.datasets.BDD100K.get_default_dataset_config()
    config.update({"GT_FOLDER": str(BDD_GT), "TRACKERS_FOLDER": str(BDD_TRACKERS), "TRACKERS_TO_EVAL": ["good"],
                   "PRINT_CONFIG": False})
    evaluator = trackeval.Evaluator({"PRINT_CONFIG": False, "PRINT_ONLY_COMBINED": True, "OUTPUT_SUMMARY": False,
                                     "OUTPUT_DETAILED": False, "LOG_ON_ERROR": None})
    evaluator.evaluate([trackeval.datasets.BDD100K(config)], [trackeval.metrics.HOTA()])
    printed = capsys.readouterr().out
    assert "HOTA: good-VEHICLE" in printed and "HOTA: good-car" not in printed
    assert BDD_VIDEOS[0] not in printed


def test_a_flat_motchallenge_layout_with_lengths(tmp_path):
    # As DanceTrack and SportsMOT are laid out: no split folder, the files in
    # the trackers' own folders, no seqinfo.ini.
    reference_root = DATA / "mot17-synthetic"
    lengths = {}
    for seq in ["REF11-01", "REF11-02", "REF11-03", "REF11-04"]:
        source = reference_root / "gt/mot_challenge/MOT17-train" / seq
        (tmp_path / "gt" / seq / "gt").mkdir(parents=True)
        shutil.copy(source / "gt/gt.txt", tmp_path / "gt" / seq / "gt/gt.txt")
        lengths[seq] = int(next(line for line in (source / "seqinfo.ini").read_text().splitlines()
                                if line.startswith("seqLength=")).split("=")[1])
        for tracker in TRACKERS:
            (tmp_path / "trackers" / tracker).mkdir(parents=True, exist_ok=True)
            shutil.copy(reference_root / "trackers/mot_challenge/MOT17-train" / tracker / "data" / f"{seq}.txt",
                        tmp_path / "trackers" / tracker / f"{seq}.txt")
    b = orvo.evaluate_benchmark(tmp_path / "gt", tmp_path / "trackers", skip_split_folder=True, tracker_sub_folder="",
                                seq_lengths=lengths)
    b.write(tmp_path / "out")
    for tracker in TRACKERS:
        for name in ("pedestrian_detailed.csv", "pedestrian_summary.txt"):
            assert (tmp_path / "out" / tracker / name).read_bytes() == \
                (reference_root / "results/mot17" / tracker / name).read_bytes()
    with pytest.raises(orvo.OrvoError, match="seqinfo.ini\": cannot be opened"):
        orvo.evaluate_benchmark(tmp_path / "gt", tmp_path / "trackers", skip_split_folder=True, tracker_sub_folder="",
                                seq_lengths=list(lengths))


def test_bdd100k_arrays_keep_the_frames_of_their_files(tmp_path):
    # Frames without labels count as the file's frames whether the file or
    # the array of read_bdd100k is evaluated; a length is refused, as the
    # Ground Truth lists its frames.
    box = '"box2d": {"x1": 10, "y1": 10, "x2": 60, "y2": 90}'
    gt = tmp_path / "gt.json"
    gt.write_text("[" + ", ".join(
        f'{{"index": {i}, "labels": [{{"id": "1", "category": "car", {box}}}]}}' if i in (0, 3)
        else f'{{"index": {i}, "labels": []}}' for i in range(6)) + "]")
    tracker = tmp_path / "tracker.json"
    tracker.write_text(f'[{{"index": 0, "labels": [{{"id": "4", "category": "car", {box}}}]}}, {{"index": 5}}]')
    gt_array, tracker_array = orvo.read_bdd100k(gt), orvo.read_bdd100k(tracker)
    assert len(gt_array) == 2 and list(gt_array.frames) == [0, 1, 2, 3, 4, 5]
    assert list(gt_array[gt_array[:, 0] == 3].frames) == list(gt_array.frames)
    from_files = orvo.evaluate(gt, tracker, dataset="bdd100k", classes=["car"])
    for g, t in ((gt_array, tracker_array), (gt, tracker_array), (gt_array, tracker)):
        from_arrays = orvo.evaluate(g, t, dataset="bdd100k", classes=["car"])
        assert from_arrays["car"].values() == from_files["car"].values()
    assert from_files["car"].values()["CLR_Frames"] == 6
    # Plain arrays: the frames either has boxes in.
    plain = orvo.evaluate(np.asarray(gt_array), np.asarray(tracker_array), dataset="bdd100k", classes=["car"])
    assert plain["car"].values()["CLR_Frames"] == 2
    for g in (gt, gt_array):
        with pytest.raises(orvo.OrvoError, match="seq_length: a BDD100K Ground Truth lists its frames"):
            orvo.evaluate(g, tracker, dataset="bdd100k", seq_length=10**9)


def test_bdd100k_nul_byte_is_refused_with_its_place(tmp_path):
    broken = tmp_path / "v.json"
    broken.write_bytes(b'[{"index": 0},\n {"index": 1},\x00\n {"index": 2}]')
    with pytest.raises(orvo.OrvoError, match=r'v.json": not JSON: a NUL byte at line 2, column 15'):
        orvo.read_bdd100k(broken)


def test_kitti_frames_far_apart_take_no_memory_for_the_frames_between(tmp_path):
    gt = np.array([[0, 1, 0, 10, 10, 60, 90], [1999999999, 1, 0, 10, 10, 60, 90]], dtype=float)
    r = orvo.evaluate(gt, gt[1:], dataset="kitti", classes=["car"], seq_length=2000000000)
    assert r["car"].values()["CLR_Frames"] == 2000000000
    assert r["car"].values()["CLR_TP"] == 1


def test_paths_and_dataset_facts_come_from_the_library(tmp_path):
    # The batch command's layout and the datasets' descriptors, bound: Python
    # writes no path rule and no dataset fact of its own.
    from orvo import _orvo
    assert _orvo.dataset("bdd100k").classes == BDD_CLASSES
    assert [(name, _orvo.dataset("mot").preprocessing(name)) for name in ("MOT15", "MOT17", "MOT20")] == \
        [("MOT15", "none"), ("MOT17", "mot17"), ("MOT20", "mot20")]
    layout = _orvo.Layout("mot")
    layout.gt_folder, layout.trackers_folder = "G", str(tmp_path / "T")
    assert layout.gt_file("S") == "G/MOT17-train/S/gt/gt.txt"
    assert layout.tracker_file("X", "S") == str(tmp_path / "T/MOT17-train/X/data/S.txt")
    layout.gt_loc_format = "{gt_folder}/{seq}.txt"
    assert layout.gt_file("S") == "G/MOT17-train/S.txt"
    kitti = _orvo.Layout("kitti")
    kitti.gt_folder = "G"
    assert (kitti.gt_file("S"), kitti.seqmap_file()) == ("G/label_02/S.txt", "G/evaluate_tracking.seqmap.training")
    with pytest.raises(orvo.OrvoError, match=r'^trackers folder ".*T/MOT17-train": cannot be listed'):
        layout.trackers()
    for name in ("b", "a"):
        (tmp_path / "T/MOT17-train" / name).mkdir(parents=True)
    (tmp_path / "T/MOT17-train/c.txt").write_text("")
    assert layout.trackers() == (["a", "b"], [])
    # The TrackEval layer's super-categories over the evaluated classes.
    config = trackeval.datasets.BDD100K.get_default_dataset_config()
    config.update({"GT_FOLDER": str(BDD_GT), "TRACKERS_FOLDER": str(BDD_TRACKERS), "PRINT_CONFIG": False,
                   "CLASSES_TO_EVAL": ["rider", "bus", "car"]})
    assert trackeval.datasets.BDD100K(config).super_categories == \
        {"HUMAN": ["rider"], "VEHICLE": ["car", "bus"], "BIKE": []}
