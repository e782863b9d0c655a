"""orvo.evaluate and orvo.read_mot: every column of the reference's results,
from files and from arrays; the console's values; errors."""

import json
import pickle
import re
import subprocess

import numpy as np
import pytest

import orvo
from conftest import (GT_FOLDER, MODES, ROOT, SEQUENCES, TRACKERS, TRACKERS_FOLDER, assert_same_values,
                      reference_rows)


def sequence_files(seq: str, tracker: str):
    gt = GT_FOLDER / "MOT17-train" / seq / "gt" / "gt.txt"
    tr = TRACKERS_FOLDER / "MOT17-train" / tracker / "data" / f"{seq}.txt"
    ini = (GT_FOLDER / "MOT17-train" / seq / "seqinfo.ini").read_text()
    length = int(ini.split("seqLength=")[1].split()[0])
    return gt, tr, length


@pytest.mark.parametrize("mode,preproc,families", MODES)
def test_every_column_of_the_reference_from_arrays_and_files(mode, preproc, families):
    for tracker in TRACKERS:
        expected = reference_rows(mode, tracker)
        results = []
        for seq in SEQUENCES:
            gt, tr, length = sequence_files(seq, tracker)
            r = orvo.evaluate(orvo.read_mot(gt), orvo.read_mot(tr), metrics=families, preproc=preproc,
                              seq_length=length)
            assert_same_values(r.values(), expected[seq], f"{mode} {tracker} {seq}")
            # Files go through the console's loading: the same values.
            f = orvo.evaluate(gt, tr, metrics=families, preproc=preproc, seq_length=length)
            assert f.values() == r.values()
            results.append(r)
        combined = orvo.combine(results)
        assert_same_values(combined.values(), expected["COMBINED"], f"{mode} {tracker} COMBINED")


def test_attributes_items_and_dictionaries():
    gt, tr, length = sequence_files("REF11-01", "good")
    r = orvo.evaluate(gt, tr, metrics=("hota", "clear", "identity", "vace", "count"), seq_length=length)
    row = r.values()
    assert r.hota.HOTA == row["HOTA___AUC"] == r.hota.HOTA_AUC == r.hota["HOTA___AUC"]
    assert r.clear.MOTA == row["MOTA"] and r.identity.IDF1 == row["IDF1"] and r.vace.SFDA == row["SFDA"]
    deta = r.hota["DetA"]
    assert isinstance(deta, np.ndarray) and deta.shape == (19,)
    assert deta[9] == row["DetA___50"]
    assert r.count.GT_IDs == row["GT_IDs"] and isinstance(r.count.GT_IDs, int)
    d = r.to_dict()
    assert set(d) == {"HOTA", "CLEAR", "Identity", "VACE", "Count"}
    assert np.array_equal(d["HOTA"]["AssA"], r.hota["AssA"]) and d["CLEAR"]["IDSW"] == row["IDSW"]
    frame = r.to_pandas()
    assert frame.loc["REF11-01", "MOTA"] == row["MOTA"]
    with pytest.raises(AttributeError, match="not computed"):
        orvo.evaluate(gt, tr, metrics="clear").hota
    # Pickled, read back and combined: the same record.
    assert pickle.loads(pickle.dumps(r)) == r
    assert pickle.loads(pickle.dumps(r)).clear.MOTA == r.clear.MOTA


def test_arrays_of_other_layouts_and_types_give_the_same_values():
    gt, tr, length = sequence_files("REF11-02", "fair")
    a, b = orvo.read_mot(gt), orvo.read_mot(tr)
    base = orvo.evaluate(a, b, seq_length=length).values()
    assert orvo.evaluate(np.asfortranarray(a), b.astype(np.longdouble), seq_length=length).values() == base
    assert orvo.evaluate(a[::-1][::-1], b, seq_length=length).values() == base
    assert orvo.evaluate(a[:, :6].copy(), b[:, :6], seq_length=length, preproc="none").values() == \
        orvo.evaluate(a[:, :6], b, seq_length=length, preproc="none").values()
    assert orvo.evaluate(a.tolist(), b.tolist(), seq_length=length).values() == base
    # A path and an array mixed.
    assert orvo.evaluate(gt, b, seq_length=length).values() == base


def test_the_consoles_values_on_the_sample(console, tmp_path):
    sample = ROOT / "data/sample"
    out = tmp_path / "out.json"
    subprocess.run([console, "--metrics", "hota,clear,identity,vace,count", "--preproc", "none", "--json", str(out),
                    str(sample / "gt.txt"), str(sample / "tracker.txt")], check=True, capture_output=True)
    console_values = json.loads(out.read_text())["standard"]
    r = orvo.evaluate(sample / "gt.txt", sample / "tracker.txt", preproc="none",
                      metrics=("hota", "clear", "identity", "vace", "count"))
    for column, value in r.values().items():
        assert console_values[column] == value, column


def test_the_version_is_the_cmake_projects():
    project = re.search(r"^project\([^)]*\bVERSION\s+([0-9.]+)", (ROOT / "CMakeLists.txt").read_text(), re.MULTILINE)
    assert project, "CMakeLists.txt: no project() VERSION"
    assert orvo.__version__ == project.group(1)
    assert orvo._orvo.__version__ is orvo.__version__


