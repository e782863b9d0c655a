// Opens arbitrary bytes as a video through the video classes, as the window
// opens a user's file, and reads frames from it: every failure must be an
// AVFileError, and whatever opens must read without harm.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "video/avifile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = fuzz_write_input(data, size);
  TAVIFile file;
  try {
    file.Open(input, AVModeRead, AVStreamVideo, true);
  } catch (const TAVFile::AVFileErrorOpen&) {
    return 0;
  }
  if (file.GetMode() != AVModeRead || !(file.GetStreams() & AVStreamVideo)) std::abort();
  const TAVVideoFormat format = file.GetVideoFormat();
  if (format.width <= 0 || format.height <= 0) std::abort();
  const int length = file.GetVideoLength();
  if (length < 0) std::abort();
  ImageStruct* image = NewImageRGB(format.width, format.height);
  if (!image) std::abort();
  // In order, then back and beyond the end, as browsing does.
  for (int frame : {0, 1, 2, length / 2, 1, length - 1, length, -1}) {
    try {
      file.Seek(frame);
      file.ReadFrameImage(image);
      if (file.GetVideoPosition() != frame + 1) std::abort();
    } catch (const TAVFile::AVFileErrorGetVideo&) {
      if (file.GetVideoPosition() != frame) std::abort();
    }
  }
  DeleteImage(image);
  return 0;
}
