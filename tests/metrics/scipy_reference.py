"""What the reference evaluator's method gives, computed with SciPy itself.

    scipy_reference.py matrices IN OUT
        IN: one score matrix a line, "rows cols s11 s12 ...", row-major.
        OUT: for each, the pairs that scipy.optimize.linear_sum_assignment
        chooses on the negated matrix, "r c r c ...".

    scipy_reference.py sequences IN OUT
        IN: one sequence a line, "PREPROC GT_FILE TRACKER_FILE" (MOTChallenge
        files; PREPROC is mot17 or none).
        OUT: one JSON object a line with the CLEAR counts at IoU 0.5 and the
        HOTA curves, matched frame by frame as the reference does: the whole
        frame's score matrix through linear_sum_assignment.
"""
import json
import sys

import numpy as np
from scipy.optimize import linear_sum_assignment

EPS = np.finfo("float").eps
ALPHAS = np.arange(0.05, 0.99, 0.05)
DISTRACTORS = [2, 7, 8, 12]


def matrices(source, target):
    with open(source) as lines, open(target, "w") as out:
        for line in lines:
            values = line.split()
            rows, cols = int(values[0]), int(values[1])
            scores = np.array([float(v) for v in values[2:]]).reshape(rows, cols)
            chosen_rows, chosen_cols = linear_sum_assignment(-scores)
            out.write(" ".join("%d %d" % pair for pair in zip(chosen_rows, chosen_cols)) + "\n")


def box_ious(a, b):
    """IoU of xywh boxes, as the reference computes it."""
    a = a.copy()
    b = b.copy()
    a[:, 2] += a[:, 0]
    a[:, 3] += a[:, 1]
    b[:, 2] += b[:, 0]
    b[:, 3] += b[:, 1]
    low = np.minimum(a[:, np.newaxis, :], b[np.newaxis, :, :])
    high = np.maximum(a[:, np.newaxis, :], b[np.newaxis, :, :])
    inter = np.maximum(low[..., 2] - high[..., 0], 0) * np.maximum(low[..., 3] - high[..., 1], 0)
    area_a = (a[..., 2] - a[..., 0]) * (a[..., 3] - a[..., 1])
    area_b = (b[..., 2] - b[..., 0]) * (b[..., 3] - b[..., 1])
    union = area_a[:, np.newaxis] + area_b[np.newaxis, :] - inter
    inter[area_a <= 0 + EPS, :] = 0
    inter[:, area_b <= 0 + EPS] = 0
    inter[union <= 0 + EPS] = 0
    union[union <= 0 + EPS] = 1
    return inter / union


def read_rows(path):
    with open(path) as lines:
        rows = [[float(v) for v in line.split(",")] for line in lines if line.strip()]
    return np.array(rows) if rows else np.zeros((0, 10))


def prepare(preproc, gt_path, tracker_path):
    """Per timestep: dense GT and tracker IDs and the IoU matrix, after preprocessing."""
    gt = read_rows(gt_path)
    tracker = read_rows(tracker_path)
    frames = sorted(set(gt[:, 0].astype(int)) | set(tracker[:, 0].astype(int)))
    steps = []
    for frame in frames:
        g = gt[gt[:, 0] == frame]
        d = tracker[tracker[:, 0] == frame]
        similarity = box_ious(g[:, 2:6], d[:, 2:6])
        remove = np.array([], int)
        if preproc == "mot17" and len(g) > 0 and len(d) > 0:
            scores = similarity.copy()
            scores[scores < 0.5 - EPS] = 0
            rows, cols = linear_sum_assignment(-scores)
            matched = scores[rows, cols] > 0 + EPS
            rows, cols = rows[matched], cols[matched]
            remove = cols[np.isin(g[rows, 7].astype(int), DISTRACTORS)]
        keep_d = np.ones(len(d), bool)
        keep_d[remove] = False
        keep_g = g[:, 6].astype(int) != 0
        if preproc == "mot17":
            keep_g &= g[:, 7].astype(int) == 1
        steps.append((g[keep_g, 1].astype(int), d[keep_d, 1].astype(int), similarity[keep_g][:, keep_d]))
    gt_ids = np.unique(np.concatenate([s[0] for s in steps] + [np.array([], int)]))
    tracker_ids = np.unique(np.concatenate([s[1] for s in steps] + [np.array([], int)]))
    gt_map = {v: k for k, v in enumerate(gt_ids)}
    tracker_map = {v: k for k, v in enumerate(tracker_ids)}
    dense = [
        (np.array([gt_map[v] for v in g], int), np.array([tracker_map[v] for v in d], int), s)
        for g, d, s in steps
    ]
    return dense, len(gt_ids), len(tracker_ids)


