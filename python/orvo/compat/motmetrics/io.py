"""Reading tracker and ground truth files, and printing summaries."""

from __future__ import annotations

import math
from enum import Enum

from ... import _orvo
from ._lazy import LazyFrame


class Format(Enum):
    """The file formats loadtxt reads."""

    MOT16 = "mot16"
    MOT15_2D = "mot15-2D"
    VATIC_TXT = "vatic-txt"
    DETRAC_MAT = "detrac-mat"
    DETRAC_XML = "detrac-xml"


_COLUMNS = ["X", "Y", "Width", "Height", "Confidence", "ClassId", "Visibility"]


class _MotFrame(LazyFrame):
    """A loaded MOTChallenge file, a DataFrame once used as one."""

    __slots__ = ("_table",)

    def __init__(self, table):
        object.__setattr__(self, "_table", table)
        super().__init__(self._build)

    def _build(self):
        import pandas as pd

        columns = object.__getattribute__(self, "_table").columns()
        index = pd.MultiIndex.from_arrays([columns["FrameId"], columns["Id"]], names=["FrameId", "Id"])
        return pd.DataFrame({c: columns[c] for c in _COLUMNS}, index=index)


def load_motchallenge(fname: str, min_confidence: float = -1, **kwargs: object):
    """A MOTChallenge box file (frame, id, left, top, width, height,
    confidence, class, visibility; commas or blanks between them) indexed
    by (FrameId, Id) in file order, rows whose confidence is below
    ``min_confidence`` left out, left and top less 1. A line that is not a
    box is an error naming the file and the line."""
    if kwargs:
        raise TypeError("loadtxt: unsupported argument(s) for MOTChallenge files: " + ", ".join(sorted(kwargs)))
    return _MotFrame(_orvo.mot_read_table(str(fname), float(min_confidence)))


