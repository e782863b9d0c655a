// TAVFile's operations: the defaults that build one frame operation from the
// native ones, the state checks and the audio defaults.
#include "video/avfile.h"

#include <cstring>

// With raise false the base does nothing, and mode stays 0, so later checks report the file as not
// opened.
void TAVFile::Open(const std::string&, int, unsigned, bool raise) {
  if (raise) throw AVFileErrorNotImplemented();
}

// Each sequential or indexed pair defaults to its other member only when native_ops marks that
// member native, and throws otherwise. A set bit must therefore come with an override of that
// member, because the two defaults call each other through it.
uint8_t* TAVFile::GetFrameData() {
  if (native_ops & AVNativeGetFrameDataAt) return GetFrameDataAt(video_position);
  throw AVFileErrorNotImplemented();
}

uint8_t* TAVFile::GetFrameDataAt(int frame) {
  if (native_ops & AVNativeGetFrameData) {
    // Moving first makes the native sequential call read the requested frame; the position stays
    // at frame afterwards.
    SetVideoPosition(frame);
    return GetFrameData();
  }
  throw AVFileErrorNotImplemented();
}

void TAVFile::ReadFrame(uint8_t* buffer) {
  if (native_ops & AVNativeReadFrameAt) {
    ReadFrameAt(buffer, video_position);
    return;
  }
  const uint8_t* frame = GetFrameData();
  // A raw frame is 4 bytes per pixel: at the default 320x240 that is 307200 bytes, which the
  // buffer must hold.
  std::memcpy(buffer, frame, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

void TAVFile::ReadFrameAt(uint8_t* buffer, int frame) {
  if (native_ops & AVNativeReadFrame) {
    SetVideoPosition(frame);
    ReadFrame(buffer);
    return;
  }
  const uint8_t* data = GetFrameDataAt(frame);
  std::memcpy(buffer, data, static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
}

const orvoBitmapInfoHeader* TAVFile::GetFrameDIB() {
  if (native_ops & AVNativeGetFrameDIBAt) return GetFrameDIBAt(video_position);
  // Builds the object's own dib from a raw frame, so a format without native DIBs needs
  // GetFrameData or GetFrameDataAt native.
  return MakeFrameDIB(GetFrameData());
}

const orvoBitmapInfoHeader* TAVFile::GetFrameDIBAt(int frame) {
  if (native_ops & AVNativeGetFrameDIB) {
    SetVideoPosition(frame);
    return GetFrameDIB();
  }
  return MakeFrameDIB(GetFrameDataAt(frame));
}

ImageStruct* TAVFile::GetFrameImage() {
  if (native_ops & AVNativeGetFrameImageAt) return GetFrameImageAt(video_position);
  // Order of preference: indexed native image, then the DIB path when either DIB member is native,
  // then the raw frame. With only AVNativeGetFrameDIB set, this calls the native GetFrameDIB.
  if (native_ops & (AVNativeGetFrameDIB | AVNativeGetFrameDIBAt)) return MakeFrameImageFromDIB(GetFrameDIB());
  return MakeFrameImage(GetFrameData());
}

ImageStruct* TAVFile::GetFrameImageAt(int frame) {
  if (native_ops & AVNativeGetFrameImage) {
    SetVideoPosition(frame);
    return GetFrameImage();
  }
  if (native_ops & (AVNativeGetFrameDIB | AVNativeGetFrameDIBAt)) {
    return MakeFrameImageFromDIB(GetFrameDIBAt(frame));
  }
  return MakeFrameImage(GetFrameDataAt(frame));
}

void TAVFile::ReadFrameImage(ImageStruct* target) {
  if (native_ops & AVNativeReadFrameImageAt) {
    ReadFrameImageAt(target, video_position);
    return;
  }
  // No native image read, so the raw frame is copied into the caller's image.
  CopyFrameToImage(GetFrameData(), target);
}

void TAVFile::ReadFrameImageAt(ImageStruct* target, int frame) {
  if (native_ops & AVNativeReadFrameImage) {
    SetVideoPosition(frame);
    ReadFrameImage(target);
    return;
  }
  CopyFrameToImage(GetFrameDataAt(frame), target);
}

int TAVFile::GetReserved() { return static_cast<int>(reserved); }

// Only mode and streams reset: positions, formats and dib survive, state checks fail afterwards,
// and formats can be set again.
void TAVFile::Close() {
  mode = 0;
  streams = 0;
}

void TAVFile::Seek(int frame) {
  CheckOpened();
  // With no video stream, Seek only checks that the file is open and changes nothing.
  if (streams & AVStreamVideo) SetVideoPosition(frame);
}

int TAVFile::GetMode() { return mode; }

unsigned TAVFile::GetStreams() { return streams; }

void TAVFile::Skip(int frames) {
  // A skip of 0 makes no checks at all; otherwise the move is relative to video_position and goes
  // through SetVideoPosition's checks, with no bound on the result.
  if (frames != 0) SetVideoPosition(video_position + frames);
}

void TAVFile::PutFrame(const uint8_t*) {
  CheckWrite();
  CheckVideo();
  throw AVFileErrorNotImplemented();
}

int TAVFile::GetVideoLength() {
  CheckOpened();
  CheckVideo();
  // The base reports length 0 once the checks pass.
  return 0;
}

int TAVFile::GetVideoPosition() {
  CheckOpened();
  CheckVideo();
  return video_position;
}

TAVVideoFormat TAVFile::GetVideoFormat() { return {width, height, rate, scale}; }

void TAVFile::SetVideoFormat(int new_width, int new_height, unsigned new_rate, unsigned new_scale) {
  // Formats change only while closed; the values are stored without validation.
  CheckClosed();
  width = new_width;
  height = new_height;
  rate = new_rate;
  scale = new_scale;
}

void TAVFile::SetVideoPosition(int frame) {
  CheckOpened();
  CheckVideo();
  // No range check: any frame number is stored as the new position.
  video_position = frame;
}

uint8_t* TAVFile::GetAudio(int*) {
  CheckRead();
  CheckAudio();
  throw AVFileErrorNotImplemented();
}

// The checks GetAudio makes, without reading anything.
void TAVFile::CheckAudioRead() {
  CheckRead();
  CheckAudio();
}

void TAVFile::PutAudio(const uint8_t*, unsigned) {
  CheckWrite();
  CheckAudio();
  throw AVFileErrorNotImplemented();
}

int TAVFile::GetAudioLength() {
  CheckOpened();
  CheckAudio();
  return 0;
}

int TAVFile::GetAudioPosition() {
  CheckOpened();
  CheckAudio();
  return audio_position;
}

TAVAudioFormat TAVFile::GetAudioFormat() { return {channels, samples_per_sec}; }

void TAVFile::SetAudioFormat(int new_channels, int new_samples_per_sec) {
  CheckClosed();
  channels = new_channels;
  samples_per_sec = new_samples_per_sec;
}

void TAVFile::SetAudioPosition(int sample) {
  CheckOpened();
  CheckAudio();
  audio_position = sample;
}

void TAVFile::CheckOpened() const {
  // Mode 0 means closed.
  if (mode == 0) throw AVFileErrorNotOpened("File is not opened!");
}

void TAVFile::CheckClosed() const {
  if (mode != 0) throw AVFileErrorOpenInvalidMode("File is already opened!");
}

void TAVFile::CheckRead() const {
  // The test is exact equality, so a file opened for writing fails it.
  if (mode != AVModeRead) throw AVFileErrorOpenInvalidMode("File is not opened for reading!");
}

void TAVFile::CheckWrite() const {
  if (mode != AVModeWrite) throw AVFileErrorOpenInvalidMode("File is not opened for writing!");
}

void TAVFile::CheckVideo() const {
  if (!(streams & AVStreamVideo)) throw AVFileErrorVideoNotOpened();
}

void TAVFile::CheckAudio() const {
  if (!(streams & AVStreamAudio)) throw AVFileErrorAudioNotOpened();
}

TAVBlock TAVFile::AllocBlock(size_t size) {
  // dib_size and the sizes of the platform's headers are 32-bit.
  if (size == 0 || size > INT32_MAX) return nullptr;
  return TAVBlock(static_cast<uint8_t*>(std::malloc(size)));
}