@pytest.mark.parametrize("gt,tracker,kwargs,message", [
    (np.zeros((2, 5)), np.zeros((0, 6)), {}, "expected N x 6 or more columns"),
    ([[1.5, 1, 0, 0, 1, 1]], [], {}, "row 0 (frame): 1.5 is not a whole number"),
    ([[1, 1, np.nan, 0, 1, 1]], [], {}, "row 0 (left): not a finite number"),
    ([], [[1, 1e10, 0, 0, 1, 1]], {}, "tracker array, row 0 (id)"),
    ([[1, 3, 0, 0, 5, 5], [1, 3, 9, 9, 5, 5]], [], {}, "frame 1 has ID 3 more than once"),
    ([[5, 3, 0, 0, 5, 5]], [], {"seq_length": 4}, "frame 5 is outside the sequence's frames 1 to 4"),
    ([], [], {"metrics": ("clear", "bogus")}, '"bogus" is none of hota, clear, identity, vace, count'),
    ([], [], {"preproc": "mot18"}, '"mot18" is none of mot17, mot20, none'),
    ([], [], {"iou": 0.0}, "iou"),
    ("/nonexistent/gt.txt", "/nonexistent/t.txt", {}, '"/nonexistent/gt.txt": cannot be opened'),
])
def test_errors_are_exceptions_with_the_consoles_messages(gt, tracker, kwargs, message):
    with pytest.raises(orvo.OrvoError) as raised:
        orvo.evaluate(gt, tracker, **kwargs)
    assert message in str(raised.value)


def test_read_mot_names_the_file_and_line(tmp_path):
    path = tmp_path / "t.txt"
    path.write_text("1,1,0,0,5,5,1\n2,x,0,0,5,5\n")
    with pytest.raises(orvo.OrvoError, match=r't.txt": line 2'):
        orvo.read_mot(path)
    path.write_text("1,1,0,0,5,5\n\n2,4,1.5,2,3,4,0.5,7\n")
    rows = orvo.read_mot(path)
    assert rows.shape == (2, 9) and rows.dtype == np.float64
    assert rows[1].tolist() == [2, 4, 1.5, 2, 3, 4, 0.5, 7, 1]
    assert rows[0, 6:].tolist() == [1, 1, 1]


@pytest.mark.parametrize("mode,preproc,families", MODES[:1])
def test_the_reference_separated_by_spaces_gives_the_reference_values(mode, preproc, families, tmp_path):
    # Both files with their commas replaced by spaces: recognised, said, and
    # read as the comma-separated files are.
    expected = reference_rows(mode, "fair")
    results = []
    for seq in SEQUENCES:
        gt, tr, length = sequence_files(seq, "fair")
        spaced = []
        for original in (gt, tr):
            copy = tmp_path / f"{seq}-{original.name}"
            copy.write_text(original.read_text().replace(",", " "))
            spaced.append(copy)
        with pytest.warns(UserWarning, match="read as a MOTChallenge file"):
            r = orvo.evaluate(*spaced, metrics=families, preproc=preproc, seq_length=length)
        assert_same_values(r.values(), expected[seq], f"{mode} spaced {seq}")
        results.append(r)
    assert_same_values(orvo.combine(results).values(), expected["COMBINED"], f"{mode} spaced COMBINED")


def test_format_chooses_the_reader(tmp_path):
    spaced = tmp_path / "spaced.txt"
    spaced.write_text("1 1 10 10 20 20 1 1 1\n2 1 12 10 20 20 1 1 1\n")
    with pytest.warns(UserWarning, match="choose the format \"text\""):
        auto = orvo.read_events(spaced)
    assert auto.tolist() == [[1, 1, 0, 10, 10, 30, 30], [2, 1, 0, 12, 10, 32, 30]]
    assert orvo.read_events(spaced, format="mot", type=3)[:, 2].tolist() == [3, 3]
    # As the text format: frame, id, confidence, then the box corners.
    assert orvo.read_events(spaced, format="text").tolist() == [[1, 1, 0, 10, 20, 20, 1],
                                                                [2, 1, 0, 10, 20, 20, 1]]
    bare = tmp_path / "bare.txt"
    bare.write_text("frame 1000\nobject 235 170.5 140.75 17 39.25\n  42\nobject 235 174.75 143.5 16.75 39\n")
    assert orvo.read_events(bare).tolist() == [[1000, 235, 0, 307, 203, 375, 360], [42, 235, 0, 316, 209, 383, 365]]

    tracker = tmp_path / "tracker.txt"
    tracker.write_text("1 7 0.9 10 10 30 30\n2 7 0.9 12 10 32 30\n")
    assert orvo.evaluate(spaced, tracker, format=("mot", "text"), preproc="none").clear.MOTA == 1.0
    assert orvo.evaluate(spaced, tracker, format=("text", "auto"), preproc="none").clear.MOTA < 1.0
    assert orvo.evaluate_seed(spaced, tracker, format=("mot", "auto")).fmeasure == pytest.approx(1.0)
    assert orvo.evaluate_seed(spaced, tracker, format="text").fmeasure == 0.0
    with pytest.raises(orvo.OrvoError, match="format: \"csv\""):
        orvo.read_events(spaced, format="csv")
    with pytest.raises(orvo.OrvoError, match="format"):
        orvo.evaluate(spaced, tracker, format=("mot",))
    with pytest.raises(orvo.OrvoError, match="format"):
        orvo.evaluate(spaced, tracker, format="text", dataset="kitti")
