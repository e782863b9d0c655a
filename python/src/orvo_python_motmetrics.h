// The compiled part of orvo.compat.motmetrics: its accumulator, metrics,
// distances, assignment and file reading.
#pragma once

#include <pybind11/pybind11.h>

// Registers them on the module as mot_* names.
void orvo_python_add_motmetrics(pybind11::module_& m);
