// Feeds arbitrary bytes to the KITTI reader through a real file, then
// evaluates what it read with the KITTI preprocessing of every class.
#include <cstdint>

#include "fuzz/fuzz_dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_dataset_file(orvoDataset::kitti, fuzz_write_input(data, size));
  return 0;
}
