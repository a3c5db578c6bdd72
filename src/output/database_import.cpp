/*
 * Feeds the records of another open database to an import. SourceRecords settles at construction
 * which list of record keys to follow, and DatabaseReader opens each record it names and picks out
 * the values of a fixed list of layout fields. A field with no stored value still yields an empty
 * ImportValue, so values keep their position in every record.
 */
#include "output/database_import.h"

#include <vector>

#include "database/catalogue.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "database/sort_walker.h"
#include "database/sorted_index.h"
#include "output/import_targets.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr int kSourceWalker = 1;

// The source's records in its browsing order.
class SourceRecords {
 public:
  SourceRecords(Store& store, int source)
      : store_(store),
        source_(source),
        walker_(store, kSourceWalker),
        sorted_(SortedIndexFinished(store, source)) {
    // With a finished index set_ stays -1, and the walk itself starts at the first Next.
    if (sorted_) return;
    std::string found;
    ValueKind kind = ValueKind::None;
    // The found set counts only when it is stored as a group; otherwise all records are read.
    const bool hasFound = store.StoreGet(source, KeyByte(cat::FoundSet), found, &kind) &&
                          kind == ValueKind::Group;
    set_ = store.OpenSubtree(source, KeyByte(hasFound ? cat::FoundSet : cat::Records));
    if (set_ >= 0) store.StoreRewind(set_);
  }
  ~SourceRecords() {
    if (sorted_) walker_.Close();
    if (set_ >= 0) store_.CloseSlot(set_);
  }
  SourceRecords(const SourceRecords&) = delete;
  SourceRecords& operator=(const SourceRecords&) = delete;

  bool Next(RecordKey& record) {
    if (sorted_) {
      int level = 0;
      // The first call positions the walker in the source, later ones step on from there. `level`
      // is only there to satisfy WalkNext.
      const bool more =
          started_ ? walker_.WalkNext(0, level, record) : walker_.WalkFirst(source_, record);
      started_ = true;
      return more;
    }
    return set_ >= 0 && store_.StoreNextKey(set_, record);
  }

 private:
  Store& store_;
  int source_;
  SortWalker walker_;
  bool sorted_;
  bool started_ = false;
  int set_ = -1;
};

class DatabaseReader final : public ImportReader {
 public:
  DatabaseReader(Store& store, int source, size_t fieldLimit)
      : store_(store), source_(source), records_(store, source) {
    LayoutModel layout;
    LayoutId id = StoredLayoutChoice(store, source, settings::BrowseLayout);
    const std::vector<LayoutId> ids = ListLayouts(store, source);
    // The order matters: the first listed layout is read only after the stored choice failed, and
    // ids[0] is touched only when the list is not empty.
    if (!ReadLayout(store, source, id, layout) && !ids.empty())
      ReadLayout(store, source, ids[0], layout);
    fields_ = ImportTargetFields(layout);
    if (fields_.size() > fieldLimit) fields_.resize(fieldLimit);
  }

  bool Next(ImportRecord& record) override {
    RecordKey key;
    if (!records_.Next(key)) return false;
    record.fields.clear();
    // The group may be absent; Value then returns empty values for the negative slot, and the
    // record still counts.
    const LentSlot values(store_, OpenGroupIfPresent(store_, source_, RecordPath(key)));
    for (const FieldKey& field : fields_) record.fields.push_back(Value(values.get(), field));
    return true;
  }

 private:
  // An entry gives one part, or none when empty; a group gives its non-empty parts in stored
  // order.
  ImportValue Value(int recordSlot, const FieldKey& field) {
    ImportValue v;
    std::string text;
    ValueKind kind = ValueKind::None;
    if (recordSlot < 0 || !store_.StoreGet(recordSlot, field, text, &kind)) return v;
    if (kind != ValueKind::Group) {
      if (!text.empty()) v.parts.push_back(text);
      return v;
    }
    // Set before the parts are read, so a group with no usable part is still marked as grouped.
    v.grouped = true;
    const LentSlot parts(store_, store_.OpenSubtree(recordSlot, field));
    if (!parts.ok()) return v;
    std::string key, part;
    store_.StoreRewind(parts.get());
    // The limit counts kept parts: "a", "", "b" uses up two places, not three.
    while (v.parts.size() < kMaxImportParts && store_.StoreNext(parts.get(), key, part))
      if (!part.empty()) v.parts.push_back(part);
    return v;
  }

  Store& store_;
  int source_;
  SourceRecords records_;
  std::vector<FieldKey> fields_;
};

}  // namespace

std::unique_ptr<ImportReader> MakeDatabaseReader(Store& store, int source, size_t fieldLimit) {
  return std::make_unique<DatabaseReader>(store, source, fieldLimit);
}

}  // namespace cv
