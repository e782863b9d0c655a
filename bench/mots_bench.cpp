// The MOTS20-size case: a synthetic MOTS Challenge benchmark of 4 sequences
// (600, 837, 525 and 900 frames: 2,862), about 9 walking pedestrians a frame
// (some 26,000 GT masks) at 1920 x 1080 with a crowd as ignore region, and a
// tracker that jitters, misses, switches and adds ghosts; made once, then
// evaluated by `orvo-console batch --dataset mots` with one and two jobs
// (wall and processor time, peak memory), and the mask reader alone.
//   mots-bench ORVO_CONSOLE FOLDER
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>

#include "bench_process.h"
#include "events/orvo_event_dataset.h"
#include "masks/orvo_rle.h"

namespace fs = std::filesystem;

namespace {

// The image size of every mask. Masks are laid out column by column: pixel (x, y) has index x *
// kHeight + y, which visible_masks relies on when it writes runs.
constexpr uint32_t kWidth = 1920, kHeight = 1080;
constexpr int kLengths[] = {600, 837, 525, 900};
constexpr int kSlots = 9;             // pedestrians at a time
// Rows above this are the crowd band. column_of clips every silhouette to start at or below it, so
// no walker's pixels fall in the band.
constexpr uint32_t kCrowdBottom = 90;  // the crowd's band at the top: nobody walks there

// Wall time on the steady clock, so a change of the system clock does not disturb it.
double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// An upright ellipse: a pedestrian's silhouette.
struct Shape {
  int id;
  double cx, cy, a, b;  // centre, half width, half height
};

struct Segment {
  uint32_t y1, y2;
};

// The rows an ellipse covers in column x, within the image below the crowd.
bool column_of(const Shape& s, uint32_t x, Segment* out) {
  // The offset of pixel centre x + 0.5 from the centre, in half widths. The ellipse covers the
  // column only while |dx| < 1, with half height b * sqrt(1 - dx²). For example, cx = 100, a = 10,
  // x = 105 gives dx = 0.55 and h ≈ 0.835 b.
  const double dx = (x + 0.5 - s.cx) / s.a;
  if (dx <= -1.0 || dx >= 1.0) return false;
  const double h = s.b * std::sqrt(1.0 - dx * dx);
  // The covered rows are clipped to [kCrowdBottom, kHeight]. Truncation then gives the integer
  // rows y1 (inclusive) and y2 (exclusive); less than one row counts as not covered.
  const double top = std::max(s.cy - h, double{kCrowdBottom}), bottom = std::min(s.cy + h, double{kHeight});
  if (bottom - top < 1.0) return false;
  out->y1 = static_cast<uint32_t>(top);
  out->y2 = static_cast<uint32_t>(bottom);
  return out->y2 > out->y1;
}

// The visible masks of a frame's shapes, nearer ones (lower bottom edge)
// hiding farther ones, so that no two share a pixel.
std::vector<orvoRle> visible_masks(std::vector<Shape>& shapes) {
  // Sorting by bottom edge, largest first, puts nearer shapes first, so each shape only loses
  // pixels to shapes already written. The caller's vector is reordered in place, so after the call
  // shapes[k] matches masks[k].
  std::sort(shapes.begin(), shapes.end(),
            [](const Shape& p, const Shape& q) { return p.cy + p.b > q.cy + q.b; });
  std::vector<orvoRle> masks(shapes.size());
  // Per column, the full segments of every shape already processed in this call.
  std::vector<std::vector<Segment>> taken(kWidth);  // per column, what nearer shapes cover
  std::vector<Segment> visible, next;
  for (size_t k = 0; k < shapes.size(); ++k) {
    const Shape& s = shapes[k];
    std::vector<uint32_t>& counts = masks[k].counts;
    masks[k].height = kHeight;
    masks[k].width = kWidth;
    // Counts alternate a run of zeros and a run of ones. Each zero run is the distance from `at`
    // to the next visible segment. For example, a first segment at column 2, row 100 starts at 2 *
    // 1080 + 100 = 2260, so 2260 zeros are pushed before its length.
    uint64_t at = 0;  // index after the last run written
    const auto x1 = static_cast<uint32_t>(std::clamp(s.cx - s.a, 0.0, double{kWidth}));
    // The + 1.0 takes in the column where the right edge lands after truncation.
    const auto x2 = static_cast<uint32_t>(std::clamp(s.cx + s.a + 1.0, 0.0, double{kWidth}));
    for (uint32_t x = x1; x < x2; ++x) {
      Segment own;
      if (!column_of(s, x, &own)) continue;
      visible.assign(1, own);
      // Each nearer segment is cut out of the visible pieces. A piece it overlaps leaves at most
      // the part above it and the part below it.
      for (const Segment& t : taken[x]) {
        next.clear();
        for (const Segment& v : visible) {
          if (t.y2 <= v.y1 || t.y1 >= v.y2) {
            next.push_back(v);
            continue;
          }
          if (v.y1 < t.y1) next.push_back({v.y1, t.y1});
          if (t.y2 < v.y2) next.push_back({t.y2, v.y2});
        }
        visible.swap(next);
      }
      // Runs must rise within a column so that start - at is never negative. Columns are visited
      // in rising x, which keeps the order across columns too.
      std::sort(visible.begin(), visible.end(), [](const Segment& p, const Segment& q) { return p.y1 < q.y1; });
      for (const Segment& v : visible) {
        const uint64_t start = uint64_t{x} * kHeight + v.y1;
        counts.push_back(static_cast<uint32_t>(start - at));
        counts.push_back(v.y2 - v.y1);
        at = start + (v.y2 - v.y1);
      }
      // The whole own segment is recorded, not just its visible part, so farther shapes are hidden
      // wherever this shape reaches.
      taken[x].push_back(own);
    }
    // The closing zero run brings the total of counts to kWidth * kHeight.
    counts.push_back(static_cast<uint32_t>(uint64_t{kWidth} * kHeight - at));
  }
  return masks;
}

struct Writer {
  std::FILE* file = nullptr;
  size_t rows = 0;
  // Writes one line per mask: frame, ID, class, height, width and the RLE string, and counts the
  // rows written.
  void mask(int frame, int id, int cls, const orvoRle& rle) {
    std::fprintf(file, "%d %d %d %u %u %s\n", frame, id, cls, kHeight, kWidth, orvo_rle_to_string(rle).c_str());
    ++rows;
  }
};

// A pedestrian walking across the image.
struct Walker {
  int id = 0;
  double x = 0, y = 0, vx = 0, a = 0, b = 0;
  // Separate from id, so the tracker can change ID while the object keeps its GT ID.
  int tracker_id = 0;
};

bool make_benchmark(const fs::path& folder, size_t* gt_rows, size_t* tracker_rows, std::string* why) {
  // A fixed seed, so every run of this generator makes the same sequences.
  std::mt19937 random(2862);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The layout that main later passes to the batch as --gt-folder and --trackers-folder: split
  // MOTS-train, tracker named "tracker".
  const fs::path gt_root = folder / "gt/mot_challenge";
  const fs::path tracker_root = folder / "trackers/mot_challenge/MOTS-train/tracker/data";
  fs::create_directories(gt_root / "seqmaps");
  fs::create_directories(tracker_root);
  std::FILE* seqmap = std::fopen((gt_root / "seqmaps/MOTS-train.txt").c_str(), "w");
  if (!seqmap) {
    *why = "cannot write the seqmap";
    return false;
  }
  std::fprintf(seqmap, "name\n");
  // IDs continue across sequences, so no two sequences share a GT or tracker ID.
  int next_id = 1, next_tracker_id = 1;
  for (size_t s = 0; s < std::size(kLengths); ++s) {
    const std::string name = "MOTS20-SYN-0" + std::to_string(s + 1);
    std::fprintf(seqmap, "%s\n", name.c_str());
    const fs::path seq = gt_root / "MOTS-train" / name;
    fs::create_directories(seq / "gt");
    std::FILE* ini = std::fopen((seq / "seqinfo.ini").c_str(), "w");
    Writer gt{std::fopen((seq / "gt/gt.txt").c_str(), "w")}, tracker{std::fopen((tracker_root / (name + ".txt")).c_str(), "w")};
    if (!ini || !gt.file || !tracker.file) {
      *why = "cannot write the files of " + name;
      return false;
    }
    std::fprintf(ini, "[Sequence]\nname=%s\nimDir=img1\nframeRate=30\nseqLength=%d\nimWidth=%u\nimHeight=%u\n",
                 name.c_str(), kLengths[s], kWidth, kHeight);
    std::fclose(ini);
    // Each spawn takes fresh GT and tracker IDs. The half height b is 60 to 140 and a is 0.28 to
    // 0.38 of b. y keeps the ellipse between the band and the bottom; for b = 100 it lies between
    // 190 and 980. The speed is 1.5 to 6 pixels a frame. A respawn starts just off the edge it
    // walks in from.
    auto spawn = [&](Walker& w, bool anywhere) {
      w.id = next_id++;
      w.tracker_id = next_tracker_id++;
      w.b = 60 + 80 * unit(random);
      w.a = w.b * (0.28 + 0.1 * unit(random));
      w.y = kCrowdBottom + w.b + (kHeight - kCrowdBottom - 2 * w.b) * unit(random);
      const bool rightwards = unit(random) < 0.5;
      w.vx = (rightwards ? 1 : -1) * (1.5 + 4.5 * unit(random));
      w.x = anywhere ? kWidth * unit(random) : (rightwards ? -w.a : kWidth + w.a);
    };
    std::vector<Walker> walkers(kSlots);
    for (Walker& w : walkers) spawn(w, true);
    const orvoRleBox crowd_box{0, 0, 420, kCrowdBottom};
    // The crowd's pixels in row-major order, turned into the same RLE that is written on every GT
    // frame.
    std::vector<uint8_t> crowd_pixels(size_t{kWidth} * kHeight, 0);
    for (uint32_t y = crowd_box.y1; y < crowd_box.y2; ++y)
      for (uint32_t x = crowd_box.x1; x < crowd_box.x2; ++x) crowd_pixels[size_t{y} * kWidth + x] = 1;
    const orvoRle crowd = orvo_rle_from_pixels(crowd_pixels.data(), kHeight, kWidth);
    for (int frame = 1; frame <= kLengths[s]; ++frame) {
      std::vector<Shape> truth, output;
      for (Walker& w : walkers) {
        w.x += w.vx;
        // Once a walker is fully off screen by more than a pixel, it is replaced by a new one with
        // new IDs.
        if (w.x < -w.a - 1 || w.x > kWidth + w.a + 1) spawn(w, false);
        truth.push_back({w.id, w.x, w.y, w.a, w.b});
        // The tracker: jitter, misses, and now and then a new ID.
        if (unit(random) < 0.0025) w.tracker_id = next_tracker_id++;
        if (unit(random) < 0.06) continue;
        const double scale = 0.92 + 0.12 * unit(random);
        output.push_back({w.tracker_id, w.x + 6 * (unit(random) - 0.5), w.y + 6 * (unit(random) - 0.5),
                          w.a * scale, w.b * scale});
      }
      // Ghosts: one a few frames, now and then in the crowd.
      if (unit(random) < 0.3) {
        const double b = 40 + 60 * unit(random);
        output.push_back({next_tracker_id++, kWidth * unit(random), kCrowdBottom + b + 600 * unit(random),
                          b * 0.35, b});
      }
      // truth is reordered by the call, so truth[k] still names the owner of gt_masks[k].
      std::vector<orvoRle> gt_masks = visible_masks(truth);
      // ID 10000 with class 10 marks the crowd region on every GT frame; gt.rows counts this line
      // too.
      std::fprintf(gt.file, "%d 10000 10 %u %u %s\n", frame, kHeight, kWidth, orvo_rle_to_string(crowd).c_str());
      ++gt.rows;
      for (size_t k = 0; k < truth.size(); ++k) {
        // GT masks hidden down to fewer than 12 pixels are left out, while tracker masks are kept
        // at any nonzero area. GT IDs are offset by 2000 and written with class 2.
        if (orvo_rle_area(gt_masks[k]) >= 12) gt.mask(frame, 2000 + truth[k].id, 2, gt_masks[k]);
      }
      std::vector<orvoRle> tracker_masks = visible_masks(output);
      for (size_t k = 0; k < output.size(); ++k) {
        if (orvo_rle_area(tracker_masks[k]) > 0) tracker.mask(frame, output[k].id, 2, tracker_masks[k]);
      }
      if (frame % 25 == 0) {
        // A ghost inside the crowd, which preprocessing removes.
        std::vector<uint8_t> ghost(crowd_pixels.size(), 0);
        for (uint32_t y = 20; y < 70; ++y)
          for (uint32_t x = 100; x < 130; ++x) ghost[size_t{y} * kWidth + x] = 1;
        tracker.mask(frame, next_tracker_id++, 2, orvo_rle_from_pixels(ghost.data(), kHeight, kWidth));
      }
    }
    *gt_rows += gt.rows;
    *tracker_rows += tracker.rows;
    std::fclose(gt.file);
    std::fclose(tracker.file);
  }
  std::fclose(seqmap);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: mots-bench ORVO_CONSOLE FOLDER\n");
    return 2;
  }
  const std::string console = argv[1];
  // The marker file is created only after a full generation. A folder without it, for example from
  // an interrupted run, is removed and made again; a complete one is reused.
  const fs::path folder = fs::path(argv[2]) / "mots20-size";
  const fs::path done = folder / "complete";
  if (!fs::exists(done)) {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    size_t gt_rows = 0, tracker_rows = 0;
    std::string why;
    const auto start = std::chrono::steady_clock::now();
    if (!make_benchmark(folder, &gt_rows, &tracker_rows, &why)) {
      std::fprintf(stderr, "mots-bench: %s\n", why.c_str());
      return 1;
    }
    std::FILE* mark = std::fopen(done.c_str(), "w");
    if (mark) std::fclose(mark);
    std::printf("generated the MOTS20-size benchmark in %.1f s\n", seconds_since(start));
  }

