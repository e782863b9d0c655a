"""Datasets: where a benchmark's files are and how they are preprocessed."""

from __future__ import annotations

import configparser
import os
from typing import Any, Dict, List, Optional

from ... import _orvo
from ..._benchmark import SequenceSource
from .utils import TrackEvalException, init_config

_CODE_PATH = os.path.abspath(os.getcwd())


class MotChallenge2DBox:
    """The MOTChallenge 2D box benchmarks (MOT15, MOT16, MOT17, MOT20), class
    pedestrian, with the reference's configuration keys."""

    orvo_dataset = "mot"
    should_classes_combine = False
    use_super_categories = False

    @staticmethod
    def get_default_dataset_config() -> Dict[str, Any]:
        return {
            "GT_FOLDER": os.path.join(_CODE_PATH, "data/gt/mot_challenge/"),
            "TRACKERS_FOLDER": os.path.join(_CODE_PATH, "data/trackers/mot_challenge/"),
            "OUTPUT_FOLDER": None,
            "TRACKERS_TO_EVAL": None,
            "CLASSES_TO_EVAL": ["pedestrian"],
            "BENCHMARK": "MOT17",
            "SPLIT_TO_EVAL": "train",
            "INPUT_AS_ZIP": False,
            "PRINT_CONFIG": True,
            "DO_PREPROC": True,
            "TRACKER_SUB_FOLDER": "data",
            "OUTPUT_SUB_FOLDER": "",
            "TRACKER_DISPLAY_NAMES": None,
            "SEQMAP_FOLDER": None,
            "SEQMAP_FILE": None,
            "SEQ_INFO": None,
            "GT_LOC_FORMAT": "{gt_folder}/{seq}/gt/gt.txt",
            "SKIP_SPLIT_FOL": False,
        }

    @classmethod
    def get_name(cls) -> str:
        return cls.__name__

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self.config = init_config(config, self.get_default_dataset_config(), self.get_name())
        c = self.config
        self.benchmark = c["BENCHMARK"]
        self.split = c["SPLIT_TO_EVAL"]
        layout = _orvo.Layout("mot")
        layout.gt_folder, layout.trackers_folder = c["GT_FOLDER"], c["TRACKERS_FOLDER"]
        layout.benchmark, layout.split = self.benchmark, self.split
        layout.skip_split_folder = bool(c["SKIP_SPLIT_FOL"])
        layout.tracker_sub_folder = c["TRACKER_SUB_FOLDER"]
        layout.gt_loc_format = c["GT_LOC_FORMAT"] or ""
        if c["SEQMAP_FILE"]:
            layout.seqmap = c["SEQMAP_FILE"]
        elif c["SEQMAP_FOLDER"]:
            layout.seqmap = os.path.join(c["SEQMAP_FOLDER"], layout.split_folder() + ".txt")
        self.layout = layout
        self.gt_set = layout.split_folder()
        self.gt_fol = layout.gt_root()
        self.tracker_fol = layout.trackers_root()
        self.output_fol = c["OUTPUT_FOLDER"] or self.tracker_fol
        self.tracker_sub_fol = c["TRACKER_SUB_FOLDER"]
        self.output_sub_fol = c["OUTPUT_SUB_FOLDER"]
        if c["INPUT_AS_ZIP"]:
            raise TrackEvalException("INPUT_AS_ZIP: zipped tracker files are not read; unpack them first")
        classes = [cls.lower() for cls in c["CLASSES_TO_EVAL"]]
        if classes != ["pedestrian"]:
            raise TrackEvalException("Attempted to evaluate an invalid class. Only pedestrian class is valid.")
        self.class_list = classes
        self.do_preproc = bool(c["DO_PREPROC"])
        self.preprocessing = _orvo.dataset("mot").preprocessing(self.benchmark) if self.do_preproc else "none"

        self.seq_list, self.seq_lengths = self._sequences()
        if c["TRACKERS_TO_EVAL"] is None:
            self.tracker_list = _trackers(self.layout)
        else:
            self.tracker_list = list(c["TRACKERS_TO_EVAL"])
        names = c["TRACKER_DISPLAY_NAMES"]
        if names is None:
            self.tracker_to_disp = {t: t for t in self.tracker_list}
        elif len(names) == len(self.tracker_list):
            self.tracker_to_disp = dict(zip(self.tracker_list, names))
        else:
            raise TrackEvalException("List of tracker files and tracker display names do not match.")

    def _sequences(self):
        c = self.config
        if c["SEQ_INFO"]:
            # Lengths given, or None: then seqinfo.ini's.
            seqs = list(c["SEQ_INFO"].keys())
            return seqs, {s: c["SEQ_INFO"][s] or self._seq_length(s) for s in seqs}
        seqmap_file = self.layout.seqmap_file()
        try:
            # The batch command's reader: a sequence listed twice is taken
            # once; a length it gives must be a whole number of frames.
            listed, _ = _orvo.read_seqmap(seqmap_file)
        except _orvo.OrvoError as error:
            raise TrackEvalException(f"sequence list {error}") from None
        seqs = [name for name, _ in listed]
        return seqs, {seq: self._seq_length(seq) for seq in seqs}

    def _seq_length(self, seq: str) -> int:
        ini = self.layout.seqinfo_file(seq)
        if not os.path.isfile(ini):
            raise TrackEvalException("ini file does not exist: " + seq + "/" + os.path.basename(ini))
        parser = configparser.ConfigParser()
        parser.read(ini)
        try:
            return int(parser["Sequence"]["seqLength"])
        except (KeyError, ValueError):
            raise TrackEvalException(f'"{ini}": no whole seqLength in its [Sequence] section') from None

    def get_display_name(self, tracker: str) -> str:
        return self.tracker_to_disp[tracker]

    def get_output_fol(self, tracker: str) -> str:
        return os.path.join(self.output_fol, tracker, self.output_sub_fol)

    def get_eval_info(self):
        return self.tracker_list, self.seq_list, self.class_list

    def sources(self) -> List[SequenceSource]:
        """Each sequence's Ground Truth for orvo's library."""
        out = []
        for seq in self.seq_list:
            length = self.seq_lengths.get(seq)
            out.append(SequenceSource(seq, self.layout.gt_file(seq), "", int(length) if length else None))
        return out

    def tracker_file(self, tracker: str, seq: str) -> str:
        return self.layout.tracker_file(tracker, seq)


