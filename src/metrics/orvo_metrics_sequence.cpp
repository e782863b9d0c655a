// A sequence's preparation: both sides' boxes checked, indexed, filtered as
// the preprocessing says and paired by overlap, frame by frame on workers.
#include "metrics/orvo_metrics_sequence.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>

#include "base/orvo_files.h"
#include "base/orvo_key_index.h"
#include "base/orvo_numbers.h"
#include "base/orvo_parallel.h"
#include "masks/orvo_rle.h"
#include "metrics/orvo_assignment.h"
#include "metrics/orvo_metrics_index.h"
#include "metrics/orvo_metrics_overlap.h"
#include "metrics/orvo_metrics_trace.h"

namespace {

constexpr double kEps = std::numeric_limits<double>::epsilon();

// A file's name as messages give it.
std::string quoted(const std::string& name) {
  return orvo_is_standard_stream(name) ? "standard input" : orvo_quoted(name);
}

bool is_distractor(int32_t object_class, orvoPreprocessing preprocessing) {
  switch (object_class) {
    case 2:   // person on vehicle
    case 7:   // static person
    case 8:   // distractor
    case 12:  // reflection
      return true;
    case 6:  // non-MOT vehicle
      return preprocessing == orvoPreprocessing::mot20;
    default:
      return false;
  }
}

// One side's rows of a frame: the same ID twice is an error naming the file.
class DuplicateCheck {
 public:
  explicit DuplicateCheck(size_t ids) : stamp_(ids, 0) {}
  bool unique(const orvoMetricsSource& side, const orvoIdRanks& ranks, const uint32_t* first,
              const uint32_t* last, uint32_t frame_number, std::string* why) {
    for (const uint32_t* k = first; k != last; ++k) {
      uint32_t& stamp = stamp_[ranks.of_row[*k]];
      if (stamp != frame_number) {
        stamp = frame_number;
        continue;
      }
      if (why) {
        *why = orvo_file_message(side.name, "frame " + std::to_string(side.rows.frame(*k)) + " has ID " +
                                                std::to_string(side.rows.id(*k)) + " more than once");
      }
      return false;
    }
    return true;
  }

 private:
  std::vector<uint32_t> stamp_;
};

// The IDs that remain after preprocessing, numbered densely in file-ID order;
// the boxes' ranks become their dense IDs in place. Returns each rank's dense ID.
std::vector<uint32_t> renumber(const orvoIdRanks& ranks, const std::vector<char>& kept,
                               std::vector<uint32_t>& kept_ranks, std::vector<uint32_t>& dense_ids,
                               std::vector<int32_t>& file_ids) {
  std::vector<uint32_t> dense(ranks.ids.size(), 0);
  for (size_t r = 0; r < ranks.ids.size(); ++r) {
    if (!kept[r]) continue;
    dense[r] = static_cast<uint32_t>(file_ids.size());
    file_ids.push_back(ranks.ids[r]);
  }
  for (uint32_t& id : kept_ranks) id = dense[id];
  dense_ids.swap(kept_ranks);
  return dense;
}

// Why a GT box that does not reach the metrics was dropped.
orvoRemovalReason gt_removal_reason(int32_t object_class, orvoPreprocessing preprocessing) {
  if (preprocessing == orvoPreprocessing::none || object_class == 1) {
    return orvoRemovalReason::zero_marked;
  }
  return is_distractor(object_class, preprocessing) ? orvoRemovalReason::distractor_class
                                                    : orvoRemovalReason::other_class;
}

// One side's boxes of a frame: their rows, and their positions among the
// boxes kept (-1 for a box taken out).
struct FrameSide {
  const uint32_t* rows;
  const std::vector<int32_t>& local;
};

// Where the boxes of one frame went. on_distractors (emptied) holds the
// matches by which tracker boxes were taken out. Kept out of line, so that
// the untraced preparation compiles as it would without it.
[[gnu::noinline]] void record_frame(orvoMetricsTrace& trace, uint32_t t, const orvoMetricsSource& gt,
                                    const FrameSide& gt_side, const orvoMetricsSource& tracker,
                                    const FrameSide& tracker_side,
                                    std::vector<orvoFrameMatcher::Edge>& on_distractors,
                                    orvoPreprocessing preprocessing) {
  for (size_t i = 0; i < gt_side.local.size(); ++i) {
    const uint32_t row = gt_side.rows[i];
    if (gt_side.local[i] >= 0) {
      trace.gt_rows.emplace_back(row);
      continue;
    }
    orvoMetricsRemoval& removal = trace.gt_removed.emplace_back();
    removal.timestep = t;
    removal.row = row;
    removal.id = gt.rows.id(row);
    removal.object_class = gt.rows.object_class(row);
    removal.reason = gt_removal_reason(removal.object_class, preprocessing);
  }
  std::sort(on_distractors.begin(), on_distractors.end(),
            [](const orvoFrameMatcher::Edge& a, const orvoFrameMatcher::Edge& b) { return a.col < b.col; });
  const orvoFrameMatcher::Edge* next_distractor = on_distractors.data();
  for (size_t j = 0; j < tracker_side.local.size(); ++j) {
    const uint32_t row = tracker_side.rows[j];
    if (tracker_side.local[j] >= 0) {
      trace.tracker_rows.emplace_back(row);
      continue;
    }
    const orvoFrameMatcher::Edge& m = *next_distractor++;
    const uint32_t distractor = gt_side.rows[m.row];
    orvoMetricsRemoval& removal = trace.tracker_removed.emplace_back();
    removal.timestep = t;
    removal.row = row;
    removal.id = tracker.rows.id(row);
    removal.object_class = gt.rows.object_class(distractor);
    removal.gt_row = distractor;
    removal.gt_id = gt.rows.id(distractor);
    removal.iou = m.score;
    removal.reason = orvoRemovalReason::matched_distractor;
  }
  on_distractors.clear();
}

}  // namespace

