"""Division without warnings."""

from __future__ import annotations



def quiet_divide(a: object, b: object):
    """a / b with 0 / 0 as NaN and x / 0 infinite, without a warning."""
    import numpy as np

    with np.errstate(divide="ignore", invalid="ignore"):
        return np.true_divide(a, b)