def _trackers(layout) -> List[str]:
    """Every tracker folder of the layout, as the batch command lists them."""
    names, _ = layout.trackers()
    return names


class _DrivingDataset:
    """What KITTI and BDD100K share: trackers under TRACKERS_FOLDER, each
    class evaluated apart with the dataset's preprocessing."""

    orvo_dataset = ""
    valid_classes: List[str] = []
    should_classes_combine = False
    use_super_categories = False
    preprocessing = "none"

    @classmethod
    def get_name(cls) -> str:
        return cls.__name__

    def _setup(self, config: Optional[Dict[str, Any]]) -> None:
        self.config = init_config(config, self.get_default_dataset_config(), self.get_name())
        c = self.config
        self.gt_fol = c["GT_FOLDER"]
        self.tracker_fol = c["TRACKERS_FOLDER"]
        self.output_fol = c["OUTPUT_FOLDER"] or self.tracker_fol
        self.tracker_sub_fol = c["TRACKER_SUB_FOLDER"]
        self.output_sub_fol = c["OUTPUT_SUB_FOLDER"]
        if c["INPUT_AS_ZIP"]:
            raise TrackEvalException("INPUT_AS_ZIP: zipped tracker files are not read; unpack them first")
        classes = [cls.lower() if cls.lower() in self.valid_classes else None for cls in c["CLASSES_TO_EVAL"]]
        if not all(classes):
            raise TrackEvalException("Attempted to evaluate an invalid class. Only classes [" +
                                     ", ".join(self.valid_classes) + "] are valid.")
        self.class_list = classes
        layout = _orvo.Layout(self.orvo_dataset)
        layout.gt_folder, layout.trackers_folder = self.gt_fol, self.tracker_fol
        layout.split = c["SPLIT_TO_EVAL"]
        layout.tracker_sub_folder = self.tracker_sub_fol
        if c.get("SEQMAP_FILE"):
            layout.seqmap = c["SEQMAP_FILE"]
        elif c.get("SEQMAP_FOLDER"):
            layout.seqmap = os.path.join(c["SEQMAP_FOLDER"], os.path.basename(layout.seqmap_file()))
        if c.get("SEQ_INFO"):
            layout.given_sequences = [(seq, int(length or 0)) for seq, length in c["SEQ_INFO"].items()]
        self.layout = layout
        try:
            found, _ = layout.sequences()
        except _orvo.OrvoError as error:
            raise TrackEvalException(str(error)) from None
        self.seq_list = [name for name, _ in found]
        self.seq_lengths = {name: length for name, length in found}
        if c["TRACKERS_TO_EVAL"] is None:
            self.tracker_list = _trackers(self.layout)
        else:
            self.tracker_list = list(c["TRACKERS_TO_EVAL"])
        names = c["TRACKER_DISPLAY_NAMES"]
        if names is None:
            self.tracker_to_disp = {t: t for t in self.tracker_list}
        elif c["TRACKERS_TO_EVAL"] is not None and len(names) == len(self.tracker_list):
            self.tracker_to_disp = dict(zip(self.tracker_list, names))
        else:
            raise TrackEvalException("List of tracker files and tracker display names do not match.")

    def get_display_name(self, tracker: str) -> str:
        return self.tracker_to_disp[tracker]

    def get_output_fol(self, tracker: str) -> str:
        return os.path.join(self.output_fol, tracker, self.output_sub_fol)

    def get_eval_info(self):
        return self.tracker_list, self.seq_list, self.class_list

    def sources(self) -> List[SequenceSource]:
        """Each sequence's Ground Truth for orvo's library (MOTS Challenge:
        its length from seqinfo.ini unless given)."""
        seqinfo = _orvo.dataset(self.orvo_dataset).seqinfo
        return [SequenceSource(seq, self.layout.gt_file(seq),
                               self.layout.seqinfo_file(seq) if seqinfo and not self.seq_lengths.get(seq) else "",
                               self.seq_lengths.get(seq) or None)
                for seq in self.seq_list]

    def tracker_file(self, tracker: str, seq: str) -> str:
        return self.layout.tracker_file(tracker, seq)


