/*
 * Reads a folder of numbered images as one video stream. The numbered files are grouped into runs,
 * the longest run is sorted by the number in each name, and a frame rate is taken from a nearby
 * seqinfo.ini. orvo_open_image_folder decodes the first image to check its size. It then wraps the
 * sequence in a source whose Describe reports a single video stream with a 24-bit bitmap header
 * and hands out an ImageSequenceVideo. That object decodes one image per call through FFmpeg,
 * keeps only the last decoded frame, and returns a black frame for numbers that have no image.
 */
#include "platform/media/orvo_image_sequence.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/media/orvo_avi_internal.h"

namespace fs = std::filesystem;

namespace {

std::string lower(std::string text) {
  // The unsigned char cast keeps bytes above 127 valid for tolower.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool image_extension(const std::string& extension) {
  static const char* const known[] = {".jpg",  ".jpeg", ".png", ".bmp", ".tif",
                                      ".tiff", ".ppm",  ".pgm", ".pnm"};
  // Compares exactly, so callers pass the extension lowered and with its dot.
  return std::any_of(std::begin(known), std::end(known), [&](const char* e) { return extension == e; });
}

using Runs = std::map<std::string, std::vector<std::pair<int32_t, std::string>>>;

// Runs of numbered images in one folder, keyed by name stem and extension.
Runs find_runs(const fs::path& folder) {
  Runs runs;
  std::error_code error;
  // Any iteration error ends the scan, keeping the runs found so far; a folder that cannot be
  // opened gives none.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code kind_error;
    if (!it->is_regular_file(kind_error)) continue;
    const std::string name = it->path().filename().string();
    const std::string extension = lower(it->path().extension().string());
    if (!image_extension(extension)) continue;
    const std::string stem = it->path().stem().string();
    size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1]))) --digits;
    const size_t count = stem.size() - digits;
    if (count == 0 || count > 9) continue;  // nine digits always fit a frame number
    const int32_t number = std::stoi(stem.substr(digits));
    // The key joins the prefix and the lowered extension. "a001.PNG" and "a002.png" therefore fall
    // in one run, "a|.png", while "a001.jpg" starts another.
    runs[stem.substr(0, digits) + "|" + extension].emplace_back(number, name);
  }
  return runs;
}

// "frameRate=30" of a MOTChallenge seqinfo.ini; 0 when there is none.
double ini_frame_rate(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(0, equals);
    // Spaces are removed and the key is lowered, so "Frame Rate = 30" matches as well.
    key.erase(std::remove_if(key.begin(), key.end(), [](unsigned char c) { return std::isspace(c); }),
              key.end());
    if (lower(key) != "framerate") continue;
    try {
      // stod reads the leading number, so "30 fps" gives 30; text that is not a number, or is out
      // of range, throws and gives 0.
      return std::stod(line.substr(equals + 1));
    } catch (...) {
      return 0;
    }
  }
  return 0;
}

}  // namespace

