"""orvo.compat.motmetrics against py-motmetrics' own outputs: the generic API
cases (distance matrices frame by frame), the MOTChallenge flow on the three
trackers (events, raw events, summaries, the printed table, every other
metric, per-object and per-hypothesis values), and what the drop-in adds:
clear errors, tables that are DataFrames once used."""

import csv
import json
import math
import os
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import orvo.compat.motmetrics as mm
from conftest import REFERENCE, SEQUENCES, TRACKERS

OUTPUTS = REFERENCE / "motmetrics"
API = OUTPUTS / "api"
GT_ROOT = REFERENCE / "gt/mot_challenge/MOT17-train"
API_CASES = sorted(p.stem for p in API.glob("*.json"))
SUMMARY_EXTRA = ["num_frames", "num_unique_objects", "idtp", "idfn", "idfp"]


def read_csv(path):
    """Header and rows of a reference CSV, as text."""
    with open(path, newline="") as f:
        rows = list(csv.reader(f))
    return rows[0], rows[1:]


def number(text):
    return math.nan if text == "" else float(text)


def same_real(got, text, where):
    want = number(text)
    if math.isnan(want):
        assert math.isnan(got), f"{where}: {got!r} is not NaN"
    elif math.isinf(want) or want == 0.0:
        assert got == want, f"{where}: {got!r} != {text}"
    else:
        assert abs(got - want) <= 1e-12 * abs(want), f"{where}: {got!r} != {text}"


def same_value(got, text, where):
    """Counts exactly (as integers), reals to 1e-12 relative."""
    if text != "" and "." not in text and "e" not in text and "n" not in text.lower():
        assert float(got) == float(text) and float(got).is_integer(), f"{where}: {got!r} != {text}"
    else:
        same_real(float(got), text, where)


def assert_events(df, path, where):
    header, rows = read_csv(path)
    assert header == ["FrameId", "Event", "Type", "OId", "HId", "D"]
    assert list(df.index.names) == ["FrameId", "Event"]
    assert list(df.columns) == ["Type", "OId", "HId", "D"]
    assert len(df) == len(rows), where
    frames = df.index.get_level_values(0).to_numpy()
    events = df.index.get_level_values(1).to_numpy()
    types = df["Type"].astype(str).to_numpy()
    oid, hid, d = (df[c].to_numpy() for c in ("OId", "HId", "D"))
    for k, row in enumerate(rows):
        at = f"{where} row {k}"
        assert (frames[k], events[k], types[k]) == (int(row[0]), int(row[1]), row[2]), at
        for got, text in ((oid[k], row[3]), (hid[k], row[4])):
            assert (math.isnan(got) and text == "") or got == float(text), f"{at}: id {got!r} != {text}"
        same_real(d[k], row[5], at + " D")


def assert_summary(summary, path, where):
    header, rows = read_csv(path)
    assert list(summary.columns) == header[1:], where
    assert [str(i) for i in summary.index] == [r[0] for r in rows], where
    for row in rows:
        for column, text in zip(header[1:], row[1:]):
            same_value(summary.loc[row[0], column], text, f"{where} {row[0]} {column}")


def case_dists(frame):
    if not frame["dists"]:
        return np.empty((0, 0))
    return np.array([[math.nan if v is None else v for v in row] for row in frame["dists"]], dtype=float)


def run_case(case):
    acc = mm.MOTAccumulator(auto_id=case["auto_id"])
    for frame in case["frames"]:
        if case["auto_id"]:
            acc.update(frame["oids"], frame["hids"], case_dists(frame))
        else:
            acc.update(frame["oids"], frame["hids"], case_dists(frame), frameid=frame["frameid"])
    return acc


