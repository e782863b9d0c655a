"""Evaluating one sequence: from files or from arrays, the standard metrics
or the seed evaluation."""

from __future__ import annotations

import os
import warnings
from dataclasses import dataclass, field
from typing import Any, Dict, Iterable, List, NamedTuple, Optional, Sequence, Union

import numpy as np

from . import _orvo
from ._results import ClassResults, Result, class_totals

DEFAULT_METRICS = ("hota", "clear", "identity", "count")

PathLike = Union[str, "os.PathLike[str]"]
ArrayOrPath = Union[PathLike, np.ndarray, Any]


def read_mot(path: PathLike) -> np.ndarray:
    """Every box of a MOTChallenge file, in file order, as an N x 9 float64
    array: frame, id, left, top, width, height, confidence (a Ground Truth's
    consider flag), class, visibility (columns the file leaves out are 1).
    Raises :class:`orvo.OrvoError` naming the file and the line."""
    return _orvo.read_mot(os.fspath(path))


FORMATS = ("auto", "text", "xml", "mot")


def _formats(format: Union[str, Sequence[str]]) -> tuple:
    """One reader for both files, or a (Ground Truth, tracker) pair."""
    pair = (format, format) if isinstance(format, str) else tuple(format)
    if len(pair) != 2 or not all(isinstance(f, str) for f in pair):
        raise _orvo.OrvoError(f"format: {format!r} is not one of {FORMATS} or a pair of them")
    return pair


def read_events(path: PathLike, format: str = "auto", type: int = 0) -> np.ndarray:
    """The events of an event file as the evaluator reads them, as an N x 7
    int32 array: frame, id, type, x0, y0, x1, y1 (whole pixels). ``format``
    chooses the reader: ``"auto"`` (an ``.xml`` name is XML; comma-separated
    boxes, and white-space-separated lines that make sense only as
    MOTChallenge boxes, are MOTChallenge; the rest is the text format),
    ``"text"``, ``"xml"`` or ``"mot"``. ``type`` is given to the events of a
    text or MOTChallenge file. The reader's warnings are issued as Python
    warnings; a file that cannot be read raises :class:`orvo.OrvoError`."""
    events, _, messages = _orvo.read_events(os.fspath(path), format, int(type))
    for message in messages:
        warnings.warn(message, stacklevel=2)
    return events


DATASET_COLUMNS = ("frame", "id", "type", "x1", "y1", "x2", "y2", "score", "truncated", "occluded", "crowd")


class DatasetArray(np.ndarray):
    """The boxes of a KITTI or BDD100K file as :func:`read_dataset` gives
    them: an N x 11 float64 array of :data:`DATASET_COLUMNS` that also keeps
    ``frames``, the indices of every frame a BDD100K file lists, labels or
    not (``None`` for KITTI). Evaluating the array then counts the frames
    the file has, as evaluating the file does; views and row selections
    keep them (the video's frames stay its frames)."""

    frames: Optional[np.ndarray]

    def __new__(cls, array: Any, frames: Optional[Any] = None) -> "DatasetArray":
        obj = np.asarray(array, dtype=np.float64).view(cls)
        obj.frames = None if frames is None else np.asarray(frames, dtype=np.int32)
        return obj

    def __array_finalize__(self, obj: Any) -> None:
        self.frames = getattr(obj, "frames", None)


def read_dataset(path: PathLike, format: str) -> DatasetArray:
    """Every box of a KITTI (``format="kitti"``) or BDD100K (``"bdd100k"``)
    file, in file order, as an N x 11 float64 array of
    :data:`DATASET_COLUMNS`: frame (KITTI: from 0; BDD100K: the frame's
    index), id, type (the index into :func:`dataset_types`), the corners x1,
    y1, x2, y2, score (1 when the file gives none), truncated and occluded
    (KITTI, cut to integers), crowd (BDD100K's Crowd attribute, 0 or 1). The
    reader's warnings (rows skipped) are issued as Python warnings; errors
    raise :class:`orvo.OrvoError` naming the file and the line or frame.
    A BDD100K file's frames, labels or not, are the array's ``frames``
    (:class:`DatasetArray`)."""
    array, frames, messages = _orvo.read_dataset(os.fspath(path), format)
    for message in messages:
        warnings.warn(message, stacklevel=3)
    return DatasetArray(array, frames if format == "bdd100k" else None)