def load_vatictxt(fname: str, **kwargs: object):
    """A VATIC text file (id, xmin, ymin, xmax, ymax, frame, lost, occluded,
    generated, "label", attributes...), indexed by (FrameId, Id), with
    X, Y, Width, Height, Lost, Occluded, Generated, ClassId (the label's
    number among the file's labels in order of first use) and one 0/1 column
    per attribute."""
    import shlex

    import numpy as np
    import pandas as pd

    rows, labels, attributes = [], {}, {}
    with open(fname, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if not line.strip():
                continue
            fields = shlex.split(line)
            if len(fields) < 10:
                raise ValueError(f"{fname}, line {number}: {len(fields)} fields, at least 10 expected")
            try:
                values = [float(v) for v in fields[:9]]
            except ValueError:
                raise ValueError(f"{fname}, line {number}: the first nine fields must be numbers") from None
            label = labels.setdefault(fields[9], len(labels))
            names = fields[10:]
            for a in names:
                attributes.setdefault(a, len(attributes))
            rows.append((values, label, names))
    data = {"X": [], "Y": [], "Width": [], "Height": [], "Lost": [], "Occluded": [], "Generated": [],
            "ClassId": []}
    data.update({a: [] for a in attributes})
    frames, ids = [], []
    for values, label, names in rows:
        tid, xmin, ymin, xmax, ymax, frame, lost, occluded, generated = values
        frames.append(int(frame))
        ids.append(int(tid))
        for k, v in zip(("X", "Y", "Width", "Height", "Lost", "Occluded", "Generated"),
                        (xmin, ymin, xmax - xmin, ymax - ymin, lost, occluded, generated)):
            data[k].append(v)
        data["ClassId"].append(label)
        for a in attributes:
            data[a].append(1 if a in names else 0)
    index = pd.MultiIndex.from_arrays([np.array(frames, dtype=np.int64), np.array(ids, dtype=np.int64)],
                                      names=["FrameId", "Id"])
    return pd.DataFrame(data, index=index)


def load_detrac_mat(fname: str, **kwargs: object):
    """A UA-DETRAC MATLAB file (gtInfo with X, Y, W, H per frame and
    track, boxes given by their bottom centre)."""
    import numpy as np
    import pandas as pd
    from scipy.io import loadmat

    info = loadmat(fname)["gtInfo"][0][0]
    xs, ys, ws, hs = (np.asarray(info[k], dtype=float) for k in ("X", "Y", "W", "H"))
    frames, ids, rows = [], [], []
    for f in range(xs.shape[0]):
        for t in range(xs.shape[1]):
            if ws[f, t] > 0 and hs[f, t] > 0:
                frames.append(f + 1)
                ids.append(t + 1)
                rows.append((xs[f, t] - ws[f, t] / 2.0, ys[f, t] - hs[f, t], ws[f, t], hs[f, t]))
    index = pd.MultiIndex.from_arrays([np.array(frames, dtype=np.int64), np.array(ids, dtype=np.int64)],
                                      names=["FrameId", "Id"])
    df = pd.DataFrame(rows, columns=["X", "Y", "Width", "Height"], index=index)
    df["Confidence"] = 1.0
    df["ClassId"] = -1
    df["Visibility"] = -1
    return df


def load_detrac_xml(fname: str, **kwargs: object):
    """A UA-DETRAC XML file (frame elements of target elements with a box
    element left, top, width, height)."""
    import xml.etree.ElementTree as ET

    import numpy as np
    import pandas as pd

    frames, ids, rows = [], [], []
    for frame in ET.parse(fname).getroot().iter("frame"):
        number = int(frame.get("num"))
        for target in frame.iter("target"):
            box = target.find("box")
            if box is None:
                raise ValueError(f"{fname}: frame {number}, target {target.get('id')} has no box")
            frames.append(number)
            ids.append(int(target.get("id")))
            rows.append(tuple(float(box.get(k)) for k in ("left", "top", "width", "height")))
    index = pd.MultiIndex.from_arrays([np.array(frames, dtype=np.int64), np.array(ids, dtype=np.int64)],
                                      names=["FrameId", "Id"])
    df = pd.DataFrame(rows, columns=["X", "Y", "Width", "Height"], index=index)
    df["Confidence"] = 1.0
    df["ClassId"] = -1
    df["Visibility"] = -1
    return df


def loadtxt(fname: str, fmt: object = Format.MOT15_2D, **kwargs: object):
    """Reads a file of boxes: ``fmt`` is ``"mot15-2D"``/``"mot16"`` (keyword
    ``min_confidence``, default -1), ``"vatic-txt"``, ``"detrac-mat"`` or
    ``"detrac-xml"``."""
    fmt = Format(fmt.value if isinstance(fmt, Format) else fmt)
    readers = {
        Format.MOT16: load_motchallenge,
        Format.MOT15_2D: load_motchallenge,
        Format.VATIC_TXT: load_vatictxt,
        Format.DETRAC_MAT: load_detrac_mat,
        Format.DETRAC_XML: load_detrac_xml,
    }
    return readers[fmt](fname, **kwargs)


motchallenge_metric_names = {
    "idf1": "IDF1",
    "idp": "IDP",
    "idr": "IDR",
    "recall": "Rcll",
    "precision": "Prcn",
    "num_unique_objects": "GT",
    "mostly_tracked": "MT",
    "partially_tracked": "PT",
    "mostly_lost": "ML",
    "num_false_positives": "FP",
    "num_misses": "FN",
    "num_switches": "IDs",
    "num_fragmentations": "FM",
    "mota": "MOTA",
    "motp": "MOTP",
    "num_transfer": "IDt",
    "num_ascend": "IDa",
    "num_migrate": "IDm",
}
"""The MOTChallenge table's column titles of the metrics."""


def _is_missing(value: object) -> bool:
    return value is None or (isinstance(value, float) and math.isnan(value))


def _plain_table(rows, columns, formatters: dict[str, object], namemap: dict[str, str],
                 objects: frozenset) -> str | None:
    """The table as pandas' to_string prints it when every column has a
    formatter and every row name is text; None otherwise. Columns named in
    ``objects`` hold Python objects: pandas puts a space before each value."""
    if not all(isinstance(name, str) for name, _ in rows) or not rows:
        return None
    if not all(c in formatters for c in columns):
        return None
    index_width = max(len(name) for name, _ in rows)
    cells = []
    for c in columns:
        f = formatters[c]
        values = []
        for _, r in rows:
            v = r[c]
            lead = " " if c in objects else ""
            if _is_missing(v):
                values.append(lead + "NaN")
            elif isinstance(v, (int, float)):
                values.append(lead + str(f(v)))
            else:
                return None
        title = str(namemap.get(c, c))
        width = max([len(title)] + [len(v) for v in values])
        cells.append((title.rjust(width), [v.rjust(width) for v in values]))
    lines = [" " * index_width + "".join(" " + t for t, _ in cells)]
    for k, (name, _) in enumerate(rows):
        lines.append(name.ljust(index_width) + "".join(" " + v[k] for _, v in cells))
    return "\n".join(lines)


def render_summary(summary: object, formatters: dict[str, object] | None = None,
                   namemap: dict[str, str] | None = None, buf: object = None) -> str | None:
    """The summary as text (DataFrame.to_string): columns renamed by
    ``namemap``, values formatted by ``formatters``."""
    from .metrics import OBJECT_COLUMNS, _Summary

    if type(summary) is _Summary and not summary._materialized and buf is None and formatters is not None:
        text = _plain_table(object.__getattribute__(summary, "_rows"), object.__getattribute__(summary, "_columns"),
                            formatters, namemap or {}, OBJECT_COLUMNS)
        if text is not None:
            return text
    if namemap is not None:
        summary = summary.rename(columns=namemap)
        if formatters is not None:
            formatters = {namemap.get(c, c): f for c, f in formatters.items()}
    return summary.to_string(buf=buf, formatters=formatters)