@pytest.mark.parametrize("name", API_CASES)
def test_generic_api_cases_give_py_motmetrics_events_and_summary(name):
    case = json.loads((API / f"{name}.json").read_text())
    acc = run_case(case)
    assert_events(acc.mot_events, API / f"{name}_events.csv", name)
    mh = mm.metrics.create()
    summary = mh.compute(acc, metrics=mm.metrics.motchallenge_metrics + SUMMARY_EXTRA, name="acc")
    assert_summary(summary, API / f"{name}_summary.csv", name)


@pytest.mark.parametrize("name", [n for n in API_CASES if n.startswith("case_")])
def test_distances_and_assignment_match_the_cases_frame_by_frame(name):
    # The stored matrices are what py-motmetrics' distance functions returned,
    # and lsa_pairs its solver's pairs: tied frames included.
    case = json.loads((API / f"{name}.json").read_text())
    distance = case["distance"]
    for k, frame in enumerate(case["frames"]):
        if distance["function"] == "iou_matrix":
            dists = mm.distances.iou_matrix(frame["objs"], frame["hyps"], max_iou=distance["max_iou"])
        else:
            dists = mm.distances.norm2squared_matrix(frame["objs"], frame["hyps"], max_d2=distance["max_d2"])
        np.testing.assert_array_equal(dists, case_dists(frame), err_msg=f"{name} frame {k}")
        if dists.size:
            rows, cols = mm.lap.linear_sum_assignment(dists)
            assert [[int(r), int(c)] for r, c in zip(rows, cols)] == frame["lsa_pairs"], f"{name} frame {k}"


def test_threshold_edge_boxes_give_the_stored_distances():
    case = json.loads((API / "special_threshold_edge_iou.json").read_text())
    distance = case["distance"]
    dists = mm.distances.iou_matrix(distance["objs"], distance["hyps"], max_iou=distance["max_iou"])
    np.testing.assert_array_equal(dists, case_dists(case["frames"][0]))


def load_tracker(tracker):
    gt = {s: mm.io.loadtxt(GT_ROOT / s / "gt/gt.txt", fmt="mot15-2D", min_confidence=1) for s in SEQUENCES}
    ts = {s: mm.io.loadtxt(REFERENCE / f"trackers/mot_challenge/MOT17-train/{tracker}/data/{s}.txt",
                           fmt="mot15-2D") for s in SEQUENCES}
    return gt, ts


@pytest.fixture(scope="module", params=TRACKERS)
def flow(request):
    tracker = request.param
    gt, ts = load_tracker(tracker)
    accs = [mm.utils.compare_to_groundtruth(gt[s], ts[s], "iou", distth=0.5) for s in SEQUENCES]
    return tracker, accs


def test_motchallenge_flow_events_match(flow):
    tracker, accs = flow
    for seq, acc in zip(SEQUENCES, accs):
        assert_events(acc.mot_events, OUTPUTS / tracker / f"{seq}_events.csv", f"{tracker} {seq}")
        assert_events(acc.events, OUTPUTS / tracker / f"{seq}_raw_events.csv", f"{tracker} {seq} raw")


def test_motchallenge_flow_summary_and_printed_table_match(flow):
    tracker, accs = flow
    mh = mm.metrics.create()
    summary = mh.compute_many(accs, names=SEQUENCES, metrics=mm.metrics.motchallenge_metrics,
                              generate_overall=True)
    text = mm.io.render_summary(summary, formatters=mh.formatters, namemap=mm.io.motchallenge_metric_names)
    assert text + "\n" == (OUTPUTS / tracker / "summary.txt").read_text()
    assert_summary(summary, OUTPUTS / tracker / "summary.csv", tracker)
    # Once a DataFrame, pandas prints the same table.
    assert isinstance(summary, pd.DataFrame)
    assert mm.io.render_summary(summary, formatters=mh.formatters,
                                namemap=mm.io.motchallenge_metric_names) == text