def read_kitti(path: PathLike) -> DatasetArray:
    """A KITTI 2D-box tracking file (``label_02/<seq>.txt``) as
    :func:`read_dataset` gives it."""
    return read_dataset(path, "kitti")


def read_bdd100k(path: PathLike) -> DatasetArray:
    """A BDD100K box-tracking file (one video's JSON list of frames) as
    :func:`read_dataset` gives it. Frames without labels have no row; they
    are among the array's ``frames``."""
    return read_dataset(path, "bdd100k")


class MaskRows(NamedTuple):
    """The masks of a MOTS file as :func:`read_mots` gives them: ``rows``,
    an N x 5 int64 array (frame, id, class, img_height, img_width), and
    ``rles``, each row's mask as COCO run-length text. Select rows from both
    alike (``MaskRows(m.rows[k], [m.rles[i] for i in k])``); any pair of such
    an array and a list of texts is evaluated as well."""

    rows: np.ndarray
    rles: List[str]


def read_mots(path: PathLike) -> MaskRows:
    """Every mask of a MOTS Challenge or KITTI MOTS file (``frame id
    class_id img_height img_width rle`` a line), in file order. Raises
    :class:`orvo.OrvoError` naming the file and the line: not six fields, a
    number out of its range, run-length text that does not decode at its
    size, an image size other than the first line's."""
    rows, rles = _orvo.read_mots(os.fspath(path))
    return MaskRows(rows, rles)


def dataset_types(format: str) -> list:
    """The types (KITTI) or categories (BDD100K) by their index in the type
    column and as event types."""
    return _orvo.dataset_types(format)


def dataset_classes(dataset: str) -> list:
    """The classes a dataset evaluates: mot pedestrian; kitti car and
    pedestrian; bdd100k the eight BDD100K classes."""
    return _orvo.dataset_classes(dataset, None)


def _is_path(value: Any) -> bool:
    return isinstance(value, (str, os.PathLike))


def _metric_names(metrics: Union[str, Iterable[str]]) -> list:
    if isinstance(metrics, str):
        metrics = [m for m in metrics.split(",") if m]
    return [str(m).strip() for m in metrics]


def _evaluate_dataset(gt, tracker, dataset, classes, names, iou, seq_length, types, name) -> ClassResults:
    if isinstance(classes, str):
        classes = [c for c in classes.split(",") if c]
    class_list = None if classes is None else [str(c) for c in classes]
    if _is_path(gt) and _is_path(tracker):
        classes_out, records, _, messages = _orvo.evaluate_dataset_files(
            os.fspath(gt), os.fspath(tracker), dataset, class_list, names, float(iou), seq_length,
            None if types is None else [int(t) for t in types])
        for message in messages:
            warnings.warn(message, stacklevel=3)
        label = name if name is not None else os.path.splitext(os.path.basename(os.fspath(tracker)))[0]
    else:
        if types is not None:
            raise _orvo.OrvoError("types: event types apply to files; arrays hold the boxes to evaluate")
        if _orvo.dataset(dataset).masks:
            gt_rows, gt_rles = read_mots(gt) if _is_path(gt) else gt
            tracker_rows, tracker_rles = read_mots(tracker) if _is_path(tracker) else tracker
            classes_out, records = _orvo.evaluate_mots_arrays(
                gt_rows, [str(r) for r in gt_rles], tracker_rows, [str(r) for r in tracker_rles], dataset,
                class_list, names, float(iou), seq_length)
            return _class_results(classes_out, records, names, iou, dataset, name)
        gt_array = read_dataset(gt, dataset) if _is_path(gt) else gt
        tracker_array = read_dataset(tracker, dataset) if _is_path(tracker) else tracker
        gt_frames = getattr(gt_array, "frames", None) if dataset == "bdd100k" else None
        classes_out, records = _orvo.evaluate_dataset_arrays(
            gt_array, tracker_array, dataset, class_list, names, float(iou), seq_length,
            None if gt_frames is None else [int(f) for f in gt_frames])
        label = name
    return _class_results(classes_out, records, names, iou, dataset, label)


