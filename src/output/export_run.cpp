#include "output/export_run.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "database/field_definitions.h"
#include "output/database_export.h"
#include "output/export_fields.h"
#include "output/export_formats.h"
#include "output/open_databases.h"

namespace cv {

namespace {

// Bytes gathered before they are written.
constexpr size_t kWriteChunk = 32 * 1024;

// The browse set in browsing order.
class RecordWalk {
 public:
  virtual ~RecordWalk() = default;
  virtual bool First(RecordKey& out) = 0;
  virtual bool Next(RecordKey& record) = 0;
  // The values of the export's own fields when the walk has read them with the record.
  virtual const std::vector<FieldText>* Values() const { return nullptr; }
};

// Sorted: through the sort plug point; otherwise the browse set's members in key order,
// through a copy of its slot.
class SetWalk final : public RecordWalk {
 public:
  SetWalk(const ExportWorld& w, const ExportJob& job)
      : w_(w), job_(job), copy_(w.store, w.store.CopySlot(job.browseSet)) {}

  bool First(RecordKey& out) override {
    if (job_.startAt.empty()) {
      if (job_.sorted) return Sorted(RecordStep::First, {}, out);
      return KeyOrderStep(w_.store, copy_.get(), RecordStep::First, {}, out);
    }
    // Resuming: at the record given, when the browse set holds it.
    std::string value;
    if (!w_.store.StoreGet(copy_.get(), job_.startAt, value)) return false;
    out = job_.startAt;
    return true;
  }
  bool Next(RecordKey& record) override {
    if (job_.sorted) return Sorted(RecordStep::Next, RecordKey(record), record);
    return w_.store.StoreNextKey(copy_.get(), record);  // the copy stays where it was
  }

 private:
  bool Sorted(RecordStep step, const RecordKey& from, RecordKey& out) {
    return w_.sortOrder.SortedStep(w_.store, w_.db, job_.browseSet, step, from, out);
  }

  const ExportWorld& w_;
  const ExportJob& job_;
  LentSlot copy_;
};

// All records, unsorted: read with their values in one pass over the pages.
class ScanWalk final : public RecordWalk {
 public:
  ScanWalk(const ExportWorld& w, const ExportJob& job, const std::vector<ExportField>& fields)
      : w_(w),
        job_(job),
        scan_(w.store, w.db, ExportValueReader::OwnFields(fields), job.startAt) {}

  bool First(RecordKey& out) override {
    if (!scan_.Next(out)) return false;
    return job_.startAt.empty() || out == job_.startAt;  // resuming needs the record itself
  }
  bool Next(RecordKey& record) override { return scan_.Next(record); }
  const std::vector<FieldText>* Values() const override { return &scan_.values(); }

 private:
  const ExportWorld& w_;
  const ExportJob& job_;
  RecordScan scan_;
};

// Lookup fields through the link plug point: the name in the lookup file the link path leads
// to, the value in the record it leads to; both read through the plug, which gives up a
// lookup file found damaged meanwhile (the field is then empty, or the report goes on).
class LinkedValues final : public ExportLookups {
 public:
  explicit LinkedValues(const ExportWorld& w) : w_(w) {}
  bool FieldName(std::string_view linkPath, std::string_view field,
                 std::string& name) override {
    const int lookup = w_.links.PathFile(w_.store, w_.db, linkPath);
    FieldDefinition def;
    bool found = false;
    if (lookup >= 0)
      w_.links.ReadLookupFile(w_.store, w_.db, lookup, [&] {
        found = ReadFieldDefinition(w_.store, lookup, field, def);
      });
    if (found) name = def.name;
    return found;
  }
  void StartRecord(std::string_view record) override {
    record_ = record;
    w_.links.DropResults();
  }
  bool Value(std::string_view linkPath, std::string_view field, FieldText& value) override {
    return LinkedFieldValue(w_.links, w_.store, w_.db, record_, linkPath, field, value.text);
  }

