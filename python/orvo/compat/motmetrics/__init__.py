"""The names that scripts written for py-motmetrics use, over orvo's library.

A script runs by changing its import::

    import orvo.compat.motmetrics as mm

``MOTAccumulator`` (``update``, ``events``, ``mot_events``,
``merge_event_dataframes``), ``metrics.create()`` with ``compute``,
``compute_many``, ``compute_overall``, ``list_metrics``, ``formatters`` and
every metric of py-motmetrics, ``metrics.motchallenge_metrics``,
``distances.iou_matrix`` and ``norm2squared_matrix``, ``io.loadtxt``,
``io.render_summary``, ``io.motchallenge_metric_names`` and
``utils.compare_to_groundtruth`` give the same values and tables. The
matching of a frame runs in the compiled library; pandas is loaded only when
a table is used as a DataFrame.
"""

from . import distances, io, lap, math_util, metrics, utils
from .mot import MOTAccumulator

__all__ = ["MOTAccumulator", "distances", "io", "lap", "math_util", "metrics", "utils"]
