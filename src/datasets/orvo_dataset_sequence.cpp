// One sequence of a dataset prepared as the reference evaluator does it:
// each class's boxes, its distractors and ignore regions taken out, the
// similarities of what is left.
#include "datasets/orvo_dataset.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/orvo_files.h"
#include "metrics/orvo_assignment.h"

namespace {

// The one tolerance used below: areas, the 0.5 match IoU, the 0.5 ignore share and the 25-pixel
// height are all compared with it.
constexpr double kEps = std::numeric_limits<double>::epsilon();

// A box by its two corners; its width is x2 - x1 and its height is y2 - y1.
struct Corners {
  double x1, y1, x2, y2;
};

Corners corners_of(const orvoDatasetBox& b) { return {b.x1, b.y1, b.x2, b.y2}; }

// Not clamped, so reversed corners can give zero or a negative area; callers test the result
// against kEps.
double area_of(const Corners& b) { return (b.x2 - b.x1) * (b.y2 - b.y1); }

// Each axis's overlap is clamped at 0, so disjoint boxes give 0 rather than a product of two
// negatives; [0,10]x[0,10] and [5,15]x[5,15] give 5 * 5 = 25.
double intersection_of(const Corners& a, const Corners& b) {
  return std::max(std::min(a.x2, b.x2) - std::max(a.x1, b.x1), 0.0) *
         std::max(std::min(a.y2, b.y2) - std::max(a.y1, b.y1), 0.0);
}

// IoU as the reference computes it on corner boxes: 0 when either area or
// the union is not above the machine epsilon.
double iou_of(const Corners& a, const Corners& b) {
  // For the two boxes above: areas of 100 each, a union of 175 and an IoU of 25 / 175, about
  // 0.143.
  const double intersection = intersection_of(a, b);
  const double area_a = area_of(a), area_b = area_of(b);
  const double union_area = area_a + area_b - intersection;
  if (area_a <= kEps || area_b <= kEps || union_area <= kEps) return 0.0;
  return intersection / union_area;
}

// The share of a's area that lies inside b.
double inside_share(const Corners& a, const Corners& b) {
  // A 10 x 10 box with its right half inside b gives 50 / 100 = 0.5. class_rows needs more than
  // 0.5 + kEps, so exactly half does not count as inside.
  const double area = area_of(a);
  return area > kEps ? intersection_of(a, b) / area : 0.0;
}

// A box as a row of the matched sequence: its corners go beside it.
orvoMotRow row_of(const orvoDatasetBox& box, uint32_t timestep, bool tracker) {
  orvoMotRow row;
  // Frames are numbered from 1 by timestep, whatever the dataset's first frame: timestep 0 becomes
  // frame 1.
  row.frame = static_cast<int32_t>(timestep + 1);
  row.id = box.id;
  row.left = box.x1;
  row.top = box.y1;
  row.width = box.x2 - box.x1;
  row.height = box.y2 - box.y1;
  // A GT box is always considered; a tracker box keeps its score.
  row.confidence = tracker ? box.score : 1.0;
  return row;
}

// A linear search by exact name; the first rule with that name wins, and null means the class has
// no rule.
const orvoDatasetClass* rule_of(const orvoDatasetDescriptor& dataset, const std::string& name) {
  for (const orvoDatasetClass& c : dataset.class_rules) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

// "line 12 (ID 2004)": where a mask is, for messages.
std::string mask_place(const orvoDatasetFile& file, uint32_t k) {
  return "line " + std::to_string(file.lines[k]) + " (ID " + std::to_string(file.boxes[k].id) + ")";
}

// The masks of one frame of a file (first to last, indices into its boxes):
// no ID twice, no two sharing a pixel, none sharing a pixel with the frame's
// ignore regions (their rows given apart). False with *why naming the file,
// the frame and the lines.
bool masks_apart(const orvoDatasetFile& file, const uint32_t* first, const uint32_t* last,
                 const uint32_t* ignore_first, const uint32_t* ignore_last, const std::string& name, int32_t frame,
                 std::string* why) {
  // Writes the message only when why is given, and always returns false so that each check can
  // return it directly.
  auto fail = [&](const std::string& reason) {
    if (why) *why = orvo_file_message(name, "frame " + std::to_string(frame) + ": " + reason);
    return false;
  };
  // Sorting by ID, then by index, puts equal IDs side by side, so a repeated ID is reported with
  // its two lines in file order.
  std::vector<uint32_t> order(first, last);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return file.boxes[a].id != file.boxes[b].id ? file.boxes[a].id < file.boxes[b].id : a < b;
  });
  for (size_t k = 1; k < order.size(); ++k) {
    if (file.boxes[order[k]].id == file.boxes[order[k - 1]].id) {
      return fail("ID " + std::to_string(file.boxes[order[k]].id) + " is given to the masks of lines " +
                  std::to_string(file.lines[order[k - 1]]) + " and " + std::to_string(file.lines[order[k]]) +
                  "; an ID names one mask a frame");
    }
  }
  // Strict comparisons: boxes that only touch along an edge do not meet. This is a cheap test made
  // before the run-length intersection.
  auto meet = [](const orvoDatasetBox& a, const orvoDatasetBox& b) {
    return a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
  };
  // By left edge: a mask is compared only with those that start before its right edge.
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // Ties are broken by index, so the order and the first overlap reported do not depend on the
    // sort.
    return file.boxes[a].x1 != file.boxes[b].x1 ? file.boxes[a].x1 < file.boxes[b].x1 : a < b;
  });
  for (size_t i = 0; i < order.size(); ++i) {
    const orvoDatasetBox& a = file.boxes[order[i]];
    // Because order is sorted by left edge, the scan stops at the first mask starting at or after
    // a's right edge. No later mask can meet a.
    for (size_t j = i + 1; j < order.size() && file.boxes[order[j]].x1 < a.x2; ++j) {
      if (!meet(a, file.boxes[order[j]])) continue;
      // The pair is always intersected and reported lower index first, whichever one has the
      // smaller left edge.
      const uint32_t p = std::min(order[i], order[j]), q = std::max(order[i], order[j]);
      const uint64_t shared = orvo_rle_intersection(file.masks[p], file.masks[q]);
      if (shared > 0) {
        return fail("the masks of " + mask_place(file, p) + " and " + mask_place(file, q) + " share " +
                    std::to_string(shared) + (shared == 1 ? " pixel" : " pixels") +
                    "; the masks of a frame must not overlap");
      }
    }
  }
  // Every mask is tested against every ignore row of the frame; the tracker call passes empty
  // ranges, so this does nothing for it.
  for (const uint32_t* k = first; k != last; ++k) {
    for (const uint32_t* r = ignore_first; r != ignore_last; ++r) {
      if (!meet(file.boxes[*k], file.boxes[*r])) continue;
      const uint64_t shared = orvo_rle_intersection(file.masks[*k], file.masks[*r]);
      if (shared > 0) {
        return fail("the mask of " + mask_place(file, *k) + " shares " + std::to_string(shared) +
                    (shared == 1 ? " pixel" : " pixels") + " with the ignore region of line " +
                    std::to_string(file.lines[*r]) + "; a mask must not overlap the ignore region");
      }
    }
  }
  return true;
}

}  // namespace

