/*
 * Builds the family registry once, on first use, by calling each descriptor function in the order
 * of kFamilyDescriptors. For each family, it turns the fields that have a summary place into
 * summary fields, naming a curve's column by its mean. Those summary fields are also collected
 * into the benchmark panel's list. values() expands a result's fields into named values, giving a
 * curve one value per threshold plus its mean. The lookup functions only read the finished
 * registry.
 */
#include "metrics/orvo_metrics_families.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <vector>

namespace {

// The registry: one line per family, in the reference's column order.
constexpr orvoMetricFamily (*kFamilyDescriptors[])() = {
    orvo_hota_family, orvo_clear_family, orvo_identity_family, orvo_vace_family, orvo_count_family,
};
// Every record of a result is a family's (and `families` says which hold results).
static_assert(kOrvoMemberCount<orvoMetricsResult> == 1 + std::size(kFamilyDescriptors),
              "every family record of orvoMetricsResult is listed in the registry");

// Deques are used here because family.summary spans, summary column pointers and panel pointers
// all point into summaries and columns. emplace_back on a deque never moves the existing elements,
// so those pointers stay valid.
struct Registry {
  std::vector<orvoMetricFamily> families;
  std::deque<std::vector<orvoSummaryField>> summaries;
  std::deque<std::string> columns;  // the curves' summary columns ("HOTA___AUC")
  std::vector<const orvoSummaryField*> panel;
};

// A family is copied into families after its summary span has been set. That span stays valid
// because it points into the deque, not the vector.
Registry make_registry() {
  Registry registry;
  for (auto descriptor : kFamilyDescriptors) {
    orvoMetricFamily family = descriptor();
    std::vector<const orvoMetricField*> shown;
    for (const orvoMetricField& f : family.fields) {
      // Only fields with a summary place (0 or more) appear in the summary.
      if (f.shown.summary >= 0) shown.push_back(&f);
    }
    // The sort is stable, so fields with the same place keep their table order.
    std::stable_sort(shown.begin(), shown.end(),
                     [](const orvoMetricField* a, const orvoMetricField* b) { return a->shown.summary < b->shown.summary; });
    std::vector<orvoSummaryField>& summary = registry.summaries.emplace_back();
    for (const orvoMetricField* f : shown) {
      const bool curve = f->kind == orvoFieldKind::real_curve || f->kind == orvoFieldKind::integer_curve;
      // A curve is summarised by its mean column. For example, field "HOTA" shows column
      // "HOTA___AUC".
      const char* column = curve ? registry.columns.emplace_back(std::string(f->name) + "___AUC").c_str() : f->name;
      // Real values are shown as percentages and counts as plain counts.
      const bool percent = f->kind == orvoFieldKind::real || f->kind == orvoFieldKind::real_curve;
      summary.push_back({f->name, column, percent, f->shown.headline, f->shown.panel});
    }
    family.summary = summary;
    registry.families.push_back(family);
  }
  // The panel is gathered only after every summary exists, so its pointers are final.
  for (const std::vector<orvoSummaryField>& summary : registry.summaries) {
    for (const orvoSummaryField& f : summary) {
      if (f.panel >= 0) registry.panel.push_back(&f);
    }
  }
  // The panel list is ordered by column; the stable sort keeps registry order for equal columns.
  std::stable_sort(registry.panel.begin(), registry.panel.end(),
                   [](const orvoSummaryField* a, const orvoSummaryField* b) { return a->panel < b->panel; });
  return registry;
}

const Registry& registry() {
  // A function-local static is initialised exactly once, even when the first calls come from
  // several threads.
  static const Registry instance = make_registry();
  return instance;
}

}  // namespace

// Appends one value per field, in the order of `fields`.
void orvoMetricFamily::values(const orvoMetricsResult& result, bool combined,
                              std::vector<orvoMetricValue>* out) const {
  // The accessors name members of a result they may change; here they are read only.
  orvoMetricsResult& r = const_cast<orvoMetricsResult&>(result);
  for (const orvoMetricField& f : fields) {
    switch (f.kind) {
      case orvoFieldKind::real:
        // Without a whole rule, a real is written as a real and a count as an integer.
        out->push_back({f.name, *f.real(r), f.whole ? f.whole(result, combined) : false});
        break;
      case orvoFieldKind::integer:
        out->push_back({f.name, static_cast<double>(*f.count(r)), f.whole ? f.whole(result, combined) : true});
        break;
      case orvoFieldKind::real_curve:
      case orvoFieldKind::integer_curve: {
        const orvoHotaCurve& curve = *f.curve(r);
        // Column names follow 5 * (a + 1). For example, a = 0 gives "HOTA___5" and a = 1 gives
        // "HOTA___10".
        for (int a = 0; a < kHotaAlphas; ++a) {
          out->push_back({std::string(f.name) + "___" + std::to_string(5 * (a + 1)), curve[a], false});
        }
        // The mean of the curve is written as the "___AUC" column.
        out->push_back({std::string(f.name) + "___AUC", orvo_hota_mean(curve), false});
        break;
      }
    }
  }
}

std::span<const orvoMetricFamily> orvo_metric_families() { return registry().families; }

// A linear search by command-line name. It returns null when no family has that name.
const orvoMetricFamily* orvo_metric_family(std::string_view name) {
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (name == family.name) return &family;
  }
  return nullptr;
}

// Returns a copy of the pointer list. The pointers stay valid for the life of the registry.
std::vector<const orvoSummaryField*> orvo_metric_panel_fields() { return registry().panel; }

// Names are joined with ", " in registry order, with no leading separator.
std::string orvo_metric_family_names() {
  std::string names;
  for (const orvoMetricFamily& family : orvo_metric_families())
    names += (names.empty() ? "" : ", ") + std::string(family.name);
  return names;
}
