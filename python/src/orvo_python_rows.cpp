/*
 * Turns NumPy arrays into orvoMotRow vectors for the metrics library: orvo_python_rows reads a
 * whole MOTChallenge table, orvo_python_frame_rows appends one frame's ids and boxes. Both refuse
 * non-finite values and frames or ids that are not whole 32-bit numbers, and where, number and
 * whole build the messages that name the offending row and column.
 */
#include "orvo_python_rows.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "base/orvo_numbers.h"

namespace {

// Names of the first nine columns, for messages; a later column is named by its index.
constexpr const char* kColumns[] = {"frame",  "id",         "left",  "top",       "width",
                                    "height", "confidence", "class", "visibility"};

std::string where(const std::string& what, size_t row, size_t column) {
  const std::string name =
      column < std::size(kColumns) ? kColumns[column] : "column " + std::to_string(column);
  return what + " array, row " + std::to_string(row) + " (" + name + ")";
}

// %.17g keeps every digit, so 2.5 shows as "2.5" and 1e10 as "10000000000".
std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The range is checked before the cast, since a double outside int32 has no defined conversion:
// 3.0 gives 3, while 2147483648.0 and 2.5 are refused.
int32_t whole(double value, const std::string& what, size_t row, size_t column) {
  if (value != std::trunc(value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    throw orvoPythonError(where(what, row, column) + ": " + number(value) +
                          " is not a whole number of 32 bits");
  }
  return static_cast<int32_t>(value);
}

}  // namespace

std::vector<orvoMotRow> orvo_python_rows(const orvoPyArray& array, const std::string& what) {
  // An empty Python list arrives as a 1-D array of length 0 and means no rows; any other 1-D array
  // is refused below.
  if (array.ndim() == 1 && array.shape(0) == 0) return {};  // an empty list: no boxes
  if (array.ndim() != 2 || array.shape(1) < 6) {
    std::string shape;
    for (pybind11::ssize_t d = 0; d < array.ndim(); ++d)
      shape += (d ? " x " : "") + std::to_string(array.shape(d));
    throw orvoPythonError(what +
                          " array: expected N x 6 or more columns (frame, id, left, top, width, height, "
                          "...), got shape " +
                          (shape.empty() ? "()" : shape));
  }
  const size_t n = static_cast<size_t>(array.shape(0)), k = static_cast<size_t>(array.shape(1));
  const double* data = array.data();
  std::vector<orvoMotRow> rows(n);
  for (size_t i = 0; i < n; ++i) {
    const double* v = data + i * k;
    // Only the first nine columns are checked and read; further columns are ignored.
    for (size_t c = 0; c < std::min<size_t>(k, 9); ++c) {
      if (!std::isfinite(v[c])) throw orvoPythonError(where(what, i, c) + ": not a finite number");
    }
    orvoMotRow& row = rows[i];
    row.frame = whole(v[0], what, i, 0);
    row.id = whole(v[1], what, i, 1);
    row.left = v[2];
    row.top = v[3];
    row.width = v[4];
    row.height = v[5];
    // Columns beyond the sixth are optional; absent ones leave the row's defaults.
    if (k > 6) row.confidence = v[6];
    if (k > 7) row.object_class = orvo_real_to_int(v[7]);
    if (k > 8) row.visibility = v[8];
  }
  return rows;
}

void orvo_python_frame_rows(const orvoPyArray& ids, const orvoPyArray& boxes, bool xyxy, int32_t frame,
                            const std::string& what, std::vector<orvoMotRow>* rows) {
  const size_t n = static_cast<size_t>(ids.size());
  if (ids.ndim() > 1) throw orvoPythonError(what + " IDs: expected a list of IDs");
  // No ids and no boxes are accepted whatever the boxes' shape, e.g. an empty 1-D array.
  const bool empty_boxes = boxes.size() == 0 && n == 0;
  if (!empty_boxes &&
      (boxes.ndim() != 2 || boxes.shape(1) != 4 || static_cast<size_t>(boxes.shape(0)) != n)) {
    throw orvoPythonError(what + " boxes: expected " + std::to_string(n) + " x 4 values, one box per ID");
  }
  const double* id = ids.data();
  const double* box = boxes.data();
  for (size_t i = 0; i < n; ++i) {
    const double* b = box + 4 * i;
    for (size_t c = 0; c < 4; ++c) {
      if (!std::isfinite(b[c])) {
        throw orvoPythonError(what + " boxes, box " + std::to_string(i) + ": not a finite number");
      }
    }
    // The negated finiteness test also catches NaN; the bounds keep the cast to int32 defined.
    if (!std::isfinite(id[i]) || id[i] != std::trunc(id[i]) || id[i] < std::numeric_limits<int32_t>::min() ||
        id[i] > std::numeric_limits<int32_t>::max()) {
      throw orvoPythonError(what + " IDs, ID " + std::to_string(i) + ": not a whole number of 32 bits");
    }
    orvoMotRow row;
    row.frame = frame;
    row.id = static_cast<int32_t>(id[i]);
    row.left = b[0];
    row.top = b[1];
    // xyxy boxes become width and height: (10, 20, 50, 80) gives width 40 and height 60.
    row.width = xyxy ? b[2] - b[0] : b[2];
    row.height = xyxy ? b[3] - b[1] : b[3];
    // Every other field keeps the row's default; the frame comes from the caller.
    rows->push_back(row);
  }
}
