/*
 * Renders each frame of a synthetic sequence as a picture and can write the frames to an AVI file.
 * The constructor draws the ground once and groups the truth boxes by frame, sorted by bottom
 * edge. Frame copies the ground and paints the figures of that frame in that order, so a box lower
 * in the view is painted over one higher up. orvo_sample_video_write pulls frames 0 to frames - 1
 * through Frame into a TAVIFile and turns any AVFileError into false.
 */
#include "tools/orvo_sample_video.h"

#include <algorithm>
#include <cmath>

#include "platform/media/orvo_avi_encoders.h"
#include "video/avifile.h"

namespace {

// A paved ground: soft slabs with slightly different shades, lit from one
// side. Smooth enough for a compressor, textured enough to see motion on.
void draw_ground(int32_t width, int32_t height, std::vector<uint8_t>* pixels) {
  // Channel 0 is blue, then green, red and an unused byte that stays 0. The work is per pixel, so
  // it runs once per object in the constructor, not once per frame.
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      constexpr int32_t kSlabWidth = 96, kSlabHeight = 64;
      const int32_t slab_x = x / kSlabWidth, slab_y = y / kSlabHeight;
      // Each slab's two indices are hashed, so every pixel of one slab gets the same shade. Bits 4
      // to 7 of the hash pick one of 16 steps, giving a shade from 0.9 to 1.0.
      const uint32_t hash =
          static_cast<uint32_t>(slab_x * 73856093) ^ static_cast<uint32_t>(slab_y * 19349663);
      const double shade = 0.9 + 0.1 * ((hash >> 4) % 16) / 15.0;
      // A soft dark joint between slabs, a light fall-off across the view.
      const int32_t edge = std::min({x % kSlabWidth, kSlabWidth - 1 - x % kSlabWidth, y % kSlabHeight,
                                     kSlabHeight - 1 - y % kSlabHeight});
      // edge is the distance to the nearest slab border, so joint is 1 on the border, 0.67 and
      // 0.33 one and two pixels in, and 0 from three pixels on. Base is darkened by up to 0.35
      // there.
      const double joint = std::max(0.0, 1.0 - edge / 3.0);
      const double light =
          0.75 + 0.25 * std::cos((x - width * 0.3) / width * 2.0) * (0.85 + 0.15 * y / height);
      const double base = (shade - 0.35 * joint) * light;
      uint8_t* p = &(*pixels)[(static_cast<size_t>(y) * width + x) * 4];
      p[0] = static_cast<uint8_t>(std::clamp(118.0 * base, 0.0, 255.0));
      p[1] = static_cast<uint8_t>(std::clamp(138.0 * base, 0.0, 255.0));
      p[2] = static_cast<uint8_t>(std::clamp(150.0 * base, 0.0, 255.0));
      p[3] = 0;
    }
  }
}