def test_every_other_metric_and_its_overall_value_match(flow):
    tracker, accs = flow
    mh = mm.metrics.create()
    header, rows = read_csv(OUTPUTS / tracker / "extra.csv")
    _, errors = read_csv(OUTPUTS / tracker / "extra_errors.csv")
    failed = {(e[0], e[1]) for e in errors}
    numeric = header[1:]
    partials = [mh.compute(acc, metrics=mh.list_metrics(), return_cached=True, name=seq)
                for seq, acc in zip(SEQUENCES, accs)]
    for row in rows:
        if row[0] == "OVERALL":
            values = {m: mh.compute_overall(partials, metrics=[m]).iloc[0][m]
                      for m in numeric if ("OVERALL", m) not in failed}
        else:
            values = partials[SEQUENCES.index(row[0])].iloc[0]
        for column, text in zip(numeric, row[1:]):
            if (row[0], column) in failed:
                continue
            same_value(values[column], text, f"{tracker} {row[0]} {column}")


def test_per_object_and_per_hypothesis_values_match(flow):
    tracker, accs = flow
    mh = mm.metrics.create()
    values = {seq: mh.compute(acc, metrics=["obj_frequencies", "pred_frequencies", "track_ratios"],
                              return_dataframe=False) for seq, acc in zip(SEQUENCES, accs)}
    _, rows = read_csv(OUTPUTS / tracker / "per_object.csv")
    assert sum(len(v["obj_frequencies"]) for v in values.values()) == len(rows)
    for seq, oid, frequency, ratio in rows:
        assert values[seq]["obj_frequencies"][float(oid)] == int(frequency), f"{seq} {oid}"
        same_real(values[seq]["track_ratios"][float(oid)], ratio, f"{seq} {oid}")
    _, rows = read_csv(OUTPUTS / tracker / "per_hypothesis.csv")
    assert sum(len(v["pred_frequencies"]) for v in values.values()) == len(rows)
    for seq, hid, frequency in rows:
        assert values[seq]["pred_frequencies"][float(hid)] == int(frequency), f"{seq} {hid}"


def test_an_accumulator_without_hypotheses_has_zero_association_not_a_failure():
    # py-motmetrics raises on assa_alpha here (int(nan)); the sequence simply
    # has nothing associated.
    acc = mm.MOTAccumulator(auto_id=True)
    acc.update([1, 2], [], [])
    acc.update([1], [], [])
    values = mm.metrics.create().compute(acc, metrics=["deta_alpha", "assa_alpha", "hota_alpha", "num_misses"],
                                         return_dataframe=False)
    assert values == {"deta_alpha": 0.0, "assa_alpha": 0.0, "hota_alpha": 0.0, "num_misses": 3}


EXAMPLE_SCRIPT = """
import sys
import orvo.compat.motmetrics as mm
gt_root, test_root = sys.argv[1], sys.argv[2]
names = {names!r}
gt = {{s: mm.io.loadtxt(f"{{gt_root}}/{{s}}/gt/gt.txt", fmt="mot15-2D", min_confidence=1) for s in names}}
ts = {{s: mm.io.loadtxt(f"{{test_root}}/{{s}}.txt", fmt="mot15-2D") for s in names}}
accs = [mm.utils.compare_to_groundtruth(gt[s], ts[s], "iou", distth=0.5) for s in names]
mh = mm.metrics.create()
summary = mh.compute_many(accs, names=names, metrics=mm.metrics.motchallenge_metrics, generate_overall=True)
print(mm.io.render_summary(summary, formatters=mh.formatters, namemap=mm.io.motchallenge_metric_names))
print("pandas" in sys.modules, "numpy" in sys.modules, file=sys.stderr)
"""


