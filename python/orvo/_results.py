"""Results as Python objects: one attribute per metric family of the
library's registry, so that a family added there appears here unchanged."""

from __future__ import annotations

import os
from typing import Any, Dict, Iterator, List, Mapping, Optional, Sequence, Tuple

import numpy as np

from . import _orvo

ALPHAS = np.arange(0.05, 0.99, 0.05)


def families() -> List[Dict[str, Any]]:
    """The registry of metric families: for each its command-line ``name``,
    the reference's ``key`` ("CLEAR"), ``title``, ``fields`` as (name, kind)
    with kind real, integer, real_curve or integer_curve, and ``summary`` as
    (name, column, percent, headline)."""
    return _orvo.families()


_FAMILIES = {f["name"]: f for f in _orvo.families()}

_EVENT_COLUMNS = ("frame", "gt_id", "tracker_id", "event", "iou", "previous_tracker_id", "reason", "fragment")
_CODES = _orvo.event_codes()
_EVENT_NAMES = np.array([name for _, name in sorted(_CODES["event"])])
_REASON_NAMES = dict(_CODES["reason"])
# The kinds that carry a reason: IGNORED_GT and REMOVED.
_WITH_REASON = [code for code, name in _CODES["event"] if name in ("IGNORED_GT", "REMOVED")]


def _box_events(metrics: _orvo.Metrics) -> np.ndarray:
    c = metrics.box_events()
    n = len(c["frame"])
    reasons = np.full(n, "", dtype=object)
    with_reason = np.isin(c["event"], _WITH_REASON)
    for code, cls in {(int(r), int(k)) for r, k in zip(c["reason"][with_reason], c["object_class"][with_reason])}:
        text = _REASON_NAMES[code] if _REASON_NAMES[code] == "zero_marked" else f"{_REASON_NAMES[code]}_{cls}"
        reasons[with_reason & (c["reason"] == code) & (c["object_class"] == cls)] = text
    width = max((len(r) for r in reasons), default=1) or 1
    out = np.zeros(n, dtype=[("frame", "i4"), ("gt_id", "i4"), ("tracker_id", "i4"), ("event", "U10"),
                             ("iou", "f8"), ("previous_tracker_id", "i4"), ("reason", f"U{width}"),
                             ("fragment", "?"), ("has_gt", "?"), ("has_tracker", "?"), ("has_previous", "?")])
    for name in ("frame", "gt_id", "tracker_id", "iou", "previous_tracker_id", "fragment", "has_gt", "has_tracker",
                 "has_previous"):
        out[name] = c[name]
    out["event"] = _EVENT_NAMES[c["event"]]
    out["reason"] = reasons.astype(str)
    return out


def _track_summaries(metrics: _orvo.Metrics) -> np.ndarray:
    rows = metrics.track_summaries()
    dtype = [("side", "U7"), ("id", "i4"), ("frames", "i8"), ("first_frame", "i4"), ("last_frame", "i4"),
             ("matched", "i8"), ("not_evaluated", "i8"), ("class", "U2"), ("id_switches", "i8"),
             ("fragmentations", "i8"), ("matched_ids", object), ("identity_partner", "i8"),
             ("identity_frames", "i8")]
    fill = {7: "", 8: -1, 9: -1, 11: -1, 12: -1}
    return np.array([tuple(fill.get(i, v) if v is None else v for i, v in enumerate(row)) for row in rows],
                    dtype=dtype)


