"""Frame-by-frame evaluation inside a tracking or training loop."""

from __future__ import annotations

from typing import Any, Optional, Sequence, Union

from . import _orvo
from ._evaluate import DEFAULT_METRICS, _metric_names
from ._results import Result

_FORMATS = ("xywh", "xyxy")


def _corners(box_format: str) -> bool:
    if box_format not in _FORMATS:
        raise _orvo.OrvoError(f"box_format: {box_format!r} is none of xywh, xyxy")
    return box_format == "xyxy"


class Accumulator:
    """Collects a sequence frame by frame, without files::

        acc = orvo.Accumulator()
        for gt_ids, gt_boxes, ids, boxes in frames:
            acc.update(gt_ids, gt_boxes, ids, boxes)
        print(acc.result().hota.HOTA)

    Boxes are ``xywh`` (left, top, width, height) or ``xyxy`` (corners), n x 4,
    one per ID. Each update is the next frame from 1 unless ``frame=`` names
    it. :meth:`result` is what :func:`orvo.evaluate` gives on the same boxes
    with ``seq_length`` the last frame updated: boxes are pedestrians to
    consider, so ``preproc`` is ``"none"`` by default.
    """

    def __init__(self, *, metrics: Union[str, Sequence[str]] = DEFAULT_METRICS, iou: float = 0.5,
                 preproc: str = "none", box_format: str = "xywh"):
        names = _metric_names(metrics)
        self._settings = {"metrics": tuple(names), "iou": float(iou), "preproc": preproc}
        self._acc = _orvo.Accumulator(names, float(iou), preproc, _corners(box_format))

    def update(self, gt_ids: Any, gt_boxes: Any, tracker_ids: Any, tracker_boxes: Any, *,
               frame: Optional[int] = None, box_format: Optional[str] = None) -> int:
        """Adds one frame; returns its number. A frame that is refused (a box
        that is not finite, an ID that is no whole number, n IDs and not n
        boxes) adds nothing."""
        corners = None if box_format is None else _corners(box_format)
        return self._acc.update(gt_ids, gt_boxes, tracker_ids, tracker_boxes, frame, corners)

    @property
    def frames(self) -> int:
        """The last frame updated."""
        return self._acc.frames

    def result(self, *, events: bool = False) -> Result:
        """The standard metrics of the frames so far (frames 1 to the last);
        with ``events``, also their per-frame events (``r.events``)."""
        return Result(self._acc.result(bool(events)), None, self._settings)

    def __repr__(self) -> str:
        return (f"<orvo.Accumulator: {self._acc.frames} frames, {self._acc.gt_boxes} GT and "
                f"{self._acc.tracker_boxes} tracker boxes>")
