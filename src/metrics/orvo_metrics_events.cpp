/*
 * Produces a box-by-box event log and a summary per track during the same evaluation that computes
 * the metric totals. EventBuilder is passed to CLEAR as its observer. Through frame() it takes
 * each reported timestep's matches and writes that frame's events through emit(). emit() merges
 * the boxes preprocessing kept with those it removed, in file-row order, and updates the per-track
 * counters. Once CLEAR and Identity have both run, finish() emits the frames CLEAR never reported
 * and calls summarise() to fill in IDs, classes, covers and Identity partners.
 * orvo_metrics_evaluate_with_events runs this work on one group while the other requested families
 * run on another.
 */
#include "metrics/orvo_metrics_events.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "base/orvo_parallel.h"
#include "metrics/orvo_metrics_families.h"

namespace {

// The dense ID of a file ID, or -1 when preprocessing kept none of its boxes.
int64_t dense_id(const std::vector<int32_t>& file_ids, int32_t id) {
  // file_ids must be sorted ascending, since this is a binary search. With {3, 7, 12}, id 7 gives
  // 1, while id 8 lands on 12, which is not equal, so it gives -1.
  const auto it = std::lower_bound(file_ids.begin(), file_ids.end(), id);
  return it != file_ids.end() && *it == id ? it - file_ids.begin() : -1;
}

// The removals of timestep t, from *next on; *next moves past them.
std::span<const orvoMetricsRemoval> removals_of(const std::vector<orvoMetricsRemoval>& all, size_t& next,
                                                uint32_t t) {
  // The removals must be grouped by timestep in ascending order, and calls must come with
  // increasing t. A run that belongs to a later timestep stops the loop at once, so it yields an
  // empty span and leaves next unchanged.
  const size_t from = next;
  while (next < all.size() && all[next].timestep == t) ++next;
  return {all.data() + from, next - from};
}

// Turns CLEAR's matches and preprocessing's trace into the events, frame by
// frame as CLEAR reports them, and counts each track's share.
class EventBuilder final : public orvoClearObserver {
 public:
  // pair_matches_ has one counter for each entry of sequence.id_pairs, indexed the same way as the
  // pair.ids that CLEAR reports.
  EventBuilder(const orvoMetricsSequence& sequence, const orvoMetricsTrace& trace, orvoMetricsEvents& events)
      : sequence_(sequence), trace_(trace), events_(events), pair_matches_(sequence.id_pairs.size(), 0) {
    // Resetting restores frame_start to {0}, so that frame t's events always start at
    // frame_start[t].
    events_ = orvoMetricsEvents{};
    // An upper bound: pages that are never written cost no memory.
    events_.boxes.reserve(trace.gt_rows.size() + trace.gt_removed.size() + trace.tracker_rows.size() +
                          trace.tracker_removed.size());
    // One entry for the leading 0 and one end offset for each emitted frame.
    events_.frame_start.reserve(sequence.box_frame_count() + 1);
    // Both track vectors are indexed by dense ID, not by the files' IDs.
    events_.gt_tracks.resize(sequence.gt_id_count);
    events_.tracker_tracks.resize(sequence.tracker_id_count);
  }

  // Calls must come with increasing timesteps. Any timesteps CLEAR skipped are emitted with no
  // matches. For example, with next_ = 2 and timestep 5, frames 2, 3 and 4 are emitted empty, then
  // 5 with its matches, and next_ ends at 6.
  void frame(uint32_t timestep, std::span<const orvoClearMatch> matches) override {
    while (next_ < timestep) emit(next_++, {});
    emit(next_++, matches);
  }

  // The frames after CLEAR's last report, and the summaries.
  void finish(std::span<const orvoIdentityPair> pairing) {
    while (next_ < sequence_.box_frame_count()) emit(next_++, {});
    // This must come after every frame has been emitted, because summarise() reads the completed
    // matched counts and pair_matches_.
    summarise(pairing);
  }

 private:
  void emit(uint32_t t, std::span<const orvoClearMatch> matches);
  void summarise(std::span<const orvoIdentityPair> pairing);

  // The post-increment means the first box of a track sets first_frame. Frames arrive in timestep
  // order, so last_frame ends as the latest one.
  static void count_box(orvoTrackSummary& track, int32_t frame) {
    if (track.frames++ == 0) track.first_frame = frame;
    track.last_frame = frame;
  }

