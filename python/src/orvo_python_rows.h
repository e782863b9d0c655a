// NumPy arrays of MOTChallenge columns as the rows the metrics library reads.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>

#include "events/orvo_event_mot.h"

// A fault in what the caller gave: raised in Python as orvo.OrvoError.
struct orvoPythonError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// An N x K array (K >= 6) in MOTChallenge column order: frame, id, left, top,
// width, height, then optionally confidence (a GT's consider flag), class and
// visibility (1 when absent). Read in place when C-contiguous float64, else
// converted once by NumPy. Values must be finite, frame and id whole numbers;
// what is wrong is named with the row and column (what: "Ground Truth").
using orvoPyArray = pybind11::array_t<double, pybind11::array::c_style | pybind11::array::forcecast>;
std::vector<orvoMotRow> orvo_python_rows(const orvoPyArray& array, const std::string& what);

// The rows of one frame from an accumulator's update: ids (n) and boxes
// (n x 4) as xywh (left, top, width, height) or xyxy (left, top, right,
// bottom); appended to *rows as pedestrians to consider.
void orvo_python_frame_rows(const orvoPyArray& ids, const orvoPyArray& boxes, bool xyxy, int32_t frame,
                            const std::string& what, std::vector<orvoMotRow>* rows);
