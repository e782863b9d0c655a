// The frame-by-frame event log of py-motmetrics' MOTAccumulator, for the
// package's drop-in of that API: the same events from the same calls, with
// its own matching rules (continued matches first, then a minimum-cost
// assignment of the whole frame), which are not the CLEAR matching of the
// standard metrics. Also the distances its callers feed it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "metrics/orvo_assignment.h"

// Event types, numbered as the categories of the events table.
enum class orvoMotEvent : uint8_t { raw, fp, miss, switch_, match, transfer, ascend, migrate };
inline constexpr int kOrvoMotEventTypes = 8;
// The names of the types in that order ("RAW", "FP", ...).
const char* orvo_mot_event_name(orvoMotEvent type);

// The events as columns; ids and distances are reals, NaN where a row has none.
struct orvoMotEvents {
  std::vector<int64_t> frame;
  std::vector<int64_t> event;  // numbered from 0 within each update
  std::vector<uint8_t> type;
  std::vector<double> oid;
  std::vector<double> hid;
  std::vector<double> d;

  size_t size() const { return type.size(); }
  void clear();
  void push(int64_t frame_id, int64_t number, orvoMotEvent t, double o, double h, double distance);
};

// Ids are whole numbers in practice: hashed by their bits, without the
// library's byte hashing.
struct orvoMotIdHash {
  size_t operator()(double id) const {
    uint64_t bits = 0;
    std::memcpy(&bits, &id, sizeof bits);
    if (id == 0.0) bits = 0;  // -0.0 is the id 0
    return static_cast<size_t>((bits ^ (bits >> 29)) * 0x9E3779B97F4A7C15ull >> 16);
  }
};

class orvoMotAccumulator {
 public:
  explicit orvoMotAccumulator(double max_switch_time = std::numeric_limits<double>::infinity())
      : max_switch_time_(max_switch_time) {}

  // One frame: n object ids, m hypothesis ids and their n x m distances
  // (row-major; NaN or infinite: the pair may not match). Ids must not be
  // NaN nor given twice on one side (the caller checks).
  void update(int64_t frame, std::span<const double> oids, std::span<const double> hids, const double* dists);
  // py-motmetrics' frame for its HOTA helper: no continuation of the previous
  // update; the assignment maximises `score` (n x m, every pair allowed) and
  // keeps the pairs whose `iou` reaches `alpha`, their distance 1 - IoU.
  void update_scored(int64_t frame, std::span<const double> oids, std::span<const double> hids,
                     const double* iou, const double* score, double alpha);
  // The frame id an update without one gets: one after the last event's, 0 first.
  int64_t next_frame() const { return events_.frame.empty() ? 0 : events_.frame.back() + 1; }
  void reset();
  const orvoMotEvents& events() const { return events_; }

 private:
  // RAW rows of a frame's allowed pairs (finite distances), then what has none.
  void begin_frame(int64_t frame, std::span<const double> oids, std::span<const double> hids,
                   const double* dists);
  // A pair the frame matches: MATCH or SWITCH, and the identity notes before it.
  void match_pair(int64_t frame, double o, double h, double d);
  // MISS and FP rows of what stayed unmatched.
  void end_frame(int64_t frame, std::span<const double> oids, std::span<const double> hids);

  double max_switch_time_;
  int64_t number_ = 0;  // the next event number of the frame
  orvoMotEvents events_;
  std::unordered_map<double, double, orvoMotIdHash> hyp_of_object_;  // last hypothesis matched to each object
  std::unordered_map<double, double, orvoMotIdHash>
      object_of_hyp_;  // last object each hypothesis was assigned to
  std::unordered_map<double, int64_t, orvoMotIdHash> last_match_;  // frame of each object's last match
  std::unordered_map<double, int64_t, orvoMotIdHash> last_seen_;   // frame each object was last present in
  std::unordered_set<double, orvoMotIdHash> matched_hyps_;
  bool updated_ = false;
  int64_t last_update_frame_ = 0;
  orvoAssignmentSolver solver_;
  std::vector<char> row_taken_, col_taken_, row_any_, col_any_;
};

// An id given twice in one frame (NaN when none is): the frame's pairs
// would count twice, so callers refuse such a frame.
double orvo_mot_repeated_id(std::span<const double> ids);

// The assignment py-motmetrics asks of its solver: pairs (row, column) of
// the minimum-cost assignment with the most pairs of finite cost, ties as
// scipy.optimize.linear_sum_assignment breaks them; pairs of a non-finite
// cost are left out. Sorted by row.
std::vector<std::pair<int32_t, int32_t>> orvo_mot_assignment(int32_t rows, int32_t cols, const double* cost,
                                                             orvoAssignmentSolver& solver);

// IoU of two boxes (left, top, width, height), the corners' differences
// clipped at 0 giving the areas; 0 when the boxes do not overlap.
double orvo_mot_iou(const double* a, const double* b);
// 1 - that IoU, the distance py-motmetrics matches by.
double orvo_mot_iou_distance(const double* a, const double* b);

// Boxes of a frame as rows of a MOTChallenge file: frame, id, and the box.
struct orvoMotBox {
  int64_t frame;
  double id;
  double box[4];
};

// The first frame of rows (in frame order) that has an id twice; false when none has.
bool orvo_mot_repeated_in_frames(std::span<const orvoMotBox> rows, int64_t* frame, double* id);

// py-motmetrics' compare_to_groundtruth with IoU distances: every frame that
// either side has a box in, in ascending order, each side's boxes in their
// given order, distances 1 - IoU allowed up to max_distance.
void orvo_mot_compare_iou(std::span<const orvoMotBox> gt, std::span<const orvoMotBox> dt, double max_distance,
                          orvoMotAccumulator* acc);

// py-motmetrics' HOTA helper (compare_to_groundtruth_reweighting) without its
// stale matrices: one accumulator per threshold alpha (accs, as many), each
// frame matched by IoU weighted with the global alignment score of the id pair
// (TrackEval's HOTA), a pair kept where its IoU reaches alpha.
void orvo_mot_compare_iou_alphas(std::span<const orvoMotBox> gt, std::span<const orvoMotBox> dt,
                                 std::span<const double> alphas, std::span<orvoMotAccumulator> accs);
