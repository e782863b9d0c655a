// Feeds arbitrary bytes to the BDD100K reader through a real file, then
// evaluates what it read with the BDD100K preprocessing of every class and
// the combined classes.
#include <cstdint>

#include "fuzz/fuzz_dataset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_dataset_file(orvoDataset::bdd100k, fuzz_write_input(data, size));
  return 0;
}
