// The values of a benchmark's evaluation that its pictures draw: every
// tracker on every sequence, and each tracker over the whole benchmark, keyed
// by the names of the summary's values ("HOTA", "DetA", "MOTA", "IDF1",
// "IDSW" ...) as the batch command's tables print them (percent for
// fractions, counts as counts).
#pragma once

#include <QString>
#include <map>
#include <vector>

using TMetricValues = std::map<QString, double>;

struct TBenchmarkValues {
    QString title; // "MOT17-train"
    std::vector<QString> sequences;
    std::vector<QString> trackers;
    // [tracker][sequence]; an evaluation that failed has no values.
    std::vector<std::vector<TMetricValues>> per_sequence;
    // [tracker]: the COMBINED row.
    std::vector<TMetricValues> combined;
};
