// The rollback at open on any file and any journal beside it: the file's first bytes come
// from the input up to a split point, the journal from the rest. Rollback never crashes,
// and once it has worked the journal is gone and a second one changes nothing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/memoryfs.h"
#include "store/journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > 64 * 520) return 0;
  // The split point, in blocks of the file: the journal usually has the larger part.
  const size_t split = std::min<size_t>(size - 2, size_t{data[0]} * 64 + data[1]);
  const std::string input(reinterpret_cast<const char*>(data) + 2, size - 2);
  cv::MemoryFileSystem fs;
  fs.PutFile("/f.db", input.substr(0, split));
  fs.PutFile(cv::JournalPathOf("/f.db"), input.substr(split));
  std::unique_ptr<cv::FileHandle> db;
  if (fs.Open("/f.db", cv::OpenMode::ReadWrite, db) != cv::IoStatus::Ok) std::abort();
  cv::RollbackReport report;
  if (cv::RollBackJournal(fs, "/f.db", *db, &report) != cv::IoStatus::Ok) return 0;
  if (fs.Kind(cv::JournalPathOf("/f.db")) != cv::EntryKind::None) std::abort();
  std::string once;
  fs.GetFile("/f.db", once);
  if (cv::RollBackJournal(fs, "/f.db", *db) != cv::IoStatus::Ok) std::abort();
  std::string twice;
  fs.GetFile("/f.db", twice);
  if (once != twice) std::abort();
  return 0;
}
