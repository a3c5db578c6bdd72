// Store files of any bytes: the structure checker and the leaf walk of the dump must
// report and end, never crash, read out of bounds or loop. The input is taken as whole
// pages (a partial last page is padded with zeros).
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "store/store_check.h"
#include "store/store_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 64 * 512) return 0;
  cv::PageImage image;
  image.bytes.assign(data, data + size);
  image.bytes.resize((size + 511) / 512 * 512, 0);
  (void)cv::CheckStoreImage(image);
  std::ostringstream out;
  cv::DumpWriter writer(out);
  std::string error;
  (void)cv::DumpStoreTree(image, writer, error);
  return 0;
}
