#include "database/record_index.h"

#include "database/catalogue_keys.h"
#include "database/field_definitions.h"
#include "database/identifiers.h"
#include "store/page_format.h"
#include "store/store_tree.h"

namespace cv {

namespace {

// The component bytes of a one-component StoreKey.
std::string_view ComponentOf(std::string_view oneComponentKey) {
  return oneComponentKey.empty() ? oneComponentKey : oneComponentKey.substr(1);
}

// Appends the entries of the group of `slot` from its current position, in key order.
void JoinParts(Store& store, int slot, std::string& value) {
  std::string key, part;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(slot, key, part, &kind))
    if (kind == ValueKind::Entry) value += part;
}

// The value of the token the slot stands on after StoreNext returned (key, entryValue,
// kind): the entry's value, or the joined parts of a parts group.
std::string CurrentValue(Store& store, int slot, ValueKind kind, std::string_view entryValue) {
  if (kind == ValueKind::Entry) return std::string(entryValue);
  std::string value;
  LentSlot parts(store, store.OpenCurrentSubtree(slot));
  JoinParts(store, parts.get(), value);
  return value;
}

// The value under `key` (one or more components) of the slot's group.
bool ReadValueAt(Store& store, int slot, std::string_view key, std::string& value) {
  ValueKind kind = ValueKind::None;
  value.clear();
  if (!store.StoreGet(slot, key, value, &kind)) return false;
  if (kind == ValueKind::Group) {
    value.clear();
    LentSlot parts(store, store.OpenSubtree(slot, key));
    if (!parts.ok()) return false;
    JoinParts(store, parts.get(), value);
  }
  return !value.empty();
}

// The slots an index update works with: the fields tree (3)(5) and the indexes (1).
class IndexWork {
 public:
  IndexWork(Store& store, int db)
      : store_(store),
        fields_(store, store.OpenSubtree(db, FieldsTreePath())),
        indexes_(store, fields_.ok() ? store.OpenSubtree(db, KeyByte(cat::Indexes)) : -1) {}

  bool ready() const { return fields_.ok() && indexes_.ok(); }
  int indexes() const { return indexes_.get(); }

  // The field's type; a field without a definition is an error in the file.
  bool TypeOf(std::string_view field, FieldType& type) {
    if (ReadFieldType(store_, fields_.get(), field, type)) return true;
    store_.ReportErrorInFile();
    return false;
  }
  // A slot on (1)(field); not ok (after the error report) when the group is missing.
  int OpenIndex(std::string_view field) { return store_.OpenSubtree(indexes_.get(), field); }

 private:
  Store& store_;
  LentSlot fields_;
  LentSlot indexes_;
};

void AddOrRemoveRecord(Store& store, int db, std::string_view record, bool remove) {
  LentSlot rec(store, store.OpenSubtree(db, RecordPath(record)));
  if (!rec.ok()) return;
  IndexWork work(store, db);
  if (!work.ready()) return;
  ForEachGroupValue(store, rec.get(), [&](const std::string& field, const std::string& value) {
    FieldType type;
    if (!work.TypeOf(field, type)) return;
    LentSlot index(store, work.OpenIndex(field));
    if (!index.ok()) return;
    for (const std::string& term : ValueTerms(type, value)) {
      const std::string termKey = OneComponentKey(term);
      if (remove)
        StoreRemoveFromSet(store, index.get(), termKey, record);
      else
        store.StorePutEmpty(index.get(), termKey + std::string(record));
    }
  });
}

// Puts every term of `value` as an empty entry of the group `slot` (the store keeps them
// sorted and drops duplicates).
void PutTerms(Store& store, int slot, FieldType type, std::string_view value) {
  TermReader reader(type, value);
  while (reader.NextTerm()) store.StorePutEmpty(slot, OneComponentKey(reader.Term()));
}

int CompareComponents(std::string_view a, std::string_view b) {
  return CompareBytes(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
}

// Walks the sorted term groups `olds` and `news` together and brings the field index from
// the old terms to the new ones; terms in both are not touched.
void MergeTerms(Store& store, int olds, int news, int index, std::string_view record) {
  std::string oldKey, newKey;
  bool haveOld = store.StoreNextKey(olds, oldKey);
  bool haveNew = store.StoreNextKey(news, newKey);
  while (haveOld || haveNew) {
    const int order = !haveOld   ? 1
                      : !haveNew ? -1
                                 : CompareComponents(ComponentOf(oldKey), ComponentOf(newKey));
    if (order < 0) {
      StoreRemoveFromSet(store, index, oldKey, record);
      haveOld = store.StoreNextKey(olds, oldKey);
    } else if (order > 0) {
      store.StorePutEmpty(index, newKey + std::string(record));
      haveNew = store.StoreNextKey(news, newKey);
    } else {
      haveOld = store.StoreNextKey(olds, oldKey);
      haveNew = store.StoreNextKey(news, newKey);
    }
  }
}

// Brings one field's index from `oldValue` to `newValue` through the scratch group.
void UpdateFieldIndex(Store& store, IndexWork& work, int scratch, std::string_view field,
                      std::string_view record, std::string_view oldValue,
                      std::string_view newValue) {
  FieldType type;
  if (!work.TypeOf(field, type)) return;
  LentSlot olds(store, store.CreateSubtree(scratch, MakeKey({"old"}) + '\0'));
  PutTerms(store, olds.get(), type, oldValue);
  LentSlot news(store, store.CreateSubtree(scratch, MakeKey({"new"}) + '\0'));
  PutTerms(store, news.get(), type, newValue);
  LentSlot index(store, work.OpenIndex(field));
  if (!index.ok()) return;
  store.StoreRewind(olds.get());
  store.StoreRewind(news.get());
  MergeTerms(store, olds.get(), news.get(), index.get(), record);
}

// Runs `update` (record slot, index work, scratch slot) with the record's group open and a
// scratch group (1)(254) that is deleted afterwards; nothing when the record or the
// indexes are missing.
template <typename Update>
void WithIndexScratch(Store& store, int db, std::string_view record, const Update& update) {
  LentSlot rec(store, store.OpenSubtree(db, RecordPath(record)));
  if (!rec.ok()) return;
  IndexWork work(store, db);
  if (!work.ready()) return;
  const std::string scratchKey = KeyByte(cat::GroupScratch);
  {
    LentSlot scratch(store, store.CreateSubtree(work.indexes(), scratchKey + '\0'));
    update(rec.get(), work, scratch.get());
  }
  store.StoreDelete(work.indexes(), scratchKey);
}

}  // namespace

RecordKey CreateRecord(Store& store, int db) {
  const RecordKey record = NextId(store, db);
  store.StorePutEmpty(db, RecordPath(record) + '\0');
  return record;
}

void CreateRecordWithKey(Store& store, int db, std::string_view record) {
  RaiseIdCounter(store, db, record);
  store.StorePutEmpty(db, RecordPath(record) + '\0');
}

std::string RecordPath(std::string_view record) {
  return KeyByte(cat::Records) + std::string(record);
}

std::string PartKey(uint16_t n) {
  return std::string{'\x02', static_cast<char>(n >> 8), static_cast<char>(n & 0xFF)};
}

bool ReadGroupValue(Store& store, int groupSlot, std::string_view field, std::string& value) {
  return ReadValueAt(store, groupSlot, field, value);
}

bool GetFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                   std::string& value) {
  return ReadValueAt(store, db, RecordPath(record) + std::string(field), value);
}

