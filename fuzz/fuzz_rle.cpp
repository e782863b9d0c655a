// Feeds arbitrary bytes to the run-length codec: the first two bytes give the
// image's height and width, the rest is the mask's text. Whatever is read
// must cover the image, write back to text that reads to the same pixels, and
// agree with itself on every measure.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "masks/orvo_rle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint32_t height = data[0], width = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  orvoRle rle;
  std::string why;
  if (!orvo_rle_from_string(text, height, width, &rle, &why)) {
    if (why.empty() || why.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const uint64_t area = orvo_rle_area(rle);
  if (area > uint64_t{height} * width) std::abort();
  orvoRle back;
  if (!orvo_rle_from_string(orvo_rle_to_string(rle), height, width, &back, &why)) std::abort();
  const std::vector<uint8_t> pixels = orvo_rle_to_pixels(rle);
  if (orvo_rle_to_pixels(back) != pixels) std::abort();
  if (orvo_rle_from_pixels(pixels.data(), height, width).counts != orvo_rle_merge({&rle, 1}, false).counts)
    std::abort();
  const orvoRleBox box = orvo_rle_box(rle);
  if (box.x2 > width || box.y2 > height || (area == 0) != box.empty()) std::abort();
  if (orvo_rle_intersection(rle, back) != area) std::abort();
  if (area > 0 && (orvo_rle_iou(rle, back) != 1.0 || orvo_rle_iou(rle, back, true) != 1.0)) std::abort();
  // Against its complement: nothing shared, and together the whole image.
  std::vector<uint8_t> inverse(pixels.size());
  for (size_t k = 0; k < pixels.size(); ++k) inverse[k] = !pixels[k];
  const orvoRle other = orvo_rle_from_pixels(inverse.data(), height, width);
  const orvoRle both[] = {rle, other};
  if (orvo_rle_iou(rle, other) != 0.0 || orvo_rle_area(orvo_rle_merge(both, false)) != pixels.size() ||
      orvo_rle_area(orvo_rle_merge(both, true)) != 0) {
    std::abort();
  }
  return 0;
}
