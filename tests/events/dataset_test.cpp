// KITTI and BDD100K box files: what the readers take from them, what they
// skip with a warning, and the errors that name the file, the line or frame
// and what is wrong; their boxes as event sets.
#include <gtest/gtest.h>

#include "events/orvo_event_dataset.h"
#include "support/temp_dir.h"

namespace {

// The seven fields that follow the 2D box in a KITTI tracking row (3D dimensions, location,
// rotation). With a ten-field head they make a 17-field row without a score.
constexpr char kKittiTail[] = " 1.5 1.6 3.9 -2.1 1.6 12.3 -1.5";

// Gives a full row that ends in a line feed, so rows can be concatenated.
std::string kitti_line(const std::string& head) { return head + kKittiTail + "\n"; }

}  // namespace

TEST(KittiFile, ReadsBoxesTypesAndAttributes) {
  TempDir dir;
  const std::string path = dir.write(
      "0000.txt", kitti_line("0 1 Car 0 1 -1.5 10.25 20 110.5 80") +
                      kitti_line("0 -1 DontCare -1 -1 -10 300 40 400 90") +
                      kitti_line("0 2 Person_sitting 1.7 2.9 0 50 50 70 100") + "\n" +
                      kitti_line("3 7 car_2 0 3 0 1 2 3 4") + kitti_line("3 -1 Pedestrian 0 0 0 1 2 3 4") +
                      "4 9 PEDESTRIAN -1 -1 -10 1 2 3 40 -1 -1 -1 -1000 -1000 -1000 -10 0.75\n");
  orvoDatasetFile file;
  orvoWarnings warnings;
  std::string why;
  ASSERT_TRUE(orvo_kitti_read(path, &file, &warnings, &why)) << why;
  ASSERT_EQ(file.boxes.size(), 5u);
  EXPECT_TRUE(file.frames.empty());
  // Fields 7 and 9 of the head are the left and right edges. A row without an 18th field gets
  // score 1.0.
  const orvoDatasetBox& car = file.boxes[0];
  EXPECT_EQ(car.frame, 0);
  EXPECT_EQ(car.id, 1);
  EXPECT_EQ(car.type, 0);
  EXPECT_EQ(car.x1, 10.25);
  EXPECT_EQ(car.x2, 110.5);
  EXPECT_EQ(car.occlusion, 1);
  EXPECT_EQ(car.score, 1.0);
  EXPECT_EQ(file.boxes[1].type, 8);  // DontCare keeps its id -1
  EXPECT_EQ(file.boxes[1].id, -1);
  // The sitting person by either spelling; truncation and occlusion cut to integers.
  EXPECT_EQ(file.boxes[2].type, 4);
  EXPECT_EQ(file.boxes[2].truncation, 1);
  EXPECT_EQ(file.boxes[2].occlusion, 2);
  EXPECT_EQ(file.boxes[3].type, 0);  // Car_2 is a car
  EXPECT_EQ(file.boxes[4].type, 3);  // types in any case
  EXPECT_EQ(file.boxes[4].score, 0.75);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 row of a negative id skipped (the first is line 6)"), std::string::npos)
      << warnings[0];
}

