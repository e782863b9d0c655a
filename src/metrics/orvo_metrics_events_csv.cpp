/*
 * Writes the box events and the track summaries as CSV text through CsvOut. CsvOut collects output
 * in a fixed 64 KiB buffer and hands it to a sink, either FileSink for a C FILE* or StreamSink for
 * a std::ostream. The first write error is latched in ok_, and every later write is skipped.
 * finish() flushes the remaining text and reports whether everything reached the sink. A field
 * that does not apply to a row is left empty, so every row keeps the same number of commas.
 */
#include "metrics/orvo_metrics_events_csv.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <string_view>

namespace {

// write() succeeds only when fwrite accepted every byte. finish() also checks the stream's error
// indicator after flushing.
struct FileSink {
  std::FILE* out;
  bool write(const char* data, size_t size) const { return std::fwrite(data, 1, size, out) == size; }
  bool finish() const { return std::fflush(out) == 0 && !std::ferror(out); }
};

// Success is read from the stream's fail state after each write and after the flush.
struct StreamSink {
  std::ostream& out;
  bool write(const char* data, size_t size) const {
    out.write(data, static_cast<std::streamsize>(size));
    return !out.fail();
  }
  bool finish() const { return !out.flush().fail(); }
};

// Rows gathered in a fixed buffer and handed to the sink as it fills, so that
// no file's worth of text is ever held.
template <class Sink>
class CsvOut {
 public:
  // The buffer is allocated on the heap, so the writer's stack size stays small.
  explicit CsvOut(Sink sink) : sink_(sink), buffer_(new char[kSize]) {}

  // Text that does not fit in the free space causes a flush first. For example, with 65,000 bytes
  // used, a 1,000-byte value flushes the buffer and is then copied in. A value larger than the
  // whole buffer goes straight to the sink.
  void text(std::string_view value) {
    if (value.size() > kSize - used_) flush();
    if (value.size() > kSize) {
      ok_ = ok_ && sink_.write(value.data(), value.size());
      return;
    }
    std::memcpy(buffer_.get() + used_, value.data(), value.size());
    used_ += value.size();
  }
  void character(char c) {
    if (used_ == kSize) flush();
    buffer_[used_++] = c;
  }
  template <class Number>
  void number(Number value) {
    // Keeping kNumberRoom bytes free means to_chars can never run out of space.
    if (kSize - used_ < kNumberRoom) flush();
    // to_chars writes in place, and its returned pointer gives the new fill level. For a double,
    // it writes the shortest form that reads back exactly.
    used_ = static_cast<size_t>(std::to_chars(buffer_.get() + used_, buffer_.get() + kSize, value).ptr -
                                buffer_.get());
  }
  // Nothing is guaranteed to reach the sink until this is called. It returns false if any earlier
  // write failed.
  bool finish() {
    flush();
    return ok_ && sink_.finish();
  }

 private:
  static constexpr size_t kSize = size_t{1} << 16;
  static constexpr size_t kNumberRoom = 32;  // the longest double or 64-bit integer

  void flush() {
    // Once ok_ is false, the short-circuit skips every later write.
    if (used_ > 0) ok_ = ok_ && sink_.write(buffer_.get(), used_);
    used_ = 0;
  }