  const orvoMetricsSequence& sequence_;
  const orvoMetricsTrace& trace_;
  orvoMetricsEvents& events_;
  // frame() and finish() both advance this value, so each timestep is emitted exactly once.
  uint32_t next_ = 0;                            // the first timestep not yet emitted
  // These are cursors into trace_.gt_removed and trace_.tracker_removed that removals_of() moves
  // forward one frame at a time.
  size_t gt_removed_ = 0, tracker_removed_ = 0;  // the first removals of the frames not yet emitted
  std::vector<int64_t> pair_matches_;            // CLEAR matches per ID pair
  // This buffer is reused across frames and resized in emit(). The GT pass sets its entries so
  // that the tracker pass can tell which kept tracker boxes still need an FP event.
  std::vector<char> tracker_matched_;            // per tracker box of the frame
};

// Appends one timestep's events to events_.boxes and then records the end offset of that frame.
void EventBuilder::emit(uint32_t t, std::span<const orvoClearMatch> matches) {
  const orvoMetricsFrame f = sequence_.frame(t);
  // trace_.frames maps a timestep to the frame number in the files, which is what the events
  // report.
  const int32_t frame = trace_.frames[t];
  // gt_rows[i] is the file row of the frame's i-th kept GT box. This works because trace rows are
  // laid out in the same order as the sequence's boxes.
  const uint32_t* gt_rows = trace_.gt_rows.data() + sequence_.gt_start[t];
  const uint32_t* tracker_rows = trace_.tracker_rows.data() + sequence_.tracker_start[t];
  std::vector<orvoBoxEvent>& out = events_.boxes;

  // GT boxes, kept and removed merged back into file order.
  const orvoClearMatch* match = matches.data();
  // The matches are walked with a single cursor. They must be sorted by GT index with at most one
  // per GT box, because only the current match is compared against i.
  const orvoClearMatch* const matches_end = match + matches.size();
  tracker_matched_.assign(f.tracker_ids.size(), 0);
  const std::span<const orvoMetricsRemoval> gt_removed = removals_of(trace_.gt_removed, gt_removed_, t);
  size_t r = 0;
  // Two lists, each ordered by row, are merged. For example, kept rows {0, 2} and removed row {1}
  // give events in the order row 0 kept, row 1 IGNORED_GT, row 2 kept.
  for (uint32_t i = 0; i < f.gt_ids.size() || r < gt_removed.size();) {
    orvoBoxEvent& e = out.emplace_back();
    e.frame = frame;
    // A removal goes first when its row is lower, or when the kept boxes are used up.
    if (r < gt_removed.size() && (i == f.gt_ids.size() || gt_removed[r].row < gt_rows[i])) {
      const orvoMetricsRemoval& removal = gt_removed[r++];
      e.kind = orvoBoxEventKind::ignored_gt;
      e.gt_id = removal.id;
      e.gt_row = removal.row;
      e.object_class = removal.object_class;
      e.reason = removal.reason;
      // An ID that preprocessing removed completely has no dense ID. It still gets its event, but
      // no track count.
      const int64_t g = dense_id(sequence_.gt_file_ids, removal.id);
      if (g >= 0) ++events_.gt_tracks[g].not_evaluated;
      continue;
    }
    const uint32_t g = f.gt_ids[i];
    orvoTrackSummary& track = events_.gt_tracks[g];
    count_box(track, frame);
    e.gt_id = sequence_.gt_file_ids[g];
    e.gt_row = gt_rows[i];
    // The GT box is matched only when the match cursor points at this exact index. Otherwise the
    // box is a miss.
    if (match != matches_end && match->gt == i) {
      const orvoMetricsPair& pair = f.pairs[match->pair];
      e.tracker_id = sequence_.tracker_file_ids[f.tracker_ids[match->tracker]];
      e.tracker_row = tracker_rows[match->tracker];
      e.iou = pair.similarity;
      e.fragment = match->fragment;
      // previous_tracker is a dense tracker index, which is why it is mapped through
      // tracker_file_ids.
      if (match->previous_tracker != kOrvoNoSwitch) {
        e.kind = orvoBoxEventKind::id_switch;
        e.previous_tracker_id = sequence_.tracker_file_ids[match->previous_tracker];
        ++track.id_switches;
      } else {
        e.kind = orvoBoxEventKind::match;
      }
      ++track.matched;
      // The bool adds 0 or 1.
      track.fragmentations += match->fragment;
      ++events_.tracker_tracks[f.tracker_ids[match->tracker]].matched;
      // pair.ids indexes sequence.id_pairs. These counts become the covers in summarise().
      ++pair_matches_[pair.ids];
      // Without this mark, the tracker pass would also report this matched box as a false
      // positive.
      tracker_matched_[match->tracker] = 1;
      ++match;
    } else {
      e.kind = orvoBoxEventKind::miss;
    }
    ++i;
  }

  // Tracker boxes without a match, kept and removed in file order.
  const std::span<const orvoMetricsRemoval> tracker_removed =
      removals_of(trace_.tracker_removed, tracker_removed_, t);
  r = 0;
  // The same row merge as the GT pass. Every kept tracker box counts toward its track's frames,
  // but only unmatched ones produce an FP event.
  for (uint32_t j = 0; j < f.tracker_ids.size() || r < tracker_removed.size();) {
    if (r < tracker_removed.size() &&
        (j == f.tracker_ids.size() || tracker_removed[r].row < tracker_rows[j])) {
      const orvoMetricsRemoval& removal = tracker_removed[r++];
      orvoBoxEvent& e = out.emplace_back();
      e.frame = frame;
      e.kind = orvoBoxEventKind::removed;
      e.tracker_id = removal.id;
      e.tracker_row = removal.row;
      e.gt_id = removal.gt_id;
      e.gt_row = removal.gt_row;
      e.iou = removal.iou;
      e.object_class = removal.object_class;
      e.reason = removal.reason;
      // As on the GT side, a tracker ID with no kept boxes gets no track count.
      const int64_t d = dense_id(sequence_.tracker_file_ids, removal.id);
      if (d >= 0) ++events_.tracker_tracks[d].not_evaluated;
      continue;
    }
    const uint32_t d = f.tracker_ids[j];
    count_box(events_.tracker_tracks[d], frame);
    if (!tracker_matched_[j]) {
      orvoBoxEvent& e = out.emplace_back();
      e.frame = frame;
      e.kind = orvoBoxEventKind::false_positive;
      e.tracker_id = sequence_.tracker_file_ids[d];
      e.tracker_row = tracker_rows[j];
    }
    ++j;
  }
  // After this push, frame t's events are boxes[frame_start[t], frame_start[t + 1]).
  events_.frame_start.push_back(out.size());
}

// Fills in the fields that need the whole sequence. IDs must be set before the partner loop, which
// copies tracker.id and gt.id.
void EventBuilder::summarise(std::span<const orvoIdentityPair> pairing) {
  for (uint32_t g = 0; g < events_.gt_tracks.size(); ++g) {
    orvoTrackSummary& track = events_.gt_tracks[g];
    track.id = sequence_.gt_file_ids[g];
    // The class comes from the frames this GT track matched, out of the frames it has.
    track.track_class = orvo_clear_track_class(track.matched, track.frames);
  }
  for (uint32_t d = 0; d < events_.tracker_tracks.size(); ++d) {
    events_.tracker_tracks[d].id = sequence_.tracker_file_ids[d];
  }
  // Only pairs that CLEAR matched at least once become covers, and they are listed on both sides.
  for (size_t k = 0; k < pair_matches_.size(); ++k) {
    if (pair_matches_[k] == 0) continue;
    const auto [g, d] = sequence_.id_pairs[k];
    events_.gt_tracks[g].covers.push_back({sequence_.tracker_file_ids[d], pair_matches_[k]});
    events_.tracker_tracks[d].covers.push_back({sequence_.gt_file_ids[g], pair_matches_[k]});
  }
  // Sorts by most frames first, then by lower ID. For example, (1004, 80), (1003, 120), (1002, 80)
  // sort to 1003:120, 1002:80, 1004:80.
  auto most_first = [](const orvoTrackCover& a, const orvoTrackCover& b) {
    return a.frames != b.frames ? a.frames > b.frames : a.id < b.id;
  };
  for (std::vector<orvoTrackSummary>* side : {&events_.gt_tracks, &events_.tracker_tracks}) {
    for (orvoTrackSummary& track : *side) std::sort(track.covers.begin(), track.covers.end(), most_first);
  }
  // pair.gt and pair.tracker are dense indices. Both sides receive the same partner_frames.
  for (const orvoIdentityPair& pair : pairing) {
    orvoTrackSummary& gt = events_.gt_tracks[pair.gt];
    orvoTrackSummary& tracker = events_.tracker_tracks[pair.tracker];
    gt.has_partner = tracker.has_partner = true;
    gt.partner = tracker.id;
    tracker.partner = gt.id;
    gt.partner_frames = tracker.partner_frames = pair.frames;
  }
}

}  // namespace

