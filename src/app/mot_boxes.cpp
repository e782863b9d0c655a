#include "app/mot_boxes.h"

#include <algorithm>
#include <array>

#include "base/orvo_numbers.h"
#include "metrics/orvo_metrics_sequence.h"

namespace {

// A box as the event set holds it: its frame and the whole-pixel corners
// that loading gives it.
using BoxKey = std::array<int32_t, 5>;

BoxKey KeyOf(const orvoMotRow& row)
{
    return {row.frame, orvo_real_to_int(row.left), orvo_real_to_int(row.top),
        orvo_real_to_int(row.left + row.width), orvo_real_to_int(row.top + row.height)};
}

bool KeyLess(const orvoMotRow& a, const orvoMotRow& b)
{
    return KeyOf(a) < KeyOf(b);
}

} // namespace

void TMotBoxes::AddRows(std::vector<orvoMotRow> rows)
{
    std::stable_sort(rows.begin(), rows.end(), KeyLess);
    // Boxes recorded before keep their place ahead of equal ones.
    const auto middle = rows_.insert(rows_.end(), rows.begin(), rows.end());
    std::inplace_merge(rows_.begin(), middle, rows_.end(), KeyLess);
}

std::vector<orvoMotRow> TMotBoxes::Rows(
    const orvoEventSet& set, const int32_t* types, uint32_t type_count) const
{
    std::vector<orvoMotRow> rows = orvo_metrics_rows_from_events(set, types, type_count);
    if (rows_.empty()) return rows;
    for (orvoMotRow& row : rows) {
        const BoxKey key = KeyOf(row);
        auto found = std::lower_bound(rows_.begin(), rows_.end(), row, KeyLess);
        if (found == rows_.end() || KeyOf(*found) != key) continue;
        // Of boxes alike in frame and pixels, the one of the same ID; without
        // one (an offset shifted the IDs), the first.
        for (auto same = found; same != rows_.end() && KeyOf(*same) == key; ++same)
            if (same->id == row.id) {
                found = same;
                break;
            }
        // The set's ID stays: the file's may have been shifted by an offset.
        row.left = found->left;
        row.top = found->top;
        row.width = found->width;
        row.height = found->height;
        row.confidence = found->confidence;
        row.object_class = found->object_class;
        row.visibility = found->visibility;
    }
    return rows;
}
