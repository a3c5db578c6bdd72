#include "run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "../common/formats.h"
#include "../common/io_status_text.h"
#include "../common/progress_bar.h"
#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/layout_model.h"
#include "database/link_definitions.h"
#include "database/lookup_files.h"
#include "database/sorted_record_order.h"
#include "file_copy.h"
#include "output/data_text_writers.h"
#include "output/export_fields.h"
#include "output/export_formats.h"
#include "output/export_run.h"
#include "output/sqlite_export.h"
#include "output/stream_destination.h"
#include "platform/clock.h"
#include "platform/critical.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/throwing_events.h"

namespace cv::tools {

namespace {

constexpr size_t kCachePages = 65536;
constexpr char kCopyOut[] = "/export.cor";
// Exporter::Run's answer when the file read in place has links: the lookup files keep their
// registry in it, so the export works on a copy.
constexpr int kNeedsCopy = -1;

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvanta-export: %s\n", message.c_str());
  return 1;
}

// The table name of an SQLite export: the file's name without its directory and extension.
std::string TableName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name.empty() ? "records" : name;
}

// The fields of the file that have a value index.
std::set<FieldKey> IndexedFields(Store& store, int db) {
  std::set<FieldKey> indexed;
  for (const FieldDefinition& def : ReadFieldDefinitions(store, db))
    if (StoreHasGroup(store, db, FieldIndexPath(def.key))) indexed.insert(def.key);
  return indexed;
}

// The stream OUT names: standard output for "-".
std::FILE* OpenOut(const std::string& out) {
  return out == "-" ? stdout : std::fopen(out.c_str(), "wb");
}

class Exporter {
 public:
  // `path`: the database to open, in `io`'s file system; `inPlace`: it is the file itself,
  // opened read only (else a copy in `memory`, beside the copies of its lookup files).
  Exporter(const ExportOptions& o, Store& store, BlockIo& io, MemoryFileSystem& memory,
           std::string path, bool inPlace)
      : o_(o),
        store_(store),
        io_(io),
        memory_(memory),
        path_(std::move(path)),
        inPlace_(inPlace) {}

  int Run() {
    if (!OpenDatabase(store_, kDb, path_, !inPlace_))
      return Fail(o_.file + ": " + WhyNotOpened(store_.fileError()));
    if (inPlace_ && !ListLinks(store_, kDb).empty()) return kNeedsCopy;
    LayoutId layout = static_cast<LayoutId>(o_.layout);
    const std::vector<LayoutId> layouts = ListLayouts(store_, kDb);
    if (layout == 0) layout = StoredLayoutChoice(store_, kDb, settings::OutputLayout);
    if (layout == 0 && !layouts.empty()) layout = layouts.front();
    if (std::find(layouts.begin(), layouts.end(), layout) == layouts.end())
      return Fail(o_.file + ": no layout " + std::to_string(o_.layout ? o_.layout : layout));
    LayoutModel model;
    ReadLayout(store_, kDb, layout, model);
    if (std::none_of(model.items.begin(), model.items.end(), IsExportedItem))
      return Fail(o_.file + ": layout " + std::to_string(layout) + " has no field to export");

    LookupFileCopies lookupCopies(memory_);
    LookupFiles links(store_, kDb, path_.substr(0, path_.find_last_of('/') + 1), lookupCopies);
    int status = 0;
    std::string damaged;
    try {
      status = Export(layout, links);
    } catch (const StoreReportError& e) {  // the report names the file it was reading
      if (lookupCopies.damaged().empty()) throw;
      damaged = lookupCopies.damaged() + ": the file is damaged: " + e.what();
    }
    for (const std::string& problem : lookupCopies.problems()) Fail(problem);
    if (!damaged.empty()) return Fail(damaged);
    return status == 0 && !lookupCopies.problems().empty() ? 1 : status;
  }

 private:
  static constexpr int kDb = 1;

