"""Configuration helpers of the scripts."""

from __future__ import annotations

from typing import Any, Dict, Optional


class TrackEvalException(Exception):
    """An error in the configuration or the data, as the scripts catch it."""


def init_config(config: Optional[Dict[str, Any]], default_config: Dict[str, Any],
                name: Optional[str] = None) -> Dict[str, Any]:
    """The default configuration updated by the given one; printed when its
    PRINT_CONFIG is true."""
    merged = dict(default_config)
    if config:
        merged.update(config)
    if name and merged.get("PRINT_CONFIG"):
        print("\n%s Config:" % name)
        for key, value in merged.items():
            print("%-20s : %-30s" % (key, value))
    return merged
