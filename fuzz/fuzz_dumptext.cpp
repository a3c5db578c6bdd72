// Dump text of any bytes: the parser reports bad lines and ends. When the text loads, the
// loaded file must pass the structure checker and dump back to the text the writer makes
// of the same tree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "store/bulk_load.h"
#include "store/store_check.h"
#include "store/store_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  // The tree as the writer prints it (the canonical text).
  std::ostringstream canonical;
  {
    std::istringstream in(text);
    cv::DumpWriter writer(canonical);
    std::string error;
    if (!cv::ParseDump(in, writer, error)) return 0;
  }

  cv::PageImage image;
  cv::ImagePageSink sink(image);
  cv::BulkLoader loader(sink, {1 + static_cast<int>(size % 502), 502});
  std::istringstream in(text);
  std::string error;
  if (!cv::ParseDump(in, loader, error) || !loader.Finish()) return 0;

  if (!cv::CheckStoreImage(image).empty()) std::abort();
  std::ostringstream dumped;
  cv::DumpWriter writer(dumped);
  if (!cv::DumpStoreTree(image, writer, error)) std::abort();
  if (dumped.str() != canonical.str()) std::abort();
  return 0;
}
