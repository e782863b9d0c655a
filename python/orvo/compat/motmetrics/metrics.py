"""The metrics host: which metrics exist, how each is computed from an
accumulator's events and merged over sequences (OVERALL)."""

from __future__ import annotations

import math

from ... import _orvo
from ._lazy import LazyFrame
from .mot import MOTAccumulator

_TYPES = tuple(_orvo.mot_event_names())


def _div(a: float, b: float) -> float:
    """Division as NumPy does it on arrays: 0 / 0 is NaN, x / 0 infinite."""
    if b == 0:
        if a == 0 or math.isnan(a):
            return math.nan
        return math.copysign(math.inf, a) * math.copysign(1.0, b)
    return a / b


def _numpy_sum(values: list[float]) -> float:
    """The sum of a list as NumPy adds an array (pairwise, eight lanes)."""
    n = len(values)
    if n < 8:
        total = 0.0
        for v in values:
            total += v
        return total
    if n <= 128:
        lanes = list(values[:8])
        i = 8
        while i < n - n % 8:
            for k in range(8):
                lanes[k] += values[i + k]
            i += 8
        total = ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]))
        for v in values[i:]:
            total += v
        return total
    half = n // 2
    half -= half % 8
    return _numpy_sum(values[:half]) + _numpy_sum(values[half:])


class DataFrameMap:
    """The views of an events table that metric functions take as ``df``:
    ``full``, ``raw`` (RAW rows), ``noraw`` (no RAW, TRANSFER, ASCEND or
    MIGRATE) and ``extra`` (no RAW)."""

    def __init__(self, full):
        self.full = full
        self.raw = full[full.Type == "RAW"]
        self.noraw = full[~full.Type.isin(["RAW", "TRANSFER", "ASCEND", "MIGRATE"])]
        self.extra = full[full.Type != "RAW"]


def events_to_df_map(df) -> DataFrameMap:
    return DataFrameMap(df)


class _Source:
    """One accumulator or events table being computed: the compiled
    library's values of it, the pandas views only when a metric needs them."""

    def __init__(self, df: object, ana: object = None):
        self.df = df
        self.ana = ana
        self._native: dict | None = None
        self._map: DataFrameMap | None = None

    def native(self) -> dict:
        if self._native is None:
            if isinstance(self.df, MOTAccumulator):
                self._native = self.df._metrics()
            else:
                self._native = _metrics_of_table(self.df)
        return self._native

    def frame_map(self) -> DataFrameMap:
        if self._map is None:
            df = self.df.events if isinstance(self.df, MOTAccumulator) else self.df
            self._map = df if isinstance(df, DataFrameMap) else DataFrameMap(df)
        return self._map


def _metrics_of_table(df) -> dict:
    import numpy as np

    if isinstance(df, DataFrameMap):
        df = df.full
    codes = {name: k for k, name in enumerate(_TYPES)}
    try:
        kinds = np.array([codes[str(t)] for t in df["Type"]], dtype=np.uint8)
    except KeyError as e:
        raise ValueError(f"events: unknown event type {e.args[0]!r}") from None
    frames = df.index.get_level_values(0).to_numpy()
    return _orvo.mot_metrics(frames.astype(np.int64), kinds, df["OId"].to_numpy(dtype=float),
                             df["HId"].to_numpy(dtype=float), df["D"].to_numpy(dtype=float))


def _series(native: dict, ids: str, values: str, name: str):
    import pandas as pd

    return pd.Series(native[values], index=pd.Index(native[ids], dtype=float), name=name,
                     dtype=float if values == "_track_ratios" else "int64")


# Metrics whose value is per object or hypothesis (or a structure).
_PER_ID = frozenset(["obj_frequencies", "pred_frequencies", "track_ratios", "id_global_assignment"])

# The compiled values that need the pandas views of the events for nothing.
_NATIVE_SERIES = {
    "obj_frequencies": ("_object_ids", "_object_frequencies"),
    "pred_frequencies": ("_hypothesis_ids", "_hypothesis_frequencies"),
    "track_ratios": ("_object_ids", "_track_ratios"),
}


