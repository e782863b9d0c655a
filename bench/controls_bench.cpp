// Drawing figures for the display controls: a long vector, a crowded list,
// a video-sized image on both drawing paths, and track timelines of 5,000
// tracks over 20,000 frames. Prints milliseconds a paint.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>

#include "controls/graphicslistcontrol.h"
#include "controls/imagecontrol.h"
#include "controls/timelineview.h"
#include "controls/vectorcontrol.h"
#include "imaging/pixcore.h"

namespace {

// Paints the control `rounds` times into an offscreen image of its own size and returns the mean
// milliseconds. A new QPainter each round means each paint begins and ends as one on screen would.
// rounds must be above zero.
double MillisecondsPerPaint(TLayerControl& control, int rounds) {
  QImage target(control.size(), QImage::Format_RGB32);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    QPainter painter(&target);
    control.PaintWindow(&painter);
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

// Tracks of about 400 frames each spread over the frames, each covered by
// a few tracker IDs in turn, with a switch mark where the ID changes and
// gaps of misses between.
std::shared_ptr<TTimelineData> Timelines(int tracks, int frames) {
  auto data = std::make_shared<TTimelineData>();
  data->length = frames;
  std::mt19937 random(5);
  // The fixed seed draws the same tracks on every run. A track that starts late is clipped at
  // frame frames - 1, so it is shorter than its drawn life.
  std::uniform_int_distribution<int> start(0, frames - 1), life(100, 700), stretch(20, 150), gap(0, 12);
  for (int t = 0; t < tracks; ++t) {
    TTimelineRow row;
    row.id = t + 1;
    row.first = start(random);
    row.last = std::min(frames - 1, row.first + life(random));
    // Each row owns the half-open ranges [begin, end) of the shared segments and marks vectors,
    // taken before and after its own pushes.
    row.segment_begin = static_cast<uint32_t>(data->segments.size());
    row.mark_begin = static_cast<uint32_t>(data->marks.size());
    for (int f = row.first; f <= row.last;) {
      // A segment of 20 to 150 frames, clipped at the row's end; the next begins after 0 to 12
      // missed frames. Example: f = 100, stretch 50, gap 3 gives frames 100 to 150, and the next
      // segment starts at 154.
      const int last = std::min(row.last, f + stretch(random));
      data->segments.push_back(
          {f, last, 0x0072B2u + static_cast<uint32_t>(random() % 0x8000), TTimelineLook::Bar});
      // The first segment has no switch mark; each later one has a mark at its first frame.
      if (f != row.first) data->marks.push_back({f, TTimelineMarkKind::Switch});
      f = last + 1 + gap(random);
    }
    row.segment_end = static_cast<uint32_t>(data->segments.size());
    row.mark_end = static_cast<uint32_t>(data->marks.size());
    data->rows.push_back(row);
  }
  return data;
}

double MillisecondsPerRender(const TTimelineView& view, int rounds) {
  // The target is sized to the viewport, which is what Render is asked to fill.
  QImage target(view.viewport()->size(), QImage::Format_RGB32);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) {
    QPainter painter(&target);
    view.Render(painter, target.size());
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main(int argc, char** argv) {
  // Offscreen only when no platform is set, so the run needs no display but a chosen platform
  // still wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  QApplication app(argc, argv);

  TVectorControl graph;
  graph.resize(673, 104);
  graph.SetAllocSize(100000);
  std::printf("vector of 100000 values, 673 x 104:   %8.3f ms\n", MillisecondsPerPaint(graph, 50));

  TGraphicsListControl boxes;
  boxes.resize(720, 576);
  for (int i = 0; i < 1000; ++i) {
    const auto x = static_cast<float>(i % 40 * 18);
    const auto y = static_cast<float>(i / 40 * 23);
    GraphicsRectangleStruct box{0x0000FF, x, y, x + 15, y + 20};
    // A grid of 40 columns 18 px apart and rows 23 px apart. Example: i = 999 gives x = 702, y =
    // 552 and a box reaching 717, 572, inside 720 x 576.
    AddRectangleToList(boxes.List(), &box);
  }
  std::printf("list of 1000 rectangles, 720 x 576:   %8.3f ms\n", MillisecondsPerPaint(boxes, 20));

  TImageControl video;
  video.resize(720, 576);
  video.SetXSize(720);
  video.SetYSize(576);
  video.SetAllocImage(TImageControl::AllocImageRGB);
  ImageFill(video.Image(), 100);
  std::printf("720 x 576 RGB, direct:                %8.3f ms\n", MillisecondsPerPaint(video, 20));
  // Settings stay on the control, so each of the three video figures runs on top of the settings
  // before it.
  video.SetMax(200);
  video.Invalidate();
  std::printf("720 x 576 RGB, converted, cached:     %8.3f ms\n", MillisecondsPerPaint(video, 20));
  video.SetXScale(1.25f);
  std::printf("720 x 576 RGB, converted, scaled:     %8.3f ms\n", MillisecondsPerPaint(video, 20));

  TTimelineView timelines;
  timelines.resize(1600, 400);
  timelines.show();  // lays out the viewport
  timelines.SetData(Timelines(5000, 20000));
  timelines.Fit();
  std::printf("timelines 5000 x 20000, %d x %d, every frame:     %8.3f ms\n", timelines.viewport()->width(),
              timelines.viewport()->height(), MillisecondsPerRender(timelines, 20));
  // The second timing uses the middle rows and the narrower window the label calls 1000 frames.
  timelines.verticalScrollBar()->setValue(timelines.verticalScrollBar()->maximum() / 2);
  timelines.SetTimeWindow(9500, 1000);
  std::printf("timelines 5000 x 20000, %d x %d, 1000 frames:     %8.3f ms\n", timelines.viewport()->width(),
              timelines.viewport()->height(), MillisecondsPerRender(timelines, 20));
  return 0;
}
