// File images for the tests of the checker and the dump: pages made by hand from their
// header words and tokens, and the image of a file's bytes as they are on the disk.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "store/store_dump.h"

namespace cv::test {

// One hand-made page: its header words and the tokens written at position 1. `used` is
// the size of `tokens` unless given, so a page can claim more or less than it holds.
struct PageShape {
  int level;
  int prev;
  int next;
  int first;
  std::string tokens;
  int used = -1;
};

// The pages in order as one image, page 1 first; the rest of each page is zero.
PageImage ImageOfPages(const std::vector<PageShape>& pages);

// The image of a file's bytes.
PageImage ImageOfBytes(std::string_view bytes);

// The key tree of an image as corvanta-dump writes it ("<error> ..." when it cannot be read).
std::string DumpText(const PageImage& image);

}  // namespace cv::test