def _native(name: str) -> object:
    def value(source: _Source) -> object:
        native = source.native()
        if name in _NATIVE_SERIES:
            ids, values = _NATIVE_SERIES[name]
            return _series(native, ids, values, name)
        if name == "id_global_assignment":
            return {"oids": native["_id_objects"], "hids": native["_id_hypotheses"],
                    "frames": native["_id_frames"]}
        return native[name]

    value.__name__ = name
    return value


def _sum_merge(name: str) -> object:
    def merge(partials):
        total = 0
        for p in partials:
            total += p[name]
        return total

    return merge


def _mean_merge(name: str) -> object:
    def merge(partials):
        return _numpy_sum([float(p[name]) for p in partials]) / len(partials)

    return merge


def _motp_merge(partials, num_detections):
    total = 0
    for p in partials:
        total += p["motp"] * p["num_detections"]
    return _div(total, num_detections)


# name, dependencies, help, formatter, OVERALL rule ("sum", "mean", a function
# of the merged dependencies, or None: no OVERALL value).
_COUNT = "{:d}".format
_PERCENT = "{:.1%}".format
_BUILTINS = [
    ("num_frames", [], "Frames with any event, empty ones included.", _COUNT, "sum"),
    ("obj_frequencies", [], "Per object id: the frames it is in.", _COUNT, None),
    ("pred_frequencies", [], "Per hypothesis id: the frames it is in.", _COUNT,
     None),
    ("num_matches", [], "MATCH events.", _COUNT, "sum"),
    ("num_switches", [], "SWITCH events: an object matched to another hypothesis than before.", _COUNT, "sum"),
    ("num_transfer", [], "TRANSFER events: a hypothesis matched to another object than before.", _COUNT, "sum"),
    ("num_ascend", [], "ASCEND events: a switch to a hypothesis never matched before.", _COUNT, "sum"),
    ("num_migrate", [], "MIGRATE events: a transfer to an object never matched before.", _COUNT, "sum"),
    ("num_false_positives", [], "FP events: hypotheses left unmatched.", _COUNT, "sum"),
    ("num_misses", [], "MISS events: objects left unmatched.", _COUNT, "sum"),
    ("num_detections", ["num_matches", "num_switches"],
     "Objects matched (MATCH and SWITCH).", _COUNT, "sum"),
    ("num_objects", ["obj_frequencies"], "Object boxes: matched or missed.", _COUNT,
     "sum"),
    ("num_predictions", ["pred_frequencies"], "Hypothesis boxes: matched or false positive.",
     _COUNT, "sum"),
    ("num_gt_ids", [], "Distinct object ids among the events.", _COUNT, "sum"),
    ("num_dt_ids", [], "Distinct hypothesis ids among the events.", _COUNT, "sum"),
    ("num_unique_objects", ["obj_frequencies"], "Distinct object ids among the object boxes.", _COUNT, "sum"),
    ("track_ratios", ["obj_frequencies"], "Per object id: the share of its frames in which it is matched.",
     None, None),
    ("mostly_tracked", ["track_ratios"], "Objects matched in at least 80% of their frames.",
     _COUNT, "sum"),
    ("partially_tracked", ["track_ratios"], "Objects matched in 20% to 80% of their frames.",
     _COUNT, "sum"),
    ("mostly_lost", ["track_ratios"], "Objects matched in less than 20% of their frames.", _COUNT,
     "sum"),
    ("num_fragmentations", ["obj_frequencies"],
     "Times an object goes from matched to missed between its first and last match.", _COUNT,
     "sum"),
    ("motp", ["num_detections"], "MOTP: the mean distance of the matched pairs.", "{:.3f}".format, _motp_merge),
    ("mota", ["num_misses", "num_switches", "num_false_positives", "num_objects"],
     "MOTA: 1 - (misses + switches + false positives) / objects.", _PERCENT,
     lambda partials, misses, switches, fps, objects: 1.0 - _div(misses + switches + fps, objects)),
    ("precision", ["num_detections", "num_false_positives"], "Matched objects over matched objects and false "
     "positives.", _PERCENT, lambda partials, det, fps: _div(det, det + fps)),
    ("recall", ["num_detections", "num_objects"], "Matched objects over all object boxes.", _PERCENT,
     lambda partials, det, objects: _div(det, objects)),
    ("id_global_assignment", [],
     "Identity: the pairing of object and hypothesis tracks with the most frames in reach.", None, None),
    ("idfp", ["id_global_assignment"], "Identity: hypothesis boxes outside the track pairing "
     "(IDFP).", "{:.0f}".format, "sum"),
    ("idfn", ["id_global_assignment"], "Identity: object boxes outside the track pairing "
     "(IDFN).", "{:.0f}".format, "sum"),
    ("idtp", ["id_global_assignment", "num_objects", "idfn"], "Identity: object boxes within the track "
     "pairing (IDTP).", "{:.0f}".format, "sum"),
    ("idp", ["idtp", "idfp"], "Identity precision: IDTP / (IDTP + IDFP).", _PERCENT,
     lambda partials, idtp, idfp: _div(idtp, idtp + idfp)),
    ("idr", ["idtp", "idfn"], "Identity recall: IDTP / (IDTP + IDFN).", _PERCENT,
     lambda partials, idtp, idfn: _div(idtp, idtp + idfn)),
    ("idf1", ["idtp", "num_objects", "num_predictions"], "Identity F1: 2 IDTP / (objects + hypotheses).", _PERCENT,
     lambda partials, idtp, objects, predictions: _div(2 * idtp, objects + predictions)),
    ("deta_alpha", ["num_detections", "num_objects", "num_false_positives"],
     "DetA at the accumulator's own threshold.", _PERCENT, "mean"),
    ("assa_alpha", ["num_detections", "num_gt_ids", "num_dt_ids"],
     "AssA at the accumulator's own threshold.", _PERCENT, "mean"),
    ("hota_alpha", ["deta_alpha", "assa_alpha"],
     "HOTA at the accumulator's own threshold: sqrt(DetA AssA).", _PERCENT, "mean"),
]

