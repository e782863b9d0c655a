// The report's own script and style, built into the program so that a
// report needs nothing but the program that writes it.
#pragma once

#include <string>

const std::string& orvo_report_script();  // report.js
const std::string& orvo_report_style();   // report.css
