#include "metrics/orvo_metrics_record.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <tuple>

#include <nlohmann/json.hpp>

#include "metrics/orvo_metrics_families.h"

namespace {

using json = nlohmann::json;

// What a value of a record may be when read back; NaN (null) is always
// allowed, an infinite value never. Sums and counts kept as reals stay within
// the bound of counts.
enum class Range { any, fraction, at_most_one, non_negative };

constexpr double kSlack = 1e-9;  // rounding of a fraction that is 1 in exact arithmetic

bool in_range(double value, Range range) {
  if (std::isnan(value)) return true;
  if (!std::isfinite(value)) return false;
  switch (range) {
    case Range::any:
      return true;
    case Range::fraction:
      return value >= 0.0 && value <= 1.0 + kSlack;
    case Range::at_most_one:
      return value <= 1.0 + kSlack;
    case Range::non_negative:
      return value >= 0.0 && value <= static_cast<double>(kOrvoRecordMaxCount);
  }
  return false;
}

const char* range_text(Range range) {
  switch (range) {
    case Range::fraction:
      return "a fraction from 0 to 1";
    case Range::at_most_one:
      return "a number of at most 1";
    case Range::non_negative:
      return "a number from 0 to 2^40";
    case Range::any:
      break;
  }
  return "a finite number";
}

// What a record is read from and written to: named members of one family's
// object. A real that JSON cannot hold (NaN, infinite) is written as null and
// read back as NaN.
class Fields {
 public:
  Fields(json* object, bool writing) : object_(object), writing_(writing) {}

  void real(const char* name, double& value, Range range = Range::any) {
    if (writing_) {
      (*object_)[name] = std::isfinite(value) ? json(value) : json(nullptr);
      return;
    }
    value = number(member(name), name, range);
  }
  void count(const char* name, int64_t& value) {
    if (writing_) {
      (*object_)[name] = value;
      return;
    }
    const json& v = member(name);
    if (!v.is_number_integer())
      throw std::invalid_argument(std::string("\"") + name + "\" is not an integer");
    // Read unsigned first: a number above INT64_MAX must not wrap.
    if (v.is_number_unsigned() ? v.get<uint64_t>() > static_cast<uint64_t>(kOrvoRecordMaxCount)
                               : v.get<int64_t>() > kOrvoRecordMaxCount) {
      throw std::invalid_argument(std::string("\"") + name + "\" is " + v.dump() + ", more than " +
                                  std::to_string(kOrvoRecordMaxCount));
    }
    value = v.get<int64_t>();
    if (value < 0) throw std::invalid_argument(std::string("\"") + name + "\" is negative");
  }
  void flag(const char* name, bool& value) {
    if (writing_) {
      (*object_)[name] = value;
      return;
    }
    const json& v = member(name);
    if (!v.is_boolean()) throw std::invalid_argument(std::string("\"") + name + "\" is not true or false");
    value = v.get<bool>();
  }
  // A flag that is written only when set, and read as unset when missing.
  void optional_flag(const char* name, bool& value) {
    if (writing_) {
      if (value) (*object_)[name] = true;
      return;
    }
    const auto it = object_->find(name);
    value = false;
    if (it == object_->end()) return;
    ++read_;
    if (!it->is_boolean()) throw std::invalid_argument(std::string("\"") + name + "\" is not true or false");
    value = it->get<bool>();
  }
  void curve(const char* name, orvoHotaCurve& values, Range range) {
    if (writing_) {
      json list = json::array();
      for (double v : values) list.push_back(std::isfinite(v) ? json(v) : json(nullptr));
      (*object_)[name] = list;
      return;
    }
    const json& v = member(name);
    if (!v.is_array() || v.size() != values.size()) {
      throw std::invalid_argument(std::string("\"") + name + "\" is not a list of " +
                                  std::to_string(values.size()) + " numbers");
    }
    for (size_t a = 0; a < values.size(); ++a) values[a] = number(v[a], name, range);
  }
  // After a family's fields were read: a member none of them named.
  void check_all_read() const {
    if (writing_ || read_ == object_->size()) return;
    for (const auto& [key, value] : object_->items()) {
      if (!known_.contains(key)) throw std::invalid_argument("\"" + key + "\" is no field of the family");
    }
  }

 private:
  const json& member(const char* name) {
    const auto it = object_->find(name);
    if (it == object_->end()) throw std::invalid_argument(std::string("\"") + name + "\" is missing");
    ++read_;
    known_.insert(name);
    return *it;
  }

  static double number(const json& v, const char* name, Range range) {
    if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (!v.is_number()) throw std::invalid_argument(std::string("\"") + name + "\" is not a number");
    const double value = v.get<double>();
    if (!in_range(value, range)) {
      throw std::invalid_argument(std::string("\"") + name + "\" is " + v.dump() + ", not " +
                                  range_text(range));
    }
    return value;
  }

