#include "metrics/orvo_metrics_record.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "metrics/orvo_metrics_families.h"

namespace {

using json = nlohmann::json;

// What a record is read from and written to: named members of one family's
// object. A real that JSON cannot hold (NaN, infinite) is written as null and
// read back as NaN.
class Fields {
 public:
  Fields(json* object, bool writing) : object_(object), writing_(writing) {}

  void real(const char* name, double& value) {
    if (writing_) {
      (*object_)[name] = std::isfinite(value) ? json(value) : json(nullptr);
      return;
    }
    const json& v = member(name);
    if (v.is_null()) {
      value = std::numeric_limits<double>::quiet_NaN();
    } else if (v.is_number()) {
      value = v.get<double>();
    } else {
      throw std::invalid_argument(std::string("\"") + name + "\" is not a number");
    }
  }
  void count(const char* name, int64_t& value) {
    if (writing_) {
      (*object_)[name] = value;
      return;
    }
    const json& v = member(name);
    if (!v.is_number_integer())
      throw std::invalid_argument(std::string("\"") + name + "\" is not an integer");
    value = v.get<int64_t>();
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
    if (!it->is_boolean()) throw std::invalid_argument(std::string("\"") + name + "\" is not true or false");
    value = it->get<bool>();
  }
  void curve(const char* name, orvoHotaCurve& values) {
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
    for (size_t a = 0; a < values.size(); ++a) {
      if (v[a].is_null()) {
        values[a] = std::numeric_limits<double>::quiet_NaN();
      } else if (v[a].is_number()) {
        values[a] = v[a].get<double>();
      } else {
        throw std::invalid_argument(std::string("\"") + name + "\" is not a list of numbers");
      }
    }
  }

 private:
  const json& member(const char* name) const {
    const auto it = object_->find(name);
    if (it == object_->end()) throw std::invalid_argument(std::string("\"") + name + "\" is missing");
    return *it;
  }

  json* object_;
  bool writing_;
};

void hota_fields(Fields& f, orvoHotaResult& r) {
  f.curve("HOTA", r.hota);
  f.curve("DetA", r.deta);
  f.curve("AssA", r.assa);
  f.curve("DetRe", r.detre);
  f.curve("DetPr", r.detpr);
  f.curve("AssRe", r.assre);
  f.curve("AssPr", r.asspr);
  f.curve("LocA", r.loca);
  f.curve("OWTA", r.owta);
  f.curve("HOTA_TP", r.hota_tp);
  f.curve("HOTA_FN", r.hota_fn);
  f.curve("HOTA_FP", r.hota_fp);
  f.real("HOTA(0)", r.hota0);
  f.real("LocA(0)", r.loca0);
  f.real("HOTALocA(0)", r.hotaloca0);
  f.flag("shortcut", r.shortcut);
}

void clear_fields(Fields& f, orvoClearResult& r) {
  const std::pair<const char*, double*> reals[] = {
      {"MOTA", &r.mota},
      {"MOTP", &r.motp},
      {"MODA", &r.moda},
      {"CLR_Re", &r.clr_re},
      {"CLR_Pr", &r.clr_pr},
      {"MTR", &r.mtr},
      {"PTR", &r.ptr},
      {"MLR", &r.mlr},
      {"sMOTA", &r.smota},
      {"CLR_F1", &r.clr_f1},
      {"FP_per_frame", &r.fp_per_frame},
      {"MOTAL", &r.motal},
      {"MOTP_sum", &r.motp_sum},
  };
  for (const auto& [name, value] : reals) f.real(name, *value);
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
  f.real("IDF1", r.idf1);
  f.real("IDR", r.idr);
  f.real("IDP", r.idp);
  f.count("IDTP", r.idtp);
  f.count("IDFN", r.idfn);
  f.count("IDFP", r.idfp);
  f.flag("shortcut", r.shortcut);
}

void vace_fields(Fields& f, orvoVaceResult& r) {
  f.real("STDA", r.stda);
  f.real("ATA", r.ata);
  f.real("FDA", r.fda);
  f.real("SFDA", r.sfda);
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
