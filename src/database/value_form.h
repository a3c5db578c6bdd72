// The form in which values are compared by the validation rules and by the links to lookup
// files: a value's index terms (database/index_terms.h) in reading order, a byte 01 between two
// terms, cut to 63 bytes so that it is one key component. 'red' and 'Red' are one form, '10'
// and '10.00' one number. A blank value has no form; a value that is not blank but has no term
// ('--', or 'abc' in a number field) has the empty form, which equals no other value's.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "database/field_definitions.h"
#include "database/record_index.h"
#include "store/store.h"
#include "values/field_type.h"

namespace cv {

constexpr size_t kMaxValueForm = 63;

// True when the value is empty or made only of blanks (a zero byte counts as a blank).
bool IsBlankValue(std::string_view value);
// The form of a value of a field of `type`. REQUIRES: !IsBlankValue(value).
std::string ValueForm(FieldType type, std::string_view value);

// The records of `db` other than `skip` whose value of `field` (of `type`) has the form
// `form`, in record order, at most `limit` of them. They are found through the field's value
// index, so a record whose index is not up to date is judged by its indexed terms.
std::vector<RecordKey> RecordsWithForm(Store& store, int db, const FieldKey& field,
                                       FieldType type, const std::string& form,
                                       const RecordKey& skip, size_t limit);

}  // namespace cv