bool orvo_metrics_check_file_boxes(const std::string& path, uint64_t boxes, std::string* why) {
  if (boxes > 0) return true;
  if (why) *why = "no boxes read from " + quoted(path);
  return false;
}

namespace {

// What prepare shares with the workers: both sides and their indexes.
struct Inputs {
  const orvoMetricsSource& gt;
  const orvoMetricsSource& tracker;
  const orvoFrameRanks& frame_ranks;
  const orvoRowsByFrame& gt_rows;
  const orvoRowsByFrame& tracker_rows;
  const orvoIdRanks& gt_ranks;
  const orvoIdRanks& tracker_ranks;
  orvoPreprocessing preprocessing;
  bool traced;
  bool number_pairs;  // several runs: each numbers its ID pairs as it goes
};

// A run of frames prepared by one worker: its boxes that remain (their ID
// ranks), its pairs, each frame's end within them, and where its boxes went.
// With several runs, a pair's ids numbers its (GT rank, tracker rank) among
// the run's own, in the order they first come; joining the runs in order
// numbers them for the whole sequence, as one pass over all frames would.
struct Part {
  std::vector<uint32_t> gt_kept, tracker_kept;
  orvoMetricsPairs pairs;
  orvoKeyIndex id_pairs;
  std::vector<uint64_t> gt_end, tracker_end, pair_end;
  orvoMetricsTrace trace;
  std::string why;
  bool failed = false;
};

// A worker's buffers, reused from frame to frame.
struct FrameWork {
  FrameWork(const Inputs& in)
      : gt_duplicates(in.gt_ranks.ids.size()), tracker_duplicates(in.tracker_ranks.ids.size()) {}
  DuplicateCheck gt_duplicates, tracker_duplicates;
  orvoFrameBoxes gt_boxes, tracker_boxes;
  std::vector<orvoFrameMatcher::Edge> edges, candidates;
  std::vector<orvoFrameMatcher::Edge> on_distractors;  // the matches that removed tracker boxes, when traced
  std::vector<char> removed;
  orvoOverlapFinder overlaps;
  std::vector<int32_t> gt_local, tracker_local;
  orvoFrameMatcher matcher;
};

bool prepare_frame(const Inputs& in, size_t t, FrameWork& w, Part& part, std::string* why) {
  const orvoMetricsSource& gt = in.gt;
  const orvoMetricsSource& tracker = in.tracker;
  const orvoPreprocessing preprocessing = in.preprocessing;
  const uint32_t* gt_first = in.gt_rows.rows.data() + in.gt_rows.start[t];
  const uint32_t* gt_last = in.gt_rows.rows.data() + in.gt_rows.start[t + 1];
  const uint32_t* tr_first = in.tracker_rows.rows.data() + in.tracker_rows.start[t];
  const uint32_t* tr_last = in.tracker_rows.rows.data() + in.tracker_rows.start[t + 1];
  const uint32_t stamp = static_cast<uint32_t>(t + 1);
  const int32_t gt_count = static_cast<int32_t>(gt_last - gt_first);
  const int32_t tr_count = static_cast<int32_t>(tr_last - tr_first);
  if (!w.tracker_duplicates.unique(tracker, in.tracker_ranks, tr_first, tr_last, stamp, why) ||
      !w.gt_duplicates.unique(gt, in.gt_ranks, gt_first, gt_last, stamp, why)) {
    return false;
  }
  w.gt_boxes.fill(gt, gt_first, gt_last);
  w.tracker_boxes.fill(tracker, tr_first, tr_last);
  std::vector<orvoFrameMatcher::Edge>& edges = w.edges;
  if (!w.overlaps.find(w.gt_boxes, w.tracker_boxes, edges, kOrvoMetricsMaxFramePairs)) {
    if (why) {
      *why = "frame " + std::to_string(in.frame_ranks.frames[t]) + " of " + quoted(gt.name) + " and " +
             quoted(tracker.name) + ": its " + std::to_string(gt_count) + " Ground Truth and " +
             std::to_string(tr_count) + " tracker boxes overlap in more than " +
             std::to_string(kOrvoMetricsMaxFramePairs) + " pairs, the most that one frame may hold";
    }
    return false;
  }
  if (gt.masks && tracker.masks) {
    // Boxes that overlap hold masks that may share no pixel.
    size_t kept = 0;
    for (orvoFrameMatcher::Edge& e : edges) {
      e.score = orvo_rle_iou(*(*tracker.masks)[tr_first[e.col]], *(*gt.masks)[gt_first[e.row]]);
      if (e.score > 0.0) edges[kept++] = e;
    }
    edges.resize(kept);
  }

  // Tracker boxes on distractors go before GT outside the evaluated class.
  w.removed.assign(tr_count, 0);
  const bool any_distractor = std::any_of(
      gt_first, gt_last, [&](uint32_t k) { return is_distractor(gt.rows.object_class(k), preprocessing); });
  if (preprocessing != orvoPreprocessing::none && any_distractor) {
    w.candidates.clear();
    for (const orvoFrameMatcher::Edge& e : edges) {
      if (e.score >= 0.5 - kEps) w.candidates.push_back(e);
    }
    for (const orvoFrameMatcher::Edge& m : w.matcher.match(gt_count, tr_count, w.candidates)) {
      if (m.score > kEps && is_distractor(gt.rows.object_class(gt_first[m.row]), preprocessing)) {
        w.removed[m.col] = 1;
        if (in.traced) w.on_distractors.push_back(m);
      }
    }
  }
  w.gt_local.assign(gt_count, -1);
  w.tracker_local.assign(tr_count, -1);
  int32_t kept = 0;
  for (int32_t i = 0; i < gt_count; ++i) {
    const uint32_t row = gt_first[i];
    if (gt.rows.considered(row) &&
        (preprocessing == orvoPreprocessing::none || gt.rows.object_class(row) == 1)) {
      w.gt_local[i] = kept++;
      part.gt_kept.push_back(in.gt_ranks.of_row[gt_first[i]]);
    }
  }
  kept = 0;
  for (int32_t j = 0; j < tr_count; ++j) {
    if (!w.removed[j]) {
      w.tracker_local[j] = kept++;
      part.tracker_kept.push_back(in.tracker_ranks.of_row[tr_first[j]]);
    }
  }
  if (in.traced) {
    record_frame(part.trace, static_cast<uint32_t>(t), gt, {gt_first, w.gt_local}, tracker,
                 {tr_first, w.tracker_local}, w.on_distractors, preprocessing);
  }
  for (const orvoFrameMatcher::Edge& e : edges) {
    if (w.gt_local[e.row] >= 0 && w.tracker_local[e.col] >= 0) {
      const uint64_t ranks =
          uint64_t{in.gt_ranks.of_row[gt_first[e.row]]} << 32 | in.tracker_ranks.of_row[tr_first[e.col]];
      part.pairs.push_back({static_cast<uint32_t>(w.gt_local[e.row]),
                            static_cast<uint32_t>(w.tracker_local[e.col]),
                            in.number_pairs ? part.id_pairs.find_or_add(ranks) : 0, e.score});
    }
  }
  part.gt_end.push_back(part.gt_kept.size());
  part.tracker_end.push_back(part.tracker_kept.size());
  part.pair_end.push_back(part.pairs.size());
  return true;
}

// Rows read between two releases of their memory: enough for the pages a
// release gives back to outnumber the one or two it keeps at its ends.
constexpr size_t kReleaseRows = 4096;

// Gives back the rows of frames [begin, end) of each side that allows it.
// A side's rows of these frames are given back only when they are all the
// rows between the first and the last (a file in frame order): its other
// rows lie elsewhere, some perhaps on the same pages, and are still to read.
void release_rows(const Inputs& in, size_t begin, size_t end) {
  const std::pair<const orvoMetricsSource*, const orvoRowsByFrame*> sides[2] = {{&in.gt, &in.gt_rows},
                                                                               {&in.tracker, &in.tracker_rows}};
  for (const auto& [source, grouped] : sides) {
    if (!source->release_read) continue;
    const uint32_t* first = grouped->rows.data() + grouped->start[begin];
    const uint32_t* last = grouped->rows.data() + grouped->start[end];
    if (first == last) continue;
    const auto [low, high] = std::minmax_element(first, last);
    if (*high - *low + 1 == static_cast<size_t>(last - first)) source->rows.release(*low, size_t{*high} + 1);
  }
}

// Room for a run's pairs, so that its vector never outgrows it and copies
// them into twice the room (a box overlaps a few others; room never written
// takes no memory), within a bound that any machine can reserve.
size_t pair_room(size_t gt_boxes, size_t tracker_boxes) {
  return std::min<size_t>(6 * std::max(gt_boxes, tracker_boxes), size_t{1} << 25);
}

template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  if (to.capacity() == 0) {
    to.swap(from);
  } else {
    to.insert(to.end(), from.begin(), from.end());
  }
  std::vector<T>().swap(from);
}

}  // namespace