def _class_results(classes_out, records, names, iou, dataset, label) -> ClassResults:
    settings = {"metrics": tuple(names), "iou": float(iou), "dataset": dataset, "classes": tuple(classes_out)}
    per_class = {c: Result(r, label, settings) for c, r in zip(classes_out, records)}
    # Each class as the sequence evaluated; the combined classes of its combination.
    together = class_totals({c: [r.metrics] for c, r in per_class.items()}, settings, label)
    return ClassResults({**per_class, **{c: together[c] for c in together.combined_classes}}, label, settings)


def evaluate(gt: ArrayOrPath, tracker: ArrayOrPath, *, metrics: Union[str, Sequence[str]] = DEFAULT_METRICS,
             iou: float = 0.5, preproc: str = "mot17", seq_length: Optional[int] = None,
             types: Optional[Sequence[int]] = None, name: Optional[str] = None, dataset: str = "mot",
             classes: Optional[Sequence[str]] = None, events: bool = False,
             format: Union[str, Sequence[str]] = "auto") -> Union[Result, ClassResults]:
    """The standard metrics of one sequence.

    ``gt`` and ``tracker`` are files (read as ``orvo-console`` reads them:
    MOTChallenge, text or XML event files) or arrays of N x 6 or more columns in
    MOTChallenge order (frame, id, left, top, width, height[, confidence or
    consider flag, class, visibility]); a C-contiguous float64 array is read in
    place, anything else NumPy converts once. A file and an array may be mixed
    (the file is then read as MOTChallenge). ``metrics``: family names of
    :func:`orvo.families` (``"vace"`` too). ``iou``: the IoU a match needs in
    CLEAR, Identity and VACE. ``preproc``: ``"mot17"``, ``"mot20"`` or
    ``"none"``. ``seq_length``: frames 1 to it are the sequence (as
    seqinfo.ini's seqLength), else every frame either side names. ``types``:
    for files, the event types whose boxes count (the console's ``--types``;
    default: the Ground Truth's own). ``events``: also compute the per-frame
    events and track summaries of the same pass (``r.events``, ``r.tracks``;
    MOTChallenge data only). ``format``: how files are read, as
    :func:`read_events` reads them (``"auto"``, ``"text"``, ``"xml"``,
    ``"mot"``), or a (Ground Truth, tracker) pair.

    ``dataset="kitti"`` or ``"bdd100k"``: the files are of that dataset (or
    arrays of :data:`DATASET_COLUMNS`), evaluated per class with its
    preprocessing (``preproc`` does not apply): a :class:`ClassResults` of
    ``classes`` (default: the dataset's) and the combined classes. KITTI's
    frames are 0 to ``seq_length`` - 1 (default: to the last either names);
    BDD100K's those of the Ground Truth file (an array of
    :func:`read_bdd100k` keeps them; of another array, those either array
    has boxes in), which ``seq_length`` cannot change. ``types`` defaults to every
    type of the dataset.

    ``dataset="mots"`` (MOTS Challenge, frames 1 to ``seq_length``) or
    ``"kitti-mots"`` (frames 0 to ``seq_length`` - 1): instance masks, files
    or :class:`MaskRows` (an array of rows and a list of run-length texts),
    evaluated per class on the masks' IoU, tracker masks mostly inside the
    class-10 ignore region removed. Masks of a frame that overlap are
    refused, naming the file (or array), the frame and the lines (array rows
    counted from 1).
    """
    names = _metric_names(metrics)
    gt_format, tracker_format = _formats(format)
    if dataset != "mot" and (gt_format, tracker_format) != ("auto", "auto"):
        raise _orvo.OrvoError(f"format: {dataset} files are read as the dataset's")
    if dataset != "mot":
        if events:
            raise _orvo.OrvoError("events: computed for MOTChallenge data only")
        if preproc != "mot17":
            raise _orvo.OrvoError(f"preproc: {dataset} files have their own preprocessing")
        return _evaluate_dataset(gt, tracker, dataset, classes, names, iou, seq_length, types, name)
    if classes is not None:
        _orvo.dataset_classes("mot", [str(c) for c in ([classes] if isinstance(classes, str) else classes)])
    settings = {"metrics": tuple(names), "iou": float(iou), "preproc": preproc}
    if _is_path(gt) and _is_path(tracker):
        record, messages = _orvo.evaluate_files(os.fspath(gt), os.fspath(tracker), names, float(iou), preproc,
                                                seq_length, None if types is None else [int(t) for t in types],
                                                bool(events), gt_format, tracker_format)
        for message in messages:
            warnings.warn(message, stacklevel=2)
        label = name if name is not None else os.path.splitext(os.path.basename(os.fspath(tracker)))[0]
        return Result(record, label, settings)
    if types is not None:
        raise _orvo.OrvoError("types: event types apply to files; arrays hold the boxes to evaluate")
    if any(_is_path(f) and r not in ("auto", "mot") for f, r in ((gt, gt_format), (tracker, tracker_format))):
        raise _orvo.OrvoError("format: a file evaluated beside an array is read as MOTChallenge")
    gt_array = read_mot(gt) if _is_path(gt) else gt
    tracker_array = read_mot(tracker) if _is_path(tracker) else tracker
    record = _orvo.evaluate_arrays(gt_array, tracker_array, names, float(iou), preproc, seq_length, bool(events))
    return Result(record, name, settings)