class Kitti2DBox(_DrivingDataset):
    """KITTI 2D box tracking, classes car and pedestrian, with the
    reference's configuration keys: GT_FOLDER holds ``label_02/<seq>.txt``
    and ``evaluate_tracking.seqmap.<SPLIT_TO_EVAL>``, TRACKERS_FOLDER
    ``<tracker>/data/<seq>.txt``."""

    orvo_dataset = "kitti"
    valid_classes = ["car", "pedestrian"]

    @staticmethod
    def get_default_dataset_config() -> Dict[str, Any]:
        return {
            "GT_FOLDER": os.path.join(_CODE_PATH, "data/gt/kitti/kitti_2d_box_train"),
            "TRACKERS_FOLDER": os.path.join(_CODE_PATH, "data/trackers/kitti/kitti_2d_box_train/"),
            "OUTPUT_FOLDER": "",
            "TRACKERS_TO_EVAL": None,
            "CLASSES_TO_EVAL": ["car", "pedestrian"],
            "SPLIT_TO_EVAL": "training",
            "INPUT_AS_ZIP": False,
            "PRINT_CONFIG": True,
            "TRACKER_SUB_FOLDER": "data",
            "OUTPUT_SUB_FOLDER": "",
            "TRACKER_DISPLAY_NAMES": None,
        }

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self._setup(config)



