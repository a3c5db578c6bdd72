/*
 * Builds page images from hand-made shapes or raw bytes and renders an image as dump text, so that
 * tests can compare whole trees as strings.
 */
#include "support/page_images.h"

#include <algorithm>
#include <sstream>

#include "store/page_format.h"

namespace cv::test {

PageImage ImageOfPages(const std::vector<PageShape>& pages) {
  PageImage image;
  image.bytes.assign(pages.size() * kPageSize, 0);
  for (size_t i = 0; i < pages.size(); ++i) {
    // Pages are numbered from 1, so pages[0] becomes page 1.
    uint8_t* p = image.page(static_cast<uint32_t>(i + 1));
    const PageShape& s = pages[i];
    SetWord(p, hdr::Level, s.level);
    SetWord(p, hdr::Prev, s.prev);
    SetWord(p, hdr::Next, s.next);
    SetWord(p, hdr::First, s.first);
    // With five token bytes, the default of -1 stores 5, while an explicit 9 is stored as 9.
    SetWord(p, hdr::Used, s.used >= 0 ? s.used : static_cast<int>(s.tokens.size()));
    std::copy(s.tokens.begin(), s.tokens.end(), p + kHeaderSize);
  }
  return image;
}

PageImage ImageOfBytes(std::string_view bytes) {
  PageImage image;
  image.bytes.assign(bytes.begin(), bytes.end());
  return image;
}

std::string DumpText(const PageImage& image) {
  std::ostringstream out;
  DumpWriter writer(out);
  std::string error;
  if (!DumpStoreTree(image, writer, error)) return "<error> " + error;
  return out.str();
}

}  // namespace cv::test