  // The mask reader alone, one thread.
  uintmax_t bytes = 0;
  size_t gt_masks = 0, tracker_masks = 0;
  int frames = 0;
  // 600 + 837 + 525 + 900 = 2,862 frames.
  for (int length : kLengths) frames += length;
  const auto read_start = std::chrono::steady_clock::now();
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Every sequence's text file is read: GT and tracker. seqinfo.ini has another extension, and
    // the seqmap folder is skipped.
    if (entry.path().extension() != ".txt" || entry.path().parent_path().filename() == "seqmaps") continue;
    orvoDatasetFile file;
    std::string why;
    if (!orvo_mots_read(entry.path().string(), &file, nullptr, &why)) {
      std::fprintf(stderr, "mots-bench: %s\n", why.c_str());
      return 1;
    }
    bytes += entry.file_size();
    // In GT files only class-2 boxes are counted, so the crowd lines are left out. In tracker
    // files every box counts.
    const bool gt = entry.path().filename() == "gt.txt";
    for (const orvoDatasetBox& box : file.boxes) {
      if (gt && box.type == 2) ++gt_masks;
      if (!gt) ++tracker_masks;
    }
  }
  const double read_seconds = seconds_since(read_start);
  std::printf("MOTS20-size: %zu sequences, %d frames at %u x %u, %zu GT and %zu tracker masks, %.0f MB\n",
              std::size(kLengths), frames, kWidth, kHeight, gt_masks, tracker_masks,
              static_cast<double>(bytes) / 1e6);
  std::printf("  mask reader alone, 1 thread: %.2f s (%.0f MB/s)\n", read_seconds,
              static_cast<double>(bytes) / 1e6 / read_seconds);

  // The same benchmark is evaluated with one job and with two. Each run writes to an output folder
  // of its own, and its wall time, processor time and peak memory are reported as
  // bench_run_program fills them.
  for (const char* jobs : {"1", "2"}) {
    BenchProcess run;
    if (!bench_run_program({console, "batch", "--dataset", "mots", "--gt-folder", (folder / "gt/mot_challenge").string(),
                            "--trackers-folder", (folder / "trackers/mot_challenge").string(), "--output-folder",
                            (folder / ("results-" + std::string(jobs))).string(), "-j", jobs},
                           {}, &run)) {
      std::fprintf(stderr, "mots-bench: orvo-console batch failed\n");
      return 1;
    }
    std::printf("  orvo-console batch --dataset mots (HOTA, CLEAR, Identity, Count), -j %s: %.2f s wall, "
                "%.2f s processor, peak memory %.0f MiB\n",
                jobs, run.wall, run.processor, run.peak_mib);
  }
  return 0;
}
