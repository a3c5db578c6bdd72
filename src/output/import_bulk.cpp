/*
 * Collects the records of an import in memory and writes them in one pass into a replacement file.
 * Create numbers a record and appends its values to one long buffer; Finish counts it and, if it
 * was calculated, takes its values again from the in-memory copy of the database. Write starts the
 * index builds, stores the counter and record count in the copy, and sends the copy's tree through
 * RunMerge, which adds records and index terms just before their groups close. Each record goes
 * through Create and then Finish before the next one begins, and Write comes last.
 */
#include "output/import_bulk.h"

#include <future>
#include <map>
#include <optional>
#include <thread>

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "database/index_build.h"
#include "database/store_groups.h"
#include "output/import_writer.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/bulk_load.h"
#include "store/file_swap.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr std::string_view kCopyName = "/import.db";
constexpr size_t kCopyCachePages = 4096;

bool GroupIsEmpty(Store& store, int slot) {
  std::string key;
  return !store.StoreNextKey(slot, key);
}

// The values of the records kept in memory, a record's fields in key order.
struct RunValues {
  struct Value {
    uint32_t field;  // the field's number in the run
    uint32_t from, size;
    uint32_t partsFrom, partsCount;  // the part sizes of a parts group; none: an entry
  };
  std::string idBytes;          // the records' component bytes, one after the other
  // One entry a record, so that record r owns the values from first[r] up to end(r); a record
  // without values repeats the next one's start.
  std::vector<uint32_t> first;  // each record's first value in values
  std::vector<Value> values;
  std::vector<uint32_t> partSizes;
  // The texts of the values back to back. Each Value's range starts where the one before it ends,
  // which DropLastValues relies on to find where to cut.
  std::string bytes;

  void Begin(std::string_view id) {
    // The size goes in front as one byte, so an identifier can be at most 255 bytes long.
    // Identifiers "A" and "BC" are kept as 1 A 2 B C, and Ids steps from offset 0 to 2 to find
    // them.
    idBytes += static_cast<char>(id.size());
    idBytes += id;
    first.push_back(static_cast<uint32_t>(values.size()));
  }
  size_t count() const { return first.size(); }
  // The records' component bytes, by record number. REQUIRES: no Begin while they are used.
  std::vector<std::string_view> Ids() const {
    std::vector<std::string_view> ids;
    ids.reserve(first.size());
    for (size_t at = 0; at < idBytes.size(); at += 1 + uint8_t(idBytes[at]))
      ids.push_back(std::string_view(idBytes).substr(at + 1, uint8_t(idBytes[at])));
    return ids;
  }
  // An entry.
  void Add(uint32_t field, std::string_view value) {
    // The offsets are taken before the text is appended, so `from` is the old end of the buffer.
    values.push_back(Value{field, static_cast<uint32_t>(bytes.size()),
                           static_cast<uint32_t>(value.size()),
                           static_cast<uint32_t>(partSizes.size()), 0});
    bytes += value;
  }
  // A parts group of the parts that are not empty.
  void AddParts(uint32_t field, const std::vector<std::string>& parts) {
    // Starts as an empty entry and grows with each part. The parts "ab", "" and "c" give the text
    // "abc" of size 3 with the part sizes 2 and 1; the empty one leaves no trace, so EmitRecord
    // numbers the others 1 and 2.
    Add(field, {});
    Value& v = values.back();
    for (const std::string& part : parts)
      if (!part.empty()) {
        bytes += part;
        v.size += static_cast<uint32_t>(part.size());
        partSizes.push_back(static_cast<uint32_t>(part.size()));
        ++v.partsCount;
      }
  }
  // Forgets the values of the last record.
  void DropLastValues() {
    // Cuts all three buffers back to the end of the value before the record's first. If that value
    // starts at 10 and has 4 bytes, 14 bytes stay. The record itself keeps its place in `first`,
    // ready for new values.
    values.resize(first.back());
    const Value* last = values.empty() ? nullptr : &values.back();
    bytes.resize(last ? last->from + last->size : 0);
    partSizes.resize(last ? last->partsFrom + last->partsCount : 0);
  }
  // With `first` {0, 3} and 5 values, record 0 ends at 3 and record 1, being the last, at 5.
  size_t end(size_t record) const {
    return record + 1 < first.size() ? first[record + 1] : values.size();
  }
  std::string_view text(const Value& v) const {
    return std::string_view(bytes).substr(v.from, v.size);
  }
};

