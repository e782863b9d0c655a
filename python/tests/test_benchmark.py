"""orvo.evaluate_benchmark: the batch command's results and files, locally
and through an executor (Dask), exact combination, errors."""

import pickle

import pytest

import orvo
from conftest import GT_FOLDER, MODES, REFERENCE, SEQUENCES, TRACKERS, TRACKERS_FOLDER, assert_same_values, reference_rows


@pytest.mark.parametrize("mode,preproc,families", MODES)
def test_the_reference_files_byte_for_byte(mode, preproc, families, tmp_path):
    b = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, metrics=families, preproc=preproc, jobs=2)
    assert b.trackers == TRACKERS and b.sequences == SEQUENCES and not b.errors
    b.write(tmp_path)
    for tracker in TRACKERS:
        for name in ("pedestrian_detailed.csv", "pedestrian_summary.txt"):
            assert (tmp_path / tracker / name).read_bytes() == (REFERENCE / mode / tracker / name).read_bytes()
        expected = reference_rows(mode, tracker)
        for seq, result in b[tracker].items():
            assert_same_values(result.values(), expected[seq], f"{tracker} {seq}")
    table = b.to_pandas()
    assert list(table.index.names) == ["tracker", "seq"]
    assert len(table) == len(TRACKERS) * (len(SEQUENCES) + 1)
    assert table.loc[("good", "COMBINED"), "HOTA___AUC"] == b["good"]["COMBINED"].hota.HOTA


def test_sequence_results_pickle_and_combine_exactly():
    b = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, metrics=("hota", "clear", "identity", "vace", "count"))
    for tracker in TRACKERS:
        parts = [pickle.loads(pickle.dumps(b[tracker][seq])) for seq in reversed(SEQUENCES)]
        assert orvo.combine(parts).values() == b[tracker]["COMBINED"].values()
    other = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, preproc="none")
    with pytest.raises(orvo.OrvoError, match="different settings"):
        orvo.combine([b["good"]["REF11-01"], other["good"]["REF11-02"]])


def test_dask_local_cluster_gives_the_local_results():
    distributed = pytest.importorskip("distributed")
    local = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, metrics="hota,clear,identity,vace,count")
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        remote = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, metrics="hota,clear,identity,vace,count",
                                         executor=client.get_executor())
    for tracker in TRACKERS:
        for seq, result in local[tracker].items():
            assert remote[tracker][seq] == result, (tracker, seq)


def test_a_missing_file_stops_or_is_skipped(tmp_path):
    import shutil

    shutil.copytree(REFERENCE / "gt", tmp_path / "gt")
    shutil.copytree(REFERENCE / "trackers", tmp_path / "trackers")
    missing = tmp_path / "trackers/mot_challenge/MOT17-train/good/data/REF11-02.txt"
    missing.unlink()
    with pytest.raises(orvo.OrvoError, match=f'"{missing}": cannot be opened'):
        orvo.evaluate_benchmark(tmp_path / "gt/mot_challenge", tmp_path / "trackers/mot_challenge")
    b = orvo.evaluate_benchmark(tmp_path / "gt/mot_challenge", tmp_path / "trackers/mot_challenge",
                                trackers=["good", "fair"], keep_going=True)
    assert list(b.errors) == [("good", "REF11-02")]
    assert "REF11-02" not in b["good"] and "REF11-02" in b["fair"]
    with pytest.raises(orvo.OrvoError, match="seqmaps/MOT17-train.txt\": cannot be opened"):
        orvo.evaluate_benchmark(tmp_path / "nothing", tmp_path / "nothing")


def test_combine_counts_each_sequence_once_and_ignores_the_order_of_families():
    b = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, trackers=["good"])
    r = b["good"]["REF11-01"]
    nameless = orvo.Result(r.metrics)
    for parts, message in (([r, r], 'sequence "REF11-01" is given twice'),
                           ([r, pickle.loads(pickle.dumps(r))], 'sequence "REF11-01" is given twice'),
                           ([nameless, nameless], "a result is given twice")):
        with pytest.raises(orvo.OrvoError, match=message):
            orvo.combine(parts)
    # The same families named in another order are the same settings.
    other = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, trackers=["good"],
                                    metrics=("count", "identity", "clear", "hota"))
    mixed = orvo.combine([b["good"][s] for s in SEQUENCES[:2]] + [other["good"][s] for s in SEQUENCES[2:]])
    assert mixed.values() == b["good"]["COMBINED"].values()


def test_repeated_sequences_and_trackers_are_refused():
    with pytest.raises(orvo.OrvoError, match='seq_lengths: sequence "REF11-01" is given twice'):
        orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, seq_lengths=[("REF11-01", 150), ("REF11-01", 140)])
    with pytest.raises(orvo.OrvoError, match='trackers: tracker "good" is given twice'):
        orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, trackers=["good", "fair", "good"])


def test_write_replaces_no_input_of_the_run(tmp_path):
    import shutil

    shutil.copytree(REFERENCE / "gt", tmp_path / "gt")
    shutil.copytree(REFERENCE / "trackers", tmp_path / "trackers")
    out = tmp_path / "out"
    (out / "good").mkdir(parents=True)
    # The sequence list where a result file of tracker good goes.
    seqmap = out / "good" / "pedestrian_summary.txt"
    shutil.copy(tmp_path / "gt/mot_challenge/seqmaps/MOT17-train.txt", seqmap)
    text = seqmap.read_bytes()
    b = orvo.evaluate_benchmark(tmp_path / "gt/mot_challenge", tmp_path / "trackers/mot_challenge",
                                seqmap=seqmap)
    with pytest.raises(orvo.OrvoError, match=r'a result file of tracker "good", ".*/pedestrian_summary.txt", '
                                             r'is the sequence list: refusing to replace it'):
        b.write(out)
    assert seqmap.read_bytes() == text
    assert not (out / "fair").exists()


@pytest.mark.parametrize("name", ["../escaped", "a/b", "..", ".", "", "tab\there"])
def test_write_refuses_a_tracker_name_that_is_no_plain_name(name, tmp_path):
    b = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, trackers=["good"])
    renamed = orvo.BenchmarkResult([name], b.sequences, {(name, s): b["good"][s] for s in b.sequences}, {},
                                   b.settings)
    with pytest.raises(orvo.OrvoError, match="it cannot name a result folder"):
        renamed.write(tmp_path / "out" / "inner")
    assert not (tmp_path / "out").exists()
