"""orvo.compat.trackeval driven as a script written for TrackEval drives it:
configuration dictionaries, the evaluate call, the result nesting, the
printed tables and the files it writes."""

import shutil

import numpy as np
import pytest

import orvo.compat.trackeval as trackeval
from conftest import REFERENCE, SEQUENCES, TRACKERS, reference_rows


def run_script(gt_folder, trackers_folder, metric_names, do_preproc=True, output_folder=None, **eval_overrides):
    """The example script for MOTChallenge data, as it configures the evaluator."""
    eval_config = trackeval.Evaluator.get_default_eval_config()
    eval_config["DISPLAY_LESS_PROGRESS"] = False
    eval_config.update(eval_overrides)
    dataset_config = trackeval.datasets.MotChallenge2DBox.get_default_dataset_config()
    dataset_config.update({"GT_FOLDER": str(gt_folder), "TRACKERS_FOLDER": str(trackers_folder),
                           "DO_PREPROC": do_preproc, "OUTPUT_FOLDER": output_folder, "PRINT_CONFIG": False})
    metrics_config = {"METRICS": metric_names, "THRESHOLD": 0.5}
    evaluator = trackeval.Evaluator(eval_config)
    dataset_list = [trackeval.datasets.MotChallenge2DBox(dataset_config)]
    metrics_list = []
    for metric in [trackeval.metrics.HOTA, trackeval.metrics.CLEAR, trackeval.metrics.Identity,
                   trackeval.metrics.VACE]:
        if metric.get_name() in metrics_config["METRICS"]:
            metrics_list.append(metric(metrics_config))
    return evaluator.evaluate(dataset_list, metrics_list)


@pytest.mark.parametrize("mode,do_preproc,names", [
    ("results/mot17", True, ["HOTA", "CLEAR", "Identity"]),
    ("results/plain", False, ["HOTA", "CLEAR", "Identity"]),
    ("results-with-vace/mot17", True, ["HOTA", "CLEAR", "Identity", "VACE"]),
    ("results-with-vace/plain", False, ["HOTA", "CLEAR", "Identity", "VACE"]),
])
def test_a_script_gets_the_reference_numbers_and_files(mode, do_preproc, names, tmp_path, capsys):
    # Written into the trackers' own folders, as the reference does by default.
    shutil.copytree(REFERENCE / "trackers", tmp_path / "trackers")
    res, msg = run_script(REFERENCE / "gt/mot_challenge", tmp_path / "trackers/mot_challenge", names, do_preproc,
                          PRINT_CONFIG=False)
    assert msg == {"MotChallenge2DBox": {t: "Success" for t in TRACKERS}}
    for tracker in TRACKERS:
        folder = tmp_path / "trackers/mot_challenge/MOT17-train" / tracker
        for name in ("pedestrian_detailed.csv", "pedestrian_summary.txt"):
            assert (folder / name).read_bytes() == (REFERENCE / mode / tracker / name).read_bytes()
        expected = reference_rows(mode, tracker)
        tracker_res = res["MotChallenge2DBox"][tracker]
        assert set(tracker_res) == set(SEQUENCES) | {"COMBINED_SEQ"}
        for seq in SEQUENCES + ["COMBINED_SEQ"]:
            row = expected["COMBINED" if seq == "COMBINED_SEQ" else seq]
            families = tracker_res[seq]["pedestrian"]
            assert list(families) == names[:3] + (["VACE"] if "VACE" in names else []) + ["Count"]
            assert families["CLEAR"]["MOTA"] == float(row["MOTA"])
            assert families["Identity"]["IDTP"] == float(row["IDTP"])
            hota = families["HOTA"]["HOTA"]
            assert isinstance(hota, np.ndarray) and hota.shape == (19,)
            assert hota[9] == float(row["HOTA___50"]) and np.mean(hota) == pytest.approx(float(row["HOTA___AUC"]))
            if "VACE" in names:
                assert families["VACE"]["SFDA"] == float(row["SFDA"])
    printed = capsys.readouterr().out
    assert "Evaluating 3 tracker(s) on 4 sequence(s) for 1 class(es) on MotChallenge2DBox dataset" in printed
    # The reference's table rows: the name in 35 columns, each value in 10.
    summary = (REFERENCE / mode / "good/pedestrian_summary.txt").read_text().split()
    half = len(summary) // 2
    combined = dict(zip(summary[:half], summary[half:]))
    assert ("%-35s" % "HOTA: good-pedestrian") + "".join("%-10s" % f for f in
                                                         ["HOTA", "DetA", "AssA", "DetRe"]) in printed
    assert ("%-35s" % "CLEAR: good-pedestrian") + "%-10s" % "MOTA" in printed
    hota_row = ("%-35s" % "COMBINED") + "%-10s" % combined["HOTA"] + "%-10s" % combined["DetA"]
    assert hota_row in printed
    if "VACE" in names:
        assert ("%-35s" % "VACE: good-pedestrian") + "%-10s" % "SFDA" + "%-10s" % "ATA" in printed
        assert ("%-35s" % "COMBINED") + "%-10s" % combined["SFDA"] + "%-10s" % combined["ATA"] in printed


