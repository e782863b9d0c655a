// Opens arbitrary bytes as a video through the video classes, as the window
// opens a user's file, and reads frames from it; then opens them for their
// audio and reads that: every failure must be an AVFileError, and whatever
// opens must read without harm.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/media/orvo_avi_file.h"
#include "video/avifile.h"

namespace {

void ReadAudio(const std::string& input) {
  TAVIFile file;
  file.Open(input, AVModeRead, AVStreamVideo | AVStreamAudio, false);
  if (!(file.GetStreams() & AVStreamAudio)) return;
  const TAVAudioFormat format = file.GetAudioFormat();
  if (format.channels <= 0 || format.samples_per_sec <= 0) std::abort();
  const int length = file.GetAudioLength();
  if (length < 0) std::abort();
  // From the start, then after moves, as a player would.
  for (int frame : {-1, 0, 3, 1, 100000}) {
    try {
      file.Seek(frame);
      for (int block = 0; block < 4; ++block) {
        int size = -1;
        file.GetAudio(&size);
        if (size < 0 || size % (2 * format.channels) != 0) std::abort();
        if (size == 0) break;
      }
    } catch (const TAVFile::AVFileErrorGetAudio&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvo_avi_silence_library();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& input = fuzz_write_input(data, size);
  ReadAudio(input);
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