class FamilyResult(Mapping[str, Any]):
    """The values of one family. Attributes and items use the reference's
    names: ``r.clear.MOTA``; for a value over the 19 HOTA thresholds the
    attribute is the mean over them (the summary's value), the item the 19
    values as an array (``r.hota["DetA"]``), and ``r.hota.DetA_AUC``,
    ``r.hota["DetA___AUC"]`` or ``r.hota["DetA___50"]`` single columns."""

    def __init__(self, family: Mapping[str, Any], columns: Mapping[str, Any]):
        self._family = family
        self._columns = dict(columns)
        self._curves = [name for name, kind in family["fields"] if kind.endswith("_curve")]

    @property
    def name(self) -> str:
        return self._family["name"]

    @property
    def columns(self) -> Dict[str, Any]:
        """Every column of the detailed CSV, by its name."""
        return dict(self._columns)

    def curve(self, name: str) -> np.ndarray:
        if name not in self._curves:
            raise KeyError(name)
        return np.array([self._columns[f"{name}___{5 * (a + 1)}"] for a in range(19)], dtype=float)

    def __getitem__(self, name: str) -> Any:
        if name in self._curves:
            return self.curve(name)
        return self._columns[name]

    def __getattr__(self, name: str) -> Any:
        if name.startswith("_"):
            raise AttributeError(name)
        if name in self._curves:
            return self._columns[f"{name}___AUC"]
        if name.endswith("_AUC") and name[:-4] in self._curves:
            return self._columns[f"{name[:-4]}___AUC"]
        try:
            return self._columns[name]
        except KeyError:
            raise AttributeError(f"{self.name} has no value {name!r}") from None

    def __iter__(self) -> Iterator[str]:
        return iter(self.to_dict())

    def __len__(self) -> int:
        return len(self.to_dict())

    def __dir__(self) -> List[str]:
        return sorted(set(super().__dir__()) | set(self.to_dict()))

    def to_dict(self) -> Dict[str, Any]:
        """The reference's result dictionary of the family: each field by its
        name, a value over the thresholds as an array of 19."""
        out: Dict[str, Any] = {}
        for name, kind in self._family["fields"]:
            out[name] = self.curve(name) if kind.endswith("_curve") else self._columns[name]
        return out

    def summary(self) -> Dict[str, Any]:
        """The summary's values of the family (fractions, not percent)."""
        return {name: self._columns[column] for name, column, _, _ in self._family["summary"]}

    def __repr__(self) -> str:
        values = ", ".join(f"{k}={v:.6g}" if isinstance(v, float) else f"{k}={v}" for k, v in self.summary().items())
        return f"<{self._family['title']}: {values}>"


