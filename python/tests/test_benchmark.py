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
