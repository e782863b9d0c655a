// orvo-console on the KITTI and BDD100K benchmarks and on MOTChallenge
// files in other benchmarks' layouts, run as a program: every class's and
// combined class's files through batch, every sequence's row of every class
// through the single-sequence console, the layouts' options and their errors.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "support/metrics_csv.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Status is the exit code, or -1 when the shell did not exit normally; out and err are the
// captured output streams.
struct Outcome {
  int status;
  std::string out, err;
};

// Root of the synthetic benchmarks and their reference results, set when the tests are built.
const std::string kData = ORVO_METRICS_DATA;

// dataset is the --dataset value, and gt and trackers are the folders passed to batch.
// root/results/<tracker>/<class>_summary.txt and _detailed.csv hold the reference output, with
// <class> taken from files. lengths, when filled, is indexed like sequences.
struct Benchmark {
  const char* dataset;
  std::string root, gt, trackers;
  std::vector<std::string> sequences, files;  // files: every <cls> of the reference's results
  std::vector<int> lengths;                   // KITTI: each sequence's frames
};

// Four sequences of 120, 140, 160 and 180 frames, in the order of the sequence names, and two
// classes.
Benchmark kitti() {
  const std::string root = kData + "/kitti-synthetic";
  return {"kitti",
          root,
          root + "/gt/kitti/kitti_2d_box_train",
          root + "/trackers/kitti/kitti_2d_box_train",
          {"0000", "0001", "0002", "0003"},
          {"car", "pedestrian"},
          {120, 140, 160, 180}};
}

// Three videos, eight classes and five combined classes. lengths stays empty because only KITTI
// runs are given --seq-length.
Benchmark bdd100k() {
  const std::string root = kData + "/bdd100k-synthetic";
  return {"bdd100k",
          root,
          root + "/gt/bdd100k/bdd100k_val",
          root + "/trackers/bdd100k/bdd100k_val",
          {"0a963b96-7fad03d5", "5bf0fa32-a93a6b80", "bef43ad0-c2d24198"},
          {"pedestrian", "rider", "car", "bus", "truck", "train", "motorcycle", "bicycle", "cls_comb_cls_av",
           "cls_comb_det_av", "HUMAN", "VEHICLE", "BIKE"},
          {}};
}

class DatasetsConsoleTest : public ::testing::Test {
 protected:
  // Unlike ConsoleTest's run, there is no script: the command goes straight to std::system's shell
  // with the program path unquoted and standard input from /dev/null.
  Outcome run(const std::string& args) {
    const std::string out = dir_.path("stdout"), err = dir_.path("stderr");
    const int status = std::system(
        (std::string(ORVO_CONSOLE) + " " + args + " >" + out + " 2>" + err + " </dev/null").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read(out), TempDir::read(err)};
  }

  TempDir dir_;
};

// The CSV blocks of the single-sequence console: class name -> block.
std::map<std::string, std::string> csv_blocks(const std::string& text) {
  std::map<std::string, std::string> blocks;
  std::istringstream lines(text);
  std::string line, name;
  while (std::getline(lines, line)) {
    if (line.rfind("class,", 0) == 0) {
      name = line.substr(6);
      if (!name.empty() && name.back() == '\r') name.pop_back();
      continue;
    }
    if (!name.empty()) blocks[name] += line + "\n";
  }
  return blocks;
}

// The reference's header and the row of one sequence, as a CSV.
std::string reference_row(const std::string& detailed, const std::string& sequence) {
  const auto rows = csv_rows(detailed);
  std::string out;
  for (const auto& row : rows) {
    if (row[0] != "seq" && row[0] != sequence) continue;
    for (size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + row[c];
    out += "\n";
  }
  return out;
}

}  // namespace