@pytest.mark.parametrize("tracker", TRACKERS)
def test_the_example_script_prints_py_motmetrics_table_without_loading_pandas(tracker, tmp_path):
    script = tmp_path / "eval.py"
    script.write_text(EXAMPLE_SCRIPT.format(names=SEQUENCES))
    run = subprocess.run([sys.executable, str(script), str(GT_ROOT),
                          str(REFERENCE / f"trackers/mot_challenge/MOT17-train/{tracker}/data")],
                         capture_output=True, text=True, env=dict(os.environ), check=True)
    assert run.stdout == (OUTPUTS / tracker / "summary.txt").read_text()
    assert run.stderr.split() == ["False", "False"]


def test_loaded_files_are_dataframes_as_py_motmetrics_loads_them():
    gt = mm.io.loadtxt(GT_ROOT / "REF11-01/gt/gt.txt", fmt="mot15-2D", min_confidence=1)
    assert isinstance(gt, pd.DataFrame)
    assert list(gt.index.names) == ["FrameId", "Id"]
    assert list(gt.columns) == ["X", "Y", "Width", "Height", "Confidence", "ClassId", "Visibility"]
    assert len(gt) == 3246  # 0-marked rows left out, every class kept
    first = gt.iloc[0]
    assert gt.index[0] == (1, 1)
    assert (first["X"], first["Y"], first["Width"]) == (1134.45 - 1, 29.19 - 1, 35.64)
    assert set(gt["ClassId"]) > {1.0}


def test_a_changed_dataframe_is_compared_as_changed(tmp_path):
    # Once a loaded file has been used as a DataFrame, its values are what count.
    gt = mm.io.loadtxt(GT_ROOT / "REF11-01/gt/gt.txt", fmt="mot15-2D", min_confidence=1)
    ts = mm.io.loadtxt(GT_ROOT / "REF11-01/gt/gt.txt", fmt="mot15-2D", min_confidence=1)
    ts["X"] = ts["X"] + 10000.0
    acc = mm.utils.compare_to_groundtruth(gt, ts, "iou", distth=0.5)
    values = mm.metrics.create().compute(acc, metrics=["num_matches", "num_misses"], return_dataframe=False)
    assert values == {"num_matches": 0, "num_misses": 3246}


def test_the_plain_renderer_prints_what_pandas_prints():
    rng = np.random.default_rng(5)
    mh = mm.metrics.create()
    names = ["idf1", "mota", "motp", "num_switches", "num_frames", "num_fragmentations"]
    for trial in range(30):
        rows = []
        for k in range(int(rng.integers(1, 5))):
            values = {"idf1": float(rng.uniform(-2, 2)), "mota": float(rng.choice([math.nan, rng.uniform(-50, 1)])),
                      "motp": float(rng.choice([math.nan, math.inf, rng.uniform(0, 1e4)])),
                      "num_switches": int(rng.integers(0, 10 ** int(rng.integers(1, 7)))),
                      "num_frames": int(rng.integers(-5, 5)),
                      "num_fragmentations": int(rng.integers(0, 10 ** int(rng.integers(1, 5))))}
            rows.append(("seq" + "x" * int(rng.integers(0, 12)) + str(k), values))
        summary = mm.metrics._summary(rows, names)
        fast = mm.io.render_summary(summary, formatters=mh.formatters, namemap=mm.io.motchallenge_metric_names)
        frame = mm.metrics._summary(rows, names)._frame()
        slow = frame.rename(columns=mm.io.motchallenge_metric_names).to_string(
            formatters={mm.io.motchallenge_metric_names.get(c, c): f for c, f in mh.formatters.items()})
        assert fast == slow, f"trial {trial}"