// Needs prepare's grouping (steps_ and the three Grouped lists). It requires one mask per box,
// equal image sizes and masks apart in each frame, then builds one merged ignore region per step.
bool orvoDatasetSequence::check_masks(std::string* why) {
  const orvoDatasetFile& gt = *gt_;
  const orvoDatasetFile& tracker = *tracker_;
  // When both files lack masks, the Ground Truth is the one named.
  if (gt.masks.size() != gt.boxes.size() || tracker.masks.size() != tracker.boxes.size()) {
    if (why) *why = orvo_file_message(gt.masks.size() != gt.boxes.size() ? gt_name_ : tracker_name_,
                                      "holds boxes without masks, where masks are evaluated");
    return false;
  }
  // Sizes are compared only when both files hold masks.
  if (!gt.masks.empty() && !tracker.masks.empty() &&
      (gt.image_height != tracker.image_height || gt.image_width != tracker.image_width)) {
    if (why) {
      *why = orvo_file_message(tracker_name_, "its masks are " + std::to_string(tracker.image_height) + " x " +
                                                  std::to_string(tracker.image_width) +
                                                  " pixels (height x width), but the Ground Truth's (" +
                                                  orvo_quoted(gt_name_) + ") are " +
                                                  std::to_string(gt.image_height) + " x " +
                                                  std::to_string(gt.image_width));
    }
    return false;
  }
  // One region per step; steps without ignore rows keep a default orvoRle, and class_rows tests
  // its height before using one.
  ignore_masks_.assign(steps_.size(), orvoRle{});
  std::vector<orvoRle> regions;
  for (uint32_t s = 0; s < steps_.size(); ++s) {
    // start[s] and start[s + 1] bound step s's indices in each Grouped list, as built by group in
    // prepare.
    const uint32_t* ignore_first = ignore_regions_.boxes.data() + ignore_regions_.start[s];
    const uint32_t* ignore_last = ignore_regions_.boxes.data() + ignore_regions_.start[s + 1];
    const int32_t frame = frame_of(steps_[s]);
    // GT masks are checked against the frame's ignore regions as well; tracker masks only among
    // themselves. The first failing frame stops the check.
    if (!masks_apart(gt, gt_boxes_.boxes.data() + gt_boxes_.start[s], gt_boxes_.boxes.data() + gt_boxes_.start[s + 1],
                     ignore_first, ignore_last, gt_name_, frame, why) ||
        !masks_apart(tracker, tracker_boxes_.boxes.data() + tracker_boxes_.start[s],
                     tracker_boxes_.boxes.data() + tracker_boxes_.start[s + 1], nullptr, nullptr, tracker_name_,
                     frame, why)) {
      return false;
    }
    // The ignore rows of a frame, which may overlap each other, as one region.
    regions.clear();
    for (const uint32_t* r = ignore_first; r != ignore_last; ++r) regions.push_back(gt.masks[*r]);
    if (!regions.empty()) ignore_masks_[s] = orvo_rle_merge(regions, false);
  }
  return true;
}

