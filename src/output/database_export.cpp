/*
 * Builds a new database file from the open one: reads go through db_, writes through slot_. Create
 * must succeed before the first AddRecord, because it opens slot_ and copies the catalogue the
 * records rely on. Close ends the work and reports the commit; the destructor only closes a file
 * still open and drops that result, so a caller who needs it must call Close.
 */
#include "output/database_export.h"

#include <array>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "output/export_settings.h"
#include "store/copy_group.h"
#include "store/page_format.h"

namespace cv {

namespace {

// The groups of the open file the new one takes over.
constexpr std::array<uint8_t, 8> kCopiedGroups = {
    cat::Settings,  cat::Fields,     cat::Layouts, cat::Links,
    cat::SortOrder, cat::Dependents, cat::Macros,  cat::Presets};

// Adds one zero byte as a char; a "\0" literal would add nothing, since it reads as an empty C
// string.
std::string Group(std::string key) { return key + '\0'; }

std::string SettingKey(uint8_t setting) { return KeyByte(cat::Settings) + KeyByte(setting); }

}  // namespace

DatabaseExport::DatabaseExport(Store& store, int db, LayoutId layout,
                               const std::vector<ExportField>& fields)
    : store_(store), db_(db), layout_(layout) {
  for (const ExportField& f : fields)
    if (!f.isLookup()) copied_.push_back(f.field);
}

DatabaseExport::~DatabaseExport() {
  if (slot_ >= 0) Close();
}

bool DatabaseExport::Create(std::string_view name) {
  slot_ = store_.AllocSlot();
  if (!CreateDatabase(store_, slot_, name)) {
    store_.FreeSlot(slot_);
    // Back to -1, so the destructor does not close a slot that was already freed.
    slot_ = -1;
    return false;
  }
  path_ = store_.PathOf(slot_);
  CopyCatalogue();
  return true;
}

void DatabaseExport::CopyCatalogue() {
  // Deleted before the copy, so that a layout 1 brought over from the open file is not the one
  // removed.
  store_.StoreDelete(slot_, Group(LayoutPath(1)));
  for (uint8_t group : kCopiedGroups) {
    if (!StoreHasGroup(store_, db_, KeyByte(group))) continue;
    LentSlot from(store_, store_.OpenSubtree(db_, KeyByte(group)));
    LentSlot to(store_, store_.CreateSubtree(slot_, KeyByte(group)));
    CopyGroup(store_, from.get(), to.get());
  }
  // These writes must follow the copy, which brings the open file's own settings under the same
  // keys.
  store_.StorePut(slot_, SettingKey(settings::BrowseLayout), LayoutIdValue(layout_));
  store_.StorePut(slot_, SettingKey(settings::OutputLayout), LayoutIdValue(layout_));
  // The new file holds no record yet, and none that a program left open.
  store_.StorePut(slot_, SettingKey(settings::RecordCount), EncodeRecordCount(0));
  store_.StoreDelete(slot_, SettingKey(settings::OwedRecord));
  store_.StoreDelete(slot_, OutputSettingsPath(layout_) + KeyByte(kExportDestinationKey));
  // Summary fields have no value index.
  for (const FieldDefinition& def : ReadFieldDefinitions(store_, db_))
    if (!IsSummary(def.type)) store_.StorePutEmpty(slot_, Group(FieldIndexPath(def.key)));
}

// `count` is stored as given, so the caller passes the running total, this record included. When
// the source record's group is absent, the new record is still created and indexed, without
// values.
void DatabaseExport::AddRecord(const RecordKey& record, uint32_t count) {
  const RecordKey added = CreateRecord(store_, slot_);
  store_.StorePut(slot_, SettingKey(settings::RecordCount), EncodeRecordCount(count));
  LentSlot source(store_, OpenGroupIfPresent(store_, db_, RecordPath(record)));
  if (source.ok())
    for (const FieldKey& field : copied_) CopyValue(source.get(), added, field);
  // Comes last: it is handed only the new key, so the values to index must already be stored.
  AddRecordToIndexes(store_, slot_, added);
}

void DatabaseExport::CopyValue(int sourceRecord, const RecordKey& newRecord,
                               const FieldKey& field) {
  std::string value;
  ValueKind kind = ValueKind::None;
  // A field without a stored value stays absent in the new record too.
  if (!store_.StoreGet(sourceRecord, field, value, &kind)) return;
  const std::string target = RecordPath(newRecord) + field;
  if (kind == ValueKind::Entry) {
    store_.StorePut(slot_, target, value);
    return;
  }
  LentSlot from(store_, store_.OpenSubtree(sourceRecord, field));
  LentSlot to(store_, store_.CreateSubtree(slot_, target));
  CopyGroup(store_, from.get(), to.get());
}

bool DatabaseExport::Close() {
  const bool committed = store_.CloseStoreFile(slot_);
  store_.FreeSlot(slot_);
  slot_ = -1;
  return committed;
}

}  // namespace cv