def test_bad_input_is_told_clearly(tmp_path):
    acc = mm.MOTAccumulator(auto_id=True)
    with pytest.raises(ValueError, match="dists: 3 distances for 2 objects and 2 hypotheses"):
        acc.update([1, 2], [1, 2], [[0.1, 0.2, 0.3]])
    with pytest.raises(ValueError, match="oids: item 1 .*'b'.* is not a number"):
        acc.update([1, "b"], [1], [[0.1], [0.2]])
    with pytest.raises(ValueError, match="frameid"):
        acc.update([1], [1], [[0.1]], frameid=3)
    with pytest.raises(ValueError, match="frameid is required"):
        mm.MOTAccumulator().update([1], [1], [[0.1]])
    assert acc.events.empty  # nothing of a refused frame is kept
    with pytest.raises(KeyError, match="not_a_metric"):
        mm.metrics.create().compute(acc, metrics=["not_a_metric"])
    bad = tmp_path / "bad.txt"
    bad.write_text("1,1,10,10,5,5,1,1,1\n2,1,ten,10,5,5,1,1,1\n")
    with pytest.raises(ValueError, match=r"bad\.txt.*line 2"):
        mm.io.loadtxt(bad, fmt="mot15-2D")
    with pytest.raises(TypeError, match="obj_frequencies"):
        mm.metrics.create().compute_many([run_case({"auto_id": True, "frames": []})],
                                          metrics=["obj_frequencies"], generate_overall=True)


def test_custom_metrics_see_the_events_and_merge_over_sequences():
    mh = mm.metrics.create()

    def matches_per_frame(df, num_matches, num_frames):
        assert set(df.noraw.Type.astype(str)) <= {"MATCH", "SWITCH", "MISS", "FP"}
        return num_matches / num_frames

    def matches_per_frame_m(partials, num_matches, num_frames):
        return num_matches / num_frames

    mh.register(matches_per_frame, fnc_m=matches_per_frame_m, formatter="{:.2f}".format)
    accs = [run_case(json.loads((API / f"case_{k}.json").read_text())) for k in (0, 1)]
    summary = mh.compute_many(accs, metrics=["matches_per_frame", "num_matches", "num_frames"],
                              generate_overall=True)
    for k in range(2):
        assert summary.iloc[k]["matches_per_frame"] == summary.iloc[k]["num_matches"] / summary.iloc[k]["num_frames"]
    assert summary.loc["OVERALL", "matches_per_frame"] == (
        summary.iloc[:2]["num_matches"].sum() / summary.iloc[:2]["num_frames"].sum())


def test_merged_event_tables_add_up():
    accs = [run_case(json.loads((API / f"case_{k}.json").read_text())) for k in (0, 1)]
    merged = mm.MOTAccumulator.merge_event_dataframes(accs)
    mh = mm.metrics.create()
    counts = ["num_matches", "num_switches", "num_misses", "num_false_positives", "num_frames", "num_objects"]
    apart = [mh.compute(a, metrics=counts, return_dataframe=False) for a in accs]
    together = mh.compute(merged, metrics=counts, return_dataframe=False)
    assert together == {c: apart[0][c] + apart[1][c] for c in counts}


def test_files_without_confidence_keep_their_boxes_and_empty_frames_do_not_count(tmp_path):
    # py-motmetrics drops every box of a file without the confidence column
    # (NaN is below any minimum) and, for an empty tracker file, counts GT
    # frames whose boxes were all 0-marked.
    gt = tmp_path / "gt.txt"
    gt.write_text("1,1,10,10,20,20,1,1,1\n2,1,10,10,20,20,0,1,1\n3,1,12,10,20,20,1,1,1\n")
    short = tmp_path / "short.txt"
    short.write_text("1,5,10,10,20,20\n3,5,12,10,20,20\n")
    empty = tmp_path / "empty.txt"
    empty.write_text("")
    mh = mm.metrics.create()
    g = mm.io.loadtxt(gt, fmt="mot15-2D", min_confidence=1)
    acc = mm.utils.compare_to_groundtruth(g, mm.io.loadtxt(short, fmt="mot15-2D"), "iou", distth=0.5)
    assert mh.compute(acc, metrics=["num_matches", "num_frames"], return_dataframe=False) == {
        "num_matches": 2, "num_frames": 2}
    acc = mm.utils.compare_to_groundtruth(g, mm.io.loadtxt(empty, fmt="mot15-2D"), "iou", distth=0.5)
    assert mh.compute(acc, metrics=["num_misses", "num_frames"], return_dataframe=False) == {
        "num_misses": 2, "num_frames": 2}


