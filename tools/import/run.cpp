/*
 * Opens the database file, picks a layout and its target fields, joins a reader for the format to
 * them, runs the import and closes the file, which commits the last records. Input takes one of
 * two ways: csv, jsonl and standard input are read as a byte stream, while the other formats are
 * opened by name through ImportSource. Failures are told on stderr and become status 1, a
 * StoreReportError thrown during the run included.
 */
#include "run.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include "../common/formats.h"
#include "../common/io_status_text.h"
#include "../common/progress_bar.h"
#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/formula_calculations.h"
#include "database/layout_model.h"
#include "database/lookup_files.h"
#include "database/record_validation.h"
#include "output/data_text_readers.h"
#include "output/import_formats.h"
#include "output/import_run.h"
#include "platform/critical.h"
#include "platform/posixfs.h"
#include "store/block_file.h"
#include "store/page_format.h"
#include "store/store.h"
#include "store/throwing_events.h"

namespace cv::tools {

namespace {

constexpr size_t kCachePages = 65536;
constexpr int kDb = 1;

int Fail(const std::string& message) {
  std::fprintf(stderr, "corvanta-import: %s\n", message.c_str());
  return 1;
}

// The bytes of an open stream.
class StreamInput final : public ImportInput {
 public:
  explicit StreamInput(std::FILE* in) : in_(in) {}
  void ReadChunk(std::string& chunk) override {
    chunk.resize(kImportChunk);
    // Cuts the chunk to the bytes that came: a short read gives a short chunk, and the end of the
    // input or a read error an empty one.
    chunk.resize(std::fread(chunk.data(), 1, chunk.size(), in_));
  }

 private:
  std::FILE* in_;
};

class ImportBar final : public ImportProgress {
 public:
  void Advance(int64_t done) override { bar_.Advance(done); }
  bool CancelRequested() override { return false; }
  void RecordChecked(uint32_t, bool) override {}

 private:
  ProgressBar bar_{"importing", 0};
};

class Importer {
 public:
  Importer(const ImportOptions& o, Store& store, BlockIo& io) : o_(o), store_(store), io_(io) {}

  int Run() {
    if (!OpenDatabase(store_, kDb, o_.file))
      return Fail(o_.file + ": " + WhyNotOpened(store_.fileError()));
    // The status is held until the file is closed, so what was imported before bad lines were met
    // is still committed. A failed commit replaces it with 1.
    const int status = Import();
    if (!store_.CloseStoreFile(kDb))
      return Fail(o_.file + ": the last records could not be committed");
    return status;
  }

 private:
  // Tries the layout asked for, then the stored browse choice, then the first in the list. The
  // list check comes last and covers all three: with layouts 2 and 5, a stored choice of 3 fails
  // with "no layout 3" and does not fall back to 2. A file with no layouts fails there too. 0
  // means failure, with `error` set.
  LayoutId ChooseLayout(std::string& error) {
    const std::vector<LayoutId> layouts = ListLayouts(store_, kDb);
    LayoutId id = static_cast<LayoutId>(o_.layout);
    if (id == 0) id = StoredLayoutChoice(store_, kDb, settings::BrowseLayout);
    if (id == 0 && !layouts.empty()) id = layouts.front();
    if (std::find(layouts.begin(), layouts.end(), id) == layouts.end()) {
      error = o_.file + ": no layout " + std::to_string(o_.layout ? o_.layout : id);
      return 0;
    }
    return id;
  }

