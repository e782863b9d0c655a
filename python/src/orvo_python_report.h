// The HTML report from Python: the results a script holds, written by the
// report library that orvo-console --html uses.
#pragma once

#include <pybind11/pybind11.h>

void orvo_python_add_report(pybind11::module_& m);