def clear(steps, gt_id_total, threshold=0.5):
    res = dict(CLR_TP=0, CLR_FN=0, CLR_FP=0, IDSW=0, MT=0, PT=0, ML=0, Frag=0, MOTP_sum=0.0)
    gt_dets = sum(len(s[0]) for s in steps)
    tracker_dets = sum(len(s[1]) for s in steps)
    if tracker_dets == 0:
        res["CLR_FN"] = gt_dets
        res["ML"] = gt_id_total
        return res
    if gt_dets == 0:
        res["CLR_FP"] = tracker_dets
        return res
    gt_id_count = np.zeros(gt_id_total)
    gt_matched_count = np.zeros(gt_id_total)
    gt_frag_count = np.zeros(gt_id_total)
    prev_tracker_id = np.nan * np.zeros(gt_id_total)
    prev_timestep_tracker_id = np.nan * np.zeros(gt_id_total)
    for gt_ids_t, tracker_ids_t, similarity in steps:
        if len(gt_ids_t) == 0:
            res["CLR_FP"] += len(tracker_ids_t)
            continue
        if len(tracker_ids_t) == 0:
            res["CLR_FN"] += len(gt_ids_t)
            gt_id_count[gt_ids_t] += 1
            continue
        score_mat = tracker_ids_t[np.newaxis, :] == prev_timestep_tracker_id[gt_ids_t[:, np.newaxis]]
        score_mat = 1000 * score_mat + similarity
        score_mat[similarity < threshold - EPS] = 0
        rows, cols = linear_sum_assignment(-score_mat)
        matched = score_mat[rows, cols] > 0 + EPS
        rows, cols = rows[matched], cols[matched]
        matched_gt = gt_ids_t[rows]
        matched_tracker = tracker_ids_t[cols]
        previous = prev_tracker_id[matched_gt]
        res["IDSW"] += int(np.sum(np.logical_not(np.isnan(previous)) & np.not_equal(matched_tracker, previous)))
        gt_id_count[gt_ids_t] += 1
        gt_matched_count[matched_gt] += 1
        not_previously_tracked = np.isnan(prev_timestep_tracker_id)
        prev_tracker_id[matched_gt] = matched_tracker
        prev_timestep_tracker_id[:] = np.nan
        prev_timestep_tracker_id[matched_gt] = matched_tracker
        currently_tracked = np.logical_not(np.isnan(prev_timestep_tracker_id))
        gt_frag_count += np.logical_and(not_previously_tracked, currently_tracked)
        res["CLR_TP"] += len(matched_gt)
        res["CLR_FN"] += len(gt_ids_t) - len(matched_gt)
        res["CLR_FP"] += len(tracker_ids_t) - len(matched_gt)
        if len(matched_gt) > 0:
            res["MOTP_sum"] += float(sum(similarity[rows, cols]))
    ratio = gt_matched_count[gt_id_count > 0] / gt_id_count[gt_id_count > 0]
    res["MT"] = int(np.sum(np.greater(ratio, 0.8)))
    res["PT"] = int(np.sum(np.greater_equal(ratio, 0.2))) - res["MT"]
    res["ML"] = gt_id_total - res["MT"] - res["PT"]
    res["Frag"] = int(np.sum(np.subtract(gt_frag_count[gt_frag_count > 0], 1)))
    return res


