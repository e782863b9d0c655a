// The matched sequence that every standard metric reads: per frame the Ground
// Truth and tracker boxes that remain after preprocessing, their IDs numbered
// densely, and the IoU of every overlapping pair.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/orvo_bulk_allocator.h"
#include "base/orvo_numbers.h"
#include "events/orvo_event_mot.h"

struct orvoMetricsTrace;

// MOTChallenge preprocessing. none: only zero-marked GT boxes are dropped.
// mot17: per frame the tracker boxes are matched one to one to all GT boxes
// (optimal assignment over the pairs with IoU >= 0.5); those matched to GT of
// the distractor classes 2, 7, 8 and 12 are removed; then GT boxes of any
// class but 1, and zero-marked ones, are dropped. mot20: class 6 is a
// distractor too.
enum class orvoPreprocessing { none, mot17, mot20 };

// One overlapping pair of boxes of a frame. Long sequences hold millions of
// them: packed, a pair takes 20 bytes instead of 24.
#pragma pack(push, 4)
struct orvoMetricsPair {
  uint32_t gt;        // position of the GT box within its frame
  uint32_t tracker;   // position of the tracker box within its frame
  uint32_t ids;       // index of the (GT ID, tracker ID) pair in id_pairs
  double similarity;  // IoU, > 0
};
#pragma pack(pop)
static_assert(sizeof(orvoMetricsPair) == 20);

// Filled by several threads at once (base/orvo_bulk_allocator.h).
using orvoMetricsPairs = std::vector<orvoMetricsPair, orvoBulkAllocator<orvoMetricsPair>>;

struct orvoMetricsFrame {
  std::span<const uint32_t> gt_ids;        // dense GT IDs, file order
  std::span<const uint32_t> tracker_ids;   // dense tracker IDs, file order
  std::span<const orvoMetricsPair> pairs;  // sorted by gt, then tracker
};

// The frames are held only where either file has a box (the timesteps of
// the per-frame records): a frame without boxes adds nothing to any metric but
// its count, so memory follows the boxes however many frames the sequence has.
struct orvoMetricsSequence {
  uint32_t frames = 0;  // evaluated: 1 to seqLength, or every frame either side names
  uint32_t gt_id_count = 0;
  uint32_t tracker_id_count = 0;
  // Per frame with boxes, and one past the last.
  std::vector<uint64_t> gt_start{0}, tracker_start{0}, pair_start{0};
  std::vector<uint32_t> gt_ids, tracker_ids;
  orvoMetricsPairs pairs;
  std::vector<std::pair<uint32_t, uint32_t>> id_pairs;  // (GT ID, tracker ID) that ever overlap
  std::vector<int32_t> gt_file_ids, tracker_file_ids;   // dense ID -> ID in the file

  uint32_t frame_count() const { return frames; }
  // The frames either file has boxes in, in order: frame(0) to
  // frame(box_frame_count() - 1); preprocessing may have left some empty.
  uint32_t box_frame_count() const { return static_cast<uint32_t>(gt_start.size() - 1); }
  uint64_t gt_dets() const { return gt_ids.size(); }
  uint64_t tracker_dets() const { return tracker_ids.size(); }
  orvoMetricsFrame frame(uint32_t t) const {
    return {std::span(gt_ids).subspan(gt_start[t], gt_start[t + 1] - gt_start[t]),
            std::span(tracker_ids).subspan(tracker_start[t], tracker_start[t + 1] - tracker_start[t]),
            std::span(pairs).subspan(pair_start[t], pair_start[t + 1] - pair_start[t])};
  }
};

// A box given by its corners, as files of corner boxes (KITTI, BDD100K)
// write it: the IoU is then computed on these exactly.
struct orvoMetricsCorners {
  double x1, y1, x2, y2;
};

struct orvoRle;

