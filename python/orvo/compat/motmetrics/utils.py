"""Comparing a tracker's boxes with the ground truth."""

from __future__ import annotations


from ... import _orvo
from .io import _MotFrame
from .mot import MOTAccumulator


def _columns(df: object, what: str):
    frames = df.index.get_level_values(0).to_numpy()
    ids = df.index.get_level_values(1).to_numpy()
    return [frames, ids] + [df[c].to_numpy(dtype=float) for c in ("X", "Y", "Width", "Height")]


def compare_to_groundtruth(gt: object, dt: object, dist: str = "iou", distfields: object = None, distth: float = 0.5):
    """An accumulator of the tracker's boxes ``dt`` against ``gt`` (both as
    loadtxt gives them), frame by frame over every frame either has a box
    in: ``dist="iou"`` allows pairs with 1 - IoU up to ``distth``;
    ``"euc"`` (``"euclidean"``) pairs whose squared distance of the
    ``distfields`` (default X, Y) is up to ``distth``."""
    acc = MOTAccumulator()
    if dist.upper() == "IOU":
        if distfields is not None and list(distfields) != ["X", "Y", "Width", "Height"]:
            raise ValueError("compare_to_groundtruth: IoU takes the fields X, Y, Width, Height")
        if (type(gt) is _MotFrame and not gt._materialized and type(dt) is _MotFrame
                and not dt._materialized):
            _orvo.mot_compare_tables(object.__getattribute__(gt, "_table"), object.__getattribute__(dt, "_table"),
                                     float(distth), acc._acc)
        else:
            _orvo.mot_compare_columns(_columns(gt, "gt"), _columns(dt, "dt"), float(distth), acc._acc)
        return acc
    if dist.upper() not in ("EUC", "EUCLIDEAN"):
        raise ValueError(f"compare_to_groundtruth: unknown distance {dist!r} (iou or euc)")
    import numpy as np

    from .distances import norm2squared_matrix

    fields = list(distfields) if distfields is not None else ["X", "Y"]
    gt_frames = gt.index.get_level_values(0).to_numpy()
    dt_frames = dt.index.get_level_values(0).to_numpy()
    gt_ids, dt_ids = gt.index.get_level_values(1).to_numpy(), dt.index.get_level_values(1).to_numpy()
    gt_values, dt_values = gt[fields].to_numpy(dtype=float), dt[fields].to_numpy(dtype=float)
    for fid in np.union1d(gt_frames, dt_frames):
        g, d = gt_frames == fid, dt_frames == fid
        dists = norm2squared_matrix(gt_values[g], dt_values[d], max_d2=distth)
        acc.update(gt_ids[g], dt_ids[d], dists, frameid=fid)
    return acc


def compare_to_groundtruth_reweighting(gt: object, dt: object, dist: str = "iou", distfields: object = None,
                                       distth: object = 0.5):
    """One accumulator per threshold of ``distth`` (for py-motmetrics' HOTA
    per alpha: ``deta_alpha``, ``assa_alpha``, ``hota_alpha``): each frame
    matched by IoU weighted with the global alignment score of the id pair,
    as HOTA matches, a pair kept where its IoU reaches the threshold. Frames
    with boxes on one side only are misses or false positives."""
    if dist.upper() != "IOU":
        raise ValueError(f"compare_to_groundtruth_reweighting: only IoU is supported, not {dist!r}")
    if distfields is not None and list(distfields) != ["X", "Y", "Width", "Height"]:
        raise ValueError("compare_to_groundtruth_reweighting: IoU takes the fields X, Y, Width, Height")
    try:
        alphas = [float(a) for a in distth]
    except TypeError:
        alphas = [float(distth)]
    accs = [MOTAccumulator() for _ in alphas]
    if type(gt) is _MotFrame and not gt._materialized and type(dt) is _MotFrame and not dt._materialized:
        sides = (object.__getattribute__(gt, "_table"), object.__getattribute__(dt, "_table"))
    else:
        sides = (_columns(gt, "gt"), _columns(dt, "dt"))
    _orvo.mot_compare_alphas(sides[0], sides[1], alphas, [a._acc for a in accs])
    return accs
