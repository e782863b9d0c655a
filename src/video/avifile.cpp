/*
 * Implements TAVIFile's video side along with opening and closing. Reading decodes the bitmap at
 * video_position through get_frame and copies it into a top-row-first raw frame. Writing flips a
 * raw frame into the bottom-up rows of frame_buffer and writes it as a key frame through
 * compressed_stream. The stream set-up methods set mode and streams only once a stream is fully
 * ready, and Open checks those two values after set-up. Close releases members in order: audio,
 * decoder, encoder, video stream, then the file.
 */
#include "video/avifile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kHeader = sizeof(orvoBitmapInfoHeader);

// Rounds up to a multiple of 4: 13 gives 16, while 12 stays 12. Rows of 4-byte pixels are already
// multiples of 4, so they keep their length.
int round_up_4(int64_t bytes) { return static_cast<int>((bytes + 3) / 4 * 4); }

}  // namespace

// Searches the table in order and returns the first matching entry. A code found nowhere yields
// multiples of 1, which every width and height satisfy.
TCodecAlignment orvo_codec_alignment(uint32_t fourcc) {
  for (const TCodecAlignment& entry : codec_alignment) {
    const char* c = entry.fourcc;
    if (orvo_fourcc_same(fourcc, orvo_fourcc(c[0], c[1], c[2], c[3]))) return entry;
  }
  return {"", 1, 1};
}

// Close puts the object in the closed state, with mode and streams at 0, before any Open.
TAVIFile::TAVIFile() {
  native_ops = AVNativeGetFrameData | AVNativeReadFrame | AVNativeGetFrameDIB;
  orvo_avi_library_init();
  Close();
}

TAVIFile::~TAVIFile() { Close(); }

// Closes any earlier file first. Failing to open for reading is silent when raise is false, but
// failing to create for writing always throws. Audio is created only if avi_file survived
// CreateVideo, which drops the file when recreating it fails. An unknown open_mode opens nothing.
void TAVIFile::Open(const std::string& file_name, int open_mode, unsigned wanted, bool raise) {
  Close();
  if (open_mode == AVModeRead) {
    std::string why;
    avi_file = orvoAviFile::Open(file_name, &why);
    if (!avi_file) {
      if (raise) throw AVFileErrorOpen("Could not open file!", why);
      return;
    }
    if (wanted & AVStreamVideo) OpenVideoRead();
    if (wanted & AVStreamAudio) OpenAudioRead();
  } else if (open_mode == AVModeWrite) {
    std::string why;
    avi_file = orvoAviFile::Create(file_name, &why);
    if (!avi_file) throw AVFileErrorOpen("Could not open file!", why);
    if (wanted & AVStreamVideo) CreateVideo(file_name);
    if ((wanted & AVStreamAudio) && avi_file) CreateAudio();
  }
  // Without raise, the caller must inspect mode and streams. With raise, mode is still 0 when no
  // stream could be set up, and any wanted stream that did not open closes the file and throws.
  if (!raise) return;
  if (mode != open_mode) {
    Close();
    throw AVFileErrorOpenInvalidMode();
  }
  if ((wanted & AVStreamVideo) && !(streams & AVStreamVideo)) {
    Close();
    throw AVFileErrorOpenVideo();
  }
  if ((wanted & AVStreamAudio) && !(streams & AVStreamAudio)) {
    Close();
    throw AVFileErrorOpenAudio();
  }
}

// Asks for decoded frames as 32-bit bitmaps first, then in the stream's own format, then in the
// best display format; ReadRawFrame converts whatever comes back. A format record shorter than a
// header leaves no decoder. On any failure the decoder, buffer and stream are dropped while mode
// and streams keep their values, so Open's checks catch it.
void TAVIFile::OpenVideoRead() {
  video_stream = avi_file->GetStream(orvoStreamTypeVideo);
  if (!video_stream) return;
  const orvoAviStreamInfo& info = video_stream->Info();
  video_position = info.start;
  rate = info.rate;
  scale = info.scale;
  const std::vector<uint8_t> format = video_stream->ReadFormat(info.start);
  if (format.size() >= kHeader) {
    orvoBitmapInfoHeader header;
    std::memcpy(&header, format.data(), kHeader);
    width = header.width;
    height = header.height;
    const orvoBitmapInfoHeader wished = orvo_bitmap_header(width, height, 32);
    get_frame = orvoAviGetFrame::Open(*video_stream, orvoAviFrameRequest::wished, &wished);
    if (!get_frame) get_frame = orvoAviGetFrame::Open(*video_stream, orvoAviFrameRequest::own);
    if (!get_frame) get_frame = orvoAviGetFrame::Open(*video_stream, orvoAviFrameRequest::best_display);
  }
  if (get_frame) {
    row_bytes = width * 4;
    row_stride = round_up_4(row_bytes);
    frame_buffer = AllocBlock(static_cast<size_t>(row_bytes) * static_cast<size_t>(height));
  }
  if (get_frame && frame_buffer) {
    mode = AVModeRead;
    streams |= AVStreamVideo;
    return;
  }
  get_frame.reset();
  frame_buffer.reset();
  video_stream.reset();
}