// Writes record r of `values` as its group: the empty-key entry, then each value as an
// entry or as a parts group.
bool EmitRecord(const RunValues& values, const std::vector<std::string_view>& ids,
                const std::vector<FieldKey>& fields, size_t r, TreeSink& sink) {
  if (!sink.OpenGroup(ids[r]) || !sink.PutEntry({}, {})) return false;
  for (size_t i = values.first[r]; i < values.end(r); ++i) {
    const RunValues::Value& v = values.values[i];
    // A sink takes the bare component, so the key's leading byte is left off here and for the part
    // keys below.
    const std::string_view field = std::string_view(fields[v.field]).substr(1);
    const std::string_view text = values.text(v);
    // No part sizes means the value is a plain entry.
    if (v.partsCount == 0) {
      if (!sink.PutEntry(field, text)) return false;
      continue;
    }
    if (!sink.OpenGroup(field) || !sink.PutEntry({}, {})) return false;
    // The parts lie joined in `text`; the stored sizes split them again, in the order they were
    // added.
    size_t at = 0;
    for (uint32_t p = 0; p < v.partsCount; ++p) {
      const uint32_t size = values.partSizes[v.partsFrom + p];
      const std::string key = PartKey(static_cast<uint16_t>(p + 1));
      if (!sink.PutEntry(std::string_view(key).substr(1), text.substr(at, size))) return false;
      at += size;
    }
    if (!sink.CloseGroup()) return false;
  }
  return sink.CloseGroup();
}

// Passes the copy's tree on to the new file, with the records kept in memory at the end of
// (5) and the terms of each field at the end of its index group (1)(field).
class RunMerge final : public TreeSink {
 public:
  using IndexOf = std::function<const FieldIndexBuild*(std::string_view field)>;
  // Only references to the values and fields are kept, and ids_ views the identifier bytes, so no
  // record may be added while the merge exists.
  RunMerge(TreeSink& out, const RunValues& values, const std::vector<FieldKey>& fields,
           IndexOf indexOf)
      : out_(out),
        values_(values),
        ids_(values.Ids()),
        fields_(fields),
        indexOf_(std::move(indexOf)) {}
  bool OpenGroup(std::string_view key) override {
    path_.emplace_back(key);
    return Pass(out_.OpenGroup(key));
  }
  bool PutEntry(std::string_view key, std::string_view value) override {
    return Pass(out_.PutEntry(key, value));
  }
  bool CloseGroup() override {
    // The depth is taken before the pop, while path_ still names the group being closed.
    const bool top = path_.size() == 1, second = path_.size() == 2;
    // The records are written to out_ directly, not through this object, so path_ stays as it is
    // and their groups cannot be mistaken for (5) or an index. BulkImportFits insists that (5)
    // exists, since the records are added only when that group closes.
    if (top && path_[0] == std::string(1, char(cat::Records)))
      for (size_t r = 0; r < ids_.size(); ++r)
        if (!Pass(EmitRecord(values_, ids_, fields_, r, out_))) return false;
    // The terms refer to records by number; ids_ turns the numbers into identifiers as they are
    // written.
    if (second && path_[0] == std::string(1, char(cat::Indexes)))
      if (const FieldIndexBuild* index = indexOf_(path_[1]))
        if (!Pass(index->Emit(ids_, out_))) return false;
    path_.pop_back();
    return Pass(out_.CloseGroup());
  }

