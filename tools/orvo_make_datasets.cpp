// orvo-make-datasets: writes a synthetic KITTI or BDD100K benchmark, with
// trackers "good" and "fair", for the bundled examples and the benchmark.
//   orvo-make-datasets kitti|bdd100k FOLDER [SEQUENCES FRAMES OBJECTS SEED]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/orvo_dataset_synth.h"

int main(int argc, char** argv) {
  if (argc != 3 && argc != 7) {
    std::fprintf(stderr, "usage: orvo-make-datasets kitti|bdd100k FOLDER [SEQUENCES FRAMES OBJECTS SEED]\n");
    return 2;
  }
  const std::string format = argv[1];
  if (format != "kitti" && format != "bdd100k") {
    std::fprintf(stderr, "orvo-make-datasets: \"%s\" is neither kitti nor bdd100k\n", argv[1]);
    return 2;
  }
  orvoSynthDataset dataset;
  dataset.kitti = format == "kitti";
  if (argc == 7) {
    dataset.sequences = std::atoi(argv[3]);
    dataset.frames = std::atoi(argv[4]);
    dataset.objects = std::atoi(argv[5]);
    dataset.seed = std::strtoull(argv[6], nullptr, 10);
  }
  dataset.trackers = {{"good", 0.02, 0.04, 0.003, 0.02, 0.5}, {"fair", 0.05, 0.12, 0.01, 0.06, 1.5}};
  std::string why;
  const long long boxes = orvo_synth_dataset(dataset, argv[2], &why);
  if (boxes < 0) {
    std::fprintf(stderr, "orvo-make-datasets: %s\n", why.c_str());
    return 1;
  }
  std::printf("%s: %d sequences of %d frames, %lld GT boxes\n", argv[2], dataset.sequences, dataset.frames,
              boxes);
  return 0;
}
