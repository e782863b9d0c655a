"""The metric families, by the reference's class names."""

from __future__ import annotations

from typing import Any, Dict, List, Optional

from ... import _orvo
from .utils import init_config

_REGISTRY = {f["key"]: f for f in _orvo.families()}


class _Metric:
    """A family of orvo's registry under the reference's name. Its fields
    lists describe the values of the result dictionaries."""

    _key = ""
    _has_threshold = False

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        family = _REGISTRY[self._key]
        self.family = family["name"]
        self.config = init_config(config, self.get_default_config(), None)
        if self._has_threshold:
            self.threshold = float(self.config["THRESHOLD"])
        kinds = dict(family["fields"])
        self.float_array_fields: List[str] = [n for n, k in family["fields"] if k == "real_curve"]
        self.integer_array_fields: List[str] = [n for n, k in family["fields"] if k == "integer_curve"]
        self.float_fields: List[str] = [n for n, k in family["fields"] if k == "real"]
        self.integer_fields: List[str] = [n for n, k in family["fields"] if k == "integer"]
        self.fields: List[str] = [n for n, _ in family["fields"]]
        # The printed table: the summary's fractions, then its counts.
        percent = [n for n, _, p, _ in family["summary"] if p]
        counts = [n for n, _, p, _ in family["summary"] if not p]
        self.summary_fields: List[str] = percent + counts
        self._columns = {n: c for n, c, _, _ in family["summary"]}
        self._percent = set(percent)
        self._kinds = kinds

    @classmethod
    def get_name(cls) -> str:
        return cls.__name__

    def get_default_config(self) -> Dict[str, Any]:
        config: Dict[str, Any] = {"PRINT_CONFIG": True}
        if self._has_threshold:
            config["THRESHOLD"] = 0.5
        return config

    def summary_row(self, values: Dict[str, Any]) -> List[str]:
        """A row of the printed table from a result's detailed values."""
        row = []
        for name in self.summary_fields:
            value = values[self._columns[name]]
            row.append("{0:1.5g}".format(100 * float(value)) if name in self._percent else "{0:d}".format(int(value)))
        return row


class HOTA(_Metric):
    _key = "HOTA"


class CLEAR(_Metric):
    _key = "CLEAR"
    _has_threshold = True


class Identity(_Metric):
    _key = "Identity"
    _has_threshold = True


class VACE(_Metric):
    _key = "VACE"


class Count(_Metric):
    _key = "Count"