motchallenge_metrics = [
    "idf1", "idp", "idr", "recall", "precision", "num_unique_objects", "mostly_tracked", "partially_tracked",
    "mostly_lost", "num_false_positives", "num_misses", "num_switches", "num_fragmentations", "mota", "motp",
    "num_transfer", "num_ascend", "num_migrate",
]
"""The metrics of the MOTChallenge benchmark, in its table's order."""


def _unique(names: list[str]) -> list[str]:
    seen: "dict[str, None]" = {}
    for n in names:
        seen.setdefault(n, None)
    return list(seen)


class MetricsHost:
    """Keeps the metrics and computes them for accumulators."""

    def __init__(self):
        self.metrics: "dict[str, dict]" = {}

    def register(self, fnc: object, deps: object = "auto", name: str | None = None,
                 helpstr: str | None = None, formatter: object = None,
                 fnc_m: object = None, deps_m: object = "auto") -> None:
        """Adds a metric: ``fnc`` takes ``df`` (the events' views) and the
        values of the metrics named by its other parameters (``deps='auto'``)
        or by ``deps``; ``fnc_m``, when given, merges sequences for OVERALL
        from the partial results and the merged values of ``deps_m``."""
        if not callable(fnc):
            raise TypeError("register: fnc must be callable")
        name = name or fnc.__name__
        if deps is None:
            deps = []
        elif deps == "auto":
            deps = _parameters(fnc)[1:]
        if fnc_m is None:
            fnc_m = getattr(fnc, "_fnc_m", None)
        if deps_m == "auto":
            deps_m = _parameters(fnc_m)[1:] if fnc_m is not None else []
        elif deps_m is None:
            deps_m = []
        import inspect

        self.metrics[name] = {"name": name, "fnc": fnc, "deps": list(deps), "help": helpstr or inspect.getdoc(fnc)
                              or "", "formatter": formatter, "fnc_m": fnc_m, "deps_m": list(deps_m),
                              "native": False}

    def _register_builtin(self, name, deps, helpstr, formatter, overall) -> None:
        if overall == "sum":
            merge, deps_m = _sum_merge(name), []
        elif overall == "mean":
            merge, deps_m = _mean_merge(name), []
        elif overall is None:
            merge, deps_m = None, []
        elif overall is _motp_merge:
            merge, deps_m = (lambda partials, det: _motp_merge(partials, det)), ["num_detections"]
        else:
            merge, deps_m = overall, list(deps)
        self.metrics[name] = {"name": name, "fnc": _native(name), "deps": list(deps), "help": helpstr,
                              "formatter": formatter, "fnc_m": merge, "deps_m": deps_m, "native": True}

    @property
    def names(self) -> list[str]:
        return list(self.metrics)

    @property
    def formatters(self) -> dict[str, object]:
        """The formatter of each metric that has one, for render_summary."""
        return {k: v["formatter"] for k, v in self.metrics.items() if v["formatter"] is not None}

    def list_metrics(self, include_deps: bool = False):
        """The metrics' names (with ``include_deps``, a table of their help and dependencies)."""
        if not include_deps:
            return self.names
        import pandas as pd

        rows = [[m["name"], m["help"], m["deps"]] for m in self.metrics.values()]
        return pd.DataFrame(rows, columns=["Name", "Description", "Dependencies"])

    def list_metrics_markdown(self, include_deps: bool = False) -> str:
        """The metrics as a Markdown table."""
        header = ["Name", "Description"] + (["Dependencies"] if include_deps else [])
        lines = ["|" + "|".join(header) + "|", "|" + "|".join([":---"] * len(header)) + "|"]
        for m in self.metrics.values():
            row = [m["name"], m["help"].replace("\n", " ")] + ([", ".join(m["deps"])] if include_deps else [])
            lines.append("|" + "|".join(row) + "|")
        return "\n".join(lines)

    def _names(self, metrics: object) -> list[str]:
        if metrics is None:
            metrics = motchallenge_metrics
        elif isinstance(metrics, str):
            metrics = [metrics]
        names = _unique(metrics)
        for n in names:
            if n not in self.metrics:
                raise KeyError(f"metric {n!r} is not registered (mh.list_metrics() names them)")
        return names

    def _values(self, source: _Source, names: list[str], cached: bool,
                series_deps: bool = True) -> "dict[str, object]":
        """The metrics ``names`` of one source; with ``cached``, also what
        they depend on (without ``series_deps``, leaving out the per-id
        values that only the compiled metrics needed)."""
        cache: "dict[str, object]" = {}

        def get(name: str, trail: tuple) -> object:
            if name in cache:
                return cache[name]
            if name == "df":
                return source.frame_map()
            if name == "ana":
                return source.ana
            if name in trail:
                raise ValueError("metrics depend on each other in a cycle: " + " -> ".join(trail + (name,)))
            if name not in self.metrics:
                raise KeyError(f"metric {name!r} is not registered")
            m = self.metrics[name]
            if m["native"]:
                if cached:
                    for d in m["deps"]:
                        if series_deps or d not in _PER_ID:
                            get(d, trail + (name,))
                value = m["fnc"](source)
            else:
                value = m["fnc"](source.frame_map(), *[get(d, trail + (name,)) for d in m["deps"]])
            cache[name] = value
            return value

        for n in names:
            get(n, ())
        if cached:
            return cache
        return {n: cache[n] for n in names}

    def compute(self, df: object, ana: object = None, metrics: object = None, return_dataframe: bool = True,
                return_cached: bool = False, name: object = None):
        """The metrics of one accumulator (or events table): a one-row
        DataFrame (index ``name``) or, without ``return_dataframe``, a dict."""
        values = self._values(_Source(df, ana), self._names(metrics), return_cached)
        if not return_dataframe:
            return dict(values)
        return _summary([(name if name is not None else 0, values)], list(values))

    def compute_many(self, dfs: list[object], anas: object = None, metrics: object = None, names: object = None,
                     generate_overall: bool = False):
        """The metrics of several accumulators, one row each (index ``names``),
        and with ``generate_overall`` an ``OVERALL`` row over all of them."""
        wanted = self._names(metrics)
        if names is None:
            names = list(range(len(dfs)))
        names = list(names)
        if len(names) != len(dfs):
            raise ValueError(f"compute_many: {len(names)} names for {len(dfs)} accumulators")
        anas = list(anas) if anas is not None else [None] * len(dfs)
        rows, partials = [], []
        for df, ana, n in zip(dfs, anas, names):
            source = _Source(df, ana)
            values = self._values(source, wanted, generate_overall, series_deps=False)
            if generate_overall and any(self.metrics[n]["native"] for n in wanted):
                # What the OVERALL rules read of each sequence.
                merged = {k: v for k, v in source.native().items() if not k.startswith("_")}
                merged.update(values)
                values = merged
            partials.append(values)
            rows.append((n, {k: values[k] for k in wanted}))
        if generate_overall:
            rows.append(("OVERALL", self._overall(partials, wanted)))
        return _summary(rows, wanted)

    def compute_overall(self, partials: list[object], metrics: object = None, return_dataframe: bool = True,
                        return_cached: bool = False, name: object = None):
        """The metrics merged over sequences from their results (one-row
        DataFrames or dicts of compute), as compute_many's OVERALL row."""
        wanted = self._names(metrics)
        rows = [_as_dict(p) for p in partials]
        values = self._overall(rows, wanted, cached=return_cached)
        if not return_dataframe:
            return dict(values)
        return _summary([(name if name is not None else "OVERALL", values)], list(values))

    def _overall(self, partials: list[dict[str, object]], names: list[str], cached: bool = False):
        cache: "dict[str, object]" = {}

        def get(name: str) -> object:
            if name in cache:
                return cache[name]
            m = self.metrics[name]
            if m["fnc_m"] is None:
                raise TypeError(f"{name}: has no OVERALL value (its value is per object or a structure)")
            value = m["fnc_m"](partials, *[get(d) for d in m["deps_m"]])
            cache[name] = value
            return value

        for n in names:
            get(n)
        if cached:
            return cache
        return {n: cache[n] for n in names}


