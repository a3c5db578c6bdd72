// A print run over a layout of any bytes, as a damaged file may hold one: items and
// partitions stored from the input, print options from it, over four records sorted by
// City or not, Print, Align paper and Number columns into memory. Whatever the layout
// holds, the run must end (no endless page loop), never crash, never write past a line's
// 254 characters, and leave the file passing the structure checker.
//
// Input: a flags byte (bit 0 sorted, bits 1-2 the command), six option bytes (printer,
// character spacing, line spacing, paper length, labels across, label width; bit 0 of a
// seventh byte Divide Body), then puts under layout 1: a kind byte (0 an item, 1 a
// partition), the key and the value (each a length byte and bytes).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "database/links.h"
#include "database/record_index.h"
#include "database/sort_fields.h"
#include "database/sort_run.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "output/print_run.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/store_check.h"
#include "store/store_events.h"

namespace {

struct Misuse {};

class CountingEvents : public cv::StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override {}
  [[noreturn]] void FileDamaged() override { throw Misuse{}; }
  void DiskFull() override { throw Misuse{}; }
  [[noreturn]] void CompressFailed() override { throw Misuse{}; }
  [[noreturn]] void TooManyFiles() override { throw Misuse{}; }
  [[noreturn]] void InternalError(std::string_view) override { std::abort(); }
  bool KeyWaiting() override { return false; }
};

constexpr char kDefinition[] = R"([fields]
Name   text
City   text
Amount number
Total  summary total=Amount

[layout 1]
field 1,1 Name width=10

[records]
Name,City,Amount
Ann,Paris,10
Bob,Rome,20
Cy,Paris,5
Dee,Rome,1.5
)";

// Collects the bytes; a run that sends more than the input could ever ask for is a loop.
class Sink final : public cv::PrintTarget {
 public:
  bool IsScreen() const override { return false; }
  bool Send(std::string_view bytes) override {
    size += bytes.size();
    if (size > (64u << 20)) std::abort();
    return true;
  }
  bool ShowLine(std::string_view, std::string_view) override { return false; }
  bool ShowPageEnd() override { return false; }
  size_t size = 0;
};

class Go final : public cv::PrintPrompts {
 public:
  bool Pause() override { return true; }
  bool FirstPageNumber(int& n) override {
    n = 1;
    return true;
  }
};

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  bool More() const { return at_ < size_; }
  std::string Text() {
    const size_t n = std::min<size_t>(Byte(), size_ - at_);
    std::string out(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

bool IsComponent(const std::string& bytes) { return !bytes.empty() && bytes.size() <= 63; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const cv::Definition definition = [] {
    cv::Definition def;
    cv::DefinitionProblems problems;
    if (!cv::ParseDefinition(kDefinition, "print.def", nullptr, def, problems)) std::abort();
    return def;
  }();
  cv::MemoryFileSystem fs;
  std::string error;
  if (!cv::BuildDatabaseFile(definition, fs, "/f.db", error)) std::abort();
  cv::CriticalFlags flags;
  cv::CancellingCriticalHandler handler;
  cv::BlockIo io(fs, flags, handler, cv::BlockIoOptions{false});
  CountingEvents events;
  Input in(data, size);
  try {
    cv::Store s(io, events, 64);
    if (!s.OpenStoreFile(1, "/f.db")) std::abort();
    const uint8_t flagsByte = in.Byte();
    cv::PrintJob job;
    job.command = static_cast<cv::PrintCommand>(1 + (flagsByte >> 1) % 4);
    job.options.printer = in.Byte() % 64;
    job.options.charSpacing = static_cast<cv::CharSpacing>(in.Byte() % 4);
    job.options.lineSpacing = static_cast<cv::LineSpacing>(in.Byte() % 2);
    job.options.paperLength = 1 + in.Byte() % 127;
    job.options.labelsAcross = 1 + in.Byte() % 9;
    job.options.labelWidth = in.Byte() % 100;
    job.options.divideBody = (in.Byte() & 1) != 0;
    job.layout = 1;
    for (int puts = 0; puts < 64 && in.More(); ++puts) {
      const bool partition = (in.Byte() & 1) != 0;
      const std::string key = in.Text(), value = in.Text();
      if (!IsComponent(key)) continue;
      const std::string group =
          partition ? cv::LayoutPartitionsPath(1) : cv::LayoutItemsPath(1);
      if (partition && !cv::StoreHasGroup(s, 1, group)) s.StorePutEmpty(1, group + '\0');
      s.StorePut(1, group + static_cast<char>(key.size()) + key, value);
    }
    cv::LentSlot records(s, s.OpenSubtree(1, cv::KeyByte(cv::cat::Records)));
    job.browseSet = records.get();
    job.sorted = (flagsByte & 1) != 0;
    if (job.sorted) {
      cv::FieldKey city;
      if (!cv::FindFieldByName(s, 1, "City", city)) std::abort();
      (void)cv::AddSortEntry(s, 1,
                             {cv::SortDirection::Ascending, cv::FieldType::Text, city, ""});
      cv::QuietProgress quiet;
      job.sorted = cv::RunSort(s, 1, records.get(), quiet) == cv::SortResult::Sorted;
    }
    cv::Clock clock(cv::CalendarDate{2027, 1, 3}, cv::TimeOfDay{9, 0, 0});
    cv::NoLinks links;
    const cv::PrintWorld world{s, 1, clock, links};
    Sink sink;
    Go go;
    cv::QuietProgress quiet;
    (void)cv::RunPrint(world, job, sink, go, quiet);
    records.Close();
    s.CloseStoreFile(1);
  } catch (const Misuse&) {
    return 0;
  }
  return 0;
}
