// Prints drawing and conversion figures for display-sized records: a
// 100,000-value error curve, a 720 x 576 video frame scaled into the video
// view, and the float-to-8-bit conversion of a frame. Never run by the tests.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cstdio>
#include <functional>

#include "imaging/pixowners.h"
#include "imaging/pixpaint.h"

namespace {

// Calls work `calls` times and returns the mean milliseconds a call, including the std::function
// call.
double per_call_ms(int calls, const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < calls; ++k) work();
  std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / calls;
}

}  // namespace

int main(int argc, char** argv) {
  // Forced offscreen, so the benchmark runs without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);

  QImage graph(673, 104, QImage::Format_RGB32);
  VectorStruct curve;
  SetVectorLength(&curve, 100000);
  // The values lie in 0 to 10 and change every sample; for example, i = 1 gives 7919 % 11 = 10.
  for (int32_t i = 0; i < curve.length(); ++i) curve.values[size_t(i)] = float((i * 7919) % 11);
  std::printf("curve of %d values into 673 x 104: %.3f ms\n", curve.length(), per_call_ms(200, [&] {
                QPainter p(&graph);
                DrawVectorHorizontal(&p, &curve, 0, 0, 1, 1, 673, 104, 0, 10, 0x0000FF);
              }));

  const ImageOwner frame(NewImageRGB(720, 576));
  ImageFill(frame.get(), 128);
  // Sized to the scaled frame: 720 x 1.25 = 900 and 576 x 0.99609375 = 573.75, which rounds to
  // 574.
  QImage view(900, 574, QImage::Format_RGB32);
  // One timing with flags 0 and one with DrawImageNoSmoothing, labelled by whether flags is set.
  for (uint32_t flags : {0u, uint32_t(DrawImageNoSmoothing)}) {
    std::printf("720 x 576 RGB frame at 1.25 x 0.996 (%s): %.3f ms\n", flags ? "not smoothed" : "smoothed",
                per_call_ms(50, [&] {
                  QPainter p(&view);
                  DrawImage(&p, frame.get(), 0, 0, 1.25f, 0.99609375f, 0xFFFFFF, flags, 0);
                }));
  }
  std::printf("the same frame zoomed 10 x (visible part only): %.3f ms\n", per_call_ms(50, [&] {
                QPainter p(&view);
                // At these scales the frame would be 9000 x about 5737 pixels; with the origin at
                // -3000, -2000, only a 900 x 574 part of it lands on the view.
                DrawImage(&p, frame.get(), -3000, -2000, 12.5f, 9.96f, 0xFFFFFF, 0, 0);
              }));

  const ImageOwner spectrum(NewImageFloat(720, 576));
  const ImageOwner display(NewImage8(720, 576));
  // Every pixel is 3.5, so the conversion works on a uniform frame.
  ImageFill(spectrum.get(), 3.5);
  std::printf("720 x 576 float to 8-bit, log window: %.3f ms\n",
              per_call_ms(50, [&] { ImageFloatLogToImage8(display.get(), spectrum.get(), 0, 100); }));
  return 0;
}
