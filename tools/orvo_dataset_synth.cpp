/*
 * Generates a synthetic tracking benchmark: objects drift, grow and respawn across a fixed view
 * frame by frame. For each sequence it writes one ground-truth file and one file per configured
 * tracker, in KITTI text or BDD100K JSON. Every random value comes from one generator seeded by
 * the dataset seed, so the order of the draws fixes the output, and adding, removing or reordering
 * a draw changes everything after it. Writer pairs each output file with its path so that open and
 * close failures can name it. Any such failure returns -1 at once.
 */
#include "tools/orvo_dataset_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "base/orvo_files.h"

namespace fs = std::filesystem;

namespace {

// One object type: the label written to files, its relative frequency for pick_kind, and its box
// size at full nearness.
struct Kind {
  const char* name;
  double weight;
  double width, height;  // typical size in pixels, near the camera
};

// KITTI's types as its files spell them; Person is the sitting person.
const Kind kKittiKinds[] = {{"Car", 0.42, 150, 90},    {"Van", 0.08, 170, 120},
                            {"Truck", 0.04, 200, 150}, {"Pedestrian", 0.26, 45, 110},
                            {"Person", 0.03, 50, 80},  {"Cyclist", 0.07, 50, 100},
                            {"Tram", 0.02, 260, 160},  {"Misc", 0.08, 60, 60}};
// In both tables the index of a kind is used by number: spawn marks kinds 0 and 3 as possible
// crowds, and the tracker loop remaps and confuses kinds by index, so reordering a table changes
// those rules.
const Kind kBddKinds[] = {
    {"pedestrian", 0.25, 45, 110}, {"rider", 0.05, 45, 100},    {"other person", 0.02, 45, 100},
    {"car", 0.38, 150, 100},       {"bus", 0.04, 260, 200},     {"truck", 0.08, 220, 170},
    {"train", 0.01, 320, 180},     {"trailer", 0.02, 200, 140}, {"other vehicle", 0.02, 160, 120},
    {"motorcycle", 0.05, 70, 80},  {"bicycle", 0.08, 60, 80}};

// x and y are the box centre, vx and vy the motion per frame, grow the relative size change per
// frame, and life the frames left before respawn.
struct Object {
  int32_t id = 0;
  int kind = 0;
  double x = 0, y = 0, w = 0, h = 0, vx = 0, vy = 0, grow = 0;
  int32_t life = 0;
  // truncation is recomputed each frame from clipping; occlusion is drawn once at spawn and kept.
  int32_t truncation = 0, occlusion = 0;
  bool crowd = false;
  // Starts at 1000000 + id and gains 1000000 at each identity switch for that tracker.
  std::vector<int32_t> tracker_ids;  // per tracker
};

struct Box {
  double x1, y1, x2, y2;
};

class Writer {
 public:
  // Creates missing parent folders first, ignoring errors there so that fopen reports the failure;
  // path_ is kept even on failure so close can name it.
  bool open(const fs::path& path, std::string* why) {
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    file_.reset(std::fopen(path.string().c_str(), "w"));
    if (!file_ && why) *why = orvo_file_message(path.string(), "cannot be written");
    path_ = path.string();
    return file_ != nullptr;
  }
  FILE* get() const { return file_.get(); }
  bool close(std::string* why) {
    // Fails if the file never opened, a write error is pending or fclose fails; release hands the
    // handle to fclose so the pointer no longer holds it.
    const bool ok = file_ && std::ferror(file_.get()) == 0 && std::fclose(file_.release()) == 0;
    if (!ok && why) *why = orvo_file_message(path_, "could not be written");
    return ok;
  }

 private:
  orvoFilePtr file_;
  std::string path_;
};

}  // namespace