// Each row breaks one rule: too few fields; an unknown type, where the message goes on to list the
// known ones; a frame that is fractional or negative; a fractional ID (negative IDs are allowed);
// a coordinate that is no number or is infinite; and a score in field 18 that is no number.
TEST(KittiFile, ErrorsNameTheLine) {
  const std::pair<std::string, const char*> cases[] = {
      {"0 1 Car 0 0 0 1 2 3\n", "line 1: 9 fields, a box needs at least 10"},
      {kitti_line("0 1 Car 0 0 0 1 2 3 4") + kitti_line("1 1 Bus 0 0 0 1 2 3 4"),
       "line 2: the type \"Bus\" is none of Car, Van"},
      {kitti_line("0.5 1 Car 0 0 0 1 2 3 4"), "line 1: the frame (\"0.5\") is not a whole number from 0"},
      {kitti_line("-1 1 Car 0 0 0 1 2 3 4"), "line 1: the frame (\"-1\") is not a whole number from 0"},
      {kitti_line("0 1.5 Car 0 0 0 1 2 3 4"), "line 1: the id (\"1.5\") is not a whole number"},
      {kitti_line("0 1 Car 0 0 0 1 x 3 4"), "line 1: the top (\"x\") is not a finite number"},
      {kitti_line("0 1 Car 0 0 0 1 2 inf 4"), "line 1: the right (\"inf\") is not a finite number"},
      {"0 1 Car 0 0 0 1 2 3 4 1 1 1 1 1 1 1 high\n", "line 1: the score (\"high\") is not a finite number"},
  };
  TempDir dir;
  for (const auto& [text, message] : cases) {
    const std::string path = dir.write("bad.txt", text);
    orvoDatasetFile file;
    std::string why;
    EXPECT_FALSE(orvo_kitti_read(path, &file, nullptr, &why)) << text;
    // The quoted path, a colon and the line-numbered message must appear together. A substring
    // check lets the list of types continue after the message.
    EXPECT_NE(why.find("\"" + path + "\": " + message), std::string::npos) << text << ": " << why;
  }
  orvoDatasetFile file;
  std::string why;
  // A file that cannot be opened is an error, not an empty result.
  EXPECT_FALSE(orvo_kitti_read(dir.path("missing.txt"), &file, nullptr, &why));
  EXPECT_NE(why.find("missing.txt\": cannot be opened"), std::string::npos) << why;
}

// Frames are listed in file order, 1, 0, 2, 3, including one with an empty list, one without
// labels and one whose labels are null. IDs may be strings or numbers, box2d keys may come in any
// order, and unknown nested keys are ignored. The bus label lacks box2d and is skipped with a
// warning that counts such labels and names the first one's frame by its position in the list.
TEST(Bdd100kFile, ReadsFramesLabelsAndAttributes) {
  TempDir dir;
  // Frames out of order, one without labels, one without a labels key;
  // ids as strings and numbers; a label without a box.
  const std::string path = dir.write("v.json",
                                     R"([{"name": "v-2.jpg", "videoName": "v", "index": 1, "labels": [
            {"id": "12", "category": "car", "attributes": {"Crowd": false, "Occluded": true},
             "box2d": {"x1": 1.5, "y1": 2, "x2": 30.25, "y2": 40}},
            {"id": 13, "category": "pedestrian", "attributes": {"Crowd": true}, "box2d": {"y2": 9, "x1": 1, "y1": 2, "x2": 8}},
            {"id": "-4", "category": "other vehicle", "score": 0.5, "box2d": {"x1": 0, "y1": 0, "x2": 5, "y2": 5},
             "extra": [1, {"a": [2]}]},
            {"id": "7", "category": "bus", "attributes": {}}]},
          {"index": 0, "labels": []},
          {"index": 2, "name": "v-3.jpg"},
          {"labels": null, "index": 3}])");
  orvoDatasetFile file;
  orvoWarnings warnings;
  std::string why;
  ASSERT_TRUE(orvo_bdd100k_read(path, &file, &warnings, &why)) << why;
  EXPECT_EQ(file.frames, (std::vector<int32_t>{1, 0, 2, 3}));
  ASSERT_EQ(file.boxes.size(), 3u);
  EXPECT_EQ(file.boxes[0].frame, 1);
  EXPECT_EQ(file.boxes[0].id, 12);
  // In the BDD100K list, car is type 3 and other vehicle is type 8.
  EXPECT_EQ(file.boxes[0].type, 3);
  EXPECT_EQ(file.boxes[0].x1, 1.5);
  EXPECT_EQ(file.boxes[0].x2, 30.25);
  EXPECT_FALSE(file.boxes[0].crowd);
  EXPECT_TRUE(file.boxes[1].crowd);
  EXPECT_EQ(file.boxes[1].y2, 9.0);
  EXPECT_EQ(file.boxes[2].id, -4);
  EXPECT_EQ(file.boxes[2].type, 8);
  EXPECT_EQ(file.boxes[2].score, 0.5);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("1 label without box2d skipped (the first in frame 1 of the list)"),
            std::string::npos)
      << warnings[0];
}