// A figure filling its box: a body and a head, in a colour of its own.
void draw_figure(const _orvoEvent& box, int32_t width, int32_t height, std::vector<uint8_t>* pixels) {
  static const uint8_t colours[][3] = {{40, 60, 200},  {200, 90, 40},  {60, 170, 60},   {180, 50, 160},
                                       {40, 170, 210}, {210, 200, 60}, {120, 70, 30},   {230, 120, 150},
                                       {90, 90, 90},   {30, 110, 140}, {150, 200, 120}, {70, 40, 120}};
  // The colour is picked by the ID modulo 12, so IDs 1 and 13 share a colour. A negative ID goes
  // through uint32_t first, so the index is never negative.
  const uint8_t* colour = colours[static_cast<uint32_t>(box.id) % std::size(colours)];
  const double w = box.x1 - box.x0, h = box.y1 - box.y0;
  // This return also keeps body_rx and body_ry from being zero in the divisions below.
  if (w <= 0 || h <= 0) return;
  // The head is a circle at the top of the box, and the body is an ellipse filling the rest. For a
  // 40 x 100 box, head_r = min(12.8, 14) = 12.8, and the body is 40 wide and 74.4 high.
  const double head_r = std::min(w * 0.32, h * 0.14);
  const double head_cx = box.x0 + w / 2, head_cy = box.y0 + head_r;
  const double body_cx = head_cx, body_cy = box.y0 + 2 * head_r + (h - 2 * head_r) / 2;
  const double body_rx = w / 2, body_ry = (h - 2 * head_r) / 2;
  // The loops are clipped to the view, so boxes that reach past an edge are only partly drawn.
  for (int32_t y = std::max(box.y0, 0); y < std::min(box.y1, height); ++y) {
    for (int32_t x = std::max(box.x0, 0); x < std::min(box.x1, width); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const double bx = (px - body_cx) / body_rx, by = (py - body_cy) / body_ry;
      const double hx = px - head_cx, hy = py - head_cy;
      const bool body = bx * bx + by * by <= 1;
      const bool head = hx * hx + hy * hy <= head_r * head_r;
      if (!body && !head) continue;
      // Shaded from the left so the figure reads as round.
      const double shade = 0.7 + 0.3 * (1 - std::abs(body ? bx : hx / head_r));
      uint8_t* p = &(*pixels)[(static_cast<size_t>(y) * width + x) * 4];
      for (int c = 0; c < 3; ++c) {
        const double skin = c == 0 ? 120 : c == 1 ? 160 : 210;  // the head, in blue, green, red
        // Where the head and body overlap, the body colour is used.
        p[c] = static_cast<uint8_t>((head && !body ? skin : colour[c]) * shade);
      }
    }
  }
}

}  // namespace

orvoSampleVideo::orvoSampleVideo(const orvoSynthSequence& sequence, int32_t width, int32_t height)
    : width_(width), height_(height) {
  // Four bytes per pixel, the same layout Frame hands out.
  ground_.assign(static_cast<size_t>(width) * height * 4, 0);
  draw_ground(width, height, &ground_);
  for (const _orvoEvent& e : sequence.truth) {
    if (e.frame < 0) continue;
    // boxes_ grows to the last frame that has a truth box. Frames with no box in between stay
    // empty, and truth events with a negative frame are left out.
    if (static_cast<size_t>(e.frame) >= boxes_.size()) boxes_.resize(static_cast<size_t>(e.frame) + 1);
    boxes_[e.frame].push_back(e);
  }
  // Nearer objects (lower in the view) hide those behind them.
  for (auto& frame : boxes_) {
    // stable_sort keeps boxes with the same bottom edge in their truth order, so the drawing stays
    // deterministic.
    std::stable_sort(frame.begin(), frame.end(),
                     [](const _orvoEvent& a, const _orvoEvent& b) { return a.y1 < b.y1; });
  }
}

void orvoSampleVideo::Frame(int32_t frame, std::vector<uint8_t>* pixels) const {
  *pixels = ground_;
  // A frame outside the truth, including any past the last box, is the bare ground.
  if (frame < 0 || static_cast<size_t>(frame) >= boxes_.size()) return;
  for (const _orvoEvent& box : boxes_[frame]) draw_figure(box, width_, height_, pixels);
}

bool orvo_sample_video_write(const std::string& path, const orvoSynthSequence& sequence, int32_t width,
                             int32_t height, int32_t frames, uint32_t fourcc, uint32_t quality,
                             uint32_t key_frame_every, std::string* why) {
  // The chooser is declared before the file, so it is destroyed after the file that holds a
  // pointer to it.
  orvoAviFixedChooser chooser(fourcc, key_frame_every, quality);
  TAVIFile file;
  file.SetCompressionChooser(&chooser);
  const orvoSampleVideo video(sequence, width, height);
  std::vector<uint8_t> pixels;
  // Any AVFileError from setting the format, opening the file, writing a frame or closing ends
  // here as false with its message. One pixel buffer is reused for every frame.
  try {
    file.SetVideoFormat(width, height, 25, 1);
    file.Open(path, AVModeWrite, AVStreamVideo, true);
    for (int32_t frame = 0; frame < frames; ++frame) {
      video.Frame(frame, &pixels);
      file.PutFrame(pixels.data());
    }
    file.Close();
  } catch (const TAVFile::AVFileError& e) {
    if (why) *why = e.what();
    return false;
  }
  return true;
}