def test_vatic_files_load_with_labels_and_attributes(tmp_path):
    path = tmp_path / "vatic.txt"
    path.write_text('1 10 20 40 60 0 0 0 0 "person" "walking"\n2 5 5 15 25 0 1 0 1 "car"\n'
                    '1 12 20 42 60 1 0 1 0 "person"\n')
    df = mm.io.loadtxt(path, fmt="vatic-txt")
    assert list(df.index) == [(0, 1), (0, 2), (1, 1)]
    assert list(df["Width"]) == [30.0, 10.0, 30.0] and list(df["Height"]) == [40.0, 20.0, 40.0]
    assert list(df["ClassId"]) == [0, 1, 0] and list(df["walking"]) == [1, 0, 0]
    assert list(df["Occluded"]) == [0.0, 0.0, 1.0]


@pytest.mark.parametrize("max_switch_time,types", [
    (float("inf"), ["ASCEND", "SWITCH"]),  # the default: any time later
    (4, ["ASCEND", "SWITCH"]),
    (3, ["MATCH"]),  # gone longer than that: a new start, not a switch
])
def test_max_switch_time_bounds_how_long_an_absent_object_can_switch(max_switch_time, types):
    acc = mm.MOTAccumulator(auto_id=True, max_switch_time=max_switch_time)
    acc.update([1], [1], [[0.1]])
    for _ in range(3):
        acc.update([], [5], [])
    acc.update([1], [2], [[0.1]])
    last = acc.mot_events.loc[4]
    assert list(last.Type.astype(str)) == types


def test_ids_must_be_numbers_and_not_nan():
    acc = mm.MOTAccumulator(auto_id=True)
    with pytest.raises(ValueError, match="oids: item 0 is NaN"):
        acc.update([float("nan")], [1], [[0.1]])
    with pytest.raises(ValueError, match="hids: .* is not an array of numbers"):
        acc.update([1], {"h": 1}, [[0.1]])
    assert acc.events.empty


@pytest.mark.parametrize("tracker", TRACKERS)
def test_hota_per_alpha_gives_the_reference_evaluators_hota(tracker):
    # py-motmetrics' own HOTA method (one accumulator per alpha, then the
    # mean over the alphas) fails on these sequences: frames with boxes on
    # one side only get the previous frame's matrix. Without that fault it is
    # HOTA as the reference evaluator computes it, value for value.
    import orvo

    mh = mm.metrics.create()
    alphas = np.arange(0.05, 0.99, 0.05)
    for seq in SEQUENCES:
        gt_file = GT_ROOT / seq / "gt/gt.txt"
        tracker_file = REFERENCE / f"trackers/mot_challenge/MOT17-train/{tracker}/data/{seq}.txt"
        accs = mm.utils.compare_to_groundtruth_reweighting(mm.io.loadtxt(gt_file, fmt="mot15-2D", min_confidence=1),
                                                           mm.io.loadtxt(tracker_file, fmt="mot15-2D"), "iou",
                                                           distth=alphas)
        assert len(accs) == 19
        values = [mh.compute(a, metrics=["deta_alpha", "assa_alpha", "hota_alpha"], return_dataframe=False)
                  for a in accs]
        expected = orvo.evaluate(gt_file, tracker_file, preproc="none").hota
        for name, metric in (("HOTA", "hota_alpha"), ("DetA", "deta_alpha"), ("AssA", "assa_alpha")):
            got = float(np.mean([v[metric] for v in values]))
            want = getattr(expected, name)
            assert got == pytest.approx(want, rel=1e-12, abs=1e-15), f"{tracker} {seq} {name}"