orvoDatasetCounts& orvoDatasetCounts::operator+=(const orvoDatasetCounts& o) {
  // Adds every count field by field.
  gt_raw += o.gt_raw;
  gt_distractor += o.gt_distractor;
  gt_trunc_occ += o.gt_trunc_occ;
  gt_kept += o.gt_kept;
  trk_raw += o.trk_raw;
  trk_matched_distractor += o.trk_matched_distractor;
  trk_matched_trunc_occ += o.trk_matched_trunc_occ;
  trk_small += o.trk_small;
  trk_ignore += o.trk_ignore;
  trk_kept += o.trk_kept;
  return *this;
}

int32_t orvoDatasetSequence::frame_of(uint32_t timestep) const {
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset_);
  // GT-file datasets look the frame up in the sorted, deduplicated frames_; the others add the
  // first frame. With a first frame of 1, timestep 0 gives frame 1.
  return d.frames_of_gt_file ? frames_[timestep] : static_cast<int32_t>(timestep) + d.first_frame;
}

bool orvoDatasetSequence::prepare(orvoDataset dataset, const orvoDatasetSide& gt,
                                  const orvoDatasetSide& tracker, int32_t length, std::string* why) {
  dataset_ = dataset;
  // Only addresses are kept, so both sides' files must outlive every later call on this sequence.
  gt_ = &gt.file;
  tracker_ = &tracker.file;
  gt_name_ = gt.name;
  tracker_name_ = tracker.name;
  // Everything derived is cleared, so prepare can be run again on the same object.
  frames_.clear();
  steps_.clear();
  frame_count_ = 0;
  const orvoDatasetDescriptor& d = orvo_dataset_descriptor(dataset);
  // Frames 0 to length - 1 (KITTI; MOTS Challenge from 1), or the GT file's (BDD100K).
  const bool numbered = !d.frames_of_gt_file;
  const int64_t base = d.first_frame;

  // The timesteps and each box's.
  if (numbered) {
    // A positive length sets the count; otherwise it comes from the highest frame named in either
    // file.
    int64_t count = length;
    const orvoDatasetSide* last = &gt;  // the side that names the last frame
    if (length <= 0) {
      count = 0;
      for (const orvoDatasetSide* side : {&gt, &tracker}) {
        for (const orvoDatasetBox& b : side->file.boxes) {
          // Computed in 64 bits so that frames near the 32-bit limit do not overflow. With base 1
          // and a highest frame of 600, the count is 600; last records the side naming it, for the
          // message below.
          if (int64_t{b.frame} - base + 1 > count) {
            count = int64_t{b.frame} - base + 1;
            last = side;
          }
        }
      }
    }
    for (const orvoDatasetSide* side : {&gt, &tracker}) {
      for (const orvoDatasetBox& b : side->file.boxes) {
        // Every box must lie in base to base + count - 1; with a derived count, only frames below
        // base can fail here.
        if (b.frame < base || b.frame - base >= count) {
          if (why) {
            *why = orvo_file_message(side->name, "frame " + std::to_string(b.frame) +
                                                     " is outside the sequence's frames " + std::to_string(base) +
                                                     " to " + std::to_string(count - 1 + base));
          }
          return false;
        }
      }
    }
    // Timesteps are evaluated from 1 as 32-bit frame numbers.
    if (count > std::numeric_limits<int32_t>::max()) {
      if (why) {
        *why =
            orvo_file_message(last->name, "frame " + std::to_string(count - 1) +
                                              " is beyond the last frame that can be evaluated (" +
                                              std::to_string(std::numeric_limits<int32_t>::max() - 1) + ")");
      }
      return false;
    }
    frame_count_ = static_cast<uint32_t>(count);
  } else {
    // Timesteps are positions in this sorted, deduplicated list of the Ground Truth's frames. A
    // tracker box on a frame that is not listed is refused.
    frames_ = gt_->frames;
    std::sort(frames_.begin(), frames_.end());
    frames_.erase(std::unique(frames_.begin(), frames_.end()), frames_.end());
    for (const orvoDatasetBox& b : tracker_->boxes) {
      if (!std::binary_search(frames_.begin(), frames_.end(), b.frame)) {
        if (why) {
          *why = orvo_file_message(tracker.name, "a frame of index " + std::to_string(b.frame) +
                                                     " has boxes, but the Ground Truth (" +
                                                     orvo_quoted(gt.name) + ") has no frame of that index");
        }
        return false;
      }
    }
    frame_count_ = static_cast<uint32_t>(frames_.size());
  }
  auto timestep = [&](int32_t frame) -> uint32_t {
    // Numbered frames map directly: with base 1, frame 5 is timestep 4.
    if (numbered) return static_cast<uint32_t>(frame - base);
    return static_cast<uint32_t>(std::lower_bound(frames_.begin(), frames_.end(), frame) - frames_.begin());
  };
  // steps_ becomes the sorted set of timesteps that hold a box from either file. Frames without
  // boxes get no step, so every per-frame loop below skips them.
  for (const orvoDatasetFile* side : {gt_, tracker_}) {
    for (const orvoDatasetBox& b : side->boxes) steps_.push_back(timestep(b.frame));
  }
  std::sort(steps_.begin(), steps_.end());
  steps_.erase(std::unique(steps_.begin(), steps_.end()), steps_.end());
  steps_.shrink_to_fit();
  // The index of a frame's timestep in steps_: with steps_ {0, 3, 7}, a frame at timestep 3 gives
  // 1.
  auto step = [&](int32_t frame) {
    return static_cast<uint32_t>(std::lower_bound(steps_.begin(), steps_.end(), timestep(frame)) -
                                 steps_.begin());
  };
  auto is_ignore = [&](const orvoDatasetBox& b) {
    // A GT box is an ignore region when it is a crowd and the dataset ignores crowds, or when its
    // type is listed among the ignore types.
    return (d.crowds_ignored && b.crowd) ||
           std::find(d.ignore_types.begin(), d.ignore_types.end(), b.type) != d.ignore_types.end();
  };
  // Counting sort by the frames that hold boxes, file order kept.
  auto group = [&](const std::vector<orvoDatasetBox>& boxes, auto take, Grouped& out) {
    out.start.assign(steps_.size() + 1, 0);
    std::vector<uint32_t> places;
    // UINT32_MAX marks boxes not taken. For places {1, 0, 1}, the counts [0, 1, 2] become the
    // starts [0, 1, 3], and out.boxes comes out as [1, 0, 2].
    for (const orvoDatasetBox& b : boxes) places.push_back(take(b) ? step(b.frame) : UINT32_MAX);
    for (uint32_t place : places) {
      if (place != UINT32_MAX) ++out.start[place + 1];
    }
    for (size_t t = 0; t < steps_.size(); ++t) out.start[t + 1] += out.start[t];
    out.boxes.resize(out.start.back());
    std::vector<uint32_t> fill(out.start.begin(), out.start.end() - 1);
    for (uint32_t k = 0; k < boxes.size(); ++k) {
      if (places[k] != UINT32_MAX) out.boxes[fill[places[k]]++] = k;
    }
  };
  // Each GT box goes into exactly one of the evaluated boxes or the ignore regions; the tracker
  // keeps all of its boxes.
  group(
      gt_->boxes, [&](const orvoDatasetBox& b) { return !is_ignore(b); }, gt_boxes_);
  group(gt_->boxes, is_ignore, ignore_regions_);
  group(
      tracker_->boxes, [](const orvoDatasetBox&) { return true; }, tracker_boxes_);
  // Masks are checked only for datasets that have them; a failure there fails prepare.
  return !d.masks || check_masks(why);
}