class Result:
    """The standard metrics of one sequence, or of sequences combined: one
    attribute per family computed (``r.hota``, ``r.clear``, ``r.identity``,
    ``r.vace``, ``r.count``). Picklable; results of sequences combine exactly
    (:func:`combine`)."""

    def __init__(self, metrics: _orvo.Metrics, name: Optional[str] = None,
                 settings: Optional[Mapping[str, Any]] = None):
        self._metrics = metrics
        self.name = name
        self.settings: Dict[str, Any] = dict(settings or {})
        self._families: Optional[Dict[str, FamilyResult]] = None

    @property
    def metrics(self) -> _orvo.Metrics:
        """The library's record."""
        return self._metrics

    @property
    def combined(self) -> bool:
        return self._metrics.combined

    @property
    def families(self) -> List[str]:
        return list(self._metrics.families)

    def _by_family(self) -> Dict[str, FamilyResult]:
        if self._families is None:
            columns: Dict[str, Dict[str, Any]] = {}
            for family, column, value in self._metrics.values():
                columns.setdefault(family, {})[column] = value
            self._families = {name: FamilyResult(_FAMILIES[name], cols) for name, cols in columns.items()}
        return self._families

    def __getattr__(self, name: str) -> FamilyResult:
        if name.startswith("_"):
            raise AttributeError(name)
        try:
            return self._by_family()[name]
        except KeyError:
            if name in _FAMILIES:
                raise AttributeError(f"{name} was not computed: ask for it in metrics=") from None
            raise AttributeError(name) from None

    def __getitem__(self, family: str) -> FamilyResult:
        return self._by_family()[family]

    def __dir__(self) -> List[str]:
        return sorted(set(super().__dir__()) | set(self._by_family()))

    def values(self) -> Dict[str, Any]:
        """Every value by its column in the detailed CSV, in its order."""
        return {column: value for _, column, value in self._metrics.values()}

    def summary(self) -> Dict[str, str]:
        """The summary file's values as it writes them (percent, 5 digits)."""
        return dict(self._metrics.summary())

    def to_dict(self) -> Dict[str, Dict[str, Any]]:
        """The reference's nesting: ``{"HOTA": {"HOTA": array, ...}, "CLEAR": {...}}``."""
        return {_FAMILIES[name]["key"]: fam.to_dict() for name, fam in self._by_family().items()}

    def to_pandas(self):
        """A one-row DataFrame of the detailed CSV's columns (needs pandas)."""
        import pandas as pd

        return pd.DataFrame([self.values()], index=pd.Index([self.name or ""], name="seq"))

    @property
    def events(self) -> np.ndarray:
        """What the standard metrics did with every box, frame by frame (with
        ``events=True`` only): a structured array with the fields of
        ``orvo-console --events`` (``frame``, ``gt_id``, ``tracker_id``,
        ``event`` as "MATCH", "SWITCH", "MISS", "FP", "IGNORED_GT" or
        "REMOVED", ``iou``, ``previous_tracker_id``, ``reason``,
        ``fragment``) and ``has_gt``, ``has_tracker``, ``has_previous``
        telling which IDs apply (an ID that does not apply is 0, ``iou`` 0.0,
        ``reason`` "")."""
        return _box_events(self._metrics)

    @property
    def tracks(self) -> np.ndarray:
        """One record per GT track, then per tracker track (with
        ``events=True`` only): the fields of ``orvo-console --tracks``;
        ``class``, ``id_switches`` and ``fragmentations`` apply to GT tracks
        (else "" and -1), ``identity_partner`` and ``identity_frames`` are -1
        without a partner."""
        return _track_summaries(self._metrics)

    def events_frame(self):
        """:attr:`events` as a DataFrame, IDs that do not apply as missing
        values (needs pandas)."""
        import pandas as pd

        e = self.events
        frame = pd.DataFrame({name: e[name] for name in _EVENT_COLUMNS})
        for column, mask in (("gt_id", "has_gt"), ("tracker_id", "has_tracker"),
                             ("previous_tracker_id", "has_previous")):
            frame[column] = pd.array(e[column], dtype="Int64")
            frame.loc[~e[mask], column] = pd.NA
        return frame

    def tracks_frame(self):
        """:attr:`tracks` as a DataFrame (needs pandas)."""
        import pandas as pd

        return pd.DataFrame.from_records(self.tracks)

    def to_html(self, folder: "os.PathLike[str] | str") -> str:
        """Writes a report to open in a browser into ``folder``, as
        ``orvo-console --html`` writes it: ``index.html`` with the values and,
        for a result computed with ``events=True``, the sequence's page with
        its HOTA curves, errors per frame, track timelines and events.
        Returns the index's path."""
        name = self.name or "sequence"
        _write_report(folder, self.settings, ["pedestrian"], ["tracker"], [name],
                      [[self._metrics]], [""])
        return os.path.join(os.fspath(folder), "index.html")

    def __getstate__(self) -> Dict[str, Any]:
        return {"metrics": self._metrics, "name": self.name, "settings": self.settings}

    def __setstate__(self, state: Dict[str, Any]) -> None:
        self.__init__(state["metrics"], state["name"], state["settings"])

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, Result):
            return NotImplemented
        return self._metrics.record() == other._metrics.record() and self.combined == other.combined

    def __repr__(self) -> str:
        parts = []
        for fam in self._by_family().values():
            first = next(iter(fam.summary().items()), None)
            if first:
                parts.append(f"{first[0]}={first[1]:.6g}" if isinstance(first[1], float) else f"{first[0]}={first[1]}")
        label = f" {self.name}" if self.name else ""
        return f"<orvo.Result{label}: {', '.join(parts)}>"