orvoMetricsResult orvo_metrics_evaluate_with_events(const orvoMetricsSequence& sequence,
                                                    const orvoMetricsTrace& trace, unsigned families,
                                                    double iou_threshold, orvoMetricsEvents* events,
                                                    unsigned threads) {
  // Sizes that differ mean the trace rows would not line up with the sequence's boxes. The call
  // throws before any work is done.
  if (trace.frames.size() != sequence.box_frame_count() || trace.gt_rows.size() != sequence.gt_dets() ||
      trace.tracker_rows.size() != sequence.tracker_dets()) {
    throw std::invalid_argument("the trace was not recorded for this sequence");
  }
  orvoMetricsResult r;
  // Unknown bits are dropped. CLEAR and Identity are always added because the events depend on
  // both.
  r.families = (families & ORVO_METRICS_ALL) | ORVO_METRICS_CLEAR | ORVO_METRICS_IDENTITY;
  // events must not be null, because it is dereferenced here.
  EventBuilder builder(sequence, trace, *events);
  std::vector<orvoIdentityPair> pairing;
  std::vector<const orvoMetricFamily*> others;
  // These are the requested families other than CLEAR and Identity, which group 0 computes itself.
  for (const orvoMetricFamily& family : orvo_metric_families()) {
    if ((r.families & family.bit) && family.bit != ORVO_METRICS_CLEAR && family.bit != ORVO_METRICS_IDENTITY) {
      others.push_back(&family);
    }
  }
  // CLEAR with the events and Identity are long passes of one thread: they
  // run beside the other families, as in the plain evaluation, so that the
  // events cost only their own work. Each writes its own record.
  orvo_parallel_for(2, 1, others.empty() ? 1 : threads, [&](size_t begin, size_t end, unsigned) {
    // Group 1 loops over others, so it does nothing when others is empty.
    for (size_t group = begin; group < end; ++group) {
      // The order matters. CLEAR drives the builder's frames, Identity supplies the pairing, and
      // only then can finish() emit the remaining frames and the summaries.
      if (group == 0) {
        r.clear = orvo_clear_evaluate(sequence, iou_threshold, &builder);
        r.identity = orvo_identity_evaluate(sequence, iou_threshold, &pairing);
        builder.finish(pairing);
      } else {
        // Each of these families receives the full thread count for its own work.
        for (const orvoMetricFamily* family : others) family->evaluate(sequence, iou_threshold, threads, &r);
      }
    }
  });
  return r;
}

// Returns the event names used by the box-event CSV.
const char* orvo_box_event_name(orvoBoxEventKind kind) {
  switch (kind) {
    case orvoBoxEventKind::match:
      return "MATCH";
    case orvoBoxEventKind::id_switch:
      return "SWITCH";
    case orvoBoxEventKind::miss:
      return "MISS";
    case orvoBoxEventKind::false_positive:
      return "FP";
    case orvoBoxEventKind::ignored_gt:
      return "IGNORED_GT";
    case orvoBoxEventKind::removed:
      return "REMOVED";
  }
  // Returns an empty string for a value outside the enumerators.
  return "";
}

// Returns the track-class abbreviations used by the track-summary CSV.
const char* orvo_track_class_name(orvoTrackClass track_class) {
  switch (track_class) {
    case orvoTrackClass::mostly_tracked:
      return "MT";
    case orvoTrackClass::partially_tracked:
      return "PT";
    case orvoTrackClass::mostly_lost:
      return "ML";
  }
  // Returns an empty string for a value outside the enumerators.
  return "";
}
