// The one rule of classes and combined classes: each class's sequences are
// combined before the classes are, a single sequence too.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "metrics/orvo_metrics_classes.h"
#include "session/orvo_class_totals.h"

namespace {

// A class's HOTA on one sequence whose AssA does not survive HOTA's
// combination bit for bit: 0.1 x 3 / 3 is 0.10000000000000002.
orvoMetricsResult one_sequence() {
  orvoMetricsResult r;
  r.families = ORVO_METRICS_HOTA;
  r.hota.assa.fill(0.1);
  r.hota.hota_tp.fill(3.0);
  return r;
}

}  // namespace

TEST(ClassTotals, ASingleSequenceIsCombinedBeforeTheClassesAre) {
  const std::vector<std::string> classes = {"pedestrian", "rider"};
  const std::vector<orvoMetricsResult> results = {one_sequence(), one_sequence()};
  const orvoClassTotals totals = orvo_class_totals_of_sequence(orvoDataset::bdd100k, classes, results);
  ASSERT_EQ(totals.classes.size(), 2u);
  const double combined_assa = 0.1 * 3.0 / 3.0;
  EXPECT_EQ(totals.classes[0].hota.assa[0], combined_assa);
  EXPECT_NE(combined_assa, 0.1);
  // cls_comb_cls_av, cls_comb_det_av, then HUMAN (the two classes).
  ASSERT_EQ(totals.combined.size(), 3u);
  EXPECT_EQ(totals.combined[0].name, "cls_comb_cls_av");
  EXPECT_EQ(totals.combined[0].result.hota.assa[0], combined_assa);
  EXPECT_EQ(totals.combined[2].name, "HUMAN");
  EXPECT_EQ(totals.combined[2].result.hota.assa[0],
            orvo_metrics_combine_classes(totals.classes, orvoClassCombination::detections).hota.assa[0]);
  // A benchmark of that one sequence gives the same.
  const std::vector<std::vector<orvoMetricsResult>> by_class = {{results[0]}, {results[1]}};
  EXPECT_EQ(orvo_class_totals(orvoDataset::bdd100k, classes, by_class).combined[0].result.hota.assa[0],
            combined_assa);
}

TEST(ClassTotals, AListOfResultsPerClassIsRequired) {
  const std::vector<std::string> classes = {"pedestrian", "rider"};
  const std::vector<std::vector<orvoMetricsResult>> by_class(1);
  EXPECT_THROW(orvo_class_totals(orvoDataset::bdd100k, classes, by_class), std::invalid_argument);
}
