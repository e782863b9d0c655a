// What the MOTChallenge files added to a set say about its boxes beyond the
// whole pixels the set keeps: real coordinates, class and consider flag. The
// standard metrics of the window read the boxes as the files give them, so
// that preprocessing and the values match the console's for such files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "events/orvo_event_mot.h"
#include "events/orvo_event_set.h"

class TMotBoxes {
public:
    void Clear() { rows_.clear(); }
    bool Empty() const { return rows_.empty(); }

    // Records the boxes of a MOTChallenge file that was added to the set, as
    // the file gives them.
    void AddRows(std::vector<orvoMotRow> rows);

    // The set's boxes of the given types (every type when types is null) as
    // rows, with the set's frames and IDs. A box that a recorded file gave
    // (same frame, same whole-pixel box, the same ID where several are alike)
    // takes that file's coordinates, class, confidence and visibility; the
    // others (interpolated boxes, boxes of other files) are whole pixels of
    // class 1, considered.
    std::vector<orvoMotRow> Rows(const orvoEventSet& set, const int32_t* types, uint32_t type_count) const;

private:
    std::vector<orvoMotRow> rows_; // sorted by frame and whole-pixel box, file order within
};