def hota(steps, gt_id_total, tracker_id_total):
    n = len(ALPHAS)
    res = dict(HOTA_TP=np.zeros(n), HOTA_FN=np.zeros(n), HOTA_FP=np.zeros(n), AssA=np.zeros(n), LocA=np.zeros(n))
    gt_dets = sum(len(s[0]) for s in steps)
    tracker_dets = sum(len(s[1]) for s in steps)
    if tracker_dets == 0 or gt_dets == 0:
        res["HOTA_FN"][:] = gt_dets
        res["HOTA_FP"][:] = tracker_dets
        res["LocA"][:] = 1.0
        return res
    potential = np.zeros((gt_id_total, tracker_id_total))
    gt_id_count = np.zeros((gt_id_total, 1))
    tracker_id_count = np.zeros((1, tracker_id_total))
    for gt_ids_t, tracker_ids_t, similarity in steps:
        denominator = similarity.sum(0)[np.newaxis, :] + similarity.sum(1)[:, np.newaxis] - similarity
        sim_iou = np.zeros_like(similarity)
        mask = denominator > 0 + EPS
        sim_iou[mask] = similarity[mask] / denominator[mask]
        potential[gt_ids_t[:, np.newaxis], tracker_ids_t[np.newaxis, :]] += sim_iou
        gt_id_count[gt_ids_t] += 1
        tracker_id_count[0, tracker_ids_t] += 1
    alignment = potential / (gt_id_count + tracker_id_count - potential)
    matches_counts = [np.zeros_like(potential) for _ in ALPHAS]
    for gt_ids_t, tracker_ids_t, similarity in steps:
        if len(gt_ids_t) == 0 or len(tracker_ids_t) == 0:
            res["HOTA_FP"] += len(tracker_ids_t)
            res["HOTA_FN"] += len(gt_ids_t)
            continue
        score_mat = alignment[gt_ids_t[:, np.newaxis], tracker_ids_t[np.newaxis, :]] * similarity
        rows, cols = linear_sum_assignment(-score_mat)
        for a, alpha in enumerate(ALPHAS):
            matched = similarity[rows, cols] >= alpha - EPS
            alpha_rows, alpha_cols = rows[matched], cols[matched]
            res["HOTA_TP"][a] += len(alpha_rows)
            res["HOTA_FN"][a] += len(gt_ids_t) - len(alpha_rows)
            res["HOTA_FP"][a] += len(tracker_ids_t) - len(alpha_rows)
            if len(alpha_rows) > 0:
                res["LocA"][a] += sum(similarity[alpha_rows, alpha_cols])
                matches_counts[a][gt_ids_t[alpha_rows], tracker_ids_t[alpha_cols]] += 1
    for a in range(n):
        count = matches_counts[a]
        ass_a = count / np.maximum(1, gt_id_count + tracker_id_count - count)
        res["AssA"][a] = np.sum(count * ass_a) / np.maximum(1, res["HOTA_TP"][a])
    res["LocA"] = np.maximum(1e-10, res["LocA"]) / np.maximum(1e-10, res["HOTA_TP"])
    return res


def sequences(source, target):
    with open(source) as lines, open(target, "w") as out:
        for line in lines:
            preproc, gt_path, tracker_path = line.split()
            steps, gt_ids, tracker_ids = prepare(preproc, gt_path, tracker_path)
            result = clear(steps, gt_ids)
            for key, value in hota(steps, gt_ids, tracker_ids).items():
                result[key] = [float(v) for v in value]
            out.write(json.dumps(result) + "\n")


if __name__ == "__main__":
    {"matrices": matrices, "sequences": sequences}[sys.argv[1]](sys.argv[2], sys.argv[3])