TermReader StartTerms(Store& store, int groupSlot, std::string_view field, FieldType type) {
  std::string value;
  ReadGroupValue(store, groupSlot, field, value);
  return TermReader(type, value);
}

void PutFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                   std::string_view value) {
  const std::string key = RecordPath(record) + std::string(field);
  if (value.size() > kMaxValueLength)
    store.Misuse("PutFieldValue: a value longer than 255 characters");
  if (value.empty())
    store.StoreDelete(db, key);
  else
    store.StorePut(db, key, value);
}

void PutFieldParts(Store& store, int db, std::string_view record, std::string_view field,
                   const std::vector<std::string>& parts) {
  const std::string key = RecordPath(record) + std::string(field);
  size_t stored = 0;
  for (const std::string& part : parts) {
    if (part.size() > kMaxValueLength || stored >= 0xFFFF)
      store.Misuse("PutFieldParts: a part that cannot be stored");
    if (!part.empty()) ++stored;
  }
  if (stored == 0) {
    store.StoreDelete(db, key);
    return;
  }
  store.StorePutEmpty(db, key + '\0');
  LentSlot group(store, store.OpenSubtree(db, key));
  if (!group.ok()) return;
  uint16_t n = 0;
  for (const std::string& part : parts)
    if (!part.empty()) store.StorePut(group.get(), PartKey(++n), part);
}

void PutLongFieldValue(Store& store, int db, std::string_view record, std::string_view field,
                       std::string_view value) {
  if (value.size() <= kMaxValueLength) {
    PutFieldValue(store, db, record, field, value);
    return;
  }
  std::vector<std::string> parts;
  for (size_t at = 0; at < value.size(); at += kImportPartLength)
    parts.emplace_back(value.substr(at, kImportPartLength));
  PutFieldParts(store, db, record, field, parts);
}

void AddRecordToIndexes(Store& store, int db, std::string_view record) {
  AddOrRemoveRecord(store, db, record, false);
}

void RemoveRecordFromIndexes(Store& store, int db, std::string_view record) {
  AddOrRemoveRecord(store, db, record, true);
}

void UpdateRecordIndexes(Store& store, int db, std::string_view record, int oldValuesSlot) {
  WithIndexScratch(store, db, record, [&](int rec, IndexWork& work, int scratch) {
    std::string field, entryValue, newValue;
    ValueKind kind = ValueKind::None;
    store.StoreRewind(oldValuesSlot);
    while (store.StoreNext(oldValuesSlot, field, entryValue, &kind)) {
      const std::string oldValue = CurrentValue(store, oldValuesSlot, kind, entryValue);
      ReadGroupValue(store, rec, field, newValue);
      if (oldValue.empty() && newValue.empty()) continue;
      UpdateFieldIndex(store, work, scratch, field, record, oldValue, newValue);
    }
  });
}

void UpdateRecordFieldIndex(Store& store, int db, std::string_view record,
                            std::string_view field, std::string_view oldValue) {
  WithIndexScratch(store, db, record, [&](int rec, IndexWork& work, int scratch) {
    std::string newValue;
    ReadGroupValue(store, rec, field, newValue);
    if (oldValue != newValue)
      UpdateFieldIndex(store, work, scratch, field, record, oldValue, newValue);
  });
}

void ForEachGroupValue(
    Store& store, int groupSlot,
    const std::function<void(const std::string& field, const std::string& value)>& each) {
  std::string field, entryValue;
  ValueKind kind = ValueKind::None;
  while (store.StoreNext(groupSlot, field, entryValue, &kind)) {
    const std::string value = CurrentValue(store, groupSlot, kind, entryValue);
    if (!value.empty()) each(field, value);
  }
}

}  // namespace cv