const orvoBitmapInfoHeader* TAVIFile::GetFrameDIB() {
  CheckRead();
  if (!get_frame) throw AVFileErrorGetVideo("Decompressor is not initialized!");
  const orvoBitmapInfoHeader* bitmap = get_frame->GetFrame(video_position);
  if (!bitmap) throw AVFileErrorGetVideo();
  // The position advances only when a frame was decoded.
  video_position += 1;
  return bitmap;
}

void TAVIFile::ReadRawFrame(uint8_t* target) {
  const orvoBitmapInfoHeader* bitmap = GetFrameDIB();
  const int64_t rows = std::llabs(static_cast<int64_t>(bitmap->height));
  // A bitmap of another size than the stream's would not fit the frame.
  if (bitmap->width != width || rows != height) {
    // GetFrameDIB already advanced the position; stepping it back lets the same frame be asked for
    // again.
    video_position -= 1;
    throw AVFileErrorGetVideo();
  }
  const uint8_t* pixels;
  int64_t stride = row_stride;
  bool bottom_up = bitmap->height > 0;
  TAVBlock converted;
  if (bitmap->compression == orvoBitmapRgb && bitmap->bit_count == 32) {
    pixels = orvo_bitmap_pixels(bitmap);
  } else {
    // Other formats are converted into a temporary block whose rows are then read bottom-up,
    // row_bytes apart.
    converted = AllocBlock(kHeader + static_cast<size_t>(row_bytes) * static_cast<size_t>(height));
    if (!converted) {
      video_position -= 1;  // the frame counts as not taken
      throw AVFileErrorMemory();
    }
    if (!orvo_bitmap_to_32(bitmap, converted.get() + kHeader)) {
      video_position -= 1;
      throw AVFileErrorGetVideo();
    }
    pixels = converted.get() + kHeader;
    stride = row_bytes;
    bottom_up = true;
  }
  // Raw frames start with the top row.
  for (int64_t r = 0; r < height; ++r) {
    // For height 3 and a bottom-up source, raw row 0 comes from stored row 2 and raw row 2 from
    // stored row 0; a top-down bitmap is copied in order.
    const int64_t stored = bottom_up ? height - 1 - r : r;
    std::memcpy(target + r * row_bytes, pixels + stored * stride, static_cast<size_t>(row_bytes));
  }
}

uint8_t* TAVIFile::GetFrameData() {
  // The buffer exists whenever a frame can be had: ReadRawFrame gets the
  // frame (or throws) before it writes.
  ReadRawFrame(frame_buffer.get());
  // The buffer is reused, so its contents change with the next call.
  return frame_buffer.get();
}

void TAVIFile::ReadFrame(uint8_t* buffer) { ReadRawFrame(buffer); }

void TAVIFile::Seek(int frame) {
  CheckRead();
  // Video positions are frame numbers and are set directly; audio is moved to the matching time.
  if (streams & AVStreamVideo) video_position = frame;
  if (streams & AVStreamAudio) SeekAudio(frame);
}

void TAVIFile::Close() {
  CloseAudio();
  get_frame.reset();
  compressed_stream.reset();  // encodes what the encoder still holds
  video_stream.reset();
  avi_file.reset();  // finishes a written file
  mode = 0;
  streams = 0;
  frame_buffer.reset();
}

int TAVIFile::GetVideoLength() {
  if (!video_stream) throw AVFileErrorVideoNotOpened();
  // A negative length from the stream is reported as 0.
  return std::max(video_stream->Length(), 0);
}

