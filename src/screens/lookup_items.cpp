/*
 * Fills the layout's lookup items with values from linked records and repaints them when a trigger
 * field changes. PrepareLayout builds the map from trigger field to items that RefreshLookupItems
 * reads, so it has to run after each layout load. LookupLines supplies the text to draw, and
 * CursorMoved reports a missing or ambiguous match.
 */
#include "screens/lookup_items.h"

#include "database/catalogue.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "database/value_form.h"
#include "screens/field_editor.h"
#include "screens/record_context.h"
#include "screens/record_paint.h"
#include "screens/word_wrap.h"

namespace cv {

void LookupItems::PrepareLayout(RecordContext& rc) {
  triggered_.clear();
  // Walks a copy of the slot, so the position of CurrentItems itself is not moved.
  LentSlot items(rc.store, rc.store.CopySlot(slots::CurrentItems));
  rc.store.StoreRewind(items.get());
  std::string key, value;
  ValueKind kind = ValueKind::None;
  LayoutItem item;
  std::vector<LinkKey> path;
  LinkRecord link;
  while (rc.store.StoreNext(items.get(), key, value, &kind)) {
    if (kind != ValueKind::Entry || !DecodeLayoutItem(key, value, item)) continue;
    // An item of several lines is entered once, by its first line.
    if (!item.isLookup() || item.lineIndex != 1 || !SplitLinkPath(item.linkPath, path))
      continue;
    if (!ReadLinkRecord(rc.store, rc.db, path.front(), link)) continue;
    // A link with two trigger fields lists the item under both.
    for (const FieldPair& pair : link.pairs) triggered_[pair.trigger].push_back(item);
  }
}

bool LookupItems::LookupLines(RecordContext& rc, const LayoutItem& item,
                              std::vector<std::string>& lines) {
  std::string value;
  if (!links_.LinkedValue(rc.store, rc.db, rc.state.currentRecordKey, item.linkPath, item.field,
                          value))
    return false;
  lines = item.height > 1 ? RewrapLines({value}, item.width) : std::vector<std::string>{value};
  return true;
}

void LookupItems::CursorMoved(RecordContext& rc) {
  LayoutItem item;
  if (!ItemAtCursor(rc, item) || !item.isLookup()) return;
  LinkedRecord to;
  if (links_.FollowPath(rc.store, rc.db, rc.state.currentRecordKey, item.linkPath, to)) {
    if (to.several) RecordMessage(rc, kMultipleRecordsMatchText);
    return;
  }
  // Only a link whose trigger fields all hold a value can be said to match nothing.
  std::vector<LinkKey> path;
  LinkRecord link;
  if (!SplitLinkPath(item.linkPath, path) ||
      !ReadLinkRecord(rc.store, rc.db, path.front(), link))
    return;
  std::string value;
  // One unreadable or blank trigger is enough to stay silent.
  for (const FieldPair& pair : link.pairs)
    if (!GetFieldValue(rc.store, rc.db, rc.state.currentRecordKey, pair.trigger, value) ||
        IsBlankValue(value))
      return;
  RecordMessage(rc, kNoRecordsMatchText);
}

void LookupItems::RefreshLookupItems(RecordContext& rc, const FieldKey& field) {
  const auto it = triggered_.find(field);
  if (it == triggered_.end()) return;
  // Dropped before painting, since painting from kept matches could show the old record's value.
  rc.plugs.links->DropResults();
  for (const LayoutItem& item : it->second) PaintItem(rc, item);
}

}  // namespace cv
