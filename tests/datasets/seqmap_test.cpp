// The one sequence-list reader that batch, the window, Python and the
// TrackEval layer share: what it accepts, the warnings it gives and the
// lists it refuses, with the file and the line.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "datasets/orvo_benchmark_layout.h"
#include "support/temp_dir.h"

namespace {

using Sequences = std::vector<orvoBenchmarkSequence>;

// Reduces each sequence to its name and length, so a whole list, order included, can be checked
// with one EXPECT_EQ.
std::vector<std::pair<std::string, int32_t>> pairs(const Sequences& sequences) {
  std::vector<std::pair<std::string, int32_t>> out;
  for (const orvoBenchmarkSequence& s : sequences) out.emplace_back(s.name, s.length);
  return out;
}

}  // namespace

// The first line of a MOT list is a header and is not a sequence. A length of 0 in the result
// means that no length was given.
TEST(Seqmap, AcceptedListsInTheirOrder) {
  TempDir dir;
  struct Case {
    orvoDataset dataset;
    const char* text;
    std::vector<std::pair<std::string, int32_t>> expected;
  } cases[] = {
      // Any line end, blank lines and a trailing comma.
      {orvoDataset::mot,
       "name\r\nMOT17-02\r\n\r\nMOT17-04,\nMOT17-05",
       {{"MOT17-02", 0}, {"MOT17-04", 0}, {"MOT17-05", 0}}},
      {orvoDataset::mot,
       "name\nMOT17-02\rMOT17-04\r\nMOT17-05\r",
       {{"MOT17-02", 0}, {"MOT17-04", 0}, {"MOT17-05", 0}}},
      // The list's order, not the names' order; a length in the second field.
      {orvoDataset::mot, "name,len\n b , 12 \na,3,extra\n", {{"b", 12}, {"a", 3}}},
      {orvoDataset::mot, "name\n", {}},
      {orvoDataset::kitti,
       "0001 empty 000000 447\r\n0000 empty 000000 154\n\n",
       {{"0001", 447}, {"0000", 154}}},
      // KITTI MOTS gives the last frame: one frame more; a single line is a list.
      {orvoDataset::kitti_mots, "0000 empty 000000 000059\n0001 empty 000000 0\n", {{"0000", 60}, {"0001", 1}}},
      {orvoDataset::kitti_mots, "0003 empty 000000 119", {{"0003", 120}}},
  };
  for (const Case& c : cases) {
    Sequences sequences;
    orvoWarnings warnings;
    std::string why;
    // Every case rewrites the same s.txt in the one directory. An accepted list must also produce
    // no warnings.
    ASSERT_TRUE(
        orvo_benchmark_read_seqmap(c.dataset, dir.write("s.txt", c.text), &sequences, &warnings, &why))
        << c.text << ": " << why;
    EXPECT_EQ(pairs(sequences), c.expected) << c.text;
    EXPECT_TRUE(warnings.empty()) << c.text;
  }
}

TEST(Seqmap, ARepeatedSequenceIsTakenOnceWithAWarning) {
  TempDir dir;
  const std::string path = dir.write("s.txt", "name\nA\nB,5\nA\nB,5\nA\n");
  Sequences sequences;
  orvoWarnings warnings;
  std::string why;
  ASSERT_TRUE(orvo_benchmark_read_seqmap(orvoDataset::mot, path, &sequences, &warnings, &why)) << why;
  EXPECT_EQ(pairs(sequences), (std::vector<std::pair<std::string, int32_t>>{{"A", 0}, {"B", 5}}));
  EXPECT_EQ(warnings, (orvoWarnings{"\"" + path +
                                    "\": line 4 repeats sequence \"A\" of line 2 (and 2 "
                                    "more lines repeat "
                                    "sequences): each sequence is evaluated once"}));
}

// The reason must be exactly the quoted path followed by the case's text. Passing nullptr for
// warnings is accepted.
TEST(Seqmap, RefusedListsNameTheFileAndTheLine) {
  TempDir dir;
  struct Case {
    orvoDataset dataset;
    const char* text;
    const char* reason;
  } cases[] = {
      {orvoDataset::mot, "name\nMOT17-02\nMOT17-04,x\n",
       "line 3: the length \"x\" is not a positive whole number of frames"},
      {orvoDataset::mot, "name\nA,0\n", "line 2: the length \"0\" is not a positive whole number of frames"},
      {orvoDataset::mot, "name\nA,10\nA,12\n",
       "line 3 gives sequence \"A\" again with 12 frames, line 2 with 10 "
       "frames"},
      {orvoDataset::mot, "name\nA\nA,12\n",
       "line 3 gives sequence \"A\" again with 12 frames, line 2 with no "
       "length"},
      {orvoDataset::kitti, "0000 empty 000000 -1\n",
       "line 1: the length \"-1\" (the fourth field) is not a positive whole "
       "number of frames"},
      {orvoDataset::kitti_mots, "0000 empty 000000 59\n0001 empty 000000 -1\n",
       "line 2: the last frame \"-1\" (the fourth field) is not a whole number from 0"},
      {orvoDataset::kitti_mots, "0000 empty 000000 2147483647\n",
       "line 1: the last frame \"2147483647\" (the fourth field) is not a whole number from 0"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.write("s.txt", c.text);
    Sequences sequences;
    std::string why;
    EXPECT_FALSE(orvo_benchmark_read_seqmap(c.dataset, path, &sequences, nullptr, &why)) << c.text;
    EXPECT_EQ(why, "\"" + path + "\": " + c.reason) << c.text;
  }
  std::string why;
  Sequences sequences;
  // For a missing file, only the presence of the path in the reason is checked, not its wording.
  EXPECT_FALSE(orvo_benchmark_read_seqmap(orvoDataset::mot, dir.path("none.txt"), &sequences, nullptr, &why));
  EXPECT_NE(why.find(dir.path("none.txt")), std::string::npos) << why;
  // The bdd100k list "a\n" must be refused, but its reason is left unchecked.
  EXPECT_FALSE(
      orvo_benchmark_read_seqmap(orvoDataset::bdd100k, dir.write("s.txt", "a\n"), &sequences, nullptr, &why));
}
