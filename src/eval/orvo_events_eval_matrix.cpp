// The sparse ID matrix: the cells that were set, in row-major order.
#include <algorithm>

#include "base/orvo_require.h"
#include "eval/orvo_events_eval.h"

namespace {

// Strict row-major order: rows ascending, then columns within a row. For example, (1,5) comes
// before (2,0), and (2,0) before (2,3).
bool before(const orvoMatrixCell& cell, uint32_t row, uint32_t col) {
  return cell.row < row || (cell.row == row && cell.col < col);
}

}  // namespace

// A binary search for the first stored cell not ordered before (row, col). The 0 passed as the
// search value is never read. When that cell is elsewhere, for example (1,0) when (0,5) is asked
// for, the cell is not stored and 0 is returned.
float orvoIdMatrix::at(uint32_t row, uint32_t col) const {
  auto it = std::lower_bound(entries.begin(), entries.end(), 0,
                             [&](const orvoMatrixCell& cell, int) { return before(cell, row, col); });
  return it != entries.end() && it->row == row && it->col == col ? it->value : 0.0f;
}

// Uses the same search as at(). An existing cell is overwritten, so an (row, col) pair is never
// stored twice. Otherwise the new cell is inserted at the found position, which keeps the
// row-major order. A value of 0 is still stored as a cell.
void orvoIdMatrix::set(uint32_t row, uint32_t col, float value) {
  auto it = std::lower_bound(entries.begin(), entries.end(), 0,
                             [&](const orvoMatrixCell& cell, int) { return before(cell, row, col); });
  if (it != entries.end() && it->row == row && it->col == col) {
    it->value = value;
  } else {
    entries.insert(it, {row, col, value});
  }
}

int orvo_events_eval_matrix_resize(orvoIdMatrix* matrix, uint32_t gt_count, uint32_t e_count) {
  if (matrix == nullptr) return -1;
  // Fresh arrays rather than resized ones: a smaller matrix gives its memory back.
  matrix->entries = {};
  matrix->gt_ids = orvoSmallVector<int32_t>(gt_count, 0);
  matrix->e_ids = orvoSmallVector<int32_t>(e_count, 0);
  // The IDs are all 0 after this, so callers must fill gt_ids and e_ids themselves before find_gt
  // or find_e can locate anything.
  return matrix->cell_count() == 0 ? -1 : 0;
}

// Linear scan: when IDs repeat, the lowest column wins.
int orvo_events_eval_matrix_find_gt(const orvoIdMatrix* matrix, int32_t id) {
  ORVO_REQUIRE(matrix);
  auto it = std::find(matrix->gt_ids.begin(), matrix->gt_ids.end(), id);
  return it == matrix->gt_ids.end() ? -1 : static_cast<int>(it - matrix->gt_ids.begin());
}

int orvo_events_eval_matrix_find_e(const orvoIdMatrix* matrix, int32_t id) {
  ORVO_REQUIRE(matrix);
  auto it = std::find(matrix->e_ids.begin(), matrix->e_ids.end(), id);
  return it == matrix->e_ids.end() ? -1 : static_cast<int>(it - matrix->e_ids.begin());
}
