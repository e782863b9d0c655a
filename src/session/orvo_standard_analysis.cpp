/*
 * Turns a standard metrics run's per-box events into views for browsing: per-frame counts of
 * misses, false positives and ID switches, a timeline of stretches and marks for each ground-truth
 * and tracker track, and a time-sorted list of notable events. The constructor first builds sorted
 * ID lookups. IndexFrames then maps each non-empty time step to its range of boxes and its index
 * in frames_. Derive walks those ranges in time order, feeding two LineBuilders and listed_.
 * frames_ must be sorted by UnsignedLess, as orvo_standard_frames makes it, because IndexOf
 * searches it that way.
 */
#include "session/orvo_standard_analysis.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace {

// Negative frames compare as large unsigned values and sort after every non-negative one; for
// example, -1 becomes 4294967295 and so comes after 5.
bool UnsignedLess(int32_t a, int32_t b) { return static_cast<uint32_t>(a) < static_cast<uint32_t>(b); }

// Pairs each track ID with its position in tracks, sorted by ID and then position, so FindRow can
// binary-search an ID.
std::vector<std::pair<int32_t, uint32_t>> RowsById(const std::vector<orvoTrackSummary>& tracks) {
  std::vector<std::pair<int32_t, uint32_t>> rows;
  rows.reserve(tracks.size());
  for (size_t i = 0; i < tracks.size(); ++i) rows.emplace_back(tracks[i].id, static_cast<uint32_t>(i));
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Returns the position of the track with this ID (the lowest position if the ID repeats), or -1
// when the ID is absent.
int64_t FindRow(const std::vector<std::pair<int32_t, uint32_t>>& rows, int32_t id) {
  const auto at =
      std::lower_bound(rows.begin(), rows.end(), id,
                       [](const std::pair<int32_t, uint32_t>& r, int32_t v) { return r.first < v; });
  return at != rows.end() && at->first == id ? static_cast<int64_t>(at->second) : -1;
}

// Builds one side's timelines: each box adds its time index to its track's
// row, extending the last stretch when it continues it.
class LineBuilder {
 public:
  LineBuilder(size_t tracks, int32_t length)
      : stretches_(tracks), marks_(tracks), first_(tracks, -1), last_(tracks, -1) {
    // length is the number of frame indices and passes straight through to the result.
    length_ = length;
  }

  // A row must receive its indices in rising order for stretches to extend. A box continues the
  // last stretch only when state and tracker ID match and its index is one past the stretch's end:
  // matches at 4, 5 and 6 make the stretch 4..6, and a new tracker at 7 starts another.
  void Add(uint32_t row, int32_t index, orvoTrackState state, int32_t tracker_id = 0) {
    if (first_[row] < 0) first_[row] = index;
    last_[row] = std::max(last_[row], index);
    std::vector<orvoTrackStretch>& stretches = stretches_[row];
    if (!stretches.empty()) {
      orvoTrackStretch& back = stretches.back();
      if (back.state == state && back.tracker_id == tracker_id && back.last + 1 == index) {
        back.last = index;
        return;
      }
    }
    stretches.push_back({index, index, tracker_id, state});
  }
  // A row's life also spans its misses, which add no stretch.
  void Touch(uint32_t row, int32_t index) {
    if (first_[row] < 0) first_[row] = index;
    last_[row] = std::max(last_[row], index);
  }
  // Marks are appended in call order and never merged.
  void Mark(uint32_t row, int32_t index, orvoTrackMarkKind kind) { marks_[row].push_back({index, kind}); }

  // Copies every row's stretches and marks into shared arrays, giving each row half-open begin and
  // end offsets. The per-row vectors are released, so a second call would yield rows without
  // stretches or marks.
  orvoTrackLines Finish(const std::vector<orvoTrackSummary>& tracks) {
    orvoTrackLines data;
    data.length = length_;
    data.rows.resize(tracks.size());
    for (size_t i = 0; i < tracks.size(); ++i) {
      orvoTrackLine& row = data.rows[i];
      row.id = tracks[i].id;
      row.first = first_[i];
      // A row never added or touched gets -1 for both first and last.
      row.last = first_[i] < 0 ? -1 : last_[i];
      row.stretch_begin = static_cast<uint32_t>(data.stretches.size());
      data.stretches.insert(data.stretches.end(), stretches_[i].begin(), stretches_[i].end());
      row.stretch_end = static_cast<uint32_t>(data.stretches.size());
      row.mark_begin = static_cast<uint32_t>(data.marks.size());
      data.marks.insert(data.marks.end(), marks_[i].begin(), marks_[i].end());
      row.mark_end = static_cast<uint32_t>(data.marks.size());
      std::vector<orvoTrackStretch>().swap(stretches_[i]);
      std::vector<orvoTrackMark>().swap(marks_[i]);
    }
    return data;
  }

 private:
  std::vector<std::vector<orvoTrackStretch>> stretches_;
  std::vector<std::vector<orvoTrackMark>> marks_;
  std::vector<int32_t> first_, last_;
  int32_t length_ = 0;
};

}  // namespace