// Messages place the fault by the frame's 1-based position in the list, add its index once that
// has been read, and add the label's 1-based position. Covered cases: broken JSON with its line
// and column; a top level that is no list; a frame that is no object; an index that is missing, a
// string, fractional or repeated; labels that are no list; and a label whose id, category, box2d
// coordinates or Crowd attribute is missing or malformed.
TEST(Bdd100kFile, ErrorsNameTheFrame) {
  const std::pair<const char*, const char*> cases[] = {
      {R"([{"index": 0, "labels": [)", "not JSON: parse error at line 1, column 26"},
      {R"({"frames": []})", "the document is not a list of frames"},
      {R"([[1]])", "frame 1 of the list is not an object"},
      {R"([{"labels": []}])", "frame 1 of the list: no \"index\""},
      {R"([{"index": 0}, {"index": "1"}])", "frame 2 of the list: the index is not a whole number"},
      {R"([{"index": 0.5}])", "frame 1 of the list: the index is not a whole number"},
      {R"([{"index": 0}, {"index": 0}])", "frame 2 of the list (index 0): index 0 is given twice"},
      {R"([{"index": 4, "labels": {}}])", "frame 1 of the list (index 4): \"labels\" is not a list"},
      {R"([{"labels": [{"category": "car", "box2d": {"x1": 0, "y1": 0, "x2": 1, "y2": 1}}], "index": 5}])",
       "frame 1 of the list (index 5), label 1: no \"id\""},
      {R"([{"index": 5, "labels": [{"id": "a7", "category": "car"}]}])",
       "frame 1 of the list (index 5), label 1: the id \"a7\" is not a whole number of 32 bits"},
      {R"([{"index": 5, "labels": [{"id": 3000000000, "category": "car"}]}])",
       "label 1: the id \"3000000000\" is too large (the largest is 2147483647)"},
      {R"([{"index": 5, "labels": [{"id": 1, "category": "van", "box2d": null}]}])",
       "label 1: the category \"van\" is none of pedestrian, rider"},
      {R"([{"index": 5, "labels": [{"id": 1, "box2d": {"x1": 0, "y1": 0, "x2": 1, "y2": 1}}]}])",
       "label 1: no \"category\""},
      {R"([{"index": 5, "labels": [{"id": 1, "category": "car", "box2d": {"x1": 0, "y1": 0, "x2": 1}}]}])",
       "label 1: box2d lacks one of x1, y1, x2, y2"},
      {R"([{"index": 5, "labels": [{"id": 1, "category": "car", "box2d": {"x1": "0", "y1": 0, "x2": 1, "y2": 1}}]}])",
       "label 1: \"x1\" of box2d is not a finite number"},
      {R"([{"index": 5, "labels": [{"id": 1, "category": "car", "attributes": {"Crowd": "no"}}]}])",
       "label 1: \"Crowd\" is not true or false"},
  };
  TempDir dir;
  for (const auto& [text, message] : cases) {
    const std::string path = dir.write("bad.json", text);
    orvoDatasetFile file;
    std::string why;
    EXPECT_FALSE(orvo_bdd100k_read(path, &file, nullptr, &why)) << text;
    // The quoted path and the message are looked for separately, since frame and label positions
    // may stand between them.
    EXPECT_NE(why.find("\"" + path + "\": "), std::string::npos) << why;
    EXPECT_NE(why.find(message), std::string::npos) << text << ": " << why;
  }
}

