"""The Evaluator of the scripts: every tracker of every dataset on every
sequence, the printed tables, the summary and detailed files."""

from __future__ import annotations

import os
import time
import traceback
from typing import Any, Dict, List, Optional, Sequence, Tuple

from ... import _orvo
from ..._benchmark import run_units
from ..._results import _write_text, combine
from . import metrics as metrics_module
from .utils import TrackEvalException, init_config


def _row_print(*values: Any) -> None:
    if len(values) == 1:
        values = values[0]
    line = "%-35s" % values[0]
    for v in values[1:]:
        line += "%-10s" % str(v)
    print(line)


class Evaluator:
    """Evaluates datasets with metrics, configured as the reference is."""

    @staticmethod
    def get_default_eval_config() -> Dict[str, Any]:
        return {
            "USE_PARALLEL": False,
            "NUM_PARALLEL_CORES": 8,
            "BREAK_ON_ERROR": True,
            "RETURN_ON_ERROR": False,
            "LOG_ON_ERROR": os.path.join(os.getcwd(), "error_log.txt"),
            "PRINT_RESULTS": True,
            "PRINT_ONLY_COMBINED": False,
            "PRINT_CONFIG": True,
            "TIME_PROGRESS": True,
            "DISPLAY_LESS_PROGRESS": True,
            "OUTPUT_SUMMARY": True,
            "OUTPUT_EMPTY_CLASSES": True,
            "OUTPUT_DETAILED": True,
            "PLOT_CURVES": True,
        }

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self.config = init_config(config, self.get_default_eval_config(), "Eval")

    def evaluate(self, dataset_list: Sequence[Any], metrics_list: Sequence[Any],
                 show_progressbar: bool = False) -> Tuple[Dict[str, Any], Dict[str, Any]]:
        """Evaluates every tracker of each dataset; returns (results,
        messages): ``results[dataset][tracker][seq or 'COMBINED_SEQ'][cls][metric][field]``
        and ``messages[dataset][tracker]`` ('Success' or the error)."""
        config = self.config
        metrics_list = [m for m in metrics_list if m.get_name() != "Count"] + [metrics_module.Count()]
        names = [m.get_name() for m in metrics_list]
        if len(set(names)) != len(names):
            raise TrackEvalException("Code being run with multiple metrics of the same name")
        thresholds = {m.threshold for m in metrics_list if hasattr(m, "threshold")}
        if len(thresholds) > 1:
            raise TrackEvalException("CLEAR and Identity with different THRESHOLD values are not supported")
        iou = thresholds.pop() if thresholds else 0.5
        families = [m.family for m in metrics_list]
        jobs = int(config["NUM_PARALLEL_CORES"]) if config["USE_PARALLEL"] else 1

        output_res: Dict[str, Any] = {}
        output_msg: Dict[str, Any] = {}
        for dataset in dataset_list:
            dataset_name = dataset.get_name()
            tracker_list, seq_list, class_list = dataset.get_eval_info()
            output_res[dataset_name] = {}
            output_msg[dataset_name] = {}
            print("\nEvaluating %i tracker(s) on %i sequence(s) for %i class(es) on %s dataset using the following "
                  "metrics: %s\n" % (len(tracker_list), len(seq_list), len(class_list), dataset_name,
                                     ", ".join(names)))
            for tracker in tracker_list:
                try:
                    output_res[dataset_name][tracker] = self._evaluate_tracker(
                        dataset, tracker, metrics_list, families, iou, jobs)
                    output_msg[dataset_name][tracker] = "Success"
                except Exception as error:  # as the reference: logged, then stop or go on as configured
                    output_res[dataset_name][tracker] = None
                    output_msg[dataset_name][tracker] = str(error)
                    print(str(error))
                    print("Tracker %s was unable to be evaluated." % tracker)
                    if config["LOG_ON_ERROR"] is not None:
                        with open(config["LOG_ON_ERROR"], "a") as log:
                            print(dataset_name, file=log)
                            print(tracker, file=log)
                            print(traceback.format_exc(), file=log)
                            print("\n\n\n", file=log)
                    if config["BREAK_ON_ERROR"]:
                        raise
                    if config["RETURN_ON_ERROR"]:
                        return output_res, output_msg
        return output_res, output_msg

    def _evaluate_tracker(self, dataset, tracker: str, metrics_list, families: List[str], iou: float,
                          jobs: int) -> Dict[str, Any]:
        config = self.config
        print("\nEvaluating %s\n" % tracker)
        start = time.time()
        sources = dataset.sources()
        kind = getattr(dataset, "orvo_dataset", "mot")
        results, _ = run_units(sources, [tracker], dataset.tracker_file, families, iou, dataset.preprocessing,
                               jobs=jobs, dataset=kind, classes=None if kind == "mot" else dataset.class_list)
        classes = list(dataset.class_list)
        per_seq = {s.name: results[(tracker, s.name)] for s in sources}
        combined = combine(list(per_seq.values()))
        if kind == "mot":
            per_seq = {seq: {classes[0]: r} for seq, r in per_seq.items()}
            combined = {classes[0]: combined}
        combined_keys = [c for c in combined if c not in classes]

        res: Dict[str, Any] = {}
        for seq, by_class in per_seq.items():
            res[seq] = {cls: r.to_dict() for cls, r in by_class.items()}
        res["COMBINED_SEQ"] = {cls: r.to_dict() for cls, r in combined.items()}
        if config["TIME_PROGRESS"]:
            print("\nAll sequences for %s finished in %.2f seconds" % (tracker, time.time() - start))

        display = dataset.get_display_name(tracker)
        output_fol = dataset.get_output_fol(tracker)
        for cls, cls_combined in combined.items():
            if not config["OUTPUT_EMPTY_CLASSES"] and cls_combined.count.Dets <= 0:
                continue
            rows = {} if cls in combined_keys else {seq: by_class[cls] for seq, by_class in per_seq.items()}
            combined_values = cls_combined.values()
            values = {seq: r.values() for seq, r in rows.items()}
            only_combined = config["PRINT_ONLY_COMBINED"]
            shown = config["PRINT_RESULTS"] and not (only_combined and dataset.should_classes_combine and
                                                     cls not in combined_keys)
            for metric in metrics_list:
                if not shown:
                    break
                print("")
                _row_print([metric.get_name() + ": " + display + "-" + cls] + metric.summary_fields)
                if not only_combined:
                    for seq in sorted(values):
                        _row_print([seq] + metric.summary_row(values[seq]))
                _row_print(["COMBINED"] + metric.summary_row(combined_values))
            if config["OUTPUT_SUMMARY"] or config["OUTPUT_DETAILED"]:
                os.makedirs(output_fol, exist_ok=True)
            if config["OUTPUT_SUMMARY"]:
                _write_text(os.path.join(output_fol, cls + "_summary.txt"), _orvo.summary_text(cls_combined.metrics))
            if config["OUTPUT_DETAILED"]:
                table = [(seq, r.metrics) for seq, r in rows.items()]
                _write_text(os.path.join(output_fol, cls + "_detailed.csv"),
                            _orvo.detailed_csv(table, cls_combined.metrics))
        return res