 private:
  const ExportWorld& w_;
  RecordKey record_;
};

// Where the records go: a file of a writer, or a new database.
class ExportSink {
 public:
  virtual ~ExportSink() = default;
  virtual bool Create(const std::string& name) = 0;
  // False when a write failed.
  virtual bool Header() = 0;
  // `values`: the record's own values when the walk has read them, else null.
  virtual bool Record(const RecordKey& record, uint32_t count,
                      const std::vector<FieldText>* values) = 0;
  // Writes what is left (the trailer when `completed`) and closes. False when a write failed.
  virtual bool Finish(bool completed, uint32_t written) = 0;
  // The name of the created file as opened.
  virtual std::string Path() const = 0;
};

class FileSink final : public ExportSink {
 public:
  FileSink(const ExportWorld& w, ExportType type, ExportTable table,
           const std::vector<ExportField>& fields, ExportLookups& lookups)
      : w_(w),
        writer_(MakeExportWriter(type, table)),
        values_(w.store, w.db, fields, &lookups) {}
  ~FileSink() override {
    if (file_.isOpen()) w_.io.CloseBlockFile(file_);
  }

  bool Create(const std::string& name) override {
    // A cancelled critical error fails the call (status 1): the run reports it and cleans up.
    FailCriticalFrame failing(w_.io.flags());
    return w_.io.CreateBlockFile(file_, name);
  }
  bool Header() override {
    writer_->Header(buffer_);
    return Drain(false);
  }
  bool Record(const RecordKey& record, uint32_t,
              const std::vector<FieldText>* values) override {
    if (values)
      values_.Read(record, *values);
    else
      values_.Read(record);
    writer_->Record(values_.values(), buffer_);
    return Drain(false);
  }
  bool Finish(bool completed, uint32_t written) override {
    FailCriticalFrame failing(w_.io.flags());
    if (completed) writer_->Trailer(buffer_);
    bool ok = Drain(true);
    if (ok && completed) ok = Patch(writer_->RecordCountPatch(written));
    if (ok) w_.io.CommitBlockFile(file_);
    ok = ok && file_.status == BlockOk;
    w_.io.CloseBlockFile(file_);
    return ok;
  }
  std::string Path() const override { return file_.path; }

 private:
  bool Drain(bool all) {
    if (buffer_.size() < kWriteChunk && !all) return true;
    FailCriticalFrame failing(w_.io.flags());
    const bool ok = w_.io.WriteTextChunk(file_, buffer_);
    buffer_.clear();
    return ok;
  }
  bool Patch(const HeaderPatch& patch) {
    if (patch.bytes.empty()) return true;
    const uint64_t end = file_.textPos;
    file_.textPos = patch.offset;
    const bool ok = w_.io.WriteTextChunk(file_, patch.bytes);
    file_.textPos = end;
    return ok;
  }

  const ExportWorld& w_;
  std::unique_ptr<ExportWriter> writer_;
  ExportValueReader values_;
  BlockFile file_;
  std::string buffer_;
};

class DatabaseSink final : public ExportSink {
 public:
  DatabaseSink(const ExportWorld& w, LayoutId layout, const std::vector<ExportField>& fields)
      : w_(w), out_(w.store, w.db, layout, fields) {}
  bool Create(const std::string& name) override {
    FailCriticalFrame failing(w_.io.flags());
    return out_.Create(name);
  }
  bool Header() override { return true; }
  bool Record(const RecordKey& record, uint32_t count, const std::vector<FieldText>*) override {
    out_.AddRecord(record, count);
    return true;
  }
  bool Finish(bool, uint32_t) override { return out_.Close(); }
  std::string Path() const override { return out_.path(); }

 private:
  const ExportWorld& w_;
  DatabaseExport out_;
};

// A destination of the batch tools, fed the values a FileSink would give its writer.
class DestinationSink final : public ExportSink {
 public:
  DestinationSink(const ExportWorld& w, ExportTable table,
                  const std::vector<ExportField>& fields, ExportLookups& lookups,
                  RecordDestination& destination)
      : table_(std::move(table)),
        values_(w.store, w.db, fields, &lookups),
        dest_(destination) {}
  bool Create(const std::string&) override { return dest_.Begin(table_); }
  bool Header() override { return true; }
  bool Record(const RecordKey& record, uint32_t,
              const std::vector<FieldText>* values) override {
    if (values)
      values_.Read(record, *values);
    else
      values_.Read(record);
    return dest_.Record(values_.values());
  }
  bool Finish(bool completed, uint32_t written) override {
    return dest_.Finish(completed, written);
  }
  std::string Path() const override { return {}; }