def _parameters(fnc: object) -> list[str]:
    deps = getattr(fnc, "_deps", None)
    if deps is not None:
        return ["df"] + list(deps)
    import inspect

    return list(inspect.signature(fnc).parameters)


def _as_dict(partial: object) -> dict[str, object]:
    if type(partial) is _Summary and not partial._materialized:
        rows = object.__getattribute__(partial, "_rows")
        return dict(rows[0][1])
    if isinstance(partial, dict):
        return partial
    row = partial.iloc[0]
    return {k: row[k] for k in partial.columns}


class _Summary(LazyFrame):
    """A table of metrics per row, a DataFrame once used as one."""

    __slots__ = ("_rows", "_columns")

    def __init__(self, rows, columns):
        object.__setattr__(self, "_rows", rows)
        object.__setattr__(self, "_columns", columns)
        super().__init__(self._build)

    def _build(self):
        import pandas as pd

        rows = object.__getattribute__(self, "_rows")
        columns = object.__getattribute__(self, "_columns")
        index = [r[0] for r in rows]
        data = {}
        for c in columns:
            values = [r[1][c] for r in rows]
            data[c] = pd.Series(values, index=index, dtype=object) if c in OBJECT_COLUMNS else values
        return pd.DataFrame(data, index=index, columns=columns)


# Columns that py-motmetrics' tables hold as Python objects (which pandas
# prints with a space before each value).
OBJECT_COLUMNS = frozenset(["num_fragmentations"])


def _summary(rows, columns) -> _Summary:
    return _Summary(rows, columns)


def _public(name: str, deps: list, helpstr: str):
    """The metric as a function of an events table (``df``: its views or the
    table) and, by name, what it depends on, for scripts that import or
    register py-motmetrics' metric functions."""

    def metric(df, *args, **kwargs):
        if isinstance(df, DataFrameMap):
            df = df.full
        return _native(name)(_Source(df))

    metric.__name__ = metric.__qualname__ = name
    metric.__doc__ = helpstr
    metric._deps = list(deps)  # type: ignore[attr-defined]
    return metric


for _entry in _BUILTINS:
    globals()[_entry[0]] = _public(_entry[0], _entry[1], _entry[2])
del _entry


def create() -> MetricsHost:
    """A host with every metric registered."""
    host = MetricsHost()
    for entry in _BUILTINS:
        host._register_builtin(*entry)
    return host