 private:
  // Takes over the error of the sink behind, so that whoever drives this one learns the cause.
  bool Pass(bool ok) { return ok || Fail(out_.error()); }
  TreeSink& out_;
  const RunValues& values_;
  const std::vector<std::string_view> ids_;
  const std::vector<FieldKey>& fields_;
  IndexOf indexOf_;
  std::vector<std::string> path_;
};

}  // namespace

bool BulkImportFits(Store& store, int db, FileSystem& fs) {
  const BlockFile* file = store.FileOf(db);
  if (!file || file->readOnly || file->path.empty()) return false;
  const LentSlot records(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records)));
  // A missing (5) is refused as well as one with records in it.
  if (!records.ok() || !GroupIsEmpty(store, records.get())) return false;
  const LentSlot indexes(store, OpenGroupIfPresent(store, db, KeyByte(cat::Indexes)));
  std::string key;
  ValueKind kind = ValueKind::None;
  // A field's index may exist but must hold nothing, because the run's terms are put at its end. A
  // plain entry in (1) is refused too.
  while (indexes.ok() && store.StoreNextKey(indexes.get(), key, &kind)) {
    if (kind != ValueKind::Group) return false;
    const LentSlot index(store, store.OpenCurrentSubtree(indexes.get()));
    if (!index.ok() || !GroupIsEmpty(store, index.get())) return false;
  }
  DatabaseReplacement probe(fs, file->path);  // its temporary file is removed again
  std::string error;
  return probe.BeginForOpenFile(error);
}

class BulkImportWriter::Run {
 public:
  Run(Store& store, int db, BlockIo& io, bool staged)
      : store_(store),
        db_(db),
        io_(io),
        staged_(staged),
        copyIo_(copyFs_, copyFlags_, copyHandler_, BlockIoOptions{false}),
        copy_(copyIo_, store.events(), kCopyCachePages),
        fields_(store, store.OpenSubtree(db, FieldsTreePath())),
        lastId_(store.StoreValue(db, KeyByte(cat::Counter))) {
    // Pending changes must reach the file first, since the image is read through the file handle
    // and not through the store.
    store.FlushStore();
    PageImage image;
    std::string error;
    if (!LoadPageImage(*store.FileOf(db)->handle, image, error)) store.events().FileDamaged();
    copyFs_.PutFile(std::string(kCopyName),
                    std::string(image.bytes.begin(), image.bytes.end()));
    if (!copy_.OpenStoreFile(kCopyDb, kCopyName)) store.events().FileDamaged();
    // The slot stays open for the whole run, so that each staged record need not open one anew.
    if (staged_) records_.emplace(copy_, copy_.CopySlot(kCopyDb));
  }

  Store& copy() { return copy_; }

  RecordKey Create(const std::vector<FieldKey>& targets, const ImportRecord& source) {
    // Identifiers go on from the stored counter. lastId_ reaches the copy only in Write, so
    // nothing in the file changes before then.
    IncrementId(lastId_);
    values_.Begin(lastId_.substr(1));
    if (staged_) copy_.StorePutEmpty(records_->get(), RecordPath(lastId_) + '\0');
    for (ImportedValue& v : ImportedValues(targets, source)) {
      const uint32_t field = FieldNumber(*v.field);
      // Staged values go into the copy for the calculations to work on, in the same shape, parts
      // group or single entry, as they are kept in memory.
      if (staged_ && v.value->grouped)
        PutFieldParts(copy_, records_->get(), lastId_, *v.field, v.value->parts);
      else if (staged_)
        PutFieldValue(copy_, records_->get(), lastId_, *v.field, v.joined);
      // Kept in memory even when staged: ReadBack replaces these values only for a calculated
      // record, and a record that was merely checked is written from them.
      if (v.value->grouped)
        values_.AddParts(field, v.value->parts);
      else
        values_.Add(field, v.joined);
    }
    return lastId_;
  }

  void Finish(const RecordKey& record, bool calculated) {
    ++count_;
    if (!staged_) return;
    // Has to come before the delete, which removes the calculated values from the copy. It
    // replaces the values of the record begun last, so `record` must be that one.
    if (calculated) ReadBack(record);
    // From now on the record is kept in memory only: the copy stays small.
    copy_.StoreDelete(kCopyDb, RecordPath(record));
  }