// One side's boxes, compact or full rows, read in place: a side given full
// rows is not copied into compact ones, which would add to the peak.
class orvoMetricsRows {
 public:
  orvoMetricsRows(std::span<const orvoMotCompactRow> boxes) : boxes_(boxes), count_(boxes.size()) {}
  orvoMetricsRows(std::span<const orvoMotRow> rows) : full_(rows), count_(rows.size()), is_full_(true) {}
  orvoMetricsRows(const std::vector<orvoMotCompactRow>& boxes) : orvoMetricsRows(std::span(boxes)) {}
  orvoMetricsRows(const std::vector<orvoMotRow>& rows) : orvoMetricsRows(std::span(rows)) {}

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // f(span) on the rows in their own type, for passes over all of them.
  template <class F>
  decltype(auto) visit(F&& f) const {
    return is_full_ ? f(full_) : f(boxes_);
  }
  int32_t frame(size_t k) const { return is_full_ ? full_[k].frame : boxes_[k].frame; }
  int32_t id(size_t k) const { return is_full_ ? full_[k].id : boxes_[k].id; }
  int32_t object_class(size_t k) const { return is_full_ ? full_[k].object_class : boxes_[k].object_class; }
  // The consider flag, truncated as the format means it.
  bool considered(size_t k) const {
    return is_full_ ? orvo_real_to_int(full_[k].confidence) != 0 : boxes_[k].considered;
  }
  // Gives back the memory of rows [first, last), which nobody reads again
  // (orvoMetricsSource::release_read).
  void release(size_t first, size_t last) const {
    visit([&](auto rows) { orvo_release_pages(rows.data() + first, rows.data() + last); });
  }
  // left, top, width, height as written.
  void box(size_t k, double& left, double& top, double& width, double& height) const {
    if (is_full_) {
      left = full_[k].left, top = full_[k].top, width = full_[k].width, height = full_[k].height;
    } else {
      left = boxes_[k].left, top = boxes_[k].top, width = boxes_[k].width, height = boxes_[k].height;
    }
  }

 private:
  std::span<const orvoMotCompactRow> boxes_;
  std::span<const orvoMotRow> full_;
  size_t count_ = 0;
  bool is_full_ = false;
};

// One side of a sequence: its boxes and the file name that messages give;
// corners, when given, holds each row's box (the rows' own are not read).
// masks, when both sides give them, holds each row's mask: the similarity is
// then the masks' IoU, computed for the pairs whose boxes (the masks'
// extents) overlap.
struct orvoMetricsSource {
  orvoMetricsRows rows;
  std::string name;
  const std::vector<orvoMetricsCorners>* corners = nullptr;
  const std::vector<const orvoRle*>* masks = nullptr;
  // The caller frees the rows once the sequence is prepared and reads them
  // no more: prepare gives their memory back as it goes, frame by frame, so
  // that the rows and the pairs made of them are not held at once. The rows
  // then read as zeros, whether prepare succeeds or not.
  bool release_read = false;
};

// The most pairs of an overlapping GT and tracker box that one frame may
// hold, since the matching's memory and time follow them: a thousand boxes
// on each side that all overlap.
inline constexpr uint64_t kOrvoMetricsMaxFramePairs = 1000000;

// Builds the matched sequence. The frames are 1 to length when length > 0
// (a box outside them is an error), else every frame either side names.
// False, with *why naming the files, when a frame gives one ID twice or
// holds more than kOrvoMetricsMaxFramePairs overlapping pairs. *trace, when
// given, receives where each box went (orvo_metrics_trace.h), its timesteps
// the sequence's frames with boxes; it is complete only when the call
// succeeds. The frames are shared among up to `threads` threads (0: one per
// core); the sequence is the same however many.
bool orvo_metrics_prepare(const orvoMetricsSource& gt, const orvoMetricsSource& tracker, int32_t length,
                          orvoPreprocessing preprocessing, orvoMetricsSequence* sequence, std::string* why,
                          orvoMetricsTrace* trace = nullptr, unsigned threads = 1);

// A file that gave no box at all, before any type filter, is most likely no
// box file (a misread format, another kind of file): the standard metrics
// refuse it rather than report zeros. False, with *why 'no boxes read from
// "FILE"', when boxes is 0.
bool orvo_metrics_check_file_boxes(const std::string& path, uint64_t boxes, std::string* why);

// IoU of two boxes given as left, top, width, height, computed as the
// reference evaluator does; 0 when either area or the union is not positive.
double orvo_metrics_iou(const orvoMotRow& a, const orvoMotRow& b);