@dataclass
class SeedResult:
    """The seed evaluation of a sequence, as the console's full report
    and brief line give it."""

    brief: Dict[str, float]
    """The brief line's values: F-Measure, FN, FP, MT, MO, CD, FNbar ... OPbar."""
    frames: Dict[str, np.ndarray]
    """Per evaluated frame: frame, gt (GT boxes), FP, FN, MT, MO, CD, FIT, FIO."""
    objects: Dict[str, np.ndarray]
    """Per GT object: id, fmeasure (its mean box F-measure), purity."""
    coverage: float
    occlusion: float
    warnings: list = field(default_factory=list)

    @property
    def fmeasure(self) -> float:
        return self.brief["F-Measure"]

    def frames_to_pandas(self):
        """The per-frame errors as a DataFrame indexed by frame (needs pandas)."""
        import pandas as pd

        columns = {k: v for k, v in self.frames.items() if k != "frame"}
        return pd.DataFrame(columns, index=pd.Index(self.frames["frame"], name="frame"))


def evaluate_seed(gt: PathLike, e: PathLike, coverage: float = 0.33, occlusion: float = 0.1, *,
                  types: Optional[Sequence[int]] = None, gt_type: int = 0, e_type: int = 0, gt_offset: int = 0,
                  e_offset: int = 0, gt_interpolate: bool = False, e_interpolate: bool = False,
                  format: Union[str, Sequence[str]] = "auto") -> SeedResult:
    """The evaluator's own evaluation of two event files (text, XML or
    MOTChallenge), with the console's options: coverage and occlusion
    thresholds, event types, the type given to a text file's events, ID
    offsets, interpolation and the readers (``format``, as for
    :func:`evaluate`)."""
    gt_format, e_format = _formats(format)
    out = _orvo.evaluate_seed(os.fspath(gt), os.fspath(e), float(coverage), float(occlusion),
                              None if types is None else [int(t) for t in types], int(gt_type), int(e_type),
                              int(gt_offset), int(e_offset), bool(gt_interpolate), bool(e_interpolate),
                              gt_format, e_format)
    for message in out["warnings"]:
        warnings.warn(message, stacklevel=2)
    return SeedResult(out["brief"], out["frames"], out["objects"], out["coverage"], out["occlusion"],
                      out["warnings"])
