// Store files of any bytes read as the source of an import of the own format: opened as a
// database, its records read through the fields of its layout in its browsing order (a
// sorted index, a found set or all records). Damage must come back as a store report
// (thrown here and caught as the program's recovery point would), never as a crash, a hang
// or a read out of bounds; the reader keeps to the field limit and gives no more records
// than the file has bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/import_run.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/store.h"
#include "store/throwing_events.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 192 * 512) return 0;
  const size_t limit = data[0] % 16;
  cv::MemoryFileSystem fs;
  fs.PutFile("/src.db", std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler);
  cv::ThrowingStoreEvents events;
  cv::Store store(io, events, 16);
  try {
    cv::ImportSource source(store, io);
    if (source.Open(cv::ExportType::Corvanta, "/src.db", limit) != cv::ImportOpenFailure::None)
      return 0;
    cv::ImportRecord record;
    size_t records = 0;
    while (source.reader().Next(record)) {
      if (++records > size) std::abort();
      if (record.fields.size() > limit) std::abort();
      for (const cv::ImportValue& v : record.fields)
        for (const std::string& part : v.parts)
          if (part.empty() || part.size() > cv::kMaxValueLength) std::abort();
    }
  } catch (const cv::StoreReportError&) {
    // The recovery point: the source is closed by its owner going out of scope.
  }
  return 0;
}
