"""The names that scripts written for TrackEval use, over orvo's library.

A script runs by changing its import::

    import orvo.compat.trackeval as trackeval

``Evaluator`` (``get_default_eval_config``, ``evaluate``), the datasets
``datasets.MotChallenge2DBox``, ``datasets.Kitti2DBox``,
``datasets.BDD100K``, ``datasets.MOTSChallenge`` and ``datasets.KittiMOTS``
(``get_default_dataset_config``) and the
metrics ``metrics.HOTA``, ``CLEAR``, ``Identity``, ``VACE`` and ``Count``
take the same configuration dictionaries, return the same nesting
(``res[dataset][tracker]['COMBINED_SEQ'][cls][metric][field]``), print the
same tables and write the same files.
"""

from . import datasets, metrics, utils
from ._evaluator import Evaluator

__all__ = ["Evaluator", "datasets", "metrics", "utils"]
