"""Distance matrices between objects and hypotheses (NaN: may not match)."""

from __future__ import annotations


from ... import _orvo


def boxiou(a: object, b: object):
    """IoU of boxes (x, y, width, height), broadcast over leading axes."""
    import numpy as np

    a = np.asarray(a, dtype=float)
    b = np.asarray(b, dtype=float)
    a_max, b_max = a[..., :2] + a[..., 2:], b[..., :2] + b[..., 2:]
    inter = np.prod(np.maximum(np.minimum(a_max, b_max) - np.maximum(a[..., :2], b[..., :2]), 0.0), axis=-1)
    area_a = np.prod(np.maximum(a_max - a[..., :2], 0.0), axis=-1)
    area_b = np.prod(np.maximum(b_max - b[..., :2], 0.0), axis=-1)
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(inter == 0.0, 0.0, inter / (area_a + area_b - inter))


def iou_matrix(objs: object, hyps: object, max_iou: float = 1.0):
    """1 - IoU of every object box with every hypothesis box (rows x, y,
    width, height); NaN where it exceeds ``max_iou``. Empty (0 x 0) when
    either side has no box."""
    import numpy as np

    objs = np.asarray(objs, dtype=float)
    hyps = np.asarray(hyps, dtype=float)
    if objs.size == 0 or hyps.size == 0:
        return np.empty((0, 0))
    return _orvo.mot_iou_matrix(np.atleast_2d(objs), np.atleast_2d(hyps), float(max_iou))


def norm2squared_matrix(objs: object, hyps: object, max_d2: float = float("inf")):
    """Squared Euclidean distance of every object point with every hypothesis
    point; NaN where it exceeds ``max_d2``. Empty (0 x 0) when either side
    has no point."""
    import numpy as np

    objs = np.atleast_2d(objs).astype(float)
    hyps = np.atleast_2d(hyps).astype(float)
    if objs.size == 0 or hyps.size == 0:
        return np.empty((0, 0))
    if objs.shape[1] != hyps.shape[1]:
        raise ValueError(f"norm2squared_matrix: points of {objs.shape[1]} and {hyps.shape[1]} dimensions")
    delta = objs[:, np.newaxis] - hyps[np.newaxis, :]
    c = np.sum(delta ** 2, axis=-1)
    c[c > max_d2] = np.nan
    return c