bool orvo_find_image_sequence(const std::string& folder, orvoImageSequence* sequence, std::string* why) {
  fs::path where = folder;
  Runs runs = find_runs(where);
  // The img1 folder is tried only when the folder itself has no run.
  if (runs.empty() && fs::is_directory(where / "img1")) {
    where /= "img1";
    runs = find_runs(where);
  }
  if (runs.empty()) {
    if (why) *why = "no numbered images in the folder";
    return false;
  }
  // On equal lengths, max_element keeps the first run, which is the smallest key in the map's
  // order.
  auto longest = std::max_element(runs.begin(), runs.end(), [](const auto& a, const auto& b) {
    return a.second.size() < b.second.size();
  });
  auto& images = longest->second;
  // Pairs sort by number, then by name, so of "007.png" and "7.png" the first one, "007.png", is
  // kept below.
  std::sort(images.begin(), images.end());
  // "7.png" and "007.png" name the same frame: the first in order counts.
  images.erase(std::unique(images.begin(), images.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               images.end());
  // The folder where the run was found, which may be the img1 subfolder.
  sequence->folder = where.string();
  sequence->images = std::move(images);
  sequence->rate = 25;
  sequence->scale = 1;
  // The file beside the images wins over the one above; a missing or rate-less file gives 0 and
  // the next is tried.
  for (const fs::path& ini : {where / "seqinfo.ini", where.parent_path() / "seqinfo.ini"}) {
    const double fps = ini_frame_rate(ini);
    // The upper bound keeps fps * 1000 within uint32_t: at most 1e9.
    if (fps > 0 && fps < 1e6) {
      // 29.97 becomes rate 29970 over scale 1000.
      sequence->rate = static_cast<uint32_t>(fps * 1000 + 0.5);
      sequence->scale = 1000;
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------

namespace {

// One image file decoded: FFmpeg finds its format from the name and content.
orvoFramePtr decode_image(const std::string& path) {
  AVFormatContext* raw = nullptr;
  // Not wrapped until the open succeeds, because FFmpeg frees the context itself when the open
  // fails.
  if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  orvoInputPtr input(raw);
  if (input->nb_streams < 1) return nullptr;
  orvoCodecContextPtr decoder = orvo_open_decoder(input->streams[0]->codecpar, 1);
  orvoPacketPtr packet(av_packet_alloc());
  orvoFramePtr frame(av_frame_alloc());
  if (!decoder || !packet || !frame) return nullptr;
  // Reads until the decoder yields a picture; packets of other streams are released unsent.
  while (av_read_frame(input.get(), packet.get()) >= 0) {
    const bool ours = packet->stream_index == 0;
    if (ours) avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    if (ours && avcodec_receive_frame(decoder.get(), frame.get()) == 0) return frame;
  }
  // A null packet flushes the decoder, so a decoder that holds back its picture until end of input
  // still gives it.
  avcodec_send_packet(decoder.get(), nullptr);
  if (avcodec_receive_frame(decoder.get(), frame.get()) == 0) return frame;
  return nullptr;
}

class ImageSequenceVideo final : public orvoVideoSource {
 public:
  ImageSequenceVideo(orvoImageSequence sequence, orvoFramePtr first)
      : sequence_(std::move(sequence)), format_(static_cast<AVPixelFormat>(first->format)) {
    frame_ = std::move(first);
    // frame_ already holds this number's picture, so the first Frame call for it decodes nothing.
    current_ = sequence_.images.front().first;
    blank_.reset(av_frame_alloc());
    if (blank_) {
      blank_->format = AV_PIX_FMT_BGR0;
      blank_->width = frame_->width;
      blank_->height = frame_->height;
      // The buffer is needed for the black frame; if it cannot be had, blank_ stays null and gap
      // numbers return null.
      if (av_frame_get_buffer(blank_.get(), 0) < 0) {
        blank_.reset();
      } else {
        for (int y = 0; y < blank_->height; ++y) {
          // Cleared row by row because linesize may be wider than width * 4.
          std::memset(blank_->data[0] + y * blank_->linesize[0], 0, static_cast<size_t>(blank_->width) * 4);
        }
      }
    }
  }

  int32_t Length() override {
    const int64_t last = sequence_.images.back().first;
    // Frames count from 0 even when the first image is numbered 5, so frames 0 to 4 come back
    // black. last + 1 is computed in 64 bits so a last number of INT32_MAX cannot overflow.
    return static_cast<int32_t>(std::min<int64_t>(last + 1, INT32_MAX));
  }

  // A number without an image of its own (before the first, or a gap) shows
  // black: the boxes of that frame have no picture to go with.
  const AVFrame* Frame(int32_t n) override {
    if (n < 0 || n >= Length()) return nullptr;
    if (n == current_ && frame_) return frame_.get();
    const auto& images = sequence_.images;
    // Binary search relies on images being sorted by number with no duplicates, as
    // orvo_find_image_sequence leaves them.
    const auto it = std::lower_bound(images.begin(), images.end(), n,
                                     [](const auto& image, int32_t number) { return image.first < number; });
    if (it == images.end() || it->first != n) return blank_.get();
    // Cleared before decoding, so a failed decode leaves frame_ null and no number cached; the
    // next call tries again.
    current_ = -1;
    frame_ = decode_image((fs::path(sequence_.folder) / it->second).string());
    if (!frame_) return nullptr;
    current_ = n;
    return frame_.get();
  }

  AVPixelFormat PixelFormat() const override { return format_; }

 private:
  orvoImageSequence sequence_;
  AVPixelFormat format_;
  orvoFramePtr frame_;
  orvoFramePtr blank_;
  int32_t current_ = -1;
};

class ImageFolderSource final : public orvoAviSource {
 public:
  ImageFolderSource(orvoImageSequence sequence, orvoFramePtr first)
      : sequence_(std::move(sequence)), first_(std::move(first)) {}

  bool Describe(uint32_t type, orvoAviStreamInfo* info, std::vector<uint8_t>* format,
                orvoStreamParts* parts) override {
    // An image folder has only a video stream; other types report false.
    if (type != orvoStreamTypeVideo) return false;
    *info = orvoAviStreamInfo();
    info->type = orvoStreamTypeVideo;
    info->rate = sequence_.rate;
    info->scale = sequence_.scale;
    info->frame = {0, 0, first_->width, first_->height};
    const orvoBitmapInfoHeader header = orvo_bitmap_header(first_->width, first_->height, 24);
    // The header's raw bytes become the stream's format record.
    format->assign(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header + 1));
    // Cloned so first_ stays for later Describe calls. Each call gets its own video object with
    // its own copy of the sequence.
    orvoFramePtr first(av_frame_clone(first_.get()));
    if (!first) return false;
    parts->video = std::make_shared<ImageSequenceVideo>(sequence_, std::move(first));
    return true;
  }

 private:
  orvoImageSequence sequence_;
  orvoFramePtr first_;
};

}  // namespace

std::shared_ptr<orvoAviSource> orvo_open_image_folder(const std::string& path, std::string* why) {
  orvoImageSequence sequence;
  if (!orvo_find_image_sequence(path, &sequence, why)) return nullptr;
  const std::string first = (fs::path(sequence.folder) / sequence.images.front().second).string();
  orvoFramePtr frame = decode_image(first);
  // A frame that fails orvo_frame_size_ok gets the same "cannot read" message as one that failed
  // to decode.
  if (!frame || !orvo_frame_size_ok(frame->width, frame->height)) {
    if (why) *why = "cannot read the image \"" + first + "\"";
    return nullptr;
  }
  return std::make_shared<ImageFolderSource>(std::move(sequence), std::move(frame));
}
