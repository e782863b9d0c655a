// Frame-exact decoding of a container's video stream.
//
// Once, the stream's frames are listed with their timestamps and key flags:
// from an AVI's index when it has one, else by reading every packet (without
// decoding), so the count holds also when a header lies or an index is
// missing. Frame n is then the n-th frame in presentation order; in an AVI,
// whose samples are its frames, frame n is sample n, and a sample without data
// repeats the frame before it. A frame is reached by continuing to decode when
// it follows the last one, else by seeking to the key frame before it and
// decoding forward until a frame carries its timestamp.
//
// Decoded frames are kept, least recently used out first, up to
// orvo_avi_kept_video_bytes(): the frames passed on the way from a key frame
// to the one asked for, and every frame handed out. Stepping back then finds
// the frames just passed instead of decoding the group of pictures again from
// its key frame (in a 1080p H.264 video with a key frame every 300 frames,
// some 0.5 s a step).
#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <unordered_map>

#include "platform/media/orvo_avi_internal.h"

namespace {

std::atomic<size_t> kept_video_bytes{size_t{192} << 20};

// Timestamps come from files: sums of them saturate instead of overflowing.
int64_t add(int64_t a, int64_t b) {
  int64_t sum;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? INT64_MAX : INT64_MIN;
}

int64_t frame_timestamp(const AVFrame* frame) {
  if (frame->best_effort_timestamp != AV_NOPTS_VALUE) return frame->best_effort_timestamp;
  if (frame->pts != AV_NOPTS_VALUE) return frame->pts;
  return frame->pkt_dts;
}

class ContainerVideo final : public orvoVideoSource {
 public:
  ContainerVideo(std::string path, int index, orvoParametersPtr parameters)
      : path_(std::move(path)), index_(index), parameters_(std::move(parameters)) {}

  int32_t Length() override { return Ready() ? length_ : -1; }
  const AVFrame* Frame(int32_t n) override;
  AVPixelFormat PixelFormat() const override { return static_cast<AVPixelFormat>(parameters_->format); }

 private:
  struct Entry {
    int64_t pts;  // presentation time; the sample number in an AVI
    int64_t dts;  // where a seek lands
    bool key;
  };
  enum class Outcome { found, overshot, end };

  bool Ready();
  bool OpenInput();
  void BuildIndex();
  int64_t EntryFor(int32_t n) const;
  int64_t KeyAtOrBefore(int64_t entry) const;
  bool SeekTo(int64_t entry);
  Outcome DecodeUntil(int64_t entry);
  // The entry a decoded frame's stamp belongs to; -1 when none does.
  int64_t EntryOfStamp(int64_t stamp) const;
  // Keeps a reference to the frame as that of `entry`.
  void Keep(int64_t entry, const AVFrame* frame);
  const AVFrame* Kept(int64_t entry);

  std::string path_;
  int index_;
  orvoParametersPtr parameters_;
  enum class State { unopened, ready, failed } state_ = State::unopened;
  bool avi_ = false;
  orvoInputPtr input_;
  orvoCodecContextPtr decoder_;
  orvoPacketPtr packet_;
  orvoFramePtr frame_;     // the frame handed out
  orvoFramePtr incoming_;  // the frame being received

  std::vector<Entry> entries_;  // in presentation order
  bool timeline_ = false;       // AVI: frame n is sample first + n
  bool ordinal_ = false;        // no timestamps: frames are counted from the start
  int64_t offset_ = 0;          // decoded timestamps minus sample numbers (decoder delay)
  bool calibrated_ = false;
  int32_t length_ = 0;

  int64_t current_ = -1;  // the entry in frame_
  bool flowing_ = false;  // decoding can go on from current_ without a seek
  bool draining_ = false;
  int64_t counter_ = 0;                  // ordinal: number of the next decoded frame
  int64_t last_stamp_ = AV_NOPTS_VALUE;  // of the last frame decoded since the seek

  struct KeptFrame {
    int64_t entry;
    orvoFramePtr frame;
    size_t bytes;
  };
  std::list<KeptFrame> kept_;  // most recently used first
  std::unordered_map<int64_t, std::list<KeptFrame>::iterator> kept_at_;
  size_t kept_bytes_ = 0;
};

size_t frame_bytes(const AVFrame* frame) {
  size_t bytes = sizeof(AVFrame);
  for (const AVBufferRef* buffer : frame->buf) {
    if (buffer) bytes += buffer->size;
  }
  for (int i = 0; i < frame->nb_extended_buf; ++i) bytes += frame->extended_buf[i]->size;
  return bytes;
}

int64_t ContainerVideo::EntryOfStamp(int64_t stamp) const {
  if (stamp == AV_NOPTS_VALUE) return -1;
  if (ordinal_) return stamp < static_cast<int64_t>(entries_.size()) ? stamp : -1;
  const int64_t pts = timeline_ ? add(stamp, -offset_) : stamp;
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), pts,
                                   [](const Entry& e, int64_t p) { return e.pts < p; });
  if (at == entries_.end() || at->pts != pts) return -1;
  return at - entries_.begin();
}

