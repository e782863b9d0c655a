"""Benchmarks in the MOTChallenge layout, as ``orvo-console batch`` reads
them, evaluated locally on threads or on any ``concurrent.futures.Executor``
(a process pool, a Dask or Ray cluster): the unit of work is one tracker on
one sequence, and its result combines exactly."""

from __future__ import annotations

import os
from concurrent.futures import Executor, ThreadPoolExecutor
from dataclasses import dataclass
from typing import Any, Dict, List, Optional, Sequence, Tuple, Union

from . import _orvo
from ._evaluate import DEFAULT_METRICS, PathLike, _metric_names
from ._results import BenchmarkResult, ClassResults, Result


@dataclass(frozen=True)
class SequenceSource:
    """Where one sequence's Ground Truth is: its file, and its seqinfo.ini or
    its length (neither: the frames either file names)."""

    name: str
    gt: str
    seqinfo: str = ""
    length: Optional[int] = None


def _evaluate_files(source: SequenceSource, tracker_files: List[str], metrics: List[str], iou: float,
                    preproc: str, dataset: str, classes: Tuple[str, ...]):
    """One sequence's Ground Truth against some trackers' files: (the Ground
    Truth's fault or "", an outcome per file: a record, a list of records per
    class, or why it failed)."""
    if dataset == "mot":
        return _orvo.evaluate_sequence(source.gt, source.seqinfo, tracker_files, metrics, iou, preproc, source.length)
    gt_error, outcomes, _ = _orvo.evaluate_dataset_sequence(dataset, source.gt, source.length, tracker_files,
                                                            list(classes), metrics, iou, source.seqinfo)
    return gt_error, outcomes


def _evaluate_unit(source: SequenceSource, tracker_file: str, metrics: List[str], iou: float,
                   preproc: str, dataset: str = "mot", classes: Tuple[str, ...] = ("pedestrian",)):
    """One tracker on one sequence: (record, "", False), or (None, why, whether
    the Ground Truth was at fault). Module-level, so executors can pickle it."""
    gt_error, outcomes = _evaluate_files(source, [tracker_file], metrics, iou, preproc, dataset, classes)
    outcome = outcomes[0]
    if isinstance(outcome, str):
        return None, outcome, bool(gt_error)
    return outcome, "", False