orvoStandardAnalysis::orvoStandardAnalysis(orvoStandardRun run, orvoMetricsResult result,
                                           orvoMetricsEvents events, std::vector<int32_t> frames)
    : run_(std::move(run)),
      result_(std::move(result)),
      events_(std::move(events)),
      frames_(std::move(frames)) {
  // Order matters: frames_ must already be set for IndexFrames, which calls IndexOf, and ranges_
  // must exist before Derive walks them.
  gt_rows_ = RowsById(events_.gt_tracks);
  tracker_rows_ = RowsById(events_.tracker_tracks);
  IndexFrames();
  Derive();
}

std::vector<int32_t> orvo_standard_frames(const orvoMetricsEvents& events, int32_t length) {
  std::vector<int32_t> frames;
  // With a positive length the frames are simply 1 to length. Otherwise they are the frames of
  // steps that have boxes: frame_start has one more entry than there are steps, with step t owning
  // boxes [start[t], start[t+1]), so an empty step's frame is never read.
  if (length > 0) {
    frames.resize(static_cast<size_t>(length));
    for (int32_t f = 0; f < length; ++f) frames[static_cast<size_t>(f)] = f + 1;
    return frames;
  }
  const std::vector<uint64_t>& start = events.frame_start;
  for (size_t t = 0; t + 1 < start.size(); ++t) {
    if (start[t] != start[t + 1]) frames.push_back(events.boxes[start[t]].frame);
  }
  // Sorting with UnsignedLess matches the search in IndexAtOrAfter; duplicates are then removed.
  std::sort(frames.begin(), frames.end(), UnsignedLess);
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

const orvoTrackSummary& orvoStandardAnalysis::Track(bool gt, size_t row) const {
  // at() throws std::out_of_range for a row past the end.
  return gt ? events_.gt_tracks.at(row) : events_.tracker_tracks.at(row);
}

int64_t orvoStandardAnalysis::TrackRow(bool gt, int32_t id) const {
  return FindRow(gt ? gt_rows_ : tracker_rows_, id);
}

int32_t orvoStandardAnalysis::IndexAtOrAfter(int32_t frame) const {
  // Returns frames_.size() when every frame is smaller in unsigned order.
  return static_cast<int32_t>(std::lower_bound(frames_.begin(), frames_.end(), frame, UnsignedLess) -
                              frames_.begin());
}

int32_t orvoStandardAnalysis::IndexOf(int32_t frame) const {
  const int32_t index = IndexAtOrAfter(frame);
  // Example: with frames_ {1, 2, 3}, frame 5 gives position 3, past the end, so -1; frame 2 gives
  // 1.
  return static_cast<size_t>(index) < frames_.size() && frames_[static_cast<size_t>(index)] == frame ? index
                                                                                                     : -1;
}

std::span<const orvoBoxEvent> orvoStandardAnalysis::FrameEvents(int32_t frame) const {
  const auto at = std::lower_bound(ranges_.begin(), ranges_.end(), frame,
                                   [](const FrameRange& r, int32_t f) { return r.frame < f; });
  // ranges_ is sorted by signed frame, matching this signed search. The span points into
  // events_.boxes and is empty for a frame without boxes.
  if (at == ranges_.end() || at->frame != frame) return {};
  return {events_.boxes.data() + at->begin, at->end - at->begin};
}

void orvoStandardAnalysis::IndexFrames() {
  const std::vector<uint64_t>& start = events_.frame_start;
  for (size_t t = 0; t + 1 < start.size(); ++t) {
    if (start[t] == start[t + 1]) continue;
    const int32_t frame = events_.boxes[start[t]].frame;
    // A frame missing from frames_, as when an explicit length left it out, gets index -1. Derive
    // still lists its events but adds them to no count or timeline.
    ranges_.push_back(
        {frame, static_cast<uint32_t>(start[t]), static_cast<uint32_t>(start[t + 1]), IndexOf(frame)});
  }
  // Sorted by signed frame for FrameEvents; Derive re-sorts by unsigned time.
  std::sort(ranges_.begin(), ranges_.end(),
            [](const FrameRange& a, const FrameRange& b) { return a.frame < b.frame; });
}

// One pass over every box event builds the per-frame counts, both timelines and listed_. Miss runs
// and fragment gaps are measured in frame numbers, while timelines use frame indices.
void orvoStandardAnalysis::Derive() {
  const auto length = static_cast<int32_t>(frames_.size());
  misses_.assign(frames_.size(), 0.0f);
  false_positives_.assign(frames_.size(), 0.0f);
  switches_.assign(frames_.size(), 0.0f);
  LineBuilder gt_lines(events_.gt_tracks.size(), length);
  LineBuilder tracker_lines(events_.tracker_tracks.size(), length);

  // Per GT track: its run of misses going on, and its last match.
  struct GtState {
    // run_first and run_last are the frame numbers of the open run of misses; a run_length of 0
    // means no run is open.
    int32_t run_first = 0, run_last = 0, run_length = 0;
    int32_t last_match = 0;
    bool matched_before = false;
  };
  std::vector<GtState> gt_state(events_.gt_tracks.size());
  // Per tracker track: the GT ID of its last match.
  std::vector<int32_t> tracker_partner(events_.tracker_tracks.size());
  // Says whether tracker_partner holds a value yet, so a tracker's first match is never taken as a
  // switch.
  std::vector<char> tracker_partnered(events_.tracker_tracks.size(), 0);

  // Emits an open miss run as one listed event and closes it. A match of the same GT track, or the
  // end of the pass, calls it.
  const auto end_run = [this](GtState& s, int32_t gt_id) {
    if (s.run_length == 0) return;
    orvoListedEvent run;
    run.kind = orvoListedKind::miss_run;
    run.frame = s.run_first;
    run.last_frame = s.run_last;
    run.length = s.run_length;
    run.gt_id = gt_id;
    run.has_gt = true;
    listed_.push_back(run);
    s.run_length = 0;
  };

  // The frames in the order the metrics took them, so that runs and
  // stretches follow time.
  std::vector<const FrameRange*> by_time;
  by_time.reserve(ranges_.size());
  for (const FrameRange& r : ranges_) by_time.push_back(&r);
  // Re-sorting the pointers by UnsignedLess puts negative frames last, where frames_ has them.
  std::sort(by_time.begin(), by_time.end(),
            [](const FrameRange* a, const FrameRange* b) { return UnsignedLess(a->frame, b->frame); });

  for (const FrameRange* range : by_time) {
    const int32_t index = range->index;
    for (uint32_t k = range->begin; k < range->end; ++k) {
      const orvoBoxEvent& e = events_.boxes[k];
      // A box ID not found among the tracks gives -1, and that side is skipped.
      const int64_t g = e.has_gt() ? FindRow(gt_rows_, e.gt_id) : -1;
      const int64_t d = e.has_tracker() ? FindRow(tracker_rows_, e.tracker_id) : -1;
      switch (e.kind) {
        case orvoBoxEventKind::match:
        case orvoBoxEventKind::id_switch: {
          if (index >= 0) {
            // Both sides get a matched stretch keyed by the tracker ID, so a GT line splits where
            // its tracker changes.
            if (g >= 0) gt_lines.Add(static_cast<uint32_t>(g), index, orvoTrackState::matched, e.tracker_id);
            if (d >= 0)
              tracker_lines.Add(static_cast<uint32_t>(d), index, orvoTrackState::matched, e.tracker_id);
          }
          if (e.kind == orvoBoxEventKind::id_switch) {
            orvoListedEvent sw;
            sw.kind = orvoListedKind::id_switch;
            sw.frame = sw.last_frame = e.frame;
            sw.gt_id = e.gt_id;
            sw.tracker_id = e.tracker_id;
            sw.previous_id = e.previous_tracker_id;
            sw.has_gt = sw.has_tracker = true;
            listed_.push_back(sw);
            // The listed event is always added, but counts and marks need the frame's index.
            if (index >= 0) {
              switches_[static_cast<size_t>(index)] += 1;
              if (g >= 0) gt_lines.Mark(static_cast<uint32_t>(g), index, orvoTrackMarkKind::id_switch);
            }
          }
          if (g >= 0) {
            GtState& s = gt_state[static_cast<size_t>(g)];
            // A match ends the GT track's current miss run.
            end_run(s, e.gt_id);
            if (e.fragment) {
              orvoListedEvent frag;
              frag.kind = orvoListedKind::fragmentation;
              frag.frame = frag.last_frame = e.frame;
              frag.gt_id = e.gt_id;
              frag.tracker_id = e.tracker_id;
              frag.has_gt = frag.has_tracker = true;
              // The length is the gap in frames since the last match: a last match at 10 and this
              // one at 14 give 3. Without an earlier match it is 0.
              frag.length = s.matched_before ? e.frame - s.last_match - 1 : 0;
              listed_.push_back(frag);
              if (index >= 0)
                gt_lines.Mark(static_cast<uint32_t>(g), index, orvoTrackMarkKind::fragmentation);
            }
            s.last_match = e.frame;
            s.matched_before = true;
          }
          if (d >= 0) {
            const auto row = static_cast<size_t>(d);
            // The tracker side marks a switch when its GT partner differs from its last match,
            // such as tracker 7 having matched GT 2 and now GT 5.
            if (tracker_partnered[row] && tracker_partner[row] != e.gt_id && index >= 0)
              tracker_lines.Mark(static_cast<uint32_t>(d), index, orvoTrackMarkKind::id_switch);
            tracker_partner[row] = e.gt_id;
            tracker_partnered[row] = 1;
          }
          break;
        }
        case orvoBoxEventKind::miss:
          if (index >= 0) misses_[static_cast<size_t>(index)] += 1;
          if (g >= 0) {
            // A miss stretches the GT line's life without adding a stretch, then opens or
            // lengthens the track's miss run.
            if (index >= 0) gt_lines.Touch(static_cast<uint32_t>(g), index);
            GtState& s = gt_state[static_cast<size_t>(g)];
            if (s.run_length == 0) s.run_first = e.frame;
            s.run_last = e.frame;
            ++s.run_length;
          }
          break;
        case orvoBoxEventKind::false_positive:
          // Both the count and the stretch need the frame's index.
          if (index >= 0) {
            false_positives_[static_cast<size_t>(index)] += 1;
            if (d >= 0) tracker_lines.Add(static_cast<uint32_t>(d), index, orvoTrackState::false_positive);
          }
          break;
        case orvoBoxEventKind::ignored_gt:
          // A box taken out interrupts no run: the metrics do not see it.
          if (g >= 0 && index >= 0)
            gt_lines.Add(static_cast<uint32_t>(g), index, orvoTrackState::not_evaluated);
          break;
        case orvoBoxEventKind::removed:
          if (e.has_tracker()) {
            const int64_t r = FindRow(tracker_rows_, e.tracker_id);
            // A removed tracker box shows as not evaluated on its track's line.
            if (r >= 0 && index >= 0)
              tracker_lines.Add(static_cast<uint32_t>(r), index, orvoTrackState::not_evaluated);
          }
          break;
      }
    }
  }
  // Runs still open at the end of the data are emitted here, each with its track's ID.
  for (size_t g = 0; g < gt_state.size(); ++g) end_run(gt_state[g], events_.gt_tracks[g].id);

  for (const orvoTrackSummary& track : events_.tracker_tracks) {
    // A tracker track with boxes but no match is listed whole, with its frame count clamped to
    // INT32_MAX.
    if (track.frames == 0 || track.matched != 0) continue;
    orvoListedEvent fp;
    fp.kind = orvoListedKind::false_positive_track;
    fp.frame = track.first_frame;
    fp.last_frame = track.last_frame;
    fp.tracker_id = track.id;
    fp.has_tracker = true;
    fp.length = static_cast<int32_t>(std::min<int64_t>(track.frames, INT32_MAX));
    listed_.push_back(fp);
  }
  // Sorts by unsigned frame, then kind, GT ID and tracker ID; the sort is stable, so fully equal
  // events keep their emission order.
  std::stable_sort(listed_.begin(), listed_.end(), [](const orvoListedEvent& a, const orvoListedEvent& b) {
    if (a.frame != b.frame) return UnsignedLess(a.frame, b.frame);
    return std::tie(a.kind, a.gt_id, a.tracker_id) < std::tie(b.kind, b.gt_id, b.tracker_id);
  });

  // Finish runs only after every Add, Touch and Mark.
  gt_lines_ = gt_lines.Finish(events_.gt_tracks);
  tracker_lines_ = tracker_lines.Finish(events_.tracker_tracks);
}

std::optional<orvoListedEvent> orvoStandardAnalysis::TrackEvent(bool gt, int32_t id, int32_t frame,
                                                                bool forward) const {
  // A linear scan of listed_ finds the track's next or previous event. On the tracker side, an ID
  // switch away from the track also counts, through previous_id.
  const auto involves = [&](const orvoListedEvent& e) {
    if (gt) return e.has_gt && e.gt_id == id;
    return e.has_tracker &&
           (e.tracker_id == id || (e.kind == orvoListedKind::id_switch && e.previous_id == id));
  };
  std::optional<orvoListedEvent> found;
  for (const orvoListedEvent& e : listed_) {
    if (!involves(e)) continue;
    // Going forward, the first involving event with a later frame is returned at once.
    if (forward && e.frame > frame) return e;
    if (!forward && e.frame < frame) found = e;  // the list is by frame: the last one before wins
  }
  return found;
}