TEST(KittiFile, EveryKindOfLineEndEndsALine) {
  // A lone carriage return after a first line that ends with a line feed,
  // and one before a line feed: four boxes, each line counted.
  const std::string box = "0 1 Car 0 0 0 1 2 30 40 1 1 1 1 1 1 1";
  TempDir dir;
  orvoDatasetFile file;
  std::string why;
  ASSERT_TRUE(orvo_kitti_read(dir.write("0000.txt", box + "\n1 1 Car 0 0 0 1 2 30 40\r2 1 Car 0 0 0 1 2 30 40\r\n" +
                                                          "3 1 Car 0 0 0 1 2 30 40"),
                              &file, nullptr, &why))
      << why;
  ASSERT_EQ(file.boxes.size(), 4u);
  // The k-th line, whatever ends it, must yield the k-th box, at frame k.
  for (int32_t k = 0; k < 4; ++k) EXPECT_EQ(file.boxes[static_cast<size_t>(k)].frame, k);
  EXPECT_FALSE(orvo_kitti_read(dir.write("0000.txt", box + "\n" + box + "\rx 1 Car 0 0 0 1 2 30 40\n"), &file,
                               nullptr, &why));
  EXPECT_NE(why.find("line 3: the frame (\"x\") is not a finite number"), std::string::npos) << why;
}

// IDs are bounded by the 32-bit range in both directions, while the largest frame accepted is
// 2147483646, one below INT_MAX.
TEST(KittiFile, NumbersBeyondTheirRangeAreTooLarge) {
  const std::pair<std::string, const char*> cases[] = {
      {kitti_line("0 4294967296 Car 0 0 0 1 2 3 4"),
       "line 1: the id (\"4294967296\") is too large (the largest is 2147483647)"},
      {kitti_line("0 -4294967296 Car 0 0 0 1 2 3 4"),
       "line 1: the id (\"-4294967296\") is too small (the smallest is -2147483648)"},
      {kitti_line("2147483647 1 Car 0 0 0 1 2 3 4"),
       "line 1: the frame (\"2147483647\") is too large (the largest is 2147483646)"},
  };
  TempDir dir;
  for (const auto& [text, message] : cases) {
    orvoDatasetFile file;
    std::string why;
    EXPECT_FALSE(orvo_kitti_read(dir.write("bad.txt", text), &file, nullptr, &why)) << text;
    EXPECT_NE(why.find(message), std::string::npos) << text << ": " << why;
  }
}

// orvo_bdd100k_parse reads text already in memory, named v.json in messages, with either JSON
// reader. Both must treat a NUL byte as a fault at its place rather than as the end of input.
// Columns are 1-based and restart after each line feed: after "]\n  " the NUL is column 3, and
// inside the string "a it is column 4. An earlier syntax fault, the x at column 12, is reported
// instead.
TEST(Bdd100kFile, ANulByteIsNoEndButAFaultWithItsPlace) {
  const std::string frame = R"({"index": 0, "labels": [{"id": "1", "category": "car", "box2d": {"x1": 0, "y1": 0, "x2": 9, "y2": 9}}]})";
  const std::pair<std::string, const char*> cases[] = {
      {"[" + frame + ",\n" + std::string(1, '\0') + "{\"index\": 1}]", "not JSON: a NUL byte at line 2, column 1"},
      {"[" + frame + "]\n  " + std::string(1, '\0'), "not JSON: a NUL byte at line 2, column 3"},
      {std::string("[\"a") + '\0' + "\"]", "not JSON: a NUL byte at line 1, column 4"},
      // A fault before the NUL is the first one.
      {"[{\"index\": x}]" + std::string(1, '\0'), "not JSON: parse error at line 1, column 12"},
  };
  TempDir dir;
  for (const auto& [text, message] : cases) {
    for (const orvoJsonReader reader : {orvoJsonReader::fast, orvoJsonReader::careful}) {
      orvoDatasetFile file;
      std::string why;
      EXPECT_FALSE(orvo_bdd100k_parse(text, "v.json", reader, &file, nullptr, &why)) << message;
      EXPECT_NE(why.find(message), std::string::npos) << why;
      // A failed parse leaves neither boxes nor frames behind.
      EXPECT_TRUE(file.boxes.empty() && file.frames.empty());
    }
  }
}

