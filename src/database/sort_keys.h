// Sort keys: the one key component that stands for a field's value in the sorted index,
// so that the unsigned byte order of the keys is the sort order of the values. Pure
// functions of the value; nothing here touches the store.
//
// The key of a value of a field of type t, sorted in direction d:
//   1. the value's index terms (index_terms.h: words for the text types, the number,
//      date or time term otherwise) in reading order, each followed by the byte 1, while
//      the key is shorter than 60 bytes;
//   2. for the text types (1 and 6) folded by CollationKey (values/collation_key.h);
//   3. cut to 60 bytes; no terms at all give the single byte 1, so that an empty value
//      sorts before every other one;
//   4. descending: every byte replaced by its complement (255 minus the byte), then the
//      byte FF added, so that a value whose terms begin another's ("Jones" and "Jones
//      Smith") sorts after it, as the reverse of the ascending order has it;
//   5. a key beginning with FE or FF gets the byte FE in front, so that no key begins
//      with FF, the back link's key in every node of the index.
// So a key is 1 to 62 bytes long.
#pragma once
#include <string>
#include <string_view>

#include "database/sort_fields.h"
#include "values/field_type.h"

namespace cv {

constexpr size_t kMaxSortKeyLength = 60;  // before the FE prefix

std::string SortKeyOf(FieldType type, std::string_view value, SortDirection direction);

}  // namespace cv