TEST_F(DatasetsConsoleTest, BatchWritesEveryClassAsTheReference) {
  for (const Benchmark& b : {kitti(), bdd100k()}) {
    const std::string out = dir_.path(std::string(b.dataset) + "-out");
    // One batch run over every tracker of the benchmark, whose files must then equal the
    // reference's.
    const Outcome r = run(std::string("batch --dataset ") + b.dataset + " --gt-folder " + b.gt +
                          " --trackers-folder " + b.trackers + " --output-folder " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char* tracker : {"fair", "good", "poor"}) {
      for (const std::string& cls : b.files) {
        const std::string got = out + "/" + tracker + "/" + cls,
                          want = b.root + "/results/" + tracker + "/" + cls;
        // Byte for byte: every value to its last digit.
        EXPECT_EQ(TempDir::read(got + "_summary.txt"), TempDir::read(want + "_summary.txt"))
            << tracker << " " << cls;
        EXPECT_EQ(TempDir::read(got + "_detailed.csv"), TempDir::read(want + "_detailed.csv"))
            << b.dataset << " " << tracker << " " << cls;
      }
      // Standard output heads each tracker's results with the benchmark's name and the first entry
      // of files: car for KITTI, pedestrian for BDD100K.
      const std::string heading = std::string("\n") + tracker + ": " +
                                  (std::string(b.dataset) == "kitti" ? "KITTI training" : "BDD100K") +
                                  ", class " + b.files.front() + ", preprocessing ";
      EXPECT_NE(r.out.find(heading), std::string::npos) << r.out;
    }
    // Only the files of the reference, nothing more.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out)) files += entry.is_regular_file();
    // Regular files in every subfolder must number 3 trackers × 2 files × the classes: 12 for
    // KITTI and 78 for BDD100K.
    EXPECT_EQ(files, 3 * 2 * b.files.size()) << b.dataset;
  }
}

TEST_F(DatasetsConsoleTest, TheSingleSequenceConsoleGivesEachSequencesRowOfEveryClass) {
  for (const Benchmark& b : {kitti(), bdd100k()}) {
    const bool is_kitti = std::string(b.dataset) == "kitti";
    for (const char* tracker : {"fair", "good", "poor"}) {
      for (size_t s = 0; s < b.sequences.size(); ++s) {
        const std::string& seq = b.sequences[s];
        const std::string csv = dir_.path("seq.csv");
        // KITTI reads label_02/<seq>.txt and BDD100K reads <seq>.json. Only KITTI is given
        // --seq-length from lengths, at the same index as the sequence. This makes 12 KITTI runs
        // and 9 BDD100K runs.
        const std::string gt = is_kitti ? b.gt + "/label_02/" + seq + ".txt" : b.gt + "/" + seq + ".json";
        const std::string e = b.trackers + "/" + tracker + "/data/" + seq + (is_kitti ? ".txt" : ".json");
        const std::string length = is_kitti ? " --seq-length " + std::to_string(b.lengths[s]) : "";
        const Outcome r = run(std::string("--dataset ") + b.dataset + " --metrics hota,clear,identity,count" +
                              length + " --csv " + csv + " " + gt + " " + e);
        ASSERT_EQ(r.status, 0) << r.err;
        // Each class's block from the --csv file; every class and combined class in files must
        // have exactly one.
        const auto blocks = csv_blocks(TempDir::read(csv));
        for (const std::string& cls : b.files) {
          const bool combined_class = cls == "cls_comb_cls_av" || cls == "cls_comb_det_av" ||
                                      cls == "HUMAN" || cls == "VEHICLE" || cls == "BIKE";
          ASSERT_EQ(blocks.count(cls), 1u) << cls;
          if (combined_class) continue;  // over one sequence; the batch test checks them
          const std::string want =
              reference_row(TempDir::read(b.root + "/results/" + tracker + "/" + cls + "_detailed.csv"), seq);
          expect_same_csv(reference_row(blocks.at(cls), seq), want,
                          std::string(tracker) + " " + seq + " " + cls);
        }
      }
    }
  }
}