// 1e400 cannot be held in a double, so the JSON reader itself refuses it with its line and column.
// 1e10 and -3000000000 are valid numbers that fall outside the 32-bit index range, and a string id
// is held to the same range.
TEST(Bdd100kFile, NumbersBeyondTheirRangeNameTheirPlaceOrSayTooLarge) {
  const std::pair<const char*, const char*> cases[] = {
      {"[{\"index\": 0,\n  \"labels\": [{\"id\": 1, \"score\": 1e400}]}]",
       "not JSON: the number \"1e400\" at line 2, column 33 is too large"},
      {R"([{"index": 1e10}])", "frame 1 of the list: the index \"1e10\" is too large (the largest is 2147483647)"},
      {R"([{"index": -3000000000}])",
       "frame 1 of the list: the index \"-3000000000\" is too small (the smallest is -2147483648)"},
      {R"([{"index": 5, "labels": [{"id": "4294967296", "category": "car"}]}])",
       "label 1: the id \"4294967296\" is too large (the largest is 2147483647)"},
  };
  for (const auto& [text, message] : cases) {
    orvoDatasetFile file;
    std::string why;
    EXPECT_FALSE(orvo_bdd100k_parse(text, "v.json", orvoJsonReader::fast, &file, nullptr, &why)) << text;
    EXPECT_NE(why.find(message), std::string::npos) << text << ": " << why;
  }
}

// Frame 3's first labels list, with the unknown category "lorry", is replaced by the second list
// and never checked, which leaves only ID 7. Frame 4's list is replaced by null, so it yields no
// boxes yet still appears in the frame list. Both readers must agree.
TEST(Bdd100kFile, ALabelsKeyGivenTwiceKeepsTheLastList) {
  const std::string box = R"("box2d": {"x1": 0, "y1": 0, "x2": 9, "y2": 9})";
  const std::string text = R"([{"index": 3, "labels": [{"id": 1, "category": "car", )" + box +
                           R"(}, {"id": 2, "category": "lorry"}], "labels": [{"id": 7, "category": "bus", )" + box +
                           R"(}]}, {"index": 4, "labels": [{"id": 8, "category": "car", )" + box +
                           R"(}], "labels": null}])";
  for (const orvoJsonReader reader : {orvoJsonReader::fast, orvoJsonReader::careful}) {
    orvoDatasetFile file;
    std::string why;
    ASSERT_TRUE(orvo_bdd100k_parse(text, "v.json", reader, &file, nullptr, &why)) << why;
    ASSERT_EQ(file.boxes.size(), 1u);
    EXPECT_EQ(file.boxes[0].id, 7);
    EXPECT_EQ(file.boxes[0].frame, 3);
    EXPECT_EQ(file.frames, (std::vector<int32_t>{3, 4}));
  }
}

