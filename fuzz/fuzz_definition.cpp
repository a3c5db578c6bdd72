// Definitions of any bytes, read as corvanta-make reads them. Every message is
// "FILE:LINE: what" with a line of the text; a definition that is accepted builds a file
// that passes the structure checker and the data level of the check.
// The first byte chooses what a [records file=...] section finds: no file, or the rest of
// the input after a NUL byte as its CSV.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/catalogue.h"
#include "database/data_check.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/bulk_load.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/throwing_events.h"

namespace {

bool Located(const std::string& message, const std::string& file, const std::string& csv) {
  for (const std::string& name : {file, csv}) {
    if (message.compare(0, name.size() + 1, name + ":") != 0) continue;
    size_t i = name.size() + 1;
    const size_t digits = i;
    while (i < message.size() && message[i] >= '0' && message[i] <= '9') ++i;
    if (i > digits && i < message.size() && message[i] == ':') return true;
  }
  return message.starts_with("... and ");
}

void CheckBuilt(const cv::Definition& def) {
  cv::PageImage image;
  cv::ImagePageSink sink(image);
  cv::BulkLoader loader(sink);
  std::string error;
  if (!cv::EmitDatabaseTree(def, loader, error) || !loader.Finish()) {
    std::fprintf(stderr, "accepted, but not built: %s\n", error.c_str());
    std::abort();
  }
  for (const std::string& p : cv::CheckStoreImage(image)) {
    std::fprintf(stderr, "%s\n", p.c_str());
    std::abort();
  }
  cv::MemoryFileSystem fs;
  fs.PutFile("/built.db", std::string(image.bytes.begin(), image.bytes.end()));
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler);
  cv::ThrowingStoreEvents events;
  cv::Store store(io, events, 256);
  try {
    if (!store.OpenStoreFile(1, "/built.db")) std::abort();
    for (const std::string& p : cv::CheckDatabaseData(store, 1)) {
      std::fprintf(stderr, "%s\n", p.c_str());
      std::abort();
    }
  } catch (const cv::StoreReportError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 16384) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string csv;
  const bool withFile = (data[0] & 1) != 0;
  if (const size_t nul = text.find('\0'); withFile && nul != std::string::npos) {
    csv = text.substr(nul + 1);
    text.resize(nul);
  }
  auto reader = [&](const std::string& name, std::string& out, std::string& why) {
    if (!withFile || name != "f.csv") {
      why = "no such file";
      return false;
    }
    out = csv;
    return true;
  };
  cv::Definition def;
  cv::DefinitionProblems problems;
  if (cv::ParseDefinition(text, "f.def", reader, def, problems))
    cv::CheckRawSections(def, problems);
  for (const std::string& m : problems.Messages())
    if (!Located(m, "f.def", "f.csv")) {
      std::fprintf(stderr, "not located: %s\n", m.c_str());
      std::abort();
    }
  if (problems.empty()) CheckBuilt(def);
  return 0;
}