  uint32_t count() const { return count_; }
  size_t valueBytes() const { return values_.bytes.size(); }

  void Write() {
    // Once only: a report that unwinds from the writing must not have it started again.
    if (count_ == 0 || written_) return;
    written_ = true;
    const std::vector<BuiltIndex> indexes = BuildIndexes();
    copy_.StorePut(kCopyDb, KeyByte(cat::Counter), lastId_);
    // The file held no records when the run began, so the run's own count is the total.
    copy_.StorePut(kCopyDb, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                   EncodeRecordCount(count_));
    // The slot belongs to the copy and is given back before the copy is closed; the closed file is
    // then fetched from the memory file system.
    records_.reset();
    copy_.CloseStoreFile(kCopyDb);
    std::string bytes;
    PageImage tree;
    if (!copyFs_.GetFile(std::string(kCopyName), bytes)) store_.events().FileDamaged();
    tree.bytes.assign(bytes.begin(), bytes.end());
    // Frees the second set of the copy's bytes before the new file is written.
    bytes = std::string();
    std::string error;
    // Each attempt starts a new file, but the tree and the built indexes are used again. The
    // handler is told whether the message speaks of a failed write; its answer decides between
    // another attempt and giving up.
    while (!WriteFile(tree, indexes, error))
      if (!store_.events().CommitFailed(error.find("cannot write") != std::string::npos)) {
        count_ = 0;  // the file holds none of them
        return;
      }
  }

 private:
  static constexpr int kCopyDb = 1;

  uint32_t FieldNumber(const FieldKey& field) {
    // Fields are numbered as they first turn up: the first is 0, the next new one 1. The number is
    // also the field's place in fieldKeys_ and types_, so both must grow together.
    auto [at, made] = numbers_.try_emplace(field, static_cast<uint32_t>(fieldKeys_.size()));
    if (made) {
      fieldKeys_.push_back(field);
      FieldType type = FieldType::None;
      if (fields_.ok() && ReadFieldType(store_, fields_.get(), field, type)) {
        types_.push_back(type);
      } else {
        // The empty type keeps the two lists in step. The field's values are still written, but
        // BuildIndexes makes no index for it. The report comes once a field, as later calls find
        // the number already made.
        types_.push_back(std::nullopt);
        if (fields_.ok()) store_.ReportErrorInFile();
      }
    }
    return at->second;
  }

  // The record's group as the calculations left it, in place of the values Create kept.
  void ReadBack(const RecordKey& record) {
    values_.DropLastValues();
    const LentSlot rec(copy_, copy_.OpenSubtree(kCopyDb, RecordPath(record)));
    // A record that cannot be opened stays in the run without values and is still written as a
    // group.
    if (!rec.ok()) return;
    std::string field, value, key;
    ValueKind kind = ValueKind::None;
    while (copy_.StoreNext(rec.get(), field, value, &kind)) {
      if (kind != ValueKind::Group) {
        values_.Add(FieldNumber(field), value);
        continue;
      }
      // Passing through AddParts drops empty parts here just as it does for values straight from
      // the source.
      std::vector<std::string> parts;
      const LentSlot group(copy_, copy_.OpenCurrentSubtree(rec.get()));
      while (group.ok() && copy_.StoreNext(group.get(), key, value)) parts.push_back(value);
      values_.AddParts(FieldNumber(field), parts);
    }
  }