// Corners are truncated to integers, so 10.7 becomes 10 and 40.5 becomes 40, and each event's type
// is its KITTI type index. The type list gains types in order of first appearance (Pedestrian 3,
// DontCare 8, Van 1). The frame list comes out sorted without repeats: frames 2, 0, 2 give 0, 2.
// The last argument receives the parsed file, DontCare row included.
TEST(DatasetEventSet, BoxesBecomeEventsOfTheirTypesIndex) {
  TempDir dir;
  const std::string path = dir.write("0000.txt", kitti_line("2 1 Pedestrian 0 0 0 10.7 20.2 30.9 40.5") +
                                                     kitti_line("0 -1 DontCare -1 -1 -10 1 2 3 4") +
                                                     kitti_line("2 4 Van 0 0 0 1 1 2 2"));
  orvoEventSet set;
  orvoDatasetFile file;
  std::string why;
  ASSERT_EQ(orvo_event_set_load_dataset(&set, path, orvoDatasetFormat::kitti, &why, nullptr, &file), 1)
      << why;
  ASSERT_EQ(set.events.size(), 3u);
  EXPECT_EQ(set.events[0].type, 3);
  EXPECT_EQ(set.events[0].x0, 10);
  EXPECT_EQ(set.events[0].y1, 40);
  EXPECT_EQ(set.types, (std::vector<int32_t>{3, 8, 1}));
  EXPECT_EQ(set.frames, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(file.boxes.size(), 3u);
  // orvo_dataset_types maps a type index back to the format's name for it.
  EXPECT_EQ(orvo_dataset_types(orvoDatasetFormat::kitti)[3], std::string("Pedestrian"));
  EXPECT_EQ(orvo_dataset_types(orvoDatasetFormat::bdd100k)[8], std::string("other vehicle"));

  // A file that cannot be read leaves the set as it was.
  const std::string broken = dir.write("broken.txt", "0 1 Truk 0 0 0 1 2 3 4\n");
  EXPECT_EQ(orvo_event_set_load_dataset(&set, broken, orvoDatasetFormat::kitti, &why), -1);
  EXPECT_EQ(set.events.size(), 3u);
}

// A .json name in any case means BDD100K, even when the file is empty. A .txt file is KITTI when
// its first non-blank line has a known type, enough fields and a whole frame, and it is MOTS for a
// mask line. MOTChallenge rows, seven-value text boxes, six whole numbers, an empty file and a
// missing file are not dataset files.
TEST(DatasetFormat, TheNameOrTheFirstLineTellsKittiAndBdd100kFromOtherEventFiles) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string text;
    bool dataset;
    orvoDatasetFormat format;
  };
  const Case cases[] = {
      {"a.json", "[]", true, orvoDatasetFormat::bdd100k},
      {"b.JSON", "", true, orvoDatasetFormat::bdd100k},
      {"kitti.txt", "\n  \n" + kitti_line("0 1 Car 0 1 -1.5 10.25 20 110.5 80"), true,
       orvoDatasetFormat::kitti},
      {"sitting.txt", kitti_line("0 -1 Person_sitting 0 0 0 1 2 3 4"), true, orvoDatasetFormat::kitti},
      {"mot.txt", "1,1,10,20,30,40,1,1,1\n", false, {}},
      {"plain.txt", "1 1 1.0 100 100 300 300\n", false, {}},
      // A type the format does not know, too few fields, a frame that is no whole number.
      {"bus.txt", kitti_line("0 1 Bus 0 1 -1.5 10.25 20 110.5 80"), false, {}},
      {"short.txt", "0 1 Car 0 1 -1.5 10 20 110\n", false, {}},
      {"frame.txt", kitti_line("0.5 1 Car 0 1 -1.5 10.25 20 110.5 80"), false, {}},
      {"empty.txt", "", false, {}},
      // A mask line; six whole numbers are another format's.
      {"mots.txt", "\n1 2001 2 480 640 R45d00000000b;\n", true, orvoDatasetFormat::mots},
      {"six.txt", "1 1 1 100 100 300\n", false, {}},
  };
  for (const Case& c : cases) {
    orvoDatasetFormat format = orvoDatasetFormat::kitti;
    EXPECT_EQ(orvo_dataset_format_of_file(dir.write(c.name, c.text), &format), c.dataset) << c.name;
    if (c.dataset) {
      EXPECT_EQ(format, c.format) << c.name;
    }
  }
  orvoDatasetFormat format{};
  EXPECT_FALSE(orvo_dataset_format_of_file(dir.path("missing.txt"), &format));
}
