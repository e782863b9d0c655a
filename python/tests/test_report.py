"""The HTML report from Python: the same writer and the same numbers as
orvo-console's --html."""

import json
import re
import subprocess

import pytest

import orvo
from conftest import GT_FOLDER, SEQUENCES, TRACKERS, TRACKERS_FOLDER


def page_data(path):
    text = path.read_text(encoding="utf-8")
    return json.loads(re.search(r'id="orvo-data">(.*?)</script>', text, re.S).group(1))


def table(index):
    """(tracker, sequence) -> the row's texts, for every class."""
    return {(c["name"], r["tracker"], r["sequence"]): (r["text"], r.get("error")) for c in index["classes"]
            for r in c["rows"]}


def test_benchmark_report_has_the_console_reports_table(tmp_path, console):
    b = orvo.evaluate_benchmark(GT_FOLDER, TRACKERS_FOLDER, jobs=2)
    index = b.write_html(tmp_path / "python")
    assert index.endswith("index.html")
    subprocess.run([console, "batch", "--gt-folder", str(GT_FOLDER), "--trackers-folder", str(TRACKERS_FOLDER),
                    "--output-folder", str(tmp_path / "files"), "--html", str(tmp_path / "console")],
                   check=True, stdout=subprocess.DEVNULL)
    ours, theirs = page_data(tmp_path / "python/index.html"), page_data(tmp_path / "console/index.html")
    assert ours["columns"] == theirs["columns"]
    assert table(ours) == table(theirs)
    assert len(table(ours)) == len(TRACKERS) * (len(SEQUENCES) + 1)
    for name in ("report.js", "report.css"):
        assert (tmp_path / "python" / name).read_bytes() == (tmp_path / "console" / name).read_bytes()


def test_a_failed_sequence_is_told_in_the_report(tmp_path):
    trackers = tmp_path / "trackers" / "MOT17-train"
    for tracker in TRACKERS:
        (trackers / tracker / "data").mkdir(parents=True)
        for seq in SEQUENCES:
            source = TRACKERS_FOLDER / "MOT17-train" / tracker / "data" / f"{seq}.txt"
            text = "not a box\n" if (tracker, seq) == ("fair", "REF11-02") else source.read_text()
            (trackers / tracker / "data" / f"{seq}.txt").write_text(text)
    b = orvo.evaluate_benchmark(GT_FOLDER, tmp_path / "trackers", keep_going=True)
    b.write_html(tmp_path / "report")
    rows = table(page_data(tmp_path / "report/index.html"))
    text, error = rows[("pedestrian", "fair", "REF11-02")]
    assert text == [] and "REF11-02" in error
    combined, _ = rows[("pedestrian", "fair", None)]
    assert combined[0] == b["fair"]["COMBINED"].summary()["HOTA"]


def test_a_result_with_events_has_its_page(tmp_path):
    gt = GT_FOLDER / "MOT17-train" / "REF11-01" / "gt" / "gt.txt"
    tracker = TRACKERS_FOLDER / "MOT17-train" / "fair" / "data" / "REF11-01.txt"
    r = orvo.evaluate(str(gt), str(tracker), name="REF11-01", events=True)
    r.to_html(tmp_path / "one")
    row = page_data(tmp_path / "one/index.html")["classes"][0]["rows"][0]
    assert row["sequence"] == "REF11-01" and row["page"]
    data = page_data(tmp_path / "one" / row["page"])
    assert sum(1 for kind in data["events"]["kind"] if kind == 0) == r.clear.IDSW
    assert sum(data["strip"]["idsw"]) == r.clear.IDSW
    assert len(data["tracks"]["id"]) == len([t for t in r.tracks if t["class"]])


def test_a_result_without_events_writes_the_index_alone(tmp_path):
    gt = GT_FOLDER / "MOT17-train" / "REF11-01" / "gt" / "gt.txt"
    tracker = TRACKERS_FOLDER / "MOT17-train" / "good" / "data" / "REF11-01.txt"
    r = orvo.evaluate(str(gt), str(tracker), name="REF11-01")
    r.to_html(tmp_path / "report")
    row = page_data(tmp_path / "report/index.html")["classes"][0]["rows"][0]
    assert "page" not in row
    assert not (tmp_path / "report" / "pages").exists()
    assert row["text"][0] == r.summary()["HOTA"]


def test_an_unwritable_folder_raises_naming_it(tmp_path):
    blocker = tmp_path / "file"
    blocker.write_text("x")
    gt = GT_FOLDER / "MOT17-train" / "REF11-01" / "gt" / "gt.txt"
    r = orvo.evaluate(str(gt), str(gt), name="REF11-01")
    with pytest.raises(orvo.OrvoError, match="file"):
        r.to_html(blocker / "report")
