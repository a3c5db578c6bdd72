/*
 * Selects the fields an import fills; a field's index in the result is its source field's
 * position.
 */
#include "output/import_targets.h"

#include "output/export_fields.h"

namespace cv {

std::vector<FieldKey> ImportTargetFields(const LayoutModel& layout) {
  std::vector<FieldKey> fields;
  for (const LayoutItem& item : layout.items)
    if (IsExportedItem(item) && !item.isLookup()) fields.push_back(item.field);
  return fields;
}

}  // namespace cv