 private:
  ExportTable table_;
  ExportValueReader values_;
  RecordDestination& dest_;
};

// Writes the records of the walk; the run's end, unless a write failed.
ExportEnd WriteRecords(ExportSink& sink, RecordWalk& walk, WorkProgress& progress,
                       ExportResult& result) {
  RecordKey record;
  for (bool more = walk.First(record); more; more = walk.Next(record)) {
    result.lastRecord = record;
    progress.Advance(static_cast<int64_t>(result.written) + 1);
    if (progress.CancelRequested()) return ExportEnd::Cancelled;
    if (!sink.Record(record, result.written + 1, walk.Values())) return ExportEnd::WriteFailed;
    ++result.written;
  }
  return ExportEnd::Completed;
}

// Creates the sink, walks the browse set into it (in one pass over the pages when it is
// all records, unsorted, and the sink reads values: `scanValues`) and finishes it.
ExportResult RunExport(const ExportWorld& world, const ExportJob& job, ExportSink& sink,
                       const std::vector<ExportField>& fields, bool scanValues,
                       WorkProgress& progress) {
  ExportResult result;
  if (IsOpenDatabase(world.store, world.io.fs(), job.fileName) || !sink.Create(job.fileName)) {
    result.end = ExportEnd::CreateFailed;
    return result;
  }
  // One pass over the pages needs a file that nothing changes meanwhile: not while the own
  // format writes, nor while lookups may open their files (which notes them in the file).
  const bool anyLookup = std::any_of(fields.begin(), fields.end(),
                                     [](const ExportField& f) { return f.isLookup(); });
  std::unique_ptr<RecordWalk> walk;
  if (job.allRecords && !job.sorted && scanValues && !anyLookup)
    walk = std::make_unique<ScanWalk>(world, job, fields);
  else
    walk = std::make_unique<SetWalk>(world, job);
  result.end =
      sink.Header() ? WriteRecords(sink, *walk, progress, result) : ExportEnd::WriteFailed;
  const bool finished = sink.Finish(result.end == ExportEnd::Completed, result.written);
  if (result.end != ExportEnd::Cancelled && !finished) result.end = ExportEnd::WriteFailed;
  return result;
}

std::vector<ExportField> FieldsOfJob(const ExportWorld& world, const ExportJob& job,
                                     ExportLookups& lookups, LayoutModel& layout) {
  ReadLayout(world.store, world.db, job.layout, layout);
  return BuildExportFields(world.store, world.db, layout, &lookups);
}

}  // namespace

ExportResult ExportRecords(const ExportWorld& world, const ExportJob& job,
                           WorkProgress& progress) {
  LinkedValues lookups(world);
  LayoutModel layout;
  const std::vector<ExportField> fields = FieldsOfJob(world, job, lookups, layout);
  std::unique_ptr<ExportSink> sink;
  if (job.type == ExportType::Corvanta) {
    sink = std::make_unique<DatabaseSink>(world, job.layout, fields);
  } else {
    ExportTable table{fields, {}, {}, {}, job.setCount, world.clock.Today()};
    sink = std::make_unique<FileSink>(world, job.type, std::move(table), fields, lookups);
  }
  const ExportResult result =
      RunExport(world, job, *sink, fields, job.type != ExportType::Corvanta, progress);
  if (result.end == ExportEnd::WriteFailed) world.io.fs().Remove(sink->Path());
  return result;
}

ExportResult ExportRecordsTo(const ExportWorld& world, const ExportJob& job,
                             RecordDestination& destination, WorkProgress& progress) {
  LinkedValues lookups(world);
  LayoutModel layout;
  const std::vector<ExportField> fields = FieldsOfJob(world, job, lookups, layout);
  ExportTable table{fields, {}, {}, {}, job.setCount, world.clock.Today()};
  // The fields are the exported items in item order.
  for (const LayoutItem& item : layout.items)
    if (IsExportedItem(item)) table.items.push_back(item);
  for (const ExportField& f : fields) {
    std::string name;
    FieldDefinition def;
    const bool own = !f.isLookup() && ReadFieldDefinition(world.store, world.db, f.field, def);
    if (own)
      name = def.name;
    else if (!f.isLookup() || !lookups.FieldName(f.linkPath, f.field, name))
      name = f.name;
    table.names.push_back(name);
    table.types.push_back(own ? def.type : f.type);
  }
  DestinationSink sink(world, std::move(table), fields, lookups, destination);
  return RunExport(world, job, sink, fields, true, progress);
}

}  // namespace cv
