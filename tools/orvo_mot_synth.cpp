/*
 * Writes a MOT-style pair of CSV files, ground truth and tracker output, for a 1920 x 1080 view
 * from one seeded generator. A fixed number of tracks move and bounce. When a track's
 * exponentially distributed life ends, it respawns with fresh IDs. The tracker file repeats the
 * tracks with noise, misses, fragmented IDs and optional ID exchanges, plus short-lived static
 * false tracks.
 */
#include "tools/orvo_mot_synth.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

#include "base/orvo_files.h"

namespace {

// gt_id and tracker_id come from separate counters, so they drift apart once fragments and false
// tracks take tracker IDs.
struct Track {
  int32_t gt_id = 0, tracker_id = 0, life = 0;
  double x = 0, y = 0, w = 0, h = 0, vx = 0, vy = 0;
};

}  // namespace

bool orvo_mot_synth_write(const orvoMotSynth& synth, const std::string& gt_path,
                          const std::string& tracker_path) {
  constexpr double kWidth = 1920, kHeight = 1080;
  std::mt19937_64 random(synth.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::normal_distribution<double> noise(0.0, 2.0);
  orvoFilePtr gt(std::fopen(gt_path.c_str(), "w")), tracker(std::fopen(tracker_path.c_str(), "w"));
  if (!gt || !tracker) return false;
  int32_t next_gt = 1, next_tracker = 1;
  // Width 30–120 px, height 2–3 times the width, placed inside the view; speed up to 2 px per
  // frame in x and 1 in y.
  auto start_track = [&](Track& t, double mean_life) {
    t.w = 30 + 90 * unit(random);
    t.h = t.w * (2.0 + unit(random));
    t.x = unit(random) * (kWidth - t.w);
    t.y = unit(random) * (kHeight - t.h);
    t.vx = 4 * unit(random) - 2;
    t.vy = 2 * unit(random) - 1;
    // Exponential life with mean mean_life, plus one frame; mean 50 and a draw of 0.5 give 1 + 34
    // = 35 frames.
    t.life = 1 + static_cast<int32_t>(-mean_life * std::log(1.0 - unit(random)));
  };
  std::vector<Track> objects(synth.objects), false_tracks;
  for (Track& t : objects) {
    start_track(t, synth.track_length);
    t.gt_id = next_gt++;
    t.tracker_id = next_tracker++;
  }
  // Frames are numbered from 1, as MOT files expect.
  for (int32_t frame = 1; frame <= synth.frames; ++frame) {
    // Drawn only when asked for, so that sequences without exchanges stay
    // the same for a seed.
    if (synth.switch_rate > 0.0 && objects.size() > 1 && unit(random) < synth.switch_rate) {
      // The two picks may coincide, and then nothing is swapped that frame.
      const size_t a = static_cast<size_t>(unit(random) * static_cast<double>(objects.size()));
      const size_t b = static_cast<size_t>(unit(random) * static_cast<double>(objects.size()));
      if (a != b && a < objects.size() && b < objects.size()) {
        std::swap(objects[a].tracker_id, objects[b].tracker_id);
      }
    }
    for (Track& t : objects) {
      // The track respawns before it moves and takes fresh ground-truth and tracker IDs.
      if (--t.life < 0) {
        start_track(t, synth.track_length);
        t.gt_id = next_gt++;
        t.tracker_id = next_tracker++;
      }
      // Objects turn back at the borders of the view.
      if (t.x + t.vx < 0.0 || t.x + t.vx > kWidth - t.w) t.vx = -t.vx;
      if (t.y + t.vy < 0.0 || t.y + t.vy > kHeight - t.h) t.vy = -t.vy;
      t.x += t.vx;
      t.y += t.vy;
      // Mostly pedestrians; some distractors and zero-marked boxes.
      const double kind = unit(random);
      // Columns: frame, ID, box, mark (0 for 2 percent), class (7 for 3 percent, else 1), and a
      // visibility drawn uniformly in [0, 1).
      std::fprintf(gt.get(), "%d,%d,%.2f,%.2f,%.2f,%.2f,%d,%d,%.2f\n", frame, t.gt_id, t.x, t.y, t.w, t.h,
                   kind < 0.02 ? 0 : 1, kind > 0.97 ? 7 : 1, unit(random));
      // Chance 1/fragment_length per frame of a new tracker ID; 100 gives on average 100 frames
      // per ID.
      if (unit(random) < 1.0 / synth.fragment_length) t.tracker_id = next_tracker++;
      if (unit(random) < 0.05) continue;  // missed
      // Each of the four box values gets independent noise with a deviation of 2 px; the
      // confidence is uniform and the last three columns are -1.
      std::fprintf(tracker.get(), "%d,%d,%.3f,%.3f,%.3f,%.3f,%.3f,-1,-1,-1\n", frame, t.tracker_id,
                   t.x + noise(random), t.y + noise(random), t.w + noise(random), t.h + noise(random),
                   unit(random));
    }
    // At most one false track begins per frame.
    if (unit(random) < synth.false_per_frame) {
      Track t;
      start_track(t, 12.0);
      t.tracker_id = next_tracker++;
      false_tracks.push_back(t);
    }
    for (size_t k = 0; k < false_tracks.size();) {
      Track& t = false_tracks[k];
      if (--t.life < 0) {
        // Removal swaps in the last track, so k does not advance and the moved track is checked
        // next; the order of false tracks changes.
        false_tracks[k] = false_tracks.back();
        false_tracks.pop_back();
        continue;
      }
      // False tracks never move and repeat the same box with a fresh score.
      std::fprintf(tracker.get(), "%d,%d,%.3f,%.3f,%.3f,%.3f,%.3f,-1,-1,-1\n", frame, t.tracker_id, t.x, t.y,
                   t.w, t.h, unit(random));
      ++k;
    }
  }
  // Success needs both flushes to succeed and neither file to have its error flag set.
  return std::fflush(gt.get()) == 0 && std::fflush(tracker.get()) == 0 && std::ferror(gt.get()) == 0 &&
         std::ferror(tracker.get()) == 0;
}
