/*
 * Writes a result's families as JSON text and reads them back. Both directions run through
 * family_fields, which walks a family's fields and flags in table order and hands each one to
 * Fields. In writing mode Fields stores the value; in reading mode it reads the value and checks
 * its type and range. Writer and reader therefore never disagree on names or kinds. Reading fills
 * a fresh result and assigns it only on success, and turns every parse, type or range error into
 * false with a message.
 */
#include "metrics/orvo_metrics_record.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "metrics/orvo_metrics_families.h"

namespace {

using json = nlohmann::json;

using Range = orvoFieldRange;

constexpr double kSlack = 1e-9;  // rounding of a fraction that is 1 in exact arithmetic

// NaN passes in every range because a null is read back as NaN. Infinities never pass, and only
// the finite value is tested against the range.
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
      // The upper bound keeps counts read as reals within the same limit that count applies to
      // integers.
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
  // object is not owned; writing picks the direction for every call that follows.
  Fields(json* object, bool writing) : object_(object), writing_(writing) {}

  void real(const char* name, double& value, Range range) {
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
    // Both overflow cases have already thrown, so the value fits in int64_t. A negative number
    // passes the first test and is caught here: -3 ends as "is negative", while 2^41 ends as "more
    // than 1099511627776".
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
    // This uses find rather than member, so a missing flag reads as false instead of throwing.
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
    // A curve must have exactly as many entries as the fixed array that holds it.
    if (!v.is_array() || v.size() != values.size()) {
      throw std::invalid_argument(std::string("\"") + name + "\" is not a list of " +
                                  std::to_string(values.size()) + " numbers");
    }
    for (size_t a = 0; a < values.size(); ++a) values[a] = number(v[a], name, range);
  }
  // After a family's fields were read: a member none of them named.
  void check_all_read() const {
    // read_ counts each field that was found. When it equals the object's size, every member was
    // read and the scan for an unknown key is skipped.
    if (writing_ || read_ == object_->size()) return;
    for (const auto& [key, value] : object_->items()) {
      if (!known_.contains(key)) throw std::invalid_argument("\"" + key + "\" is no field of the family");
    }
  }

 private:
  // This throws on a missing member and remembers the name for check_all_read.
  const json& member(const char* name) {
    const auto it = object_->find(name);
    if (it == object_->end()) throw std::invalid_argument(std::string("\"") + name + "\" is missing");
    ++read_;
    known_.insert(name);
    return *it;
  }

  static double number(const json& v, const char* name, Range range) {
    // This mirrors the writer, which stores every non-finite real as null.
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

// Every field and flag of a family's record, in the order of its table.
void family_fields(const orvoMetricFamily& family, Fields& f, orvoMetricsResult& r) {
  // All fields are visited first and then all flags, so writer and reader meet them in the same
  // order.
  for (const orvoMetricField& field : family.fields) {
    switch (field.kind) {
      case orvoFieldKind::real:
        f.real(field.name, *field.real(r), field.range);
        break;
      case orvoFieldKind::integer:
        f.count(field.name, *field.count(r));
        break;
      case orvoFieldKind::real_curve:
      case orvoFieldKind::integer_curve:
        f.curve(field.name, *field.curve(r), field.range);
        break;
    }
  }
  for (const orvoRecordFlag& flag : family.flags) {
    if (flag.optional) {
      f.optional_flag(flag.name, *flag.at(r));
    } else {
      f.flag(flag.name, *flag.at(r));
    }
  }
}

}  // namespace

std::string orvo_metrics_record_text(const orvoMetricsResult& result) {
  json record = json::object();
  // family_fields needs a mutable result because reading goes through it too, so writing works on
  // a copy.
  orvoMetricsResult copy = result;
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    // Only the families whose bit is set in the result are written.
    if (!(result.families & family.bit)) continue;
    json object = json::object();
    Fields fields(&object, true);
    family_fields(family, fields, copy);
    record[family.name] = std::move(object);
  }
  return record.dump();
}

bool orvo_metrics_record_read(std::string_view text, orvoMetricsResult* result, std::string* why) {
  // Reading into a local means a failed read leaves *result as it was.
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
        family_fields(*family, fields, r);
        fields.check_all_read();
      } catch (const std::invalid_argument& e) {
        // The family name is put in front of the error, for example "hota: " followed by the
        // field's message.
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