class ClassResults(Mapping[str, Result]):
    """The standard metrics of a sequence of a KITTI or BDD100K benchmark (or
    of its sequences combined), one :class:`Result` per class:
    ``r["car"].hota.HOTA``. A combination also holds the dataset's combined
    classes (BDD100K: ``cls_comb_cls_av``, ``cls_comb_det_av``, ``HUMAN``,
    ``VEHICLE``, ``BIKE``). Picklable; combines exactly (:func:`combine`)."""

    def __init__(self, results: Mapping[str, Result], name: Optional[str] = None,
                 settings: Optional[Mapping[str, Any]] = None):
        self._results = dict(results)
        self.name = name
        self.settings: Dict[str, Any] = dict(settings or {})

    @property
    def dataset(self) -> str:
        return self.settings.get("dataset", "")

    @property
    def classes(self) -> List[str]:
        """The evaluated classes, in their order."""
        return list(self.settings.get("classes", ()))

    @property
    def combined_classes(self) -> List[str]:
        """The combined classes this result holds."""
        return [c for c in self._results if c not in self.classes]

    @property
    def combined(self) -> bool:
        return all(r.combined for r in self._results.values())

    def __getitem__(self, name: str) -> Result:
        return self._results[name]

    def __iter__(self) -> Iterator[str]:
        return iter(self._results)

    def __len__(self) -> int:
        return len(self._results)

    def values_by_class(self) -> Dict[str, Dict[str, Any]]:
        """Every value of every class by its column."""
        return {c: r.values() for c, r in self._results.items()}

    def to_dict(self) -> Dict[str, Dict[str, Dict[str, Any]]]:
        """The reference's nesting below a sequence: ``{cls: {"HOTA": {...}, ...}}``."""
        return {c: r.to_dict() for c, r in self._results.items()}

    def to_pandas(self):
        """A row per class of the detailed CSV's columns (needs pandas)."""
        import pandas as pd

        return pd.DataFrame([r.values() for r in self._results.values()],
                            index=pd.Index(list(self._results), name="class"))

    def __eq__(self, other: object) -> bool:
        if not isinstance(other, ClassResults):
            return NotImplemented
        return list(self._results) == list(other._results) and all(
            self._results[c] == other._results[c] for c in self._results)

    def __repr__(self) -> str:
        label = f" {self.name}" if self.name else ""
        return f"<orvo.ClassResults{label}: {', '.join(self._results)}>"


def class_totals(by_class: Mapping[str, Sequence[_orvo.Metrics]], settings: Mapping[str, Any],
                 name: Optional[str] = None) -> ClassResults:
    """Each class's results over sequences combined, with the dataset's
    combined classes added, by the one rule every front end uses."""
    classes = list(settings.get("classes", ()))
    totals, together = _orvo.class_totals(settings["dataset"], classes, [list(by_class[c]) for c in classes])
    out = {cls: Result(metrics, name, settings) for cls, metrics in zip(classes, totals)}
    out.update({cls: Result(metrics, name, settings) for cls, metrics in together})
    return ClassResults(out, name, settings)


def _settings_key(settings: Mapping[str, Any]) -> Dict[str, Any]:
    """Settings as compared: the order in which the families were named
    does not matter."""
    key = dict(settings)
    if "metrics" in key:
        key["metrics"] = tuple(sorted(key["metrics"]))
    return key


def combine(results, name: str = "COMBINED"):
    """The results of sequences combined as the reference combines them
    (counts summed, ratios derived from the sums), in the order of their
    names: the same values as evaluating them together, whichever process or
    machine made each and in whichever order they arrive. Per-class results
    (:class:`ClassResults`) combine class by class, and gain the dataset's
    combined classes."""
    # In name order, as a benchmark's sequences are combined: sums of reals
    # depend on their order in the last digit, so any order of the same
    # results gives the same values.
    results = sorted(results, key=lambda r: (r.name is None, r.name or ""))
    if not results:
        raise _orvo.OrvoError("combine: no results")
    # A sequence given twice would count twice.
    for before, result in zip(results, results[1:]):
        if result.name is not None and result.name == before.name:
            raise _orvo.OrvoError(f'combine: sequence "{result.name}" is given twice: each sequence counts once')
    if len({id(r) for r in results}) != len(results):
        raise _orvo.OrvoError("combine: a result is given twice: each sequence counts once")
    if isinstance(results[0], ClassResults):
        settings = [r.settings for r in results]
        if any(_settings_key(s) != _settings_key(settings[0]) for s in settings[1:]):
            raise _orvo.OrvoError("combine: the results were computed with different settings: "
                                  + ", ".join(sorted({repr(s) for s in settings})))
        by_class = {cls: [r[cls].metrics for r in results] for cls in results[0].classes}
        return class_totals(by_class, settings[0], name)
    settings = [r.settings for r in results if r.settings]
    if any(_settings_key(s) != _settings_key(settings[0]) for s in settings[1:]):
        raise _orvo.OrvoError("combine: the results were computed with different settings: "
                              + ", ".join(sorted({repr(s) for s in settings})))
    return Result(_orvo.combine([r.metrics for r in results]), name, settings[0] if settings else None)


