"""The py-motmetrics drop-in's figure, printed by `make bench`: its
MOTChallenge flow (loadtxt, compare_to_groundtruth, metrics.create,
compute_many, render_summary) on the three trackers of mot17-synthetic, as
one whole Python process, against the 3.1 s py-motmetrics takes for the same
script on this machine; target at least 30x faster. The printed tables are
checked against py-motmetrics' own. The fastest of five runs, in processor
seconds of the process (user and system: what a shared machine's other work
does not inflate; the flow runs on one thread) and in wall seconds.

Usage: motmetrics_bench.py [BENCHMARK]  (default tests/metrics/data/mot17-synthetic)
"""

import os
import pathlib
import resource
import subprocess
import sys
import time

PY_MOTMETRICS_SECONDS = 3.1
TARGET = 30.0

FLOW = """
import sys
import orvo.compat.motmetrics as mm

root = sys.argv[1]
names = ["REF11-01", "REF11-02", "REF11-03", "REF11-04"]
for tracker in ("fair", "good", "poor"):
    gt_root = f"{root}/gt/mot_challenge/MOT17-train"
    test_root = f"{root}/trackers/mot_challenge/MOT17-train/{tracker}/data"
    gt = {s: mm.io.loadtxt(f"{gt_root}/{s}/gt/gt.txt", fmt="mot15-2D", min_confidence=1) for s in names}
    ts = {s: mm.io.loadtxt(f"{test_root}/{s}.txt", fmt="mot15-2D") for s in names}
    accs = [mm.utils.compare_to_groundtruth(gt[s], ts[s], "iou", distth=0.5) for s in names]
    mh = mm.metrics.create()
    summary = mh.compute_many(accs, names=names, metrics=mm.metrics.motchallenge_metrics, generate_overall=True)
    print(mm.io.render_summary(summary, formatters=mh.formatters, namemap=mm.io.motchallenge_metric_names))
"""


def main() -> int:
    root = pathlib.Path(__file__).resolve().parents[2]
    bench = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "tests/metrics/data/mot17-synthetic"
    expected = "".join((bench / "motmetrics" / t / "summary.txt").read_text() for t in ("fair", "good", "poor"))
    best, best_wall = float("inf"), float("inf")
    for _ in range(5):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        run = subprocess.run([sys.executable, "-c", FLOW, str(bench)], check=True, capture_output=True, text=True,
                             env=dict(os.environ))
        best_wall = min(best_wall, time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        best = min(best, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime))
        if run.stdout != expected:
            print("motmetrics drop-in: the printed tables differ from py-motmetrics'", file=sys.stderr)
            return 1
    speedup = PY_MOTMETRICS_SECONDS / best
    verdict = "met" if speedup >= TARGET else "MISSED"
    print(f"py-motmetrics flow, 3 trackers x 4 sequences, whole process: {best:.3f} s processor, "
          f"{best_wall:.3f} s wall (py-motmetrics {PY_MOTMETRICS_SECONDS} s): {speedup:.0f}x, "
          f"target {TARGET:.0f}x {verdict}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
