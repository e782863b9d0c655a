"""Evaluating one sequence: from files or from arrays, the standard metrics
or the specified evaluation."""

from __future__ import annotations

import os
import warnings
from dataclasses import dataclass, field
from typing import Any, Dict, Iterable, Optional, Sequence, Union

import numpy as np

from . import _orvo
from ._results import Result

DEFAULT_METRICS = ("hota", "clear", "identity", "count")

PathLike = Union[str, "os.PathLike[str]"]
ArrayOrPath = Union[PathLike, np.ndarray, Any]


def read_mot(path: PathLike) -> np.ndarray:
    """Every box of a MOTChallenge file, in file order, as an N x 9 float64
    array: frame, id, left, top, width, height, confidence (a Ground Truth's
    consider flag), class, visibility (columns the file leaves out are 1).
    Raises :class:`orvo.OrvoError` naming the file and the line."""
    return _orvo.read_mot(os.fspath(path))


def _is_path(value: Any) -> bool:
    return isinstance(value, (str, os.PathLike))


def _metric_names(metrics: Union[str, Iterable[str]]) -> list:
    if isinstance(metrics, str):
        metrics = [m for m in metrics.split(",") if m]
    return [str(m).strip() for m in metrics]


def evaluate(gt: ArrayOrPath, tracker: ArrayOrPath, *, metrics: Union[str, Sequence[str]] = DEFAULT_METRICS,
             iou: float = 0.5, preproc: str = "mot17", seq_length: Optional[int] = None,
             types: Optional[Sequence[int]] = None, name: Optional[str] = None, events: bool = False) -> Result:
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
    events and track summaries of the same pass (``r.events``, ``r.tracks``).
    """
    names = _metric_names(metrics)
    settings = {"metrics": tuple(names), "iou": float(iou), "preproc": preproc}
    if _is_path(gt) and _is_path(tracker):
        record, messages = _orvo.evaluate_files(os.fspath(gt), os.fspath(tracker), names, float(iou), preproc,
                                                seq_length, None if types is None else [int(t) for t in types],
                                                bool(events))
        for message in messages:
            warnings.warn(message, stacklevel=2)
        label = name if name is not None else os.path.splitext(os.path.basename(os.fspath(tracker)))[0]
        return Result(record, label, settings)
    if types is not None:
        raise _orvo.OrvoError("types: event types apply to files; arrays hold the boxes to evaluate")
    gt_array = read_mot(gt) if _is_path(gt) else gt
    tracker_array = read_mot(tracker) if _is_path(tracker) else tracker
    record = _orvo.evaluate_arrays(gt_array, tracker_array, names, float(iou), preproc, seq_length, bool(events))
    return Result(record, name, settings)


@dataclass
class SeedResult:
    """The specified evaluation of a sequence, as the console's full report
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
                  e_offset: int = 0, gt_interpolate: bool = False, e_interpolate: bool = False) -> SeedResult:
    """The evaluator's own evaluation of two event files (text, XML or
    MOTChallenge), with the console's options: coverage and occlusion
    thresholds, event types, the type given to a text file's events, ID
    offsets and interpolation."""
    out = _orvo.evaluate_seed(os.fspath(gt), os.fspath(e), float(coverage), float(occlusion),
                              None if types is None else [int(t) for t in types], int(gt_type), int(e_type),
                              int(gt_offset), int(e_offset), bool(gt_interpolate), bool(e_interpolate))
    for message in out["warnings"]:
        warnings.warn(message, stacklevel=2)
    return SeedResult(out["brief"], out["frames"], out["objects"], out["coverage"], out["occlusion"],
                      out["warnings"])