// Needs a successful prepare. For one class, step by step, it matches GT and tracker boxes, drops
// what the dataset's rules exclude and keeps the rest as rows in frame order, counting each drop
// in counts.
bool orvoDatasetSequence::class_rows(const std::string& class_name, ClassBoxes* out,
                                     orvoDatasetCounts* counts, std::string* why) const {
  const orvoDatasetDescriptor& dataset = orvo_dataset_descriptor(dataset_);
  // Rules are looked up only on datasets with per-class preprocessing; on any other dataset every
  // class is refused.
  const orvoDatasetClass* found = dataset.per_class_preprocessing ? rule_of(dataset, class_name) : nullptr;
  if (!found) {
    if (why) *why = "class \"" + class_name + "\" is not evaluated on " + orvo_dataset_title(dataset_);
    return false;
  }
  const orvoDatasetClass& rule = *found;
  const bool truncation = dataset.truncation_rules;
  const bool masks = dataset.masks;
  // Member addresses stay the same when *out is reassigned below, so these pointers stay valid.
  std::vector<orvoMotRow>* gt_rows = &out->gt_rows;
  std::vector<orvoMotRow>* tracker_rows = &out->tracker_rows;
  *out = ClassBoxes{};
  orvoDatasetCounts own;
  // Without counts, a local takes the tallies. Either way they start at zero, so each call counts
  // one class of one sequence.
  orvoDatasetCounts& n = counts ? *counts : own;
  n = orvoDatasetCounts{};

  std::vector<uint32_t> gt, tracker;
  std::vector<Corners> gt_corners, tracker_corners;
  std::vector<orvoFrameMatcher::Edge> edges;
  std::vector<int32_t> matched;  // per tracker box: its GT box, or -1
  std::vector<int32_t> ids;
  orvoFrameMatcher matcher;

  auto unique_ids = [&](const std::vector<orvoMotRow>& rows, size_t from, const std::string& name,
                        int32_t frame) {
    // Only the rows this frame added are checked; after sorting, adjacent_find reports the
    // smallest ID that repeats.
    ids.clear();
    for (size_t k = from; k < rows.size(); ++k) ids.push_back(rows[k].id);
    std::sort(ids.begin(), ids.end());
    const auto twice = std::adjacent_find(ids.begin(), ids.end());
    if (twice == ids.end()) return true;
    if (why) {
      *why = orvo_file_message(name, "frame " + std::to_string(frame) + " has ID " + std::to_string(*twice) +
                                         " more than once among the boxes of class " + class_name);
    }
    return false;
  };

  for (uint32_t s = 0; s < steps_.size(); ++s) {
    const uint32_t t = steps_[s];
    gt.clear();
    tracker.clear();
    for (uint32_t k = gt_boxes_.start[s]; k < gt_boxes_.start[s + 1]; ++k) {
      const orvoDatasetBox& b = gt_->boxes[gt_boxes_.boxes[k]];
      // Distractor GT boxes are kept for matching, so that tracker boxes on them can be dropped
      // below; boxes of any other type are skipped.
      if (b.type == rule.type) {
        ++n.gt_raw;
      } else if (b.type == rule.distractor) {
        ++n.gt_distractor;
      } else {
        continue;
      }
      gt.push_back(gt_boxes_.boxes[k]);
    }
    for (uint32_t k = tracker_boxes_.start[s]; k < tracker_boxes_.start[s + 1]; ++k) {
      // Only tracker boxes of the class's own type are considered.
      if (tracker_->boxes[tracker_boxes_.boxes[k]].type == rule.type)
        tracker.push_back(tracker_boxes_.boxes[k]);
    }
    n.trk_raw += static_cast<int64_t>(tracker.size());

    gt_corners.clear();
    tracker_corners.clear();
    for (uint32_t g : gt) gt_corners.push_back(corners_of(gt_->boxes[g]));
    for (uint32_t d : tracker) tracker_corners.push_back(corners_of(tracker_->boxes[d]));
    matched.assign(tracker.size(), -1);
    if (!gt.empty() && !tracker.empty()) {
      edges.clear();
      for (size_t i = 0; i < gt.size(); ++i) {
        for (size_t j = 0; j < tracker.size(); ++j) {
          double iou = 0.0;
          // Without masks the IoU comes from the corners. With masks, pairs whose boxes do not
          // overlap skip the mask IoU and keep 0.
          if (!masks) {
            iou = iou_of(gt_corners[i], tracker_corners[j]);
          } else if (intersection_of(gt_corners[i], tracker_corners[j]) > 0.0) {
            iou = orvo_rle_iou(tracker_->masks[tracker[j]], gt_->masks[gt[i]]);
          }
          // Only pairs at IoU 0.5 or above, within kEps, can be matched.
          if (iou >= 0.5 - kEps) edges.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j), iou, 0});
        }
      }
      for (const orvoFrameMatcher::Edge& m :
           matcher.match(static_cast<int32_t>(gt.size()), static_cast<int32_t>(tracker.size()), edges)) {
        // Matches scoring no more than kEps leave the tracker box unmatched.
        if (m.score > kEps) matched[m.col] = m.row;
      }
    }

    const size_t gt_from = gt_rows->size(), tracker_from = tracker_rows->size();
    for (size_t i = 0; i < gt.size(); ++i) {
      const orvoDatasetBox& b = gt_->boxes[gt[i]];
      // Distractors took part in matching but never become GT rows.
      if (b.type != rule.type) continue;
      // With truncation rules, occlusion above 2 or any truncation takes a GT box out.
      if (truncation && (b.occlusion > 2 || b.truncation > 0)) {
        ++n.gt_trunc_occ;
        continue;
      }
      gt_rows->push_back(row_of(b, t, false));
      out->gt_corners.push_back({b.x1, b.y1, b.x2, b.y2});
      if (masks) out->gt_masks.push_back(&gt_->masks[gt[i]]);
    }
    for (size_t j = 0; j < tracker.size(); ++j) {
      const orvoDatasetBox& b = tracker_->boxes[tracker[j]];
      if (matched[j] >= 0) {
        const orvoDatasetBox& partner = gt_->boxes[gt[static_cast<size_t>(matched[j])]];
        // A tracker box matched to a distractor or to a truncated or occluded GT box is dropped;
        // one matched to a kept GT box stays.
        if (truncation && partner.type == rule.distractor) {
          ++n.trk_matched_distractor;
          continue;
        }
        if (truncation && (partner.occlusion > 2 || partner.truncation > 0)) {
          ++n.trk_matched_trunc_occ;
          continue;
        }
      } else {
        // With truncation rules, unmatched boxes at most 25 high are dropped: a height of 25 is
        // dropped, 26 stays.
        if (truncation && b.y2 - b.y1 <= 25.0 + kEps) {
          ++n.trk_small;
          continue;
        }
        bool inside = false;
        if (masks) {
          // More than half of the mask's pixels in the frame's merged region.
          const orvoRle& region = ignore_masks_[s];
          inside = region.height > 0 && orvo_rle_iou(tracker_->masks[tracker[j]], region, true) > 0.5 + kEps;
        }
        // Without masks, each ignore box is tried until one holds more than half of the tracker
        // box; the !masks condition keeps mask datasets out of this loop.
        for (uint32_t k = ignore_regions_.start[s]; k < ignore_regions_.start[s + 1] && !inside && !masks; ++k) {
          inside =
              inside_share(tracker_corners[j], corners_of(gt_->boxes[ignore_regions_.boxes[k]])) > 0.5 + kEps;
        }
        if (inside) {
          ++n.trk_ignore;
          continue;
        }
      }
      tracker_rows->push_back(row_of(b, t, true));
      out->tracker_corners.push_back({b.x1, b.y1, b.x2, b.y2});
      if (masks) out->tracker_masks.push_back(&tracker_->masks[tracker[j]]);
    }
    // IDs must be unique per frame among the rows kept, tracker first; the message gives the
    // file's own frame number.
    if (!unique_ids(*tracker_rows, tracker_from, tracker_name_, frame_of(t)) ||
        !unique_ids(*gt_rows, gt_from, gt_name_, frame_of(t))) {
      return false;
    }
  }
  // The kept counts are the totals of the rows, across all frames.
  n.gt_kept = static_cast<int64_t>(gt_rows->size());
  n.trk_kept = static_cast<int64_t>(tracker_rows->size());
  return true;
}