void TAVIFile::CreateVideo(const std::string& file_name) {
  // Uses the width, height, scale and rate already set on the object. A size orvo_frame_size_ok
  // rejects, a failed stream, or a missing or cancelled chooser each leave video unset and mode
  // untouched.
  if (!orvo_frame_size_ok(width, height)) return;
  write_format = orvo_bitmap_header(width, height, 32);
  row_bytes = width * 4;
  row_stride = round_up_4(row_bytes);
  write_format.size_image = static_cast<uint32_t>(int64_t(row_stride) * height);
  orvoAviStreamInfo info;
  info.type = orvoStreamTypeVideo;
  info.scale = scale;
  info.rate = rate;
  info.suggested_buffer_size = write_format.size_image;
  info.frame = {0, 0, width, height};
  video_stream = avi_file->CreateStream(info);
  if (!video_stream) return;

  orvoAviCompressOptions options;
  options.quality = 7500;
  options.flags = orvoAviCompressValid;
  if (!chooser_ || !chooser_->ChooseCompression(orvo_avi_encoders(),
                                                orvoAviChooseKeyFrames | orvoAviChooseDataRate, &options)) {
    video_stream.reset();
    return;
  }
  const TCodecAlignment alignment = orvo_codec_alignment(options.handler);
  // The stream already in the file carries the full frame size, so the file is created again and a
  // stream is added with the size rounded down. For example, width 638 and height 481 with
  // multiples 4 and 2 become 636 and 480. row_bytes keeps the caller's full row length.
  if (width % alignment.width_multiple != 0 || height % alignment.height_multiple != 0) {
    video_stream.reset();
    avi_file.reset();
    std::string why;
    avi_file = orvoAviFile::Create(file_name, &why);
    if (!avi_file) return;
    write_format.width = width / alignment.width_multiple * alignment.width_multiple;
    write_format.height = height / alignment.height_multiple * alignment.height_multiple;
    row_stride = round_up_4(int64_t(write_format.width) * 4);
    write_format.size_image = static_cast<uint32_t>(int64_t(row_stride) * write_format.height);
    info.suggested_buffer_size = write_format.size_image;
    info.frame = {0, 0, write_format.width, write_format.height};
    video_stream = avi_file->CreateStream(info);
    if (!video_stream) return;
  }
  compressed_stream = orvoAviCompressedStream::Make(*video_stream, options);
  // frame_buffer holds one stored frame of size_image bytes. It is allocated only once the encoder
  // accepts the format, so its absence marks failure.
  if (compressed_stream && compressed_stream->SetFormat(0, &write_format, sizeof write_format)) {
    frame_buffer = AllocBlock(write_format.size_image);
  }
  if (!frame_buffer) {
    compressed_stream.reset();
    video_stream.reset();
    return;
  }
  mode = AVModeWrite;
  streams |= AVStreamVideo;
  video_position = 0;
}

// The frame must hold height rows of row_bytes bytes; rows are stored bottom-up. When the written
// width was narrowed, each row keeps only its first row_stride bytes. With width 638 and 636
// written, the two rightmost pixels are dropped; with height 481 and 480 written, the bottom raw
// row is never read. The position advances only after a successful write.
void TAVIFile::PutFrame(const uint8_t* frame) {
  CheckWrite();
  if (!compressed_stream) throw AVFileErrorVideoNotOpened();
  const int rows = write_format.height;
  uint8_t* buffer = frame_buffer.get();
  for (int r = 0; r < rows; ++r) {
    uint8_t* stored = buffer + static_cast<size_t>(rows - 1 - r) * row_stride;
    const uint8_t* row = frame + static_cast<size_t>(r) * row_bytes;
    // A stride wider than the row is zero-filled past the pixels.
    if (row_stride > row_bytes) {
      std::memcpy(stored, row, static_cast<size_t>(row_bytes));
      std::memset(stored + row_bytes, 0, static_cast<size_t>(row_stride - row_bytes));
    } else {
      std::memcpy(stored, row, static_cast<size_t>(row_stride));
    }
  }
  if (!compressed_stream->Write(video_position, 1, buffer, static_cast<int32_t>(write_format.size_image),
                                orvoAviKeyFrame)) {
    throw AVFileErrorPutVideo();
  }
  video_position += 1;
}