  // The index of each field of the run, built a field a thread while the file is written;
  // nothing for a field without definition.
  using BuiltIndex = std::shared_future<std::optional<FieldIndexBuild>>;
  std::vector<BuiltIndex> BuildIndexes() const {
    // Up to 2000 records, or where the number of processors is one or unknown (0), no threads are
    // started; each index is then built when it is first asked for.
    const bool parallel = count_ > 2000 && std::thread::hardware_concurrency() > 1;
    std::vector<BuiltIndex> builds;
    for (uint32_t f = 0; f < fieldKeys_.size(); ++f) {
      // The builds only read the run's values and types, which must therefore not change until
      // they are done.
      auto build = [this, f]() -> std::optional<FieldIndexBuild> {
        if (!types_[f]) return std::nullopt;
        FieldIndexBuild index(*types_[f]);
        for (uint32_t r = 0; r < values_.count(); ++r)
          for (size_t i = values_.first[r]; i < values_.end(r); ++i)
            if (values_.values[i].field == f) index.Add(r, values_.text(values_.values[i]));
        index.Sort();
        return index;
      };
      // Shared, because a second attempt at writing asks for the same results again and a plain
      // future gives its result only once.
      builds.push_back(
          std::async(parallel ? std::launch::async : std::launch::deferred, build).share());
    }
    return builds;
  }

  // The new file beside the file, then in its place. False with a message.
  bool WriteFile(const PageImage& tree, const std::vector<BuiltIndex>& indexes,
                 std::string& error) {
    const std::string path = store_.FileOf(db_)->path;
    DatabaseReplacement replacement(io_.fs(), path);
    if (!replacement.BeginForOpenFile(error)) return false;
    FilePageSink pages(replacement.temp());
    BulkLoader loader(pages);
    auto indexOf = [&](std::string_view field) -> const FieldIndexBuild* {
      // Runs for each index group of the copy. A field the run never met, or one without
      // definition, gives null and its group passes through unchanged. Otherwise `get` waits until
      // that field's index is built.
      const auto at = numbers_.find(OneComponentKey(field));
      if (at == numbers_.end()) return nullptr;
      const std::optional<FieldIndexBuild>& index = indexes[at->second].get();
      return index ? &*index : nullptr;
    };
    RunMerge merge(loader, values_, fieldKeys_, indexOf);
    if (!DumpStoreTree(tree, merge, error) || !loader.Finish()) {
      // The loader's own message is used when the dump left none, as when only the final Finish
      // fails.
      if (error.empty()) error = loader.error();
      error = path + ": cannot write the file: " + error;
      return false;
    }
    return SwapInReplacement(store_, db_, replacement, error);
  }

  Store& store_;
  int db_;
  BlockIo& io_;
  bool staged_;
  // The order of these members counts: the copy is built on the file system, flags and handler
  // above it, and the slots below are given back before the stores they belong to go away.
  MemoryFileSystem copyFs_;
  CriticalFlags copyFlags_;
  CancellingCriticalHandler copyHandler_;
  BlockIo copyIo_;
  Store copy_;
  LentSlot fields_;
  std::optional<LentSlot> records_;  // the slot a staged record is put through
  std::string lastId_;
  RunValues values_;
  std::map<FieldKey, uint32_t> numbers_;
  std::vector<FieldKey> fieldKeys_;
  std::vector<std::optional<FieldType>> types_;  // none: no definition (reported)
  uint32_t count_ = 0;
  bool written_ = false;
};

BulkImportWriter::BulkImportWriter(Store& store, int db, BlockIo& io, bool staged)
    : run_(std::make_unique<Run>(store, db, io, staged)) {}
// Defined here, where Run is complete, as the unique_ptr needs that to delete it.
BulkImportWriter::~BulkImportWriter() = default;
Store& BulkImportWriter::recordStore() { return run_->copy(); }
// The same number as Run's private kCopyDb; the two must change together.
int BulkImportWriter::recordDb() const { return 1; }
RecordKey BulkImportWriter::Create(const std::vector<FieldKey>& targets,
                                   const ImportRecord& source) {
  return run_->Create(targets, source);
}
void BulkImportWriter::Finish(const RecordKey& record, bool calculated) {
  run_->Finish(record, calculated);
}
uint32_t BulkImportWriter::recordCount() const { return run_->count(); }
size_t BulkImportWriter::valueBytes() const { return run_->valueBytes(); }
void BulkImportWriter::Write() { run_->Write(); }

}  // namespace cv
