#include <cstdio>

#include "database/catalogue.h"
#include "database/data_check.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/throwing_events.h"
#include "modes.h"

namespace cv::tools {

namespace {

// The data level, on a copy of the image in memory. Only a database (a file with the field
// catalogue (3)) has one.
std::vector<std::string> CheckData(const PageImage& image) {
  MemoryFileSystem fs;
  const std::string name = "/check.db";
  fs.PutFile(name, std::string(image.bytes.begin(), image.bytes.end()));
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  ThrowingStoreEvents events;  // the data level stops at what the store cannot read
  Store store(io, events, 1024);
  try {
    if (!store.OpenStoreFile(slots::Database, name)) return {"the file does not open as a store"};
    ValueKind kind = ValueKind::None;
    std::string value;
    if (!store.StoreGet(slots::Database, KeyByte(cat::Fields), value, &kind) ||
        kind != ValueKind::Group)
      return {};
    return CheckDatabaseData(store, slots::Database);
  } catch (const StoreReportError& e) {
    return {std::string("the data does not read: ") + e.what()};
  }
}

}  // namespace

int RunCheck(const std::string& path) {
  PageImage image;
  if (!ReadStoreFile(path, image)) return 2;
  const std::vector<std::string> problems = CheckStoreImage(image);
  for (const std::string& p : problems) std::printf("%s: %s\n", path.c_str(), p.c_str());
  if (!problems.empty()) return 1;
  // The data level needs a sound structure to stand on.
  const std::vector<std::string> data = CheckData(image);
  for (const std::string& p : data) std::printf("%s: data: %s\n", path.c_str(), p.c_str());
  return data.empty() ? 0 : 1;
}

}  // namespace cv::tools
