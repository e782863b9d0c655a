// A folder of numbered images read as a video: "000001.jpg", "000002.jpg" ...
// (the MOTChallenge "img1" layout) or any "name%06d.png" run. The frame number
// is the number in the image's name, so numbering starts where the files do.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct orvoImageSequence {
  std::string folder;                                   // where the images are
  std::vector<std::pair<int32_t, std::string>> images;  // frame number and file name, ascending
  uint32_t rate = 25;                                   // frames per second = rate / scale
  uint32_t scale = 1;
};

// The numbered images of `folder`, or of its "img1" folder when it has none
// itself. Of several runs (other name stems or extensions) the longest is
// taken. The frame rate comes from a MOTChallenge "seqinfo.ini" beside the
// images or one level up ("frameRate=30"), else 25. False with *why when
// there are no numbered images.
bool orvo_find_image_sequence(const std::string& folder, orvoImageSequence* sequence, std::string* why);