TEST_F(DatasetsConsoleTest, ClassesPrintCombinedAndJson) {
  const Benchmark b = bdd100k();
  const std::string out = dir_.path("out");
  // "Car" in --classes must select the car class, since car_summary.txt is expected below.
  // --print-combined prints only the combined classes, so there is no "class car," heading and no
  // per-sequence row.
  Outcome r =
      run("batch --dataset bdd100k --classes Car,truck,bus --trackers good --print-combined --gt-folder " +
          b.gt + " --trackers-folder " + b.trackers + " --output-folder " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  // The combined classes only; VEHICLE of the three classes, no HUMAN or BIKE.
  EXPECT_EQ(r.out.find("class car,"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("good: BDD100K, class cls_comb_det_av, "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("good: BDD100K, class VEHICLE, "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("HUMAN"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\n0a963b96-7fad03d5 "), std::string::npos) << r.out;
  // Files are still written for each chosen class and for the combined classes that apply to them,
  // but not for pedestrian or BIKE.
  for (const char* file : {"car", "truck", "bus", "cls_comb_cls_av", "cls_comb_det_av", "VEHICLE"}) {
    EXPECT_TRUE(fs::exists(out + "/good/" + file + "_summary.txt")) << file;
  }
  EXPECT_FALSE(fs::exists(out + "/good/pedestrian_summary.txt"));
  EXPECT_FALSE(fs::exists(out + "/good/BIKE_summary.txt"));

  const std::string json = dir_.path("m.json");
  // A single video with --json: the document names the dataset, counts this video's 100 frames,
  // and holds rider and HUMAN but no car.
  r = run("--dataset bdd100k --classes pedestrian,rider --metrics hota,count --json " + json + " " + b.gt +
          "/0a963b96-7fad03d5.json " + b.trackers + "/good/data/0a963b96-7fad03d5.json");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = TempDir::read(json);
  EXPECT_NE(text.find("\"dataset\": \"bdd100k\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"frames\": 100,"), std::string::npos) << text;
  EXPECT_NE(text.find("\"rider\": {"), std::string::npos) << text;
  EXPECT_NE(text.find("\"HUMAN\": {"), std::string::npos) << text;
  EXPECT_EQ(text.find("\"car\": {"), std::string::npos) << text;
  EXPECT_NE(r.out.find("---  Standard metrics: HOTA, class rider"), std::string::npos) << r.out;
}

TEST_F(DatasetsConsoleTest, ShardsOfADatasetCombineIntoOneRunsFiles) {
  const Benchmark b = kitti();
  const std::string args =
      "batch --dataset kitti --gt-folder " + b.gt + " --trackers-folder " + b.trackers + " -j 1";
  Outcome one = run(args + " --output-folder " + dir_.path("one"));
  ASSERT_EQ(one.status, 0) << one.err;
  for (int k = 1; k <= 3; ++k) {
    // Shard k of 3 saves its sequences' results into the shared parts folder. Combining them must
    // print the single run's standard output and write its files.
    const Outcome part =
        run(args + " --shard " + std::to_string(k) + "/3 --save-sequences " + dir_.path("parts"));
    ASSERT_EQ(part.status, 0) << part.err;
  }
  const Outcome combined = run("combine " + dir_.path("parts") + " --output-folder " + dir_.path("combined"));
  ASSERT_EQ(combined.status, 0) << combined.err;
  EXPECT_EQ(combined.out, one.out);
  for (const char* tracker : {"fair", "good", "poor"}) {
    for (const char* file : {"car_detailed.csv", "car_summary.txt", "pedestrian_detailed.csv"}) {
      EXPECT_EQ(TempDir::read(dir_.path("combined") + "/" + tracker + "/" + file),
                TempDir::read(dir_.path("one") + "/" + tracker + "/" + file))
          << tracker << " " << file;
    }
  }
}

TEST_F(DatasetsConsoleTest, AFlatLayoutWithoutSeqinfoGivesTheReferenceNumbers) {
  // The MOTChallenge benchmark laid out as DanceTrack and SportsMOT are: the
  // sequences directly in the GT folder, the trackers' files directly in
  // their folders, a seqmap of its own that gives the lengths, no seqinfo.ini.
  const std::string reference = kData + "/mot17-synthetic";
  const fs::path root = dir_.path("dance");
  // seqmap becomes a file with a "name" header and SEQ,FRAMES lines. lengths holds the same pairs
  // as SEQ=FRAMES joined by commas, ready for --seq-lengths.
  std::string seqmap = "name\n", lengths;
  for (const std::string seq : {"REF11-01", "REF11-02", "REF11-03", "REF11-04"}) {
    fs::create_directories(root / "val" / seq / "gt");
    fs::copy_file(reference + "/gt/mot_challenge/MOT17-train/" + seq + "/gt/gt.txt",
                  root / "val" / seq / "gt/gt.txt");
    std::string ini = TempDir::read(reference + "/gt/mot_challenge/MOT17-train/" + seq + "/seqinfo.ini");
    const size_t at = ini.find("seqLength=");
    // stoi reads the digits right after the 10 characters of "seqLength=" and stops where they
    // end.
    const std::string length = std::to_string(std::stoi(ini.substr(at + 10)));
    seqmap += seq + "," + length + "\n";
    lengths += (lengths.empty() ? "" : ",") + seq + "=" + length;
    for (const char* tracker : {"fair", "good", "poor"}) {
      fs::create_directories(root / "trackers" / tracker);
      fs::copy_file(reference + "/trackers/mot_challenge/MOT17-train/" + tracker + "/data/" + seq + ".txt",
                    root / "trackers" / tracker / (seq + ".txt"));
    }
  }
  const std::string seqmap_file = dir_.write("val_seqmap.txt", seqmap);
  const std::string out = dir_.path("flat-out");
  // --tracker-sub-folder '' gives an empty sub-folder, so the tracker files are read straight from
  // each tracker's folder. The DanceTrack name must choose MOT17 preprocessing, and the files must
  // equal the reference's mot17 results.
  Outcome r =
      run("batch --benchmark DanceTrack --split val --gt-folder " + (root / "val").string() +
          " --trackers-folder " + (root / "trackers").string() +
          " --skip-split-folder --tracker-sub-folder '' --seqmap " + seqmap_file + " --output-folder " + out);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("good: DanceTrack-val, preprocessing MOT17,"), std::string::npos) << r.out;
  for (const char* tracker : {"fair", "good", "poor"}) {
    for (const char* file : {"pedestrian_summary.txt", "pedestrian_detailed.csv"}) {
      EXPECT_EQ(TempDir::read(out + "/" + tracker + "/" + file),
                TempDir::read(reference + "/results/mot17/" + tracker + "/" + file))
          << tracker << " " << file;
    }
  }
  // The lengths given on the command line instead, the GT file placed by a format.
  for (const char* seq : {"REF11-01", "REF11-02", "REF11-03", "REF11-04"}) {
    // Each gt.txt moves to val/<seq>.txt, where only the --gt-loc-format template finds it.
    fs::rename(root / "val" / seq / "gt" / "gt.txt", root / "val" / (std::string(seq) + ".txt"));
  }
  // Without preprocessing and with the lengths given on the command line, the good tracker's
  // summary must equal the reference's plain results.
  r = run("batch --preproc none --gt-folder " + (root / "val").string() + " --trackers-folder " +
          (root / "trackers").string() + " --skip-split-folder --tracker-sub-folder '' --gt-loc-format " +
          "'{gt_folder}/{seq}.txt' --seq-lengths " + lengths + " --output-folder " + dir_.path("plain"));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(TempDir::read(dir_.path("plain") + "/good/pedestrian_summary.txt"),
            TempDir::read(reference + "/results/plain/good/pedestrian_summary.txt"));
}

TEST_F(DatasetsConsoleTest, OptionsThatDoNotFitTheDatasetAreRefused) {
  const Benchmark k = kitti(), b = bdd100k();
  const std::string kitti_args = " --gt-folder " + k.gt + " --trackers-folder " + k.trackers;
  const std::string bdd_args = " --gt-folder " + b.gt + " --trackers-folder " + b.trackers;
  const std::string gt = k.gt + "/label_02/0000.txt", e = k.trackers + "/good/data/0000.txt";
  // Each pair holds arguments and a piece of the message expected on standard error. Each must end
  // with status 2, in both the batch and the single-sequence form.
  const std::pair<std::string, std::string> usage[] = {
      {"batch --dataset kitty" + kitti_args, "--dataset: \"kitty\" is none of mot, kitti, bdd100k"},
      {"batch --dataset kitti --classes cyclist" + kitti_args,
       "--classes: class \"cyclist\" is not evaluated on KITTI (its classes: car, pedestrian)"},
      {"batch --classes car --gt-folder x --trackers-folder y",
       "--classes: class \"car\" is not evaluated on MOTChallenge (its classes: pedestrian)"},
      {"batch --dataset kitti --preproc mot17" + kitti_args, "--preproc is for MOTChallenge benchmarks"},
      {"batch --dataset kitti --skip-split-folder" + kitti_args, "--skip-split-folder is for MOTChallenge"},
      {"batch --dataset bdd100k --seqmap x.txt" + bdd_args,
       "every JSON file of a BDD100K GT folder is a video"},
      {"batch --seq-lengths A=0 --gt-folder x --trackers-folder y",
       "--seq-lengths: \"A=0\" is not SEQUENCE=FRAMES"},
      {"--dataset kitti --metrics clear --seqinfo x.ini " + gt + " " + e,
       "--seqinfo is for MOTChallenge files"},
      {"--dataset kitti --metrics clear --events x.csv " + gt + " " + e,
       "--events is for MOTChallenge files"},
      {"--dataset kitti --metrics clear --seq-length 0 " + gt + " " + e,
       "--seq-length: \"0\" is not a positive"},
  };
  for (const auto& [args, message] : usage) {
    const Outcome r = run(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
  }
  // A sequence shorter than its boxes, and a tracker file of the wrong dataset.
  const Outcome short_sequence = run("--dataset kitti --metrics clear --seq-length 50 " + gt + " " + e);
  EXPECT_EQ(short_sequence.status, 1);
  EXPECT_NE(short_sequence.err.find("is outside the sequence's frames 0 to 49"), std::string::npos)
      << short_sequence.err;
  // A KITTI text tracker file given with --dataset bdd100k is refused while it is read as a
  // document, and the message names the Estimation file.
  const Outcome wrong = run("--dataset bdd100k --metrics clear " + b.gt + "/0a963b96-7fad03d5.json " + e);
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("Estimation file \"" + e + "\": the document is not a list of frames"),
            std::string::npos)
      << wrong.err;
}

TEST_F(DatasetsConsoleTest, PlotsOfEveryClassAndCombinedClass) {
  const Benchmark b = bdd100k();
  const std::string out = dir_.path("plots");
  const Outcome r = run("batch --dataset bdd100k --trackers good --plot --gt-folder " + b.gt +
                        " --trackers-folder " + b.trackers + " --output-folder " + out);
#ifdef ORVO_CONSOLE_HAS_PLOTS
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  for (const std::string& cls : b.files) {
    EXPECT_EQ(TempDir::read(out + "/good/" + cls + "_plot.png").substr(1, 3), "PNG") << cls;
    EXPECT_EQ(TempDir::read(out + "/good/" + cls + "_plot.pdf").substr(0, 4), "%PDF") << cls;
  }
#else
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--plot: this orvo-console was built without plots"), std::string::npos) << r.err;
#endif
}

#ifdef ORVO_CONSOLE_HAS_PLOTS
// The plots are drawn by a program beside the console, so that the console
// never loads Qt: without it, --plot is refused before any work, naming it.
TEST_F(DatasetsConsoleTest, PlotsComeFromAProgramBesideTheConsole) {
  const std::string loaded = dir_.path("loaded");
  // LD_TRACE_LOADED_OBJECTS=1 makes the glibc dynamic loader list the shared libraries and exit
  // without running the program. libc must appear, which shows the list was produced, and no Qt 6
  // library may appear.
  ASSERT_EQ(std::system(("LD_TRACE_LOADED_OBJECTS=1 " + std::string(ORVO_CONSOLE) + " >" + loaded).c_str()), 0);
  const std::string libraries = TempDir::read(loaded);
  EXPECT_NE(libraries.find("libc.so"), std::string::npos) << libraries;
  EXPECT_EQ(libraries.find("libQt6"), std::string::npos) << libraries;

  const std::string alone = dir_.path("alone");
  std::filesystem::create_directories(alone);
  // The copy sits alone in its folder, with no orvo-console-plot beside it.
  std::filesystem::copy_file(ORVO_CONSOLE, alone + "/orvo-console");
  const Benchmark b = bdd100k();
  const std::string out = dir_.path("plots");
  const std::string command = alone + "/orvo-console batch --dataset bdd100k --trackers good --plot --gt-folder " +
                              b.gt + " --trackers-folder " + b.trackers + " --output-folder " + out + " 2>" +
                              dir_.path("stderr");
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
  EXPECT_NE(TempDir::read(dir_.path("stderr"))
                .find("--plot: the plotting program \"" + alone + "/orvo-console-plot\" is missing"),
            std::string::npos)
      << TempDir::read(dir_.path("stderr"));
  // No output folder exists for the tracker, so the refusal came before any evaluation.
  EXPECT_FALSE(std::filesystem::exists(out + "/good"));
}
#endif

TEST_F(DatasetsConsoleTest, TheMotChallengeBenchmarkNamesChooseTheirPreprocessing) {
  // The reference benchmark's folders under other benchmarks' names.
  const std::string reference = kData + "/mot17-synthetic";
  const std::string args =
      " --skip-split-folder --gt-folder " + reference + "/gt/mot_challenge/MOT17-train --seqmap " +
      reference + "/gt/mot_challenge/seqmaps/MOT17-train.txt --trackers-folder " + reference +
      "/trackers/mot_challenge/MOT17-train --trackers good --metrics count --print-combined" +
      " --output-folder " + dir_.path("out");
  // Each benchmark name is paired with the preprocessing its heading must report: MOT16 and
  // SportsMOT take MOT17's, and MOT15 takes none.
  const std::pair<const char*, const char*> names[] = {
      {"MOT15", "none"}, {"MOT16", "MOT17"}, {"MOT17", "MOT17"}, {"MOT20", "MOT20"}, {"SportsMOT", "MOT17"}};
  for (const auto& [benchmark, preprocessing] : names) {
    const Outcome r = run(std::string("batch --benchmark ") + benchmark + args);
    ASSERT_EQ(r.status, 0) << benchmark << ": " << r.err;
    EXPECT_NE(r.out.find(std::string("good: ") + benchmark + "-train, preprocessing " + preprocessing + ","),
              std::string::npos)
        << r.out;
  }
  // Without preprocessing (MOT15) the distractors' GT boxes count.
  const Outcome mot15 = run("batch --benchmark MOT15" + args);
  const Outcome mot17 = run("batch --benchmark MOT17" + args);
  // Everything from the first COMBINED onward is compared, and the two runs must differ there.
  EXPECT_NE(mot15.out.substr(mot15.out.find("COMBINED")), mot17.out.substr(mot17.out.find("COMBINED")));
}

TEST_F(DatasetsConsoleTest, MaskBenchmarksAsTheReferenceThroughBatchAndTheSingleSequenceConsole) {
  const std::string mots = kData + "/mots-synthetic", kitti_mots = kData + "/kitti-mots-synthetic";
  // One mask benchmark, its classes, and one sequence's files for the single-sequence console.
  // frames is the option that gives that sequence its length: --seqinfo for MOTS and --seq-length
  // 80 for KITTI-MOTS.
  struct Masks {
    const char* dataset;
    std::string root, gt, trackers;
    std::vector<std::string> classes;
    std::string gt_file, tracker_file, frames;  // one sequence through the single-sequence console
    const char* sequence;
  };
  const Masks benchmarks[] = {
      {"mots", mots, mots + "/gt/mot_challenge", mots + "/trackers/mot_challenge", {"pedestrian"},
       mots + "/gt/mot_challenge/MOTS-train/SYN11-04/gt/gt.txt",
       mots + "/trackers/mot_challenge/MOTS-train/TRACKER/data/SYN11-04.txt",
       " --seqinfo " + mots + "/gt/mot_challenge/MOTS-train/SYN11-04/seqinfo.ini", "SYN11-04"},
      {"kitti-mots", kitti_mots, kitti_mots + "/gt/kitti/kitti_mots_val",
       kitti_mots + "/trackers/kitti/kitti_mots_val", {"car", "pedestrian"},
       kitti_mots + "/gt/kitti/kitti_mots_val/label_02/0001.txt",
       kitti_mots + "/trackers/kitti/kitti_mots_val/TRACKER/data/0001.txt", " --seq-length 80", "0001"},
  };
  for (const Masks& b : benchmarks) {
    const std::string out = dir_.path(std::string(b.dataset) + "-out");
    const Outcome r = run(std::string("batch --dataset ") + b.dataset + " --gt-folder " + b.gt +
                          " --trackers-folder " + b.trackers + " --output-folder " + out);
    ASSERT_EQ(r.status, 0) << r.err;
    for (const std::string tracker : {"fair", "good", "poor"}) {
      for (const std::string& cls : b.classes) {
        const std::string got = out + "/" + tracker + "/" + cls, want = b.root + "/results/" + tracker + "/" + cls;
        EXPECT_EQ(TempDir::read(got + "_summary.txt"), TempDir::read(want + "_summary.txt")) << tracker << cls;
        EXPECT_EQ(TempDir::read(got + "_detailed.csv"), TempDir::read(want + "_detailed.csv")) << tracker << cls;
      }
      const std::string csv = dir_.path("seq.csv");
      std::string e = b.tracker_file;
      // "TRACKER" in the path is replaced by the tracker's name; 7 is the length of that word.
      e.replace(e.find("TRACKER"), 7, tracker);
      const Outcome one = run(std::string("--dataset ") + b.dataset + " --metrics hota,clear,identity,count" +
                              b.frames + " --csv " + csv + " " + b.gt_file + " " + e);
      ASSERT_EQ(one.status, 0) << one.err;
      const auto blocks = csv_blocks(TempDir::read(csv));
      for (const std::string& cls : b.classes) {
        ASSERT_EQ(blocks.count(cls), 1u) << cls;
        // Reduced to the header and this sequence's row, each class's block must match the
        // reference's detailed CSV.
        expect_same_csv(reference_row(blocks.at(cls), b.sequence),
                        reference_row(TempDir::read(b.root + "/results/" + tracker + "/" + cls + "_detailed.csv"),
                                      b.sequence),
                        tracker + " " + b.sequence + " " + cls);
      }
    }
  }
  // The tracker whose masks overlap: refused, naming its file and frame.
  const std::string overlap =
      mots + "/error_cases/overlapping_tracker_masks/trackers/mot_challenge/MOTS-train/overlap/data/SYN11-02.txt";
  // The overlap is a runtime error with status 1. Its message names the tracker file, frame 41 and
  // the line whose masks overlap.
  const Outcome refused = run("--dataset mots --metrics clear " + mots +
                              "/gt/mot_challenge/MOTS-train/SYN11-02/gt/gt.txt " + overlap);
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("\"" + overlap + "\": frame 41: the masks of line "), std::string::npos)
      << refused.err;
}
