"""Benchmarks in the MOTChallenge layout, as ``orvo-console batch`` reads
them, evaluated locally on threads or on any ``concurrent.futures.Executor``
(a process pool, a Dask or Ray cluster): the unit of work is one tracker on
one sequence, and its result combines exactly."""

from __future__ import annotations

import os
from concurrent.futures import Executor, ThreadPoolExecutor
from dataclasses import dataclass
from typing import Dict, List, Optional, Sequence, Tuple, Union

from . import _orvo
from ._evaluate import DEFAULT_METRICS, PathLike, _metric_names
from ._results import BenchmarkResult, Result


@dataclass(frozen=True)
class SequenceSource:
    """Where one sequence's Ground Truth is: its file, and its seqinfo.ini or
    its length (neither: the frames either file names)."""

    name: str
    gt: str
    seqinfo: str = ""
    length: Optional[int] = None


def default_preprocessing(benchmark: str) -> str:
    """The reference's preprocessing for a benchmark: none for MOT15, the
    MOT20 distractors for MOT20, else MOT17's."""
    return {"MOT20": "mot20", "MOT15": "none"}.get(benchmark, "mot17")


def read_seqmap(path: PathLike) -> List[str]:
    """The sequence names of a seqmap file (a header line, then a name a line)."""
    return _orvo.read_seqmap(os.fspath(path))


def list_trackers(folder: PathLike) -> List[str]:
    """The tracker folders of a benchmark's split folder, in name order."""
    folder = os.fspath(folder)
    try:
        names = [entry.name for entry in os.scandir(folder) if entry.is_dir()]
    except OSError as error:
        raise _orvo.OrvoError(f'trackers folder "{folder}": cannot be listed: {error.strerror}') from None
    return sorted(names)


def _evaluate_unit(source: SequenceSource, tracker_file: str, metrics: List[str], iou: float,
                   preproc: str) -> Tuple[Optional[_orvo.Metrics], str, bool]:
    """One tracker on one sequence: (record, "", False), or (None, why, whether
    the Ground Truth was at fault). Module-level, so executors can pickle it."""
    gt_error, outcomes = _orvo.evaluate_sequence(source.gt, source.seqinfo, [tracker_file], metrics, iou, preproc,
                                                 source.length)
    outcome = outcomes[0]
    if isinstance(outcome, str):
        return None, outcome, bool(gt_error)
    return outcome, "", False


def run_units(sequences: Sequence[SequenceSource], trackers: Sequence[str],
              tracker_file, metrics: Union[str, Sequence[str]], iou: float, preproc: str,
              jobs: Optional[int] = None, executor: Optional[Executor] = None,
              keep_going: bool = False) -> Tuple[Dict[Tuple[str, str], Result], Dict[Tuple[str, str], str]]:
    """Every tracker on every sequence; tracker_file(tracker, sequence) names
    the file. Without keep_going the first failure (a Ground Truth's before a
    tracker's, then in tracker and sequence order) is raised."""
    names = _metric_names(metrics)
    settings = {"metrics": tuple(names), "iou": float(iou), "preproc": preproc}
    outcomes: Dict[Tuple[str, str], Tuple[Optional[_orvo.Metrics], str, bool]] = {}
    if executor is None:
        # The Ground Truth of each sequence read once for all trackers; the
        # library works without the interpreter's lock, so threads run at once.
        def one_sequence(source: SequenceSource):
            files = [tracker_file(t, source.name) for t in trackers]
            gt_error, results = _orvo.evaluate_sequence(source.gt, source.seqinfo, files, names, float(iou),
                                                        preproc, source.length)
            return source, gt_error, results

        with ThreadPoolExecutor(max_workers=jobs or os.cpu_count() or 1) as pool:
            for source, gt_error, results in pool.map(one_sequence, sequences):
                for tracker, outcome in zip(trackers, results):
                    key = (tracker, source.name)
                    if isinstance(outcome, str):
                        outcomes[key] = (None, outcome, bool(gt_error))
                    else:
                        outcomes[key] = (outcome, "", False)
    else:
        futures = {(t, s.name): executor.submit(_evaluate_unit, s, tracker_file(t, s.name), names, float(iou), preproc)
                   for t in trackers for s in sequences}
        outcomes = {key: future.result() for key, future in futures.items()}

    errors = {key: why for key, (_, why, _) in outcomes.items() if why}
    if errors and not keep_going:
        for s in sequences:
            for t in trackers:
                record, why, gt_fault = outcomes[(t, s.name)]
                if gt_fault:
                    raise _orvo.OrvoError(why)
        for t in trackers:
            for s in sequences:
                if outcomes[(t, s.name)][1]:
                    raise _orvo.OrvoError(outcomes[(t, s.name)][1])
    results = {key: Result(record, key[1], settings) for key, (record, _, _) in outcomes.items() if record is not None}
    return results, errors