  int Import() {
    std::string error;
    const LayoutId layout = ChooseLayout(error);
    if (layout == 0) return Fail(error);
    LayoutModel model;
    ReadLayout(store_, kDb, layout, model);
    const std::vector<FieldKey> targets = ImportTargetFields(model);
    if (targets.empty() || !StoreHasGroup(store_, kDb, LayoutItemsPath(layout)))
      return Fail(o_.file + ": layout " + std::to_string(layout) +
                  " has no field to import into");
    // `world` below names this same slot, so the subtree has to be opened before the records are
    // imported.
    store_.OpenSubtreeInto(kDb, LayoutItemsPath(layout), slots::CurrentItems);
    std::vector<std::string> names;
    // `names` stays in step with `targets`: a field whose definition cannot be read gets an empty
    // name and is not left out, so one index means the same field in both.
    for (const FieldKey& f : targets) {
      FieldDefinition def;
      names.push_back(ReadFieldDefinition(store_, kDb, f, def) ? def.name : std::string());
    }
    // Stays 0 when the file has no stored record count.
    uint32_t count = 0;
    std::string countValue;
    if (store_.StoreGet(kDb, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                        countValue))
      DecodeRecordCount(countValue, count);

    GiveUpLookupFiles giveUp;
    const std::string path = io_.fs().RealPath(o_.file);
    // The lookup directory is the resolved path up to and including its last slash:
    // "/data/stock.db" gives "/data/". Without a slash, npos + 1 wraps to 0 and the directory is
    // empty.
    LookupFiles links(store_, kDb, path.substr(0, path.find_last_of('/') + 1), giveUp);
    FormulaCalculations calculations(links);
    RecordValidation validation;
    const ImportWorld world{
        store_, kDb, io_, calculations, validation, links, slots::CurrentItems};

    // Stays null for a screen format read from a named file. That null picks the ImportSource
    // branch below and leaves Close nothing to do.
    std::FILE* in = nullptr;
    if (o_.format == "csv" || o_.format == "jsonl" || o_.in == "-") {
      in = o_.in == "-" ? stdin : std::fopen(o_.in.c_str(), "rb");
      if (!in) return Fail(o_.in + ": cannot be read");
    }
    StreamInput input(in);
    ImportBytes bytes(input);
    std::unique_ptr<ImportReader> reader;
    // A second view of the reader that `reader` owns, kept to ask for its bad lines after the run.
    // It stays null for the screen formats, whose status is then 0.
    DataTextReader* textReader = nullptr;
    ImportSource source(store_, io_);
    if (o_.format == "csv" || o_.format == "jsonl") {
      std::unique_ptr<DataTextReader> r =
          o_.format == "csv" ? MakeCsvImportReader(bytes, names, o_.stopOnError, error)
                             : MakeJsonLinesImportReader(bytes, names, o_.stopOnError);
      if (!r) return Close(in, Fail(InName() + ": " + error));
      textReader = r.get();
      reader = std::move(r);
    } else if (in) {
      reader = MakeImportReader(ScreenFormats().at(o_.format), bytes, targets.size());
      if (!reader) return Close(in, Fail(InName() + ": not a valid " + o_.format + " file"));
    } else {
      // These failures return without Close, since no stream was opened on this way.
      switch (source.Open(ScreenFormats().at(o_.format), o_.in, targets.size())) {
        case ImportOpenFailure::None:
          break;
        case ImportOpenFailure::NotFound:
          return Fail(o_.in + ": cannot be read");
        case ImportOpenFailure::NotValid:
          return Fail(o_.in + ": not a valid " + o_.format + " file");
        case ImportOpenFailure::Database:
          return Fail(o_.in + ": " + WhyNotOpened(source.fileError()));
      }
    }
    ImportResult result;
    {
      // The block ends the bar's life before the counts are printed.
      ImportBar bar;
      result =
          ImportRecordsAtOnce(world, reader ? *reader : source.reader(), targets, count, bar);
    }
    source.Close();
    std::printf("%u records imported, %u invalid\n", result.read, result.invalid);
    return Close(in, textReader ? ReportBadLines(*textReader) : 0);
  }

  int ReportBadLines(const DataTextReader& reader) {
    const std::vector<BadLine>& bad = reader.badLines();
    if (bad.empty()) return 0;
    const std::string first =
        InName() + ": line " + std::to_string(bad.front().line) + ": " + bad.front().why;
    if (o_.stopOnError) return Fail(first + "; the records before it are imported");
    return Fail(first + "; " + std::to_string(bad.size()) + " bad line" +
                (bad.size() == 1 ? "" : "s") + " skipped, the others imported");
  }

  std::string InName() const { return o_.in == "-" ? "standard input" : o_.in; }

  // Hands `status` through, so a caller can close and return in one expression. Null is accepted,
  // and standard input is left open.
  static int Close(std::FILE* in, int status) {
    if (in && in != stdin) std::fclose(in);
    return status;
  }

  const ImportOptions& o_;
  Store& store_;
  BlockIo& io_;
};

}  // namespace

int RunImport(const ImportOptions& options) {
  PosixFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  ThrowingStoreEvents events;
  try {
    // Declared inside the try, the store is destroyed before the catch body runs, while the `io`
    // and `events` it was built on still exist.
    Store store(io, events, kCachePages);
    Importer importer(options, store, io);
    return importer.Run();
  } catch (const StoreReportError& e) {
    return Fail(options.file + ": the file is damaged: " + e.what());
  }
}

}  // namespace cv::tools