  Sink sink_;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool ok_ = true;
};

// Writes the header, then one row per event in events.boxes order. Each row has eight fields.
template <class Sink>
bool write_box_events(Sink sink, const orvoMetricsEvents& events) {
  CsvOut<Sink> out(sink);
  out.text("frame,gt_id,tracker_id,event,iou,previous_tracker_id,reason,fragment\n");
  for (const orvoBoxEvent& e : events.boxes) {
    out.number(e.frame);
    out.character(',');
    // The test is on the row, not the ID. A REMOVED event that has a distractor therefore writes
    // the distractor's gt_id.
    if (e.has_gt()) out.number(e.gt_id);
    out.character(',');
    if (e.has_tracker()) out.number(e.tracker_id);
    out.character(',');
    out.text(orvo_box_event_name(e.kind));
    out.character(',');
    const bool matched = e.kind == orvoBoxEventKind::match || e.kind == orvoBoxEventKind::id_switch;
    // iou is written for MATCH and SWITCH, and for REMOVED, where it is the IoU with the
    // distractor.
    if (matched || e.kind == orvoBoxEventKind::removed) out.number(e.iou);
    out.character(',');
    if (e.kind == orvoBoxEventKind::id_switch) out.number(e.previous_tracker_id);
    out.character(',');
    if (e.kind == orvoBoxEventKind::ignored_gt || e.kind == orvoBoxEventKind::removed) {
      out.text(orvo_removal_reason_text(e.reason, e.object_class));
    }
    out.character(',');
    // The fragment flag is written as 1 or 0, and only for matched events.
    if (matched) out.character(e.fragment ? '1' : '0');
    out.character('\n');
  }
  return out.finish();
}

// Writes one row of thirteen fields. Tracker rows leave class, id_switches and fragmentations
// empty.
template <class Sink>
void write_track(CsvOut<Sink>& out, const orvoTrackSummary& track, bool gt) {
  out.text(gt ? "gt," : "tracker,");
  for (int64_t value : {int64_t{track.id}, track.frames, int64_t{track.first_frame},
                        int64_t{track.last_frame}, track.matched, track.not_evaluated}) {
    out.number(value);
    out.character(',');
  }
  if (gt) {
    out.text(orvo_track_class_name(track.track_class));
    out.character(',');
    out.number(track.id_switches);
    out.character(',');
    out.number(track.fragmentations);
  } else {
    // These two commas stand in for the two separators of the GT branch, so both kinds of row have
    // the same columns.
    out.character(',');
    out.character(',');
  }
  out.character(',');
  // Covers are written in their sorted order as id:frames pairs joined by semicolons, for example
  // "1003:120;1004:80".
  for (size_t k = 0; k < track.covers.size(); ++k) {
    if (k > 0) out.character(';');
    out.number(track.covers[k].id);
    out.character(':');
    out.number(track.covers[k].frames);
  }
  out.character(',');
  if (track.has_partner) out.number(track.partner);
  out.character(',');
  if (track.has_partner) out.number(track.partner_frames);
  out.character('\n');
}

// All GT tracks are written first, then all tracker tracks, each in dense-ID order.
template <class Sink>
bool write_track_summaries(Sink sink, const orvoMetricsEvents& events) {
  CsvOut<Sink> out(sink);
  out.text(
      "side,id,frames,first_frame,last_frame,matched,not_evaluated,class,id_switches,fragmentations,"
      "matched_ids,identity_partner,identity_frames\n");
  for (const orvoTrackSummary& track : events.gt_tracks) write_track(out, track, true);
  for (const orvoTrackSummary& track : events.tracker_tracks) write_track(out, track, false);
  return out.finish();
}

}  // namespace

bool orvo_metrics_write_box_events(std::FILE* out, const orvoMetricsEvents& events) {
  return write_box_events(FileSink{out}, events);
}

bool orvo_metrics_write_box_events(std::ostream& out, const orvoMetricsEvents& events) {
  return write_box_events(StreamSink{out}, events);
}

bool orvo_metrics_write_track_summaries(std::FILE* out, const orvoMetricsEvents& events) {
  return write_track_summaries(FileSink{out}, events);
}

bool orvo_metrics_write_track_summaries(std::ostream& out, const orvoMetricsEvents& events) {
  return write_track_summaries(StreamSink{out}, events);
}

// The class number is appended for every reason except zero_marked. For example, distractor_class
// with class 7 gives "distractor_class_7".
std::string orvo_removal_reason_text(orvoRemovalReason reason, int32_t object_class) {
  switch (reason) {
    case orvoRemovalReason::zero_marked:
      return "zero_marked";
    case orvoRemovalReason::distractor_class:
      return "distractor_class_" + std::to_string(object_class);
    case orvoRemovalReason::other_class:
      return "other_class_" + std::to_string(object_class);
    case orvoRemovalReason::matched_distractor:
      return "matched_distractor_class_" + std::to_string(object_class);
  }
  // Returns an empty string for a value outside the enumerators.
  return "";
}