def evaluate_benchmark(gt_folder: PathLike, trackers_folder: PathLike, *, benchmark: str = "MOT17",
                       split: str = "train", trackers: Optional[Sequence[str]] = None,
                       seqmap: Optional[PathLike] = None, metrics: Union[str, Sequence[str]] = DEFAULT_METRICS,
                       iou: float = 0.5, preproc: Optional[str] = None, jobs: Optional[int] = None,
                       executor: Optional[Executor] = None, keep_going: bool = False) -> BenchmarkResult:
    """Every tracker on every sequence of a MOTChallenge benchmark, with the
    batch command's layout and rules: ``GT/BENCH-SPLIT/<seq>/gt/gt.txt`` and
    ``seqinfo.ini``, the sequence list ``GT/seqmaps/BENCH-SPLIT.txt`` (or
    ``seqmap``), ``TRACKERS/BENCH-SPLIT/<tracker>/data/<seq>.txt`` for every
    tracker folder (or ``trackers``). ``preproc`` defaults to the benchmark's.
    Runs on ``jobs`` threads, or on ``executor`` (any
    ``concurrent.futures.Executor``: ``distributed.Client().get_executor()``,
    a process pool), one task per tracker and sequence. A missing or broken
    file raises :class:`orvo.OrvoError` naming it; with ``keep_going`` the
    sequence is left out for that tracker and listed in ``errors``."""
    gt_folder, trackers_folder = os.fspath(gt_folder), os.fspath(trackers_folder)
    split_folder = f"{benchmark}-{split}"
    seqmap_file = os.fspath(seqmap) if seqmap is not None else os.path.join(gt_folder, "seqmaps", split_folder + ".txt")
    try:
        sequences = sorted(read_seqmap(seqmap_file))
    except _orvo.OrvoError as error:
        raise _orvo.OrvoError(f"sequence list {error}") from None
    if not sequences:
        raise _orvo.OrvoError(f'sequence list "{seqmap_file}" names no sequence')
    if trackers is None:
        tracker_names = list_trackers(os.path.join(trackers_folder, split_folder))
    else:
        tracker_names = [t for t in (trackers.split(",") if isinstance(trackers, str) else trackers) if t]
    if not tracker_names:
        raise _orvo.OrvoError("no trackers to evaluate")
    preproc = preproc or default_preprocessing(benchmark)
    sources = [SequenceSource(s, os.path.join(gt_folder, split_folder, s, "gt", "gt.txt"),
                              os.path.join(gt_folder, split_folder, s, "seqinfo.ini")) for s in sequences]

    def tracker_file(tracker: str, sequence: str) -> str:
        return os.path.join(trackers_folder, split_folder, tracker, "data", sequence + ".txt")

    results, errors = run_units(sources, tracker_names, tracker_file, metrics, iou, preproc, jobs, executor,
                                keep_going)
    settings = {"benchmark": benchmark, "split": split, "metrics": tuple(_metric_names(metrics)),
                "iou": float(iou), "preproc": preproc}
    return BenchmarkResult(tracker_names, sequences, results, errors, settings)