void ContainerVideo::Keep(int64_t entry, const AVFrame* frame) {
  if (entry < 0 || kept_at_.count(entry)) return;
  orvoFramePtr copy(av_frame_alloc());
  if (!copy || av_frame_ref(copy.get(), frame) < 0) return;
  const size_t bytes = frame_bytes(copy.get());
  const size_t limit = kept_video_bytes.load(std::memory_order_relaxed);
  if (bytes > limit) return;
  while (!kept_.empty() && kept_bytes_ + bytes > limit) {
    kept_bytes_ -= kept_.back().bytes;
    kept_at_.erase(kept_.back().entry);
    kept_.pop_back();
  }
  kept_.push_front({entry, std::move(copy), bytes});
  kept_at_[entry] = kept_.begin();
  kept_bytes_ += bytes;
}

const AVFrame* ContainerVideo::Kept(int64_t entry) {
  const auto at = kept_at_.find(entry);
  if (at == kept_at_.end()) return nullptr;
  kept_.splice(kept_.begin(), kept_, at->second);
  return kept_.front().frame.get();
}

bool ContainerVideo::OpenInput() {
  input_ = orvo_open_stream_input(path_, index_);
  if (!input_) return false;
  draining_ = false;
  flowing_ = false;
  counter_ = 0;
  return true;
}

bool ContainerVideo::Ready() {
  if (state_ != State::unopened) return state_ == State::ready;
  state_ = State::failed;
  if (!OpenInput()) return false;
  avi_ = std::strcmp(input_->iformat->name, "avi") == 0;
  decoder_ = orvo_open_decoder(parameters_.get(), 0);
  packet_.reset(av_packet_alloc());
  frame_.reset(av_frame_alloc());
  incoming_.reset(av_frame_alloc());
  if (!decoder_ || !packet_ || !frame_ || !incoming_) return false;
  BuildIndex();
  state_ = State::ready;
  return true;
}

void ContainerVideo::BuildIndex() {
  AVStream* stream = input_->streams[index_];
  // An AVI's own index counts when it lists as many frames as the header:
  // without idx1 it holds only what was read so far.
  if (avi_ && avformat_index_get_entries_count(stream) == stream->nb_frames) {
    const int count = avformat_index_get_entries_count(stream);
    for (int i = 0; i < count; ++i) {
      const AVIndexEntry* e = avformat_index_get_entry(stream, i);
      if (e && e->size > 0)
        entries_.push_back({e->timestamp, e->timestamp, (e->flags & AVINDEX_KEYFRAME) != 0});
    }
  }
  if (entries_.empty()) {
    while (av_read_frame(input_.get(), packet_.get()) >= 0) {
      const AVPacket& p = *packet_;
      if (p.stream_index == index_ && p.size > 0) {
        // An AVI's samples count in dts; elsewhere frames are ordered by pts.
        const int64_t pts = avi_ || p.pts == AV_NOPTS_VALUE ? p.dts : p.pts;
        entries_.push_back({pts, p.dts == AV_NOPTS_VALUE ? pts : p.dts, (p.flags & AV_PKT_FLAG_KEY) != 0});
      }
      av_packet_unref(packet_.get());
    }
  }
  const bool stamped = std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.pts != AV_NOPTS_VALUE && e.dts != AV_NOPTS_VALUE;
  });
  if (stamped) {
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.pts < b.pts; });
    for (size_t i = 1; i < entries_.size() && stamped; ++i) {
      if (entries_[i].pts == entries_[i - 1].pts) ordinal_ = true;
    }
  } else {
    ordinal_ = true;
  }
  int64_t count = static_cast<int64_t>(entries_.size());
  if (avi_ && !ordinal_ && count > 0) {
    // Samples without data (dropped frames) leave gaps; a span far beyond the
    // frames that have data is a broken index, not gaps.
    const int64_t span = add(add(entries_.back().pts, -entries_.front().pts), 1);
    if (span > 0 && span <= 4 * count + 16) {
      timeline_ = true;
      count = span;
    }
  }
  length_ = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
  flowing_ = false;  // the scan left the demuxer at the end
}

int64_t ContainerVideo::EntryFor(int32_t n) const {
  if (!timeline_) return n;
  const int64_t sample = add(entries_.front().pts, n);
  const auto after = std::upper_bound(entries_.begin(), entries_.end(), sample,
                                      [](int64_t s, const Entry& e) { return s < e.pts; });
  return (after - entries_.begin()) - 1;
}

int64_t ContainerVideo::KeyAtOrBefore(int64_t entry) const {
  for (int64_t k = entry; k > 0; --k) {
    if (entries_[k].key) return k;
  }
  return 0;
}

