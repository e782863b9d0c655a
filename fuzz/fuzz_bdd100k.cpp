// Feeds arbitrary bytes to the BDD100K reader through a real file: its fast
// and careful parsers must agree on every input (the boxes, frames, warnings
// and errors), then what it read is evaluated with the BDD100K preprocessing
// of every class and the combined classes.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_dataset.h"

namespace {

bool same(const orvoDatasetFile& a, const orvoDatasetFile& b) {
  if (a.frames != b.frames || a.boxes.size() != b.boxes.size()) return false;
  for (size_t k = 0; k < a.boxes.size(); ++k) {
    const orvoDatasetBox &x = a.boxes[k], &y = b.boxes[k];
    if (x.frame != y.frame || x.id != y.id || x.type != y.type || x.x1 != y.x1 || x.y1 != y.y1 ||
        x.x2 != y.x2 || x.y2 != y.y2 || x.score != y.score || x.crowd != y.crowd) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  orvoDatasetFile fast, careful;
  orvoWarnings fast_warnings, careful_warnings;
  std::string fast_why, careful_why;
  const bool fast_read =
      orvo_bdd100k_parse(text, "input", orvoJsonReader::fast, &fast, &fast_warnings, &fast_why);
  const bool careful_read =
      orvo_bdd100k_parse(text, "input", orvoJsonReader::careful, &careful, &careful_warnings, &careful_why);
  if (fast_read != careful_read || fast_why != careful_why || fast_warnings != careful_warnings ||
      !same(fast, careful)) {
    std::abort();
  }
  fuzz_dataset_file(orvoDataset::bdd100k, fuzz_write_input(data, size));
  return 0;
}