bool orvo_metrics_prepare(const orvoMetricsSource& gt, const orvoMetricsSource& tracker, int32_t length,
                          orvoPreprocessing preprocessing, orvoMetricsSequence* sequence, std::string* why,
                          orvoMetricsTrace* trace, unsigned threads) {
  // 0 asks for one thread per core: the runs of frames are sized by the count.
  threads = orvo_parallel_workers(SIZE_MAX, 1, threads);
  const orvoMetricsSource* const sources[2] = {&gt, &tracker};
  const orvoMetricsRows* const sides[2] = {&gt.rows, &tracker.rows};
  orvoSideLimits limits[2];
  orvo_metrics_both_sides(threads, [&](size_t s) {
    // Kept apart until the end: the two sides' results share a cache line.
    orvoSideLimits own;
    sides[s]->visit([&](auto rows) {
      for (const auto& row : rows) {
        own.frame_low = std::min<int64_t>(own.frame_low, row.frame);
        own.frame_high = std::max<int64_t>(own.frame_high, row.frame);
        own.id_low = std::min<int64_t>(own.id_low, row.id);
        own.id_high = std::max<int64_t>(own.id_high, row.id);
      }
    });
    limits[s] = own;
  });
  for (size_t s = 0; length > 0 && s < 2; ++s) {
    if (limits[s].frame_low >= 1 && limits[s].frame_high <= length) continue;
    for (size_t k = 0; k < sides[s]->size(); ++k) {
      const int32_t frame = sides[s]->frame(k);
      if (frame >= 1 && frame <= length) continue;
      if (why) {
        *why = orvo_file_message(sources[s]->name, "frame " + std::to_string(frame) +
                                                       " is outside the sequence's frames 1 to " +
                                                       std::to_string(length));
      }
      return false;
    }
  }
  // Only the frames that hold boxes are visited; seqLength is a number.
  orvoFrameRanks frame_ranks;
  orvoRowsByFrame grouped[2];
  orvoIdRanks ranks[2];
  if (!orvo_metrics_index_dense(sides, limits, threads, &frame_ranks, grouped, ranks)) {
    const int64_t lows[2] = {limits[0].frame_low, limits[1].frame_low};
    const int64_t highs[2] = {limits[0].frame_high, limits[1].frame_high};
    frame_ranks = orvoFrameRanks(sides, lows, highs, threads);
    orvo_metrics_both_sides(threads, [&](size_t s) {
      grouped[s] = orvo_metrics_group_rows(*sides[s], frame_ranks);
      ranks[s] = orvo_metrics_rank_ids(*sides[s]);
    });
  }
  const size_t steps = frame_ranks.frames.size();
  orvoRowsByFrame& gt_rows = grouped[0];
  orvoRowsByFrame& tracker_rows = grouped[1];
  orvoIdRanks& gt_ranks = ranks[0];
  orvoIdRanks& tracker_ranks = ranks[1];
  // The frames in runs, each run's boxes and pairs gathered apart and then
  // joined in frame order, so that any number of workers gives the same
  // sequence; the first frame in error is the one reported.
  const size_t run = threads <= 1 ? std::max<size_t>(steps, 1) : std::max<size_t>(64, steps / (16 * threads));
  std::vector<Part> parts(std::max<size_t>(1, (steps + run - 1) / run));
  const Inputs in{gt,       tracker,       frame_ranks,   gt_rows,          tracker_rows,
                  gt_ranks, tracker_ranks, preprocessing, trace != nullptr, parts.size() > 1};
  std::vector<std::unique_ptr<FrameWork>> work(orvo_parallel_workers(steps, run, threads));
  std::atomic<size_t> first_failed{parts.size()};
  orvo_parallel_for(steps, run, threads, [&](size_t begin, size_t end, unsigned worker) {
    const size_t p = begin / run;
    if (p > first_failed) return;
    if (!work[worker]) work[worker] = std::make_unique<FrameWork>(in);
    Part& part = parts[p];
    const size_t frames = end - begin;
    part.gt_end.reserve(frames);
    part.tracker_end.reserve(frames);
    part.pair_end.reserve(frames);
    part.gt_kept.reserve(gt_rows.start[end] - gt_rows.start[begin]);
    part.tracker_kept.reserve(tracker_rows.start[end] - tracker_rows.start[begin]);
    part.pairs.reserve(pair_room(gt_rows.start[end] - gt_rows.start[begin],
                                 tracker_rows.start[end] - tracker_rows.start[begin]));
    size_t unreleased = begin;
    for (size_t t = begin; t < end; ++t) {
      if (!prepare_frame(in, t, *work[worker], part, why ? &part.why : nullptr)) {
        part.failed = true;
        for (size_t seen = first_failed; p < seen && !first_failed.compare_exchange_weak(seen, p);) {
        }
        return;
      }
      if (t + 1 == end || gt_rows.start[t + 1] + tracker_rows.start[t + 1] -
                                  gt_rows.start[unreleased] - tracker_rows.start[unreleased] >=
                              kReleaseRows) {
        release_rows(in, unreleased, t + 1);
        unreleased = t + 1;
      }
    }
  });
  work.clear();
  for (Part& part : parts) {
    if (part.failed) {
      if (why) *why = part.why;
      return false;
    }
  }
  // The rows' indexes go back before the parts are joined, the peak of memory.
  gt_rows = orvoRowsByFrame{};
  tracker_rows = orvoRowsByFrame{};
  std::vector<uint32_t>().swap(gt_ranks.of_row);
  std::vector<uint32_t>().swap(tracker_ranks.of_row);

  orvoMetricsSequence& seq = *sequence;
  seq = orvoMetricsSequence{};
  seq.frames = length > 0 ? static_cast<uint32_t>(length) : static_cast<uint32_t>(steps);
  seq.gt_start.reserve(steps + 1);
  seq.tracker_start.reserve(steps + 1);
  seq.pair_start.reserve(steps + 1);
  if (trace) {
    *trace = orvoMetricsTrace{};
    trace->frames = frame_ranks.frames;
  }
  std::vector<uint32_t> gt_kept, tracker_kept;  // ranks of the boxes that remain
  // Each run's ID pairs numbered for the whole sequence, in the order they
  // first come: the runs' own orders, run after run.
  orvoKeyIndex pair_index;
  std::vector<uint64_t> pair_keys;  // (GT rank, tracker rank) by number
  std::vector<std::vector<uint32_t>> pair_numbers(parts.size());
  std::vector<uint64_t> pair_base(parts.size() + 1, 0);
  for (size_t p = 0; p < parts.size(); ++p) {
    const Part& part = parts[p];
    std::vector<uint32_t>& numbers = pair_numbers[p];
    numbers.resize(part.id_pairs.size());
    for (uint32_t k = 0; k < numbers.size(); ++k) {
      const uint64_t key = part.id_pairs.key(k);
      numbers[k] = pair_index.find_or_add(key);
      if (numbers[k] == pair_keys.size()) pair_keys.push_back(key);
    }
    pair_base[p + 1] = pair_base[p] + part.pairs.size();
  }
  if (parts.size() > 1) {
    size_t gt_total = 0, tracker_total = 0;
    for (const Part& part : parts) {
      gt_total += part.gt_kept.size();
      tracker_total += part.tracker_kept.size();
    }
    gt_kept.reserve(gt_total);
    tracker_kept.reserve(tracker_total);
  }
  // The pairs, most of the memory, are copied and numbered by the workers,
  // each run's buffer freed as soon as it is copied; a single run's buffer
  // becomes the sequence's.
  if (parts.size() == 1) {
    seq.pairs.swap(parts[0].pairs);
  } else {
    seq.pairs.resize(pair_base.back());
    orvo_parallel_for(parts.size(), 1, threads, [&](size_t begin, size_t end, unsigned) {
      for (size_t p = begin; p < end; ++p) {
        const std::vector<uint32_t>& numbers = pair_numbers[p];
        orvoMetricsPair* out = seq.pairs.data() + pair_base[p];
        for (const orvoMetricsPair& pair : parts[p].pairs) {
          *out++ = {pair.gt, pair.tracker, numbers[pair.ids], pair.similarity};
        }
        orvoMetricsPairs().swap(parts[p].pairs);
      }
    });
  }
  pair_numbers.clear();
  for (size_t p = 0; p < parts.size(); ++p) {
    Part& part = parts[p];
    const uint64_t gt_base = gt_kept.size(), tracker_base = tracker_kept.size();
    for (uint64_t end : part.gt_end) seq.gt_start.push_back(gt_base + end);
    for (uint64_t end : part.tracker_end) seq.tracker_start.push_back(tracker_base + end);
    for (uint64_t end : part.pair_end) seq.pair_start.push_back(pair_base[p] + end);
    append(gt_kept, part.gt_kept);
    append(tracker_kept, part.tracker_kept);
    if (trace) {
      append(trace->gt_rows, part.trace.gt_rows);
      append(trace->tracker_rows, part.trace.tracker_rows);
      append(trace->gt_removed, part.trace.gt_removed);
      append(trace->tracker_removed, part.trace.tracker_removed);
    }
    part = Part{};
  }
  std::vector<char> gt_id_kept(gt_ranks.ids.size(), 0), tracker_id_kept(tracker_ranks.ids.size(), 0);
  for (uint32_t r : gt_kept) gt_id_kept[r] = 1;
  for (uint32_t r : tracker_kept) tracker_id_kept[r] = 1;

  const std::vector<uint32_t> gt_dense = renumber(gt_ranks, gt_id_kept, gt_kept, seq.gt_ids, seq.gt_file_ids);
  const std::vector<uint32_t> tracker_dense =
      renumber(tracker_ranks, tracker_id_kept, tracker_kept, seq.tracker_ids, seq.tracker_file_ids);
  seq.gt_id_count = static_cast<uint32_t>(seq.gt_file_ids.size());
  seq.tracker_id_count = static_cast<uint32_t>(seq.tracker_file_ids.size());
  if (in.number_pairs) {
    seq.id_pairs.reserve(pair_keys.size());
    for (uint64_t key : pair_keys) {
      seq.id_pairs.emplace_back(gt_dense[key >> 32], tracker_dense[static_cast<uint32_t>(key)]);
    }
    return true;
  }
  // One run: numbered in a pass of their own, which costs one thread less
  // than numbering them among the frames' work.
  for (uint32_t t = 0; t < seq.box_frame_count(); ++t) {
    for (uint64_t k = seq.pair_start[t]; k < seq.pair_start[t + 1]; ++k) {
      orvoMetricsPair& p = seq.pairs[k];
      const uint32_t g = seq.gt_ids[seq.gt_start[t] + p.gt];
      const uint32_t d = seq.tracker_ids[seq.tracker_start[t] + p.tracker];
      p.ids = pair_index.find_or_add(uint64_t{g} << 32 | d);
      if (p.ids == seq.id_pairs.size()) seq.id_pairs.emplace_back(g, d);
    }
  }
  return true;
}