bool ContainerVideo::SeekTo(int64_t entry) {
  const bool from_start = entry == 0 || ordinal_;
  int result = -1;
  if (!ordinal_) {
    result = av_seek_frame(input_.get(), index_, std::min(entries_[entry].dts, entries_[entry].pts),
                           AVSEEK_FLAG_BACKWARD);
  }
  if (result < 0 && from_start) {
    // Opening again is the one sure way back to the first packet.
    if (!OpenInput()) return false;
    result = 0;
  }
  if (result < 0) return false;
  avcodec_flush_buffers(decoder_.get());
  draining_ = false;
  counter_ = 0;
  last_stamp_ = AV_NOPTS_VALUE;
  flowing_ = true;
  return true;
}

ContainerVideo::Outcome ContainerVideo::DecodeUntil(int64_t entry) {
  const int64_t target = ordinal_ ? entry : add(entries_[entry].pts, timeline_ ? offset_ : 0);
  for (;;) {
    int result;
    while ((result = avcodec_receive_frame(decoder_.get(), incoming_.get())) == 0) {
      int64_t stamp = ordinal_ ? counter_++ : frame_timestamp(incoming_.get());
      // The frames a decoder gives out at the end carry no time: they follow
      // the one before.
      if (stamp == AV_NOPTS_VALUE && last_stamp_ != AV_NOPTS_VALUE) stamp = add(last_stamp_, 1);
      if (timeline_ && !calibrated_) {
        // The first frame decoded from the start is sample first: B-frames
        // delay what the decoder stamps on every frame by the same amount.
        offset_ = stamp == AV_NOPTS_VALUE ? 0 : add(stamp, -entries_.front().pts);
        calibrated_ = true;
        stamp = target;
      }
      last_stamp_ = stamp;
      if (stamp == AV_NOPTS_VALUE || stamp < target) {
        // A frame passed on the way: kept for stepping back.
        Keep(EntryOfStamp(stamp), incoming_.get());
        av_frame_unref(incoming_.get());
        continue;
      }
      if (stamp > target) {
        av_frame_unref(incoming_.get());
        flowing_ = false;
        return Outcome::overshot;
      }
      std::swap(frame_, incoming_);
      av_frame_unref(incoming_.get());
      current_ = entry;
      Keep(entry, frame_.get());
      return Outcome::found;
    }
    if (result != AVERROR(EAGAIN) || draining_) break;
    if (av_read_frame(input_.get(), packet_.get()) < 0) {
      avcodec_send_packet(decoder_.get(), nullptr);
      draining_ = true;
      continue;
    }
    if (packet_->stream_index == index_) {
      // A packet the decoder refuses is skipped; the frames after it may still come.
      avcodec_send_packet(decoder_.get(), packet_.get());
    }
    av_packet_unref(packet_.get());
  }
  flowing_ = false;
  return Outcome::end;
}

const AVFrame* ContainerVideo::Frame(int32_t n) {
  if (!Ready() || n < 0 || n >= length_) return nullptr;
  if (timeline_ && !calibrated_) {
    current_ = -1;
    if (!SeekTo(0) || DecodeUntil(0) != Outcome::found) {
      calibrated_ = false;
      return nullptr;
    }
  }
  const int64_t entry = EntryFor(n);
  if (entry < 0) return nullptr;
  if (entry == current_) return frame_.get();
  if (const AVFrame* kept = Kept(entry)) return kept;
  // Going on from the frame shown is cheaper than a seek unless a key frame
  // lies between them.
  int64_t key = KeyAtOrBefore(entry);
  if (flowing_ && entry > current_ && key <= current_ + 1) {
    if (DecodeUntil(entry) == Outcome::found) return frame_.get();
  }
  // A seek may land after the frame when a demuxer's own index disagrees;
  // then start from an earlier key frame, finally from the first frame.
  for (int attempt = 0; attempt < 3; ++attempt) {
    current_ = -1;
    if (!SeekTo(key)) {
      if (key == 0) break;
      key = 0;
      continue;
    }
    const Outcome outcome = DecodeUntil(entry);
    if (outcome == Outcome::found) return frame_.get();
    if (key == 0) break;
    key = outcome == Outcome::overshot ? KeyAtOrBefore(key - 1) : 0;
  }
  flowing_ = false;
  return nullptr;
}

}  // namespace

size_t orvo_avi_kept_video_bytes() { return kept_video_bytes.load(std::memory_order_relaxed); }

void orvo_avi_set_kept_video_bytes(size_t bytes) { kept_video_bytes.store(bytes, std::memory_order_relaxed); }

std::shared_ptr<orvoVideoSource> orvo_container_video(const std::string& path, int index,
                                                      const AVCodecParameters* parameters) {
  orvoParametersPtr copy = orvo_copy_parameters(parameters);
  if (!copy) return nullptr;
  return std::make_shared<ContainerVideo>(path, index, std::move(copy));
}
