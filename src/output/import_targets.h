// The target fields of an import, which the own format also reads its source fields as: the
// field items of a layout on their first line of the exported types (export_fields.h) that
// are not lookup items.
#pragma once
#include <vector>

#include "database/field_definitions.h"
#include "database/layout_model.h"

namespace cv {

// The fields records are imported into, in item order.
std::vector<FieldKey> ImportTargetFields(const LayoutModel& layout);

}  // namespace cv
