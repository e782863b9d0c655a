"""The Orvo Tracking Evaluator in Python.

The standard tracking metrics (HOTA, CLEAR MOT, Identity, VACE, Count) with
the reference evaluator's numbers, on MOTChallenge, KITTI and BDD100K files
(per class), computed by the same compiled library as ``orvo-console``:

>>> import orvo
>>> r = orvo.evaluate("gt.txt", "tracker.txt", preproc="none")
>>> r.hota.HOTA, r.clear.MOTA, r.identity.IDF1

Entry points: :func:`read_events`, :func:`read_mot`, :func:`read_kitti`, :func:`read_bdd100k`,
:func:`read_mots` (instance masks, MOTS Challenge and KITTI MOTS),
:func:`evaluate`, :func:`evaluate_benchmark`,
:func:`evaluate_seed`, :func:`combine` and :class:`Accumulator`;
:mod:`orvo.compat.trackeval` runs scripts written for TrackEval.
"""

from ._orvo import OrvoError, __version__
from ._results import BenchmarkResult, ClassResults, FamilyResult, Result, combine, families
from ._evaluate import (DATASET_COLUMNS, DEFAULT_METRICS, DatasetArray, MaskRows, SeedResult, dataset_classes,
                        dataset_types, evaluate, evaluate_seed, read_bdd100k, read_dataset, read_events, read_kitti,
                        read_mot, read_mots)
from ._benchmark import evaluate_benchmark
from ._accumulator import Accumulator

__all__ = [
    "Accumulator",
    "BenchmarkResult",
    "ClassResults",
    "DATASET_COLUMNS",
    "DatasetArray",
    "DEFAULT_METRICS",
    "FamilyResult",
    "MaskRows",
    "OrvoError",
    "Result",
    "SeedResult",
    "combine",
    "dataset_classes",
    "dataset_types",
    "evaluate",
    "evaluate_benchmark",
    "evaluate_seed",
    "families",
    "read_bdd100k",
    "read_dataset",
    "read_events",
    "read_kitti",
    "read_mot",
    "read_mots",
]