class BenchmarkResult:
    """Every tracker on every sequence of a benchmark: ``b[tracker][sequence]``
    and ``b[tracker]["COMBINED"]`` are :class:`Result` objects (KITTI and
    BDD100K: :class:`ClassResults`, a result per class, COMBINED with the
    combined classes); sequences that failed (with ``keep_going``) are in
    :attr:`errors`."""

    def __init__(self, trackers: List[str], sequences: List[str], results: Dict[Tuple[str, str], Result],
                 errors: Dict[Tuple[str, str], str], settings: Mapping[str, Any],
                 inputs: Sequence[Tuple[str, str]] = ()):
        self.trackers = list(trackers)
        # (path, what it is) of every file the run read: write() replaces none.
        self.inputs = [(str(path), str(what)) for path, what in inputs]
        self.sequences = list(sequences)
        self.errors = dict(errors)
        self.settings = dict(settings)
        self._results: Dict[str, Dict[str, Result]] = {}
        for tracker in self.trackers:
            rows = {seq: results[(tracker, seq)] for seq in self.sequences if (tracker, seq) in results}
            if rows:
                rows["COMBINED"] = combine(list(rows.values()))
            self._results[tracker] = rows

    def __getitem__(self, tracker: str) -> Dict[str, Result]:
        return self._results[tracker]

    def __iter__(self) -> Iterator[str]:
        return iter(self.trackers)

    def items(self):
        return self._results.items()

    @property
    def dataset(self) -> str:
        return self.settings.get("dataset", "mot")

    @property
    def classes(self) -> List[str]:
        """The evaluated classes (MOTChallenge: pedestrian)."""
        return list(self.settings.get("classes", ("pedestrian",)))

    def to_pandas(self):
        """The detailed table of every tracker: a row per (tracker, sequence)
        and (tracker, "COMBINED"), a column per value (needs pandas). With
        classes (KITTI, BDD100K): a row per (tracker, class, sequence), the
        combined classes with their COMBINED row."""
        import pandas as pd

        rows, index = [], []
        for tracker in self.trackers:
            for seq, result in self._results[tracker].items():
                if isinstance(result, ClassResults):
                    for cls, part in result.items():
                        rows.append(part.values())
                        index.append((tracker, cls, seq))
                else:
                    rows.append(result.values())
                    index.append((tracker, seq))
        names = ["tracker", "class", "seq"] if self.dataset != "mot" else ["tracker", "seq"]
        if self.dataset != "mot":
            order = {c: k for k, c in enumerate(self.classes)}
            keyed = sorted(range(len(index)), key=lambda k: (self.trackers.index(index[k][0]),
                                                              order.get(index[k][1], len(order)), k))
            rows, index = [rows[k] for k in keyed], [index[k] for k in keyed]
        return pd.DataFrame(rows, index=pd.MultiIndex.from_tuples(index, names=names))

    def write(self, folder: "os.PathLike[str] | str", class_name: str = "pedestrian") -> List[str]:
        """Writes ``folder/<tracker>/<class>_summary.txt`` and
        ``<class>_detailed.csv`` for every class (and combined class) as the
        reference and ``orvo-console batch`` write them (MOTChallenge:
        ``class_name``, pedestrian); returns the files written."""
        planned: List[Tuple[str, str, str]] = []  # path, text, what it is
        for tracker in self.trackers:
            rows = self._results[tracker]
            if not rows:
                continue
            why = _orvo.plain_name(tracker)
            if why is not None:
                raise _orvo.OrvoError(f'tracker "{tracker}" {why}: it cannot name a result folder')
            out = os.path.join(os.fspath(folder), tracker)
            combined = rows["COMBINED"]
            if isinstance(combined, ClassResults):
                files = []
                for cls in combined:
                    sequences = [(seq, r[cls].metrics) for seq, r in rows.items()
                                 if seq != "COMBINED" and cls in r]
                    files.append((cls, sequences, combined[cls].metrics))
            else:
                sequences = [(seq, r.metrics) for seq, r in rows.items() if seq != "COMBINED"]
                files = [(class_name, sequences, combined.metrics)]
            for cls, sequences, metrics in files:
                why = _orvo.plain_name(cls)
                if why is not None:
                    raise _orvo.OrvoError(f'class_name "{cls}" {why}: it cannot name a result file')
                for file, text in ((f"{cls}_detailed.csv", _orvo.detailed_csv(sequences, metrics)),
                                   (f"{cls}_summary.txt", _orvo.summary_text(metrics))):
                    planned.append((os.path.join(out, file), text, f'a result file of tracker "{tracker}"'))
        # Nothing is written when one file would replace an input of the run
        # or another of its result files, under any name.
        inputs = getattr(self, "inputs", [])
        clash = _orvo.file_clash([path for path, _ in inputs], [path for path, _, _ in planned])
        if clash is not None:
            output, with_input, other = clash
            path, _, what = planned[output]
            other_path, other_what = inputs[other] if with_input else planned[other][::2]
            named = "" if other_path == path else f' ("{other_path}")'
            verb = "replace it" if with_input else "write it twice"
            raise _orvo.OrvoError(f'{what}, "{path}", is {other_what}{named}: refusing to {verb}')
        written = []
        for path, text, _ in planned:
            os.makedirs(os.path.dirname(path), exist_ok=True)
            _write_text(path, text)
            written.append(path)
        return written

    def write_html(self, folder: "os.PathLike[str] | str") -> str:
        """Writes a report to open in a browser into ``folder``, as
        ``orvo-console batch --html`` writes it: ``index.html`` with the
        table of every class and combined class, sortable and filterable, and
        a bar chart per sequence; a page per tracker and sequence for results
        that carry their events. Returns the index's path."""
        classes = self.classes
        results: List[Optional[List[_orvo.Metrics]]] = []
        errors: List[str] = []
        for tracker in self.trackers:
            rows = self._results[tracker]
            for seq in self.sequences:
                result = rows.get(seq)
                if result is None:
                    results.append(None)
                    errors.append(self.errors.get((tracker, seq), "not evaluated"))
                elif isinstance(result, ClassResults):
                    results.append([result[c].metrics for c in classes])
                    errors.append("")
                else:
                    results.append([result.metrics])
                    errors.append("")
        _write_report(folder, self.settings, classes, self.trackers, self.sequences, results, errors)
        return os.path.join(os.fspath(folder), "index.html")

    def __repr__(self) -> str:
        return f"<orvo.BenchmarkResult: {len(self.trackers)} trackers x {len(self.sequences)} sequences>"