// For each class in turn: rows, then a prepared sequence, then the metric families. The first
// failure returns with why; counts and results stay filled for the classes done before it.
bool orvoDatasetSequence::evaluate(std::span<const std::string> classes, const orvoMetricsSettings& settings,
                                   std::vector<orvoMetricsResult>* results, std::string* why,
                                   std::vector<orvoDatasetCounts>* counts) const {
  results->assign(classes.size(), orvoMetricsResult{});
  if (counts) counts->assign(classes.size(), orvoDatasetCounts{});
  ClassBoxes boxes;
  orvoMetricsSequence sequence;
  for (size_t c = 0; c < classes.size(); ++c) {
    // class_rows resets boxes each time, so one buffer serves every class.
    if (!class_rows(classes[c], &boxes, counts ? &(*counts)[c] : nullptr, why)) return false;
    const bool masks = orvo_dataset_descriptor(dataset_).masks;
    // The rows are already filtered for the dataset, so no further preprocessing is asked for, and
    // the frame count sets the sequence's length.
    if (!orvo_metrics_prepare({boxes.gt_rows, gt_name_, &boxes.gt_corners, masks ? &boxes.gt_masks : nullptr},
                              {boxes.tracker_rows, tracker_name_, &boxes.tracker_corners,
                               masks ? &boxes.tracker_masks : nullptr},
                              static_cast<int32_t>(frame_count_), orvoPreprocessing::none, &sequence, why,
                              nullptr, settings.threads)) {
      return false;
    }
    (*results)[c] = orvo_metrics_evaluate(sequence, settings.families, settings.iou, settings.threads);
  }
  return true;
}