def test_detrac_files_load_as_boxes_by_frame_and_track(tmp_path):
    import scipy.io

    # MAT: per frame and track the box's bottom centre (X, Y), width and height; 0 where absent.
    scipy.io.savemat(tmp_path / "gt.mat", {"gtInfo": {"X": np.array([[10.0, 0.0], [12.0, 30.0]]),
                                                      "Y": np.array([[50.0, 0.0], [52.0, 60.0]]),
                                                      "W": np.array([[8.0, 0.0], [8.0, 10.0]]),
                                                      "H": np.array([[20.0, 0.0], [20.0, 30.0]])}})
    df = mm.io.loadtxt(tmp_path / "gt.mat", fmt="detrac-mat")
    assert list(df.index) == [(1, 1), (2, 1), (2, 2)]
    assert df.loc[(2, 2), ["X", "Y", "Width", "Height"]].tolist() == [25.0, 30.0, 10.0, 30.0]
    (tmp_path / "gt.xml").write_text(
        '<sequence name="MVI_1"><frame density="2" num="1"><target_list>'
        '<target id="3"><box left="1.5" top="2" width="10" height="20"/></target>'
        '<target id="4"><box left="30" top="40" width="5" height="6"/></target>'
        '</target_list></frame></sequence>')
    df = mm.io.loadtxt(tmp_path / "gt.xml", fmt="detrac-xml")
    assert list(df.index) == [(1, 3), (1, 4)]
    assert df.loc[(1, 3), ["X", "Y", "Width", "Height"]].tolist() == [1.5, 2.0, 10.0, 20.0]


def test_metric_functions_can_be_imported_and_registered():
    from orvo.compat.motmetrics.metrics import events_to_df_map, num_gt_ids, obj_frequencies, track_ratios

    acc = run_case(json.loads((API / "case_3.json").read_text()))
    mh = mm.metrics.create()
    expected = mh.compute(acc, metrics=["obj_frequencies", "track_ratios", "num_gt_ids", "mota"],
                          return_dataframe=False)
    df = events_to_df_map(acc.events)
    assert obj_frequencies(df).equals(expected["obj_frequencies"])
    assert track_ratios(df, obj_frequencies(df)).equals(expected["track_ratios"])
    assert num_gt_ids(df) == expected["num_gt_ids"]
    mh.register(mm.metrics.mota, name="mota_again", formatter="{:.1%}".format)
    assert mh.list_metrics()[-1] == "mota_again"
    assert mh.compute(acc, metrics=["mota_again"], return_dataframe=False) == {"mota_again": expected["mota"]}
    with pytest.raises(KeyError, match="num_misses"):  # its dependencies must be registered too
        host = mm.metrics.MetricsHost()
        host.register(mm.metrics.mota)
        host.compute(acc, metrics=["mota"])


def test_an_id_twice_in_a_frame_is_refused(tmp_path):
    # Its pairs would count twice: identity true positives beyond the boxes.
    acc = mm.MOTAccumulator(auto_id=True)
    with pytest.raises(ValueError, match="hids: id 7 is given twice in the frame"):
        acc.update([1, 2], [7, 7], [[0.1, 0.2], [0.3, 0.4]])
    assert acc.events.empty
    twice = tmp_path / "twice.txt"
    twice.write_text("1,3,10,10,20,20,1,-1,-1\n2,3,10,10,20,20,1,-1,-1\n2,3,40,10,20,20,1,-1,-1\n")
    gt = mm.io.loadtxt(GT_ROOT / "REF11-01/gt/gt.txt", fmt="mot15-2D", min_confidence=1)
    for compare in (mm.utils.compare_to_groundtruth, mm.utils.compare_to_groundtruth_reweighting):
        with pytest.raises(ValueError, match=r"twice\.txt.*frame 2 has id 3 more than once"):
            compare(gt, mm.io.loadtxt(twice, fmt="mot15-2D"), "iou", distth=0.5)
