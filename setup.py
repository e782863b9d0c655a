"""orvo, the Python package, built at the repository's root
(``python3 -m pip install --no-build-isolation --no-index .``); it lives in python/."""

import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here / "python"))
from orvo_build import setup_orvo  # noqa: E402

setup_orvo(here, "python")
