"""No input makes the interpreter crash: the reader fuzzers' corpora, and
random mutations of them, fed to the array entry points as raw doubles and as
small numbers. Every call either returns a result or raises OrvoError."""

import pathlib

import numpy as np

import orvo
from conftest import ROOT

CORPORA = ["mot", "txt", "xml", "pipeline"]


def inputs():
    rng = np.random.default_rng(2024)
    for corpus in CORPORA:
        for path in sorted((ROOT / "fuzz/corpus" / corpus).iterdir()):
            data = np.frombuffer(path.read_bytes(), dtype=np.uint8)
            yield data
            for _ in range(4):
                mutated = data.copy()
                if mutated.size:
                    spots = rng.integers(0, mutated.size, size=max(1, mutated.size // 50))
                    mutated[spots] = rng.integers(0, 256, size=spots.size, dtype=np.uint8)
                yield mutated


def arrays(data: np.ndarray):
    raw = data[: data.size - data.size % 8].view(np.float64)  # NaN, infinities, huge and tiny numbers
    small = data.astype(np.float64) / 8.0 - 2.0  # valid-looking boxes, repeated IDs, negative sizes
    for values in (raw, small):
        for columns in (6, 7, 9, 10):
            n = values.size // columns
            yield values[: n * columns].reshape(n, columns)[:4000]


def test_corpora_through_evaluate_and_the_accumulator():
    outcomes = {"result": 0, "error": 0}
    for data in inputs():
        shapes = list(arrays(data))
        for k, gt in enumerate(shapes):
            tracker = shapes[(k + 1) % len(shapes)]
            for preproc in ("mot17", "none"):
                try:
                    orvo.evaluate(gt, tracker, metrics=("hota", "clear", "identity", "vace", "count"),
                                  preproc=preproc)
                    outcomes["result"] += 1
                except orvo.OrvoError:
                    outcomes["error"] += 1
            acc = orvo.Accumulator(metrics=("hota", "clear", "identity", "vace", "count"))
            for frame in range(0, min(len(gt), 200), 7):
                part = gt[frame:frame + 7]
                try:
                    acc.update(part[:, 1], part[:, 2:6], part[:, 0], part[:, 3:7] if part.shape[1] > 6 else part[:, 2:6])
                except orvo.OrvoError:
                    outcomes["error"] += 1
            try:
                acc.result()
                outcomes["result"] += 1
            except orvo.OrvoError:
                outcomes["error"] += 1
    # Both kinds happened: the inputs reached the metrics, not only the checks.
    assert outcomes["result"] > 50 and outcomes["error"] > 50, outcomes