class BDD100K(_DrivingDataset):
    """BDD100K box tracking, its eight classes, the class averages and the
    super-categories HUMAN, VEHICLE and BIKE, with the reference's
    configuration keys: GT_FOLDER holds ``<video>.json``, TRACKERS_FOLDER
    ``<tracker>/data/<video>.json``."""

    orvo_dataset = "bdd100k"
    valid_classes = ["pedestrian", "rider", "car", "bus", "truck", "train", "motorcycle", "bicycle"]
    should_classes_combine = True
    use_super_categories = True

    @staticmethod
    def get_default_dataset_config() -> Dict[str, Any]:
        return {
            "GT_FOLDER": os.path.join(_CODE_PATH, "data/gt/bdd100k/bdd100k_val"),
            "TRACKERS_FOLDER": os.path.join(_CODE_PATH, "data/trackers/bdd100k/bdd100k_val"),
            "OUTPUT_FOLDER": "",
            "TRACKERS_TO_EVAL": None,
            "CLASSES_TO_EVAL": ["pedestrian", "rider", "car", "bus", "truck", "train", "motorcycle", "bicycle"],
            "SPLIT_TO_EVAL": "val",
            "INPUT_AS_ZIP": False,
            "PRINT_CONFIG": True,
            "TRACKER_SUB_FOLDER": "data",
            "OUTPUT_SUB_FOLDER": "",
            "TRACKER_DISPLAY_NAMES": None,
        }

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self._setup(config)
        self.super_categories = {name: [cls for cls in members if cls in self.class_list]
                                 for name, members in _orvo.dataset(self.orvo_dataset).super_categories}


class MOTSChallenge(_DrivingDataset):
    """MOTS Challenge (instance masks), class pedestrian, with the reference's
    configuration keys: GT_FOLDER holds ``MOTS-<SPLIT_TO_EVAL>/<seq>/gt/gt.txt``,
    its ``seqinfo.ini`` and ``seqmaps/MOTS-<SPLIT_TO_EVAL>.txt``,
    TRACKERS_FOLDER ``MOTS-<SPLIT_TO_EVAL>/<tracker>/data/<seq>.txt``."""

    orvo_dataset = "mots"
    valid_classes = ["pedestrian"]

    @staticmethod
    def get_default_dataset_config() -> Dict[str, Any]:
        return {
            "GT_FOLDER": os.path.join(_CODE_PATH, "data/gt/mot_challenge/"),
            "TRACKERS_FOLDER": os.path.join(_CODE_PATH, "data/trackers/mot_challenge/"),
            "OUTPUT_FOLDER": None,
            "TRACKERS_TO_EVAL": None,
            "CLASSES_TO_EVAL": ["pedestrian"],
            "SPLIT_TO_EVAL": "train",
            "INPUT_AS_ZIP": False,
            "PRINT_CONFIG": True,
            "TRACKER_SUB_FOLDER": "data",
            "OUTPUT_SUB_FOLDER": "",
            "TRACKER_DISPLAY_NAMES": None,
            "SEQMAP_FOLDER": None,
            "SEQMAP_FILE": None,
            "SEQ_INFO": None,
        }

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self._setup(config)
        # Results go beside the trackers' folders, in MOTS-<split>.
        if not self.config["OUTPUT_FOLDER"]:
            self.output_fol = self.layout.trackers_root()


class KittiMOTS(_DrivingDataset):
    """KITTI MOTS (instance masks), classes car and pedestrian, with the
    reference's configuration keys: GT_FOLDER holds ``label_02/<seq>.txt``
    and ``evaluate_mots.seqmap.<SPLIT_TO_EVAL>`` (its fourth field the last
    frame), TRACKERS_FOLDER ``<tracker>/data/<seq>.txt``."""

    orvo_dataset = "kitti-mots"
    valid_classes = ["car", "pedestrian"]

    @staticmethod
    def get_default_dataset_config() -> Dict[str, Any]:
        return {
            "GT_FOLDER": os.path.join(_CODE_PATH, "data/gt/kitti/kitti_mots_val"),
            "TRACKERS_FOLDER": os.path.join(_CODE_PATH, "data/trackers/kitti/kitti_mots_val"),
            "OUTPUT_FOLDER": None,
            "TRACKERS_TO_EVAL": None,
            "CLASSES_TO_EVAL": ["car", "pedestrian"],
            "SPLIT_TO_EVAL": "val",
            "INPUT_AS_ZIP": False,
            "PRINT_CONFIG": True,
            "TRACKER_SUB_FOLDER": "data",
            "OUTPUT_SUB_FOLDER": "",
            "TRACKER_DISPLAY_NAMES": None,
            "SEQMAP_FOLDER": None,
            "SEQMAP_FILE": None,
            "SEQ_INFO": None,
        }

    def __init__(self, config: Optional[Dict[str, Any]] = None):
        self._setup(config)