// Returns the number of ground-truth object boxes written across all sequences, not counting
// DontCare regions, or -1 with *why set by the first file that failed.
int64_t orvo_synth_dataset(const orvoSynthDataset& d, const std::string& folder, std::string* why) {
  const bool kitti = d.kitti;
  const double width = kitti ? 1242 : 1280, height = kitti ? 375 : 720;
  const Kind* kinds = kitti ? kKittiKinds : kBddKinds;
  // Counts come from the chosen table, so the indices pick_kind returns stay in range.
  const int kind_count =
      kitti ? static_cast<int>(std::size(kKittiKinds)) : static_cast<int>(std::size(kBddKinds));
  std::vector<double> weights;
  for (int k = 0; k < kind_count; ++k) weights.push_back(kinds[k].weight);
  std::mt19937_64 random(d.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto chance = [&](double p) { return unit(random) < p; };
  std::discrete_distribution<int> pick_kind(weights.begin(), weights.end());
  // Occlusion levels 0 to 3, weighted 55, 25, 12 and 8 percent.
  std::discrete_distribution<int32_t> pick_occlusion({0.55, 0.25, 0.12, 0.08});
  int64_t gt_boxes = 0;
  // IDs keep rising across sequences, so no two sequences share a ground-truth ID.
  int32_t next_id = 1;

  const fs::path root(folder);
  Writer seqmap;
  // KITTI's sequence map is one file for all sequences and stays open for the whole run.
  if (kitti && !seqmap.open(root / "gt" / "evaluate_tracking.seqmap.training", why)) return -1;

  for (int32_t s = 0; s < d.sequences; ++s) {
    char name[64];
    if (kitti) {
      std::snprintf(name, sizeof name, "%04d", s);
      // For sequence 0 with 100 frames this writes "0000 empty 000000 000100".
      std::fprintf(seqmap.get(), "%s empty 000000 %06d\n", name, d.frames);
    } else {
      // BDD video names come from two 32-bit draws printed as hex; these draws advance the
      // generator before any object of the sequence is made.
      std::snprintf(name, sizeof name, "%08llx-%08llx",
                    static_cast<unsigned long long>(random() & 0xffffffffu),
                    static_cast<unsigned long long>(random() & 0xffffffffu));
    }
    const std::string extension = kitti ? ".txt" : ".json";
    Writer gt;
    if (!gt.open(kitti ? root / "gt" / "label_02" / (name + extension) : root / "gt" / (name + extension),
                 why)) {
      return -1;
    }
    std::vector<Writer> trackers(d.trackers.size());
    for (size_t k = 0; k < d.trackers.size(); ++k) {
      if (!trackers[k].open(root / "trackers" / d.trackers[k].name / "data" / (name + extension), why))
        return -1;
      // Each BDD file is a JSON array of frame records; the closing bracket is written after the
      // last frame.
      if (!kitti) std::fputs("[\n", trackers[k].get());
    }
    if (!kitti) std::fputs("[\n", gt.get());

    auto spawn = [&](bool anywhere) {
      Object o;
      o.id = next_id++;
      o.kind = pick_kind(random);
      // near scales the type's size to 35–100 percent; for example, a KITTI Car of 150 x 90 at
      // near 0.5 becomes 75 x 45.
      const double near = 0.35 + 0.65 * unit(random);
      o.w = kinds[o.kind].width * near;
      o.h = kinds[o.kind].height * near;
      // Most objects come into view from within it (from behind others), some at its edges.
      o.x = anywhere || chance(0.6) ? o.w / 2 + unit(random) * (width - o.w)
                                    : (chance(0.5) ? -o.w / 2 : width + o.w / 2);
      // The centre lies between 45 and 80 percent of the height, minus half the box height.
      o.y = height * (0.45 + 0.35 * unit(random)) - o.h / 2;
      // Speed is 0.5–4.5 px per frame, always toward the vertical middle line, so objects born at
      // an edge move into view.
      o.vx = (o.x < width / 2 ? 1 : -1) * (0.5 + 4 * unit(random));
      o.vy = 0.3 * (unit(random) - 0.5);
      o.grow = 0.004 * (unit(random) - 0.5);
      // Life runs from 10 to frames + 9; with 100 frames that is 10 to 109.
      o.life = 10 + static_cast<int32_t>(unit(random) * d.frames);
      o.occlusion = pick_occlusion(random);
      o.crowd = !kitti && (o.kind == 0 || o.kind == 3) && chance(0.04);
      o.tracker_ids.assign(d.trackers.size(), 0);
      // A tracker's IDs: a million per identity switch above the object's ID;
      // false boxes take IDs from 500,000 up.
      for (size_t k = 0; k < d.trackers.size(); ++k) o.tracker_ids[k] = 1000000 + o.id;
      return o;
    };
    std::vector<Object> objects;
    // Initial objects are placed anywhere in view; d.objects stays the number alive at once,
    // because each object that ends is replaced in place.
    for (int32_t k = 0; k < d.objects; ++k) objects.push_back(spawn(true));
    // Ignore regions that stand still (KITTI's DontCare).
    std::vector<Box> dont_care;
    if (kitti) {
      for (int k = 0; k < 2; ++k) {
        const double x = unit(random) * (width - 200), y = height * 0.3 * unit(random);
        // Two fixed regions per sequence, with left edges below width - 200, tops within the upper
        // 30 percent, and sizes of 80–200 by 40–100 px; the same boxes are written in every frame.
        dont_care.push_back({x, y, x + 80 + 120 * unit(random), y + 40 + 60 * unit(random)});
      }
    }
    // Kept per sequence and shared by all trackers; it is pre-incremented, so the first false ID
    // is 500001.
    int32_t false_id = 500000;

    for (int32_t t = 0; t < d.frames; ++t) {
      std::vector<std::string> gt_lines;
      std::vector<std::vector<std::string>> tracker_lines(d.trackers.size());
      char line[512];
      auto label = [&](int32_t id, const char* category, const Box& b, bool crowd, double score,
                       bool tracker) {
        // KITTI lines are built inline, so only the BDD branches use this result.
        if (kitti) return std::string();
        if (tracker) {
          std::snprintf(
              line, sizeof line,
              "{\"id\":\"%d\",\"category\":\"%s\",\"score\":%.4f,\"box2d\":{\"x1\":%.3f,\"y1\":%.3f,"
              "\"x2\":%.3f,\"y2\":%.3f}}",
              id, category, score, b.x1, b.y1, b.x2, b.y2);
        } else {
          // Ground-truth labels always say not occluded and not truncated; only Crowd varies.
          std::snprintf(line, sizeof line,
                        "{\"id\":\"%d\",\"category\":\"%s\",\"attributes\":{\"Crowd\":%s,\"Occluded\":false,"
                        "\"Truncated\":false},\"box2d\":{\"x1\":%.3f,\"y1\":%.3f,\"x2\":%.3f,\"y2\":%.3f}}",
                        id, category, crowd ? "true" : "false", b.x1, b.y1, b.x2, b.y2);
        }
        return std::string(line);
      };
      for (Object& o : objects) {
        o.x += o.vx;
        o.y += o.vy;
        o.w *= 1 + o.grow;
        o.h *= 1 + o.grow;
        --o.life;
        // The replacement happens after the move and brings a new ID. A reborn edge object is not
        // moved this frame, so its clipped box is zero wide (x from -w to 0 clips to 0..0) and is
        // skipped until it enters.
        if (o.life <= 0 || o.x + o.w / 2 < 0 || o.x - o.w / 2 > width) o = spawn(false);
        Box b{std::max(0.0, o.x - o.w / 2), std::max(0.0, o.y - o.h / 2), std::min(width - 1, o.x + o.w / 2),
              std::min(height - 1, o.y + o.h / 2)};
        // Slivers under 2 px are neither counted nor reported by any tracker.
        if (b.x2 - b.x1 < 2 || b.y2 - b.y1 < 2) continue;
        // 1 whenever clipping touched the left or right border.
        o.truncation = (b.x1 <= 0 || b.x2 >= width - 1) ? 1 : 0;
        ++gt_boxes;
        if (kitti) {
          // KITTI fields: frame, ID, type, truncation, occlusion, an alpha drawn in [-1.5, 1.5],
          // the box, and a fixed 3D size, location and rotation.
          std::snprintf(line, sizeof line,
                        "%d %d %s %d %d %.2f %.6f %.6f %.6f %.6f 1.50 1.60 3.90 -2.10 1.65 12.30 -1.50", t,
                        o.id, kinds[o.kind].name, o.truncation, o.occlusion, -1.5 + 3 * unit(random), b.x1,
                        b.y1, b.x2, b.y2);
          gt_lines.emplace_back(line);
        } else {
          gt_lines.push_back(label(o.id, kinds[o.kind].name, b, o.crowd, 1.0, false));
        }
        // What each tracker reports of the object.
        for (size_t k = 0; k < d.trackers.size(); ++k) {
          const orvoSynthTracker& tr = d.trackers[k];
          int kind = o.kind;
          // Remapping happens before any random draw for this tracker, so skipped kinds use up no
          // draws.
          if (kitti) {
            if (kind == 1 || kind == 2) kind = 0;  // vans and trucks as cars
            if (kind == 4) kind = 3;               // sitting persons as pedestrians
            if (kind == 6 || kind == 7) continue;  // trams and misc not reported
          } else {
            // Crowd regions get no tracker boxes.
            if (o.crowd) continue;
            if (kind == 2) kind = 0;  // other person as pedestrian
            if (kind == 7) kind = 5;  // trailer as truck
            if (kind == 8) kind = 3;  // other vehicle as car
          }
          // A miss skips the switch and confusion draws, so identity switches happen only on
          // frames where the box is reported.
          if (chance(tr.miss)) continue;
          // For example, object 7 after two switches reports ID 3000007; the change holds for
          // later frames.
          if (chance(tr.switches)) o.tracker_ids[k] += 1000000;
          if (chance(tr.confusion)) {
            static constexpr int kKittiReported[] = {0, 3, 5};
            static constexpr int kBddReported[] = {0, 1, 3, 4, 5, 6, 9, 10};
            // Picked by a raw draw modulo the table size, from the kinds a tracker reports: KITTI
            // Car, Pedestrian and Cyclist; the BDD indices listed.
            kind = kitti ? kKittiReported[random() % 3] : kBddReported[random() % 8];
          }
          // Each corner moves by a standard normal draw scaled by noise times the box size; with
          // noise 0.03, a 100 px wide box gets x jitter with a deviation of 3 px.
          const double nx = tr.noise * (b.x2 - b.x1), ny = tr.noise * (b.y2 - b.y1);
          std::normal_distribution<double> jitter(0.0, 1.0);
          const Box r{b.x1 + nx * jitter(random), b.y1 + ny * jitter(random), b.x2 + nx * jitter(random),
                      b.y2 + ny * jitter(random)};
          // Jitter that flips the box drops it.
          if (r.x2 <= r.x1 || r.y2 <= r.y1) continue;
          const double score = 0.5 + 0.5 * unit(random);
          if (kitti) {
            // KITTI tracker line: truncation and occlusion -1, alpha -10, the 3D fields unset, and
            // the score last.
            std::snprintf(line, sizeof line,
                          "%d %d %s -1 -1 -10 %.3f %.3f %.3f %.3f -1 -1 -1 -1000 -1000 -1000 -10 %.4f", t,
                          o.tracker_ids[k], kinds[kind].name, r.x1, r.y1, r.x2, r.y2, score);
            tracker_lines[k].emplace_back(line);
          } else {
            tracker_lines[k].push_back(label(o.tracker_ids[k], kinds[kind].name, r, false, score, true));
          }
        }
      }
      for (const Box& b : dont_care) {
        // DontCare lines use ID -1 and are not counted in gt_boxes.
        std::snprintf(line, sizeof line,
                      "%d -1 DontCare -1 -1 -10 %.6f %.6f %.6f %.6f -1 -1 -1 -1000 -1000 -1000 -10", t, b.x1,
                      b.y1, b.x2, b.y2);
        gt_lines.emplace_back(line);
      }
      // False boxes, each under an ID of its own.
      for (size_t k = 0; k < d.trackers.size(); ++k) {
        // Poisson with mean false_boxes; with 1.5, each tracker gets on average 1.5 false boxes
        // per frame.
        std::poisson_distribution<int> count(d.trackers[k].false_boxes);
        for (int n = count(random); n > 0; --n) {
          // Sides of 20–140 px, placed wholly inside the view.
          const double w = 20 + 120 * unit(random), h = 20 + 120 * unit(random);
          const double x = unit(random) * (width - w), y = unit(random) * (height - h);
          // KITTI uses Car 60 percent of the time, else Pedestrian; BDD picks car or pedestrian by
          // the parity of a raw draw.
          const int kind = kitti ? (chance(0.6) ? 0 : 3) : static_cast<int>(random() % 2 == 0 ? 3 : 0);
          const Box r{x, y, x + w, y + h};
          if (kitti) {
            std::snprintf(line, sizeof line,
                          "%d %d %s -1 -1 -10 %.3f %.3f %.3f %.3f -1 -1 -1 -1000 -1000 -1000 -10 %.4f", t,
                          ++false_id, kinds[kind].name, r.x1, r.y1, r.x2, r.y2, 0.3 + 0.4 * unit(random));
            tracker_lines[k].emplace_back(line);
          } else {
            tracker_lines[k].push_back(label(++false_id, kinds[kind].name, r, false, 0.3, true));
          }
        }
      }
      auto write_frame = [&](FILE* out, const std::vector<std::string>& lines) {
        if (kitti) {
          for (const std::string& l : lines) std::fprintf(out, "%s\n", l.c_str());
          return;
        }
        // Frame t counts from 0 but is named t + 1, padded to seven digits; frame 0 of video
        // "ab-cd" is "ab-cd-0000001.jpg".
        std::fprintf(out, "{\"name\":\"%s-%07d.jpg\",\"videoName\":\"%s\",\"index\":%d,\"labels\":[", name,
                     t + 1, name, t);
        for (size_t k = 0; k < lines.size(); ++k) std::fprintf(out, "%s%s", k ? "," : "", lines[k].c_str());
        // A comma follows every frame record but the last, so the array stays valid JSON.
        std::fprintf(out, "]}%s\n", t + 1 < d.frames ? "," : "");
      };
      // A frame without boxes still gets a record in BDD but no lines in KITTI.
      write_frame(gt.get(), gt_lines);
      for (size_t k = 0; k < d.trackers.size(); ++k) write_frame(trackers[k].get(), tracker_lines[k]);
    }
    if (!kitti) std::fputs("]\n", gt.get());
    // A failure returns at once, leaving the files already written in place.
    if (!gt.close(why)) return -1;
    for (Writer& w : trackers) {
      if (!kitti) std::fputs("]\n", w.get());
      if (!w.close(why)) return -1;
    }
  }
  // The sequence map closes only after all sequences, since each one added a line.
  if (kitti && !seqmap.close(why)) return -1;
  return gt_boxes;
}