def test_output_folder_tracker_subset_and_errors(tmp_path):
    config = trackeval.datasets.MotChallenge2DBox.get_default_dataset_config()
    config.update({"GT_FOLDER": str(REFERENCE / "gt/mot_challenge"),
                   "TRACKERS_FOLDER": str(REFERENCE / "trackers/mot_challenge"),
                   "OUTPUT_FOLDER": str(tmp_path / "out"), "TRACKERS_TO_EVAL": ["good"], "PRINT_CONFIG": False})
    dataset = trackeval.datasets.MotChallenge2DBox(config)
    evaluator = trackeval.Evaluator({"PRINT_RESULTS": False, "PRINT_CONFIG": False, "LOG_ON_ERROR": None})
    res, _ = evaluator.evaluate([dataset], [trackeval.metrics.CLEAR()])
    assert list(res["MotChallenge2DBox"]) == ["good"]
    assert (tmp_path / "out/good/pedestrian_summary.txt").read_text().startswith("MOTA MOTP")
    with pytest.raises(trackeval.utils.TrackEvalException, match="Only pedestrian class is valid"):
        trackeval.datasets.MotChallenge2DBox(dict(config, CLASSES_TO_EVAL=["car"]))
    broken = dict(config, TRACKERS_TO_EVAL=["missing"])
    evaluator = trackeval.Evaluator({"PRINT_CONFIG": False, "LOG_ON_ERROR": None, "BREAK_ON_ERROR": False})
    res, msg = evaluator.evaluate([trackeval.datasets.MotChallenge2DBox(broken)], [trackeval.metrics.HOTA()])
    assert res["MotChallenge2DBox"]["missing"] is None
    assert "missing/data/REF11-01.txt\": cannot be opened" in msg["MotChallenge2DBox"]["missing"]


def test_the_sequence_list_is_read_as_batch_reads_it(tmp_path):
    # One reader for every front end: a repeated sequence is evaluated once,
    # a length that is no whole number of frames is refused with its line.
    config = trackeval.datasets.MotChallenge2DBox.get_default_dataset_config()
    config.update({"GT_FOLDER": str(REFERENCE / "gt/mot_challenge"),
                   "TRACKERS_FOLDER": str(REFERENCE / "trackers/mot_challenge"), "PRINT_CONFIG": False})
    repeated = tmp_path / "repeated.txt"
    repeated.write_text("name\r\nREF11-02\r\nREF11-01\r\n\r\nREF11-02\r\n")
    dataset = trackeval.datasets.MotChallenge2DBox(dict(config, SEQMAP_FILE=str(repeated)))
    assert dataset.seq_list == ["REF11-02", "REF11-01"]
    broken = tmp_path / "broken.txt"
    broken.write_text("name\nREF11-01\nREF11-02,x\n")
    with pytest.raises(trackeval.utils.TrackEvalException,
                       match=r'line 3: the length "x" is not a positive whole number of frames'):
        trackeval.datasets.MotChallenge2DBox(dict(config, SEQMAP_FILE=str(broken)))