def run_units(sequences: Sequence[SequenceSource], trackers: Sequence[str],
              tracker_file, metrics: Union[str, Sequence[str]], iou: float, preproc: str,
              jobs: Optional[int] = None, executor: Optional[Executor] = None,
              keep_going: bool = False, dataset: str = "mot",
              classes: Optional[Sequence[str]] = None) -> Tuple[Dict[Tuple[str, str], Any], Dict[Tuple[str, str], str]]:
    """Every tracker on every sequence; tracker_file(tracker, sequence) names
    the file. Without keep_going the first failure (a Ground Truth's before a
    tracker's, then in tracker and sequence order) is raised. A result per
    unit: a :class:`Result`, or for KITTI and BDD100K a :class:`ClassResults`."""
    names = _metric_names(metrics)
    settings: Dict[str, Any] = {"metrics": tuple(names), "iou": float(iou), "preproc": preproc}
    class_list = tuple(_orvo.dataset_classes(dataset, None if classes is None else list(classes)))
    if dataset != "mot":
        settings = {"metrics": tuple(names), "iou": float(iou), "dataset": dataset, "classes": class_list}
    outcomes: Dict[Tuple[str, str], Tuple[Any, str, bool]] = {}
    if executor is None:
        # The Ground Truth of each sequence read once for all trackers; the
        # library works without the interpreter's lock, so threads run at once.
        def one_sequence(source: SequenceSource):
            files = [tracker_file(t, source.name) for t in trackers]
            gt_error, results = _evaluate_files(source, files, names, float(iou), preproc, dataset, class_list)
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
        futures = {(t, s.name): executor.submit(_evaluate_unit, s, tracker_file(t, s.name), names, float(iou), preproc,
                                                dataset, class_list)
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
    def result_of(record, name):
        if isinstance(record, list):
            return ClassResults({c: Result(r, name, settings) for c, r in zip(class_list, record)}, name, settings)
        return Result(record, name, settings)

    results = {key: result_of(record, key[1]) for key, (record, _, _) in outcomes.items() if record is not None}
    return results, errors


def _given_sequences(seq_lengths) -> List[Tuple[str, int]]:
    """seq_lengths as (name, frames) pairs; a length of None: the GT's own."""
    items = seq_lengths.items() if isinstance(seq_lengths, dict) else seq_lengths
    given = []
    for item in items:
        name, length = (item, None) if isinstance(item, str) else item
        if length is not None and (int(length) != length or int(length) < 1):
            raise _orvo.OrvoError(f"seq_lengths: {name}: {length!r} is not a positive number of frames")
        if any(str(name) == before for before, _ in given):
            raise _orvo.OrvoError(f'seq_lengths: sequence "{name}" is given twice')
        given.append((str(name), int(length) if length is not None else 0))
    if not given:
        raise _orvo.OrvoError("seq_lengths: no sequence given")
    return given


def evaluate_benchmark(gt_folder: PathLike, trackers_folder: PathLike, *, benchmark: Optional[str] = None,
                       split: Optional[str] = None, trackers: Optional[Sequence[str]] = None,
                       seqmap: Optional[PathLike] = None, metrics: Union[str, Sequence[str]] = DEFAULT_METRICS,
                       iou: float = 0.5, preproc: Optional[str] = None, jobs: Optional[int] = None,
                       executor: Optional[Executor] = None, keep_going: bool = False, dataset: str = "mot",
                       classes: Optional[Sequence[str]] = None, skip_split_folder: bool = False,
                       tracker_sub_folder: str = "data", gt_loc_format: Optional[str] = None,
                       seq_lengths=None) -> BenchmarkResult:
    """Every tracker on every sequence of a benchmark, with the batch
    command's layouts and rules (``dataset``: ``"mot"``, ``"kitti"``,
    ``"bdd100k"``, ``"mots"`` or ``"kitti-mots"``).

    MOTChallenge: ``GT/BENCH-SPLIT/<seq>/gt/gt.txt`` and ``seqinfo.ini``, the
    sequence list ``GT/seqmaps/BENCH-SPLIT.txt`` (or ``seqmap``; a second
    field gives a sequence's length), ``TRACKERS/BENCH-SPLIT/<tracker>/data/<seq>.txt``;
    ``skip_split_folder`` drops ``BENCH-SPLIT/`` (DanceTrack, SportsMOT),
    ``gt_loc_format`` places the GT file (``"{gt_folder}/{seq}/gt/gt.txt"``),
    ``seq_lengths`` ({seq: frames}) replaces the sequence list and seqinfo.ini.
    ``benchmark`` defaults to MOT17, ``split`` to train, ``preproc`` to the
    benchmark's. KITTI: ``GT/label_02/<seq>.txt`` and the seqmap
    ``GT/evaluate_tracking.seqmap.<split>`` (``split`` training),
    ``TRACKERS/<tracker>/data/<seq>.txt``. BDD100K: every ``GT/<video>.json``,
    ``TRACKERS/<tracker>/data/<video>.json``. MOTS Challenge: MOTChallenge's
    layout with the benchmark MOTS (``GT/MOTS-train/<seq>/gt/gt.txt``).
    KITTI MOTS: ``GT/label_02/<seq>.txt`` and the seqmap
    ``GT/evaluate_mots.seqmap.<split>`` (``split`` val, its fourth field the
    last frame). ``classes``: the dataset's by
    default; results are then :class:`ClassResults`.

    Runs on ``jobs`` threads, or on ``executor`` (any
    ``concurrent.futures.Executor``: ``distributed.Client().get_executor()``,
    a process pool), one task per tracker and sequence. A missing or broken
    file raises :class:`orvo.OrvoError` naming it; with ``keep_going`` the
    sequence is left out for that tracker and listed in ``errors``."""
    gt_folder, trackers_folder = os.fspath(gt_folder), os.fspath(trackers_folder)
    names = _metric_names(metrics)
    descriptor = _orvo.dataset(dataset)  # names the datasets when it is none of them
    class_list = _orvo.dataset_classes(dataset, None if classes is None else list(classes))
    given = _given_sequences(seq_lengths) if seq_lengths is not None else []
    if dataset != "mot":
        for option, value in (("benchmark", benchmark), ("preproc", preproc), ("gt_loc_format", gt_loc_format)):
            if value is not None:
                raise _orvo.OrvoError(f"{option}: is for MOTChallenge benchmarks; {dataset} has its own")
        if skip_split_folder:
            raise _orvo.OrvoError(f"skip_split_folder: is for MOTChallenge benchmarks; {dataset} has its own")
        if descriptor.sequence_list == "files" and (seqmap is not None or given):
            raise _orvo.OrvoError("seqmap, seq_lengths: every JSON file of a BDD100K GT folder is a video")
    layout = _orvo.Layout(dataset)
    layout.gt_folder, layout.trackers_folder = gt_folder, trackers_folder
    if benchmark:
        layout.benchmark = benchmark
    if split:
        layout.split = split
    layout.seqmap = os.fspath(seqmap) if seqmap is not None else ""
    layout.skip_split_folder = skip_split_folder
    layout.tracker_sub_folder = tracker_sub_folder
    layout.gt_loc_format = gt_loc_format or ""
    layout.given_sequences = given
    benchmark, split = layout.benchmark, layout.split
    found, _ = layout.sequences()
    if not found:
        if descriptor.sequence_list == "files":
            raise _orvo.OrvoError(f'GT folder "{gt_folder}" holds no .json file')
        raise _orvo.OrvoError(f'sequence list "{layout.seqmap_file()}" names no sequence')
    sequences = [name for name, _ in found]
    if trackers is None:
        tracker_names, _ = layout.trackers()
    else:
        tracker_names = [t for t in (trackers.split(",") if isinstance(trackers, str) else trackers) if t]
    if not tracker_names:
        raise _orvo.OrvoError("no trackers to evaluate")
    for k, tracker in enumerate(tracker_names):
        if tracker in tracker_names[:k]:
            raise _orvo.OrvoError(f'trackers: tracker "{tracker}" is given twice')
    preproc = (preproc or descriptor.preprocessing(benchmark)) if dataset == "mot" else "none"

    sources = []
    for name, length in found:
        seqinfo = layout.seqinfo_file(name) if descriptor.seqinfo and not length else ""
        sources.append(SequenceSource(name, layout.gt_file(name), seqinfo, length or None))
    tracker_file = layout.tracker_file

    # What the run reads, which its result files must not replace.
    inputs: List[Tuple[str, str]] = []
    if descriptor.sequence_list != "files" and not given:
        inputs.append((layout.seqmap_file(), "the sequence list"))
    for source in sources:
        inputs.append((source.gt, f'the GT file of sequence "{source.name}"'))
        if source.seqinfo:
            inputs.append((source.seqinfo, f'the seqinfo.ini of sequence "{source.name}"'))
    for tracker in tracker_names:
        for source in sources:
            inputs.append((tracker_file(tracker, source.name),
                           f'the file of tracker "{tracker}" on sequence "{source.name}"'))

    results, errors = run_units(sources, tracker_names, tracker_file, names, iou, preproc, jobs, executor,
                                keep_going, dataset, class_list)
    settings = {"benchmark": benchmark, "split": split, "metrics": tuple(names), "iou": float(iou), "preproc": preproc}
    if dataset != "mot":
        settings = {"dataset": dataset, "split": split, "metrics": tuple(names), "iou": float(iou),
                    "classes": tuple(class_list)}
    return BenchmarkResult(tracker_names, sequences, results, errors, settings, inputs)
