"""The assignment solver: minimum cost, the most pairs of finite cost."""

from __future__ import annotations

import contextlib

from ... import _orvo

available_solvers = ["orvo"]
default_solver = "orvo"


def linear_sum_assignment(costs: object, solver: object = None) -> tuple[object, object]:
    """Row and column indices of the minimum-cost assignment of ``costs``
    (NaN or infinite: not allowed; such pairs are left out), ties broken as
    SciPy breaks them."""
    import numpy as np

    rows, cols = _orvo.mot_assignment(costs)
    return np.asarray(rows, dtype=np.int64), np.asarray(cols, dtype=np.int64)


@contextlib.contextmanager
def set_default_solver(newsolver: object):
    """Kept for scripts that choose a solver: every name solves the same."""
    global default_solver
    old = default_solver
    default_solver = newsolver
    try:
        yield
    finally:
        default_solver = old
