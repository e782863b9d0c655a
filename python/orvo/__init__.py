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
:mod:`orvo.compat.trackeval` runs scripts written for TrackEval, :mod:`orvo.compat.motmetrics`
those written for py-motmetrics.
"""

from importlib import import_module as _import_module

from ._orvo import OrvoError, __version__

# The modules behind the names are imported on first use: they load NumPy,
# which the compatibility layers (orvo.compat.motmetrics) do without.
_HOMES = {
    "BenchmarkResult": "_results", "ClassResults": "_results", "FamilyResult": "_results", "Result": "_results",
    "combine": "_results", "families": "_results",
    "DATASET_COLUMNS": "_evaluate", "DEFAULT_METRICS": "_evaluate", "DatasetArray": "_evaluate",
    "MaskRows": "_evaluate", "read_mots": "_evaluate",
    "SeedResult": "_evaluate", "dataset_classes": "_evaluate", "dataset_types": "_evaluate",
    "evaluate": "_evaluate", "evaluate_seed": "_evaluate", "read_bdd100k": "_evaluate",
    "read_dataset": "_evaluate", "read_events": "_evaluate", "read_kitti": "_evaluate", "read_mot": "_evaluate",
    "evaluate_benchmark": "_benchmark",
    "Accumulator": "_accumulator",
}


TYPE_CHECKING = False  # True to type checkers, which see the names here
if TYPE_CHECKING:
    from ._accumulator import Accumulator
    from ._benchmark import evaluate_benchmark
    from ._evaluate import (DATASET_COLUMNS, DEFAULT_METRICS, DatasetArray, MaskRows, SeedResult,
                            dataset_classes, dataset_types, evaluate, evaluate_seed, read_bdd100k, read_dataset,
                            read_events, read_kitti, read_mot, read_mots)
    from ._results import BenchmarkResult, ClassResults, FamilyResult, Result, combine, families


def __getattr__(name):
    home = _HOMES.get(name)
    if home is None:
        raise AttributeError(f"module 'orvo' has no attribute {name!r}")
    value = getattr(_import_module("." + home, __name__), name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(_HOMES))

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