_PREPROCESSING = {"mot17": "MOT17", "mot20": "MOT20", "none": "none"}
_DATASET_TITLES = {"kitti": "KITTI", "bdd100k": "BDD100K"}


def _write_report(folder, settings: Mapping[str, Any], classes: Sequence[str], trackers: Sequence[str],
                  sequences: Sequence[str], results, errors: Sequence[str]) -> None:
    """The report library's writer over the settings a result keeps."""
    dataset = settings.get("dataset", "mot")
    if dataset == "mot":
        preprocessing = _PREPROCESSING.get(str(settings.get("preproc", "mot17")), str(settings.get("preproc")))
    else:
        preprocessing = _DATASET_TITLES.get(dataset, dataset)
    benchmark = "-".join(str(part) for part in (settings.get("benchmark"), settings.get("split")) if part)
    more = [("Metrics", ", ".join(settings.get("metrics", ())))]
    _orvo.write_report(os.fspath(folder), dataset, list(classes), benchmark, preprocessing,
                       float(settings.get("iou", 0.5)), more, list(trackers), list(sequences), results,
                       list(errors))


def _write_text(path: str, text: str) -> None:
    """Replaces path only once the new text is complete on disk."""
    temporary = f"{path}.{os.getpid()}.tmp"
    try:
        with open(temporary, "w", encoding="utf-8", newline="") as out:
            out.write(text)
            out.flush()
            os.fsync(out.fileno())
        os.replace(temporary, path)
    finally:
        if os.path.exists(temporary):
            os.unlink(temporary)
