"""The Python package's figures, printed by `make bench`:

1. orvo.evaluate on NumPy arrays against the console's compute time on the
   same files, 3,000 frames x 50 objects, MOT17 preprocessing, the four
   default families; target within 1.2x. The console's compute is its
   processor time with the metrics less its time on the same files when
   --types 99 leaves the metrics no box (reading, start and exit alike); the
   library's own time on warm memory (metrics-bench) is printed beside it.
2. orvo.Accumulator fed frame by frame with the same boxes against
   orvo.evaluate on them; target under 2x.
3. orvo.evaluate_benchmark on 7 sequences of that size through Dask's
   LocalCluster (2 worker processes), and locally on 2 threads.

Times are the fastest of three runs; processor seconds of this process for 1
and 2 (the work runs on the calling thread), wall seconds for 3.
Usage: bench.py METRICS_BENCH ORVO_CONSOLE  (programs of the same build)
"""

import os
import re
import resource
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

import orvo


def fastest(step, runs=3, clock=time.process_time):
    best = float("inf")
    for _ in range(runs):
        start = clock()
        step()
        best = min(best, clock() - start)
    return best


def child_seconds(command) -> float:
    """Processor seconds (user and system) of one run of a program."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main() -> int:
    metrics_bench, console = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="orvo-python-bench-")
    try:
        out = subprocess.run([metrics_bench, "1", "--keep", work], check=True, capture_output=True, text=True).stdout
        row = next(line for line in out.splitlines() if re.match(r"\s*3000 x\s+50", line))
        seconds = [float(x) for x in re.findall(r"([0-9.]+) s", row)]
        library = seconds[-1]  # prepare + HOTA + CLEAR + Identity + Count, warm memory
        files = [os.path.join(work, "gt.txt"), os.path.join(work, "tracker.txt")]
        with open(os.path.join(work, "seqinfo.ini"), "w") as f:
            f.write("[Sequence]\nseqLength=3000\n")
        metrics = ["--metrics", "hota,clear,identity,count", "--preproc", "mot17"]
        with_metrics = min(child_seconds([console, *metrics, "--seqinfo", os.path.join(work, "seqinfo.ini"),
                                          *files]) for _ in range(3))
        reading = min(child_seconds([console, *metrics, "--types", "99", *files]) for _ in range(3))
        console_compute = with_metrics - reading
        gt = orvo.read_mot(files[0])
        tracker = orvo.read_mot(files[1])

        print("orvo (Python package), 3,000 frames x 50 objects: %d GT and %d tracker boxes" % (len(gt), len(tracker)))
        evaluate = fastest(lambda: orvo.evaluate(gt, tracker, preproc="mot17", seq_length=3000))
        print("  console, with the metrics                              %7.3f s" % with_metrics)
        print("  console, reading the files (--types 99)                %7.3f s" % reading)
        print("  console compute (the difference)                       %7.3f s  (the library alone on warm "
              "memory: %.3f s)" % (console_compute, library))
        print("  orvo.evaluate on NumPy arrays                          %7.3f s  %.2fx the console's compute "
              "(target <= 1.2x), %.2fx the library alone" % (evaluate, evaluate / console_compute, evaluate / library))

        frames = []
        for f in range(1, 3001):
            g = gt[gt[:, 0] == f]
            t = tracker[tracker[:, 0] == f]
            frames.append((g[:, 1].copy(), g[:, 2:6].copy(), t[:, 1].copy(), t[:, 2:6].copy()))
        plain = fastest(lambda: orvo.evaluate(gt[:, :6], tracker[:, :6], preproc="none", seq_length=3000))

        def accumulate():
            acc = orvo.Accumulator()
            for g_ids, g_boxes, t_ids, t_boxes in frames:
                acc.update(g_ids, g_boxes, t_ids, t_boxes)
            return acc.result()

        accumulated = fastest(accumulate)
        check = accumulate().values() == orvo.evaluate(gt[:, :6], tracker[:, :6], preproc="none",
                                                       seq_length=3000).values()
        print("  orvo.evaluate, no preprocessing                        %7.3f s" % plain)
        print("  Accumulator, 3,000 updates, then result()              %7.3f s  %.2fx evaluate (target < 2x)%s"
              % (accumulated, accumulated / plain, "" if check else "  VALUES DIFFER"))

        # Seven sequences of that size, one tracker.
        root = os.path.join(work, "bench")
        sequences = ["SEQ-%02d" % k for k in range(1, 8)]
        os.makedirs(os.path.join(root, "gt/seqmaps"))
        with open(os.path.join(root, "gt/seqmaps/MOT17-train.txt"), "w") as f:
            f.write("name\n" + "\n".join(sequences) + "\n")
        for seq in sequences:
            folder = os.path.join(root, "gt/MOT17-train", seq)
            os.makedirs(os.path.join(folder, "gt"))
            shutil.copy(os.path.join(work, "gt.txt"), os.path.join(folder, "gt/gt.txt"))
            with open(os.path.join(folder, "seqinfo.ini"), "w") as f:
                f.write("[Sequence]\nname=%s\nseqLength=3000\n" % seq)
            data = os.path.join(root, "trackers/MOT17-train/tracker/data")
            os.makedirs(data, exist_ok=True)
            shutil.copy(os.path.join(work, "tracker.txt"), os.path.join(data, seq + ".txt"))
        args = (os.path.join(root, "gt"), os.path.join(root, "trackers"))
        local = fastest(lambda: orvo.evaluate_benchmark(*args, jobs=2), clock=time.perf_counter)
        print("  evaluate_benchmark, 7 sequences, 2 threads             %7.3f s" % local)
        try:
            import distributed
        except ImportError:
            print("  evaluate_benchmark through Dask: distributed is not installed")
            return 0
        start = time.perf_counter()
        with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                      dashboard_address=None) as cluster, distributed.Client(cluster) as client:
            started = time.perf_counter() - start
            executor = client.get_executor()
            # One run: a cluster may keep the results of identical tasks.
            remote = fastest(lambda: orvo.evaluate_benchmark(*args, executor=executor), runs=1,
                             clock=time.perf_counter)
            same = orvo.evaluate_benchmark(*args, executor=executor)["tracker"]["COMBINED"] == \
                orvo.evaluate_benchmark(*args)["tracker"]["COMBINED"]
        print("  evaluate_benchmark, 7 sequences, Dask LocalCluster    %7.3f s  (2 worker processes; the cluster "
              "started in %.2f s)%s" % (remote, started, "" if same else "  RESULTS DIFFER"))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