  int Export(LayoutId layout, Links& links) {
    BatchSelection selection;
    std::string error;
    {
      ProgressBar sorting("sorting", 0);
      if (!SelectBatchRecords(store_, kDb, o_.requests, o_.sorts, sorting, links, selection,
                              error))
        return Fail(o_.file + ": " + error);
    }
    SortedRecordOrder order(store_);
    const Clock clock =
        ClockFromSettings(std::getenv("CORVANTA_TODAY"), std::getenv("CORVANTA_NOW")).clock;
    const ExportWorld world{store_, kDb, io_, clock, order, links};
    ExportJob job;
    job.layout = layout;
    job.browseSet = selection.browseSet;
    job.sorted = selection.sorted;
    job.allRecords = selection.allRecords;
    job.setCount = selection.count;
    ProgressBar progress("exporting", selection.count);

    if (o_.format == "corvanta") return OwnFormat(world, job, progress);
    if (o_.format == "sqlite") {
      SqliteExport sqlite(o_.out, TableName(o_.file), IndexedFields(store_, kDb),
                          DataTextOptions{o_.raw});
      const ExportResult r = ExportRecordsTo(world, job, sqlite, progress);
      if (r.end != ExportEnd::Completed)
        return Fail(o_.out + ": " +
                    (sqlite.error().empty() ? "cannot be written" : sqlite.error()));
      return 0;
    }
    return Stream(world, job, progress);
  }

  WriterMaker Maker() const {
    const DataTextOptions options{o_.raw};
    if (o_.format == "csv")
      return [options](const ExportTable& t) { return MakeCsvWriter(t, options); };
    if (o_.format == "jsonl")
      return [options](const ExportTable& t) { return MakeJsonLinesWriter(t, options); };
    const ExportType type = ScreenFormats().at(o_.format);
    return [type](const ExportTable& t) { return MakeExportWriter(type, t); };
  }

  int Stream(const ExportWorld& world, const ExportJob& job, WorkProgress& progress) {
    std::FILE* out = OpenOut(o_.out);
    if (!out) return Fail(o_.out + ": cannot be written: " + std::strerror(errno));
    StreamDestination destination(out, Maker());
    ExportResult r;
    try {
      r = ExportRecordsTo(world, job, destination, progress);
    } catch (...) {  // a report of the store (a damaged page): no partly written OUT is left
      CloseOut(out, false);
      throw;
    }
    if (!CloseOut(out, r.end == ExportEnd::Completed) || r.end != ExportEnd::Completed)
      return Fail((o_.out == "-" ? std::string("standard output") : o_.out) +
                  ": a write failed: " + std::strerror(errno));
    return 0;
  }

  // The own format is a new database: made in memory, then written out whole.
  int OwnFormat(const ExportWorld& world, ExportJob job, WorkProgress& progress) {
    job.type = ExportType::Corvanta;
    job.fileName = kCopyOut;
    const ExportResult r = ExportRecords(world, job, progress);
    std::string bytes;
    if (r.end != ExportEnd::Completed || !memory_.GetFile(kCopyOut, bytes))
      return Fail("the database could not be made");
    std::FILE* out = OpenOut(o_.out);
    if (!out) return Fail(o_.out + ": cannot be written: " + std::strerror(errno));
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!CloseOut(out, written) || !written)
      return Fail(o_.out + ": a write failed: " + std::strerror(errno));
    return 0;
  }

  // Closes OUT (standard output: flushes it); false when that fails. A file is removed
  // unless everything was `written` and it closed, so that none is left looking complete.
  bool CloseOut(std::FILE* out, bool written) {
    const bool closed = out == stdout ? std::fflush(out) == 0 : std::fclose(out) == 0;
    if (!(written && closed) && o_.out != "-") std::remove(o_.out.c_str());
    return closed;
  }

  const ExportOptions& o_;
  Store& store_;
  BlockIo& io_;
  MemoryFileSystem& memory_;
  std::string path_;
  bool inPlace_;
};

}  // namespace

namespace {

int RunExportOf(const ExportOptions& options, bool inPlace) {
  MemoryFileSystem memory;
  PosixFileSystem disk;
  std::string error, copyPath;
  if (inPlace ? !CheckReadable(options.file, error)
              : !CopyIntoMemory(options.file, memory, copyPath, error))
    return Fail(error);
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(inPlace ? static_cast<FileSystem&>(disk) : memory, flags, handler);
  ThrowingStoreEvents events;
  try {
    Store store(io, events, kCachePages);
    Exporter exporter(options, store, io, memory, inPlace ? options.file : copyPath, inPlace);
    return exporter.Run();
  } catch (const StoreReportError& e) {
    return Fail(options.file + ": the file is damaged: " + e.what());
  }
}

}  // namespace

int RunExport(const ExportOptions& options) {
  // Find and Sort write into the file, the own format is made in memory, and lookup files
  // keep their registry in it: those work on a copy; a plain export reads the file where
  // it lies.
  const bool inPlace =
      options.requests.empty() && options.sorts.empty() && options.format != "corvanta";
  const int status = RunExportOf(options, inPlace);
  return status == kNeedsCopy ? RunExportOf(options, false) : status;
}

}  // namespace cv::tools
