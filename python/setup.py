"""orvo, built from python/ (``python3 -m pip install --no-build-isolation --no-index .``)."""

import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
from orvo_build import setup_orvo  # noqa: E402

setup_orvo(here.parent, ".")