  json* object_;
  bool writing_;
  size_t read_ = 0;
  std::set<std::string> known_;
};

void hota_fields(Fields& f, orvoHotaResult& r) {
  const std::pair<const char*, orvoHotaCurve*> fractions[] = {
      {"HOTA", &r.hota},   {"DetA", &r.deta},   {"AssA", &r.assa}, {"DetRe", &r.detre}, {"DetPr", &r.detpr},
      {"AssRe", &r.assre}, {"AssPr", &r.asspr}, {"LocA", &r.loca}, {"OWTA", &r.owta}};
  for (const auto& [name, curve] : fractions) f.curve(name, *curve, Range::fraction);
  f.curve("HOTA_TP", r.hota_tp, Range::non_negative);
  f.curve("HOTA_FN", r.hota_fn, Range::non_negative);
  f.curve("HOTA_FP", r.hota_fp, Range::non_negative);
  f.real("HOTA(0)", r.hota0, Range::fraction);
  f.real("LocA(0)", r.loca0, Range::fraction);
  f.real("HOTALocA(0)", r.hotaloca0, Range::fraction);
  f.flag("shortcut", r.shortcut);
}

void clear_fields(Fields& f, orvoClearResult& r) {
  const std::tuple<const char*, double*, Range> reals[] = {
      {"MOTA", &r.mota, Range::at_most_one},
      {"MOTP", &r.motp, Range::fraction},
      {"MODA", &r.moda, Range::at_most_one},
      {"CLR_Re", &r.clr_re, Range::fraction},
      {"CLR_Pr", &r.clr_pr, Range::fraction},
      {"MTR", &r.mtr, Range::fraction},
      {"PTR", &r.ptr, Range::fraction},
      {"MLR", &r.mlr, Range::fraction},
      {"sMOTA", &r.smota, Range::at_most_one},
      {"CLR_F1", &r.clr_f1, Range::fraction},
      {"FP_per_frame", &r.fp_per_frame, Range::non_negative},
      {"MOTAL", &r.motal, Range::at_most_one},
      {"MOTP_sum", &r.motp_sum, Range::non_negative},
  };
  for (const auto& [name, value, range] : reals) f.real(name, *value, range);
  const std::pair<const char*, int64_t*> counts[] = {
      {"CLR_TP", &r.clr_tp}, {"CLR_FN", &r.clr_fn}, {"CLR_FP", &r.clr_fp},
      {"IDSW", &r.idsw},     {"MT", &r.mt},         {"PT", &r.pt},
      {"ML", &r.ml},         {"Frag", &r.frag},     {"CLR_Frames", &r.clr_frames},
  };
  for (const auto& [name, value] : counts) f.count(name, *value);
  f.flag("shortcut", r.shortcut);
  f.optional_flag("averaged", r.averaged);
}

void identity_fields(Fields& f, orvoIdentityResult& r) {
  f.real("IDF1", r.idf1, Range::fraction);
  f.real("IDR", r.idr, Range::fraction);
  f.real("IDP", r.idp, Range::fraction);
  f.count("IDTP", r.idtp);
  f.count("IDFN", r.idfn);
  f.count("IDFP", r.idfp);
  f.flag("shortcut", r.shortcut);
}

void vace_fields(Fields& f, orvoVaceResult& r) {
  f.real("STDA", r.stda, Range::non_negative);
  f.real("ATA", r.ata, Range::non_negative);
  f.real("FDA", r.fda, Range::non_negative);
  f.real("SFDA", r.sfda, Range::non_negative);
  f.count("VACE_IDs", r.ids);
  f.count("VACE_GT_IDs", r.gt_ids);
  f.count("num_non_empty_timesteps", r.non_empty_timesteps);
  f.flag("fda_whole", r.fda_whole);
}

void count_fields(Fields& f, orvoCountResult& r) {
  f.count("Dets", r.dets);
  f.count("GT_Dets", r.gt_dets);
  f.count("IDs", r.ids);
  f.count("GT_IDs", r.gt_ids);
}

// Every family's record, by its bit; false for a family without one.
bool family_fields(unsigned bit, Fields& f, orvoMetricsResult& r) {
  switch (bit) {
    case ORVO_METRICS_HOTA:
      hota_fields(f, r.hota);
      return true;
    case ORVO_METRICS_CLEAR:
      clear_fields(f, r.clear);
      return true;
    case ORVO_METRICS_IDENTITY:
      identity_fields(f, r.identity);
      return true;
    case ORVO_METRICS_VACE:
      vace_fields(f, r.vace);
      return true;
    case ORVO_METRICS_COUNT:
      count_fields(f, r.count);
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string orvo_metrics_record_text(const orvoMetricsResult& result) {
  json record = json::object();
  orvoMetricsResult copy = result;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if (!(result.families & family.bit)) continue;
    json object = json::object();
    Fields fields(&object, true);
    if (!family_fields(family.bit, fields, copy)) {
      throw std::logic_error(std::string("metric family ") + family.name + " has no record");
    }
    record[family.name] = std::move(object);
  }
  return record.dump();
}

bool orvo_metrics_record_read(std::string_view text, orvoMetricsResult* result, std::string* why) {
  orvoMetricsResult r;
  try {
    json record = json::parse(text);
    if (!record.is_object()) throw std::invalid_argument("the record is not a JSON object");
    for (auto& [name, object] : record.items()) {
      const orvoMetricFamily* family = orvo_metric_family(name);
      if (!family) throw std::invalid_argument("\"" + name + "\" is none of " + orvo_metric_family_names());
      if (!object.is_object()) throw std::invalid_argument("\"" + name + "\" is not a JSON object");
      Fields fields(&object, false);
      try {
        family_fields(family->bit, fields, r);
        fields.check_all_read();
      } catch (const std::invalid_argument& e) {
        throw std::invalid_argument(name + ": " + e.what());
      }
      r.families |= family->bit;
    }
  } catch (const json::exception& e) {
    if (why) *why = std::string("not a JSON record: ") + e.what();
    return false;
  } catch (const std::invalid_argument& e) {
    if (why) *why = e.what();
    return false;
  }
  *result = r;
  return true;
}
