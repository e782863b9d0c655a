"""The accumulator: events of a tracker against the ground truth, frame by frame."""

from __future__ import annotations



from ... import _orvo

_TYPES = tuple(_orvo.mot_event_names())


def _frame_of_events(frame, event, codes, oid, hid, d):
    import pandas as pd

    index = pd.MultiIndex.from_arrays([frame, event], names=["FrameId", "Event"])
    types = pd.Categorical.from_codes(codes.astype("int8"), categories=list(_TYPES))
    return pd.DataFrame({"Type": types, "OId": oid, "HId": hid, "D": d}, index=index)


class MOTAccumulator:
    """Manages the events of one sequence: ``update`` once per frame with the
    ids of the objects and hypotheses in it and their distances (NaN where a
    pair may not match); ``events`` and ``mot_events`` give the table.

    The matching of a frame: pairs matched in the previous update that are
    still within reach stay matched; the rest goes to a minimum-cost
    assignment of the frame. Each pair becomes a MATCH or, when the object was
    last matched to another hypothesis, a SWITCH; TRANSFER, ASCEND and MIGRATE
    note how identities moved. Unmatched objects are MISS, unmatched
    hypotheses FP.
    """

    def __init__(self, auto_id: bool = False, max_switch_time: float = float("inf")):
        self.auto_id = auto_id
        self.max_switch_time = max_switch_time
        self._acc = _orvo.MotAccumulator(float(max_switch_time))
        self._cached = None

    def reset(self) -> None:
        """Forgets every frame."""
        self._acc.reset()
        self._cached = None

    def update(self, oids: object, hids: object, dists: object, frameid: object | None = None, vf: str = "") -> object:
        """Adds a frame; returns its id (the next number when ``auto_id``)."""
        if frameid is None:
            if not self.auto_id:
                raise ValueError("update: frameid is required unless the accumulator has auto_id=True")
        elif self.auto_id:
            raise ValueError("update: frameid cannot be given to an accumulator with auto_id=True")
        self._cached = None
        return self._acc.update(oids, hids, dists, frameid)

    @property
    def events(self):
        """Every event, RAW rows included, indexed by (FrameId, Event)."""
        if self._cached is None:
            self._cached = _frame_of_events(*self._acc.events())
        return self._cached

    @property
    def mot_events(self):
        """The events without the RAW rows."""
        df = self.events
        return df[df.Type != "RAW"]

    def _metrics(self) -> dict:
        return self._acc.metrics()

    @staticmethod
    def new_event_dataframe():
        """An empty events table."""
        import numpy as np

        empty = np.empty(0)
        return _frame_of_events(np.empty(0, dtype=np.int64), np.empty(0, dtype=np.int64),
                                np.empty(0, dtype=np.int8), empty, empty, empty)

    @staticmethod
    def new_event_dataframe_with_data(indices, events):
        """An events table from index tuples (FrameId, Event) and rows (Type, OId, HId, D)."""
        import numpy as np

        if len(events) == 0:
            return MOTAccumulator.new_event_dataframe()
        codes = {name: k for k, name in enumerate(_TYPES)}
        frame = np.array([i[0] for i in indices], dtype=np.int64)
        event = np.array([i[1] for i in indices], dtype=np.int64)
        kinds = np.array([codes[str(e[0])] for e in events], dtype=np.int8)
        columns = [np.array([e[k] for e in events], dtype=float) for k in (1, 2, 3)]
        return _frame_of_events(frame, event, kinds, *columns)

    @staticmethod
    def merge_event_dataframes(dfs, update_frame_indices: bool = True, update_oids: bool = True,
                               update_hids: bool = True, return_mappings: bool = False):
        """One events table of several: frames renumbered to follow each other,
        object and hypothesis ids renumbered so that tables do not share them.
        With ``return_mappings``, also the id maps of each table."""
        import numpy as np
        import pandas as pd

        parts, mappings = [], []
        next_frame, next_oid, next_hid = 0, 0, 0
        for df in dfs:
            if isinstance(df, MOTAccumulator):
                df = df.events
            df = df.copy()
            frames = df.index.get_level_values(0).to_numpy()
            events = df.index.get_level_values(1).to_numpy()
            info = {}
            if update_frame_indices and len(df):
                frames = frames - frames.min() + next_frame
                next_frame = int(frames.max()) + 1
            for column, flag, start, key in (("OId", update_oids, next_oid, "oid_map"),
                                             ("HId", update_hids, next_hid, "hid_map")):
                if not flag:
                    continue
                ids = pd.unique(df[column].dropna())
                mapping = {old: float(start + k) for k, old in enumerate(ids)}
                df[column] = df[column].map(mapping)
                info[key] = mapping
                if column == "OId":
                    next_oid += len(ids)
                else:
                    next_hid += len(ids)
            df.index = pd.MultiIndex.from_arrays([frames.astype(np.int64), events], names=["FrameId", "Event"])
            parts.append(df)
            mappings.append(info)
        merged = pd.concat(parts) if parts else MOTAccumulator.new_event_dataframe()
        return (merged, mappings) if return_mappings else merged

    def __repr__(self) -> str:
        return f"<MOTAccumulator: {self._acc.size} events, auto_id={self.auto_id}>"


