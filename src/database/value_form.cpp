/*
 * Reduces a value to its comparison form and finds the records sharing a form through the field's
 * value index.
 */
#include "database/value_form.h"

#include "database/index_terms.h"

namespace cv {

namespace {

constexpr char kTermSeparator = '\x01';

std::string Component(std::string_view bytes) {
  return std::string(1, static_cast<char>(bytes.size())) + std::string(bytes);
}

}  // namespace

bool IsBlankValue(std::string_view value) {
  for (const char c : value)
    if (c != ' ' && c != '\0') return false;
  return true;
}

std::string ValueForm(FieldType type, std::string_view value) {
  std::string form;
  TermReader terms(type, value);
  while (terms.NextTerm()) {
    if (!form.empty()) {
      if (TermKindOf(type) != TermKind::Word) break;  // one number, date or time
      form += kTermSeparator;
    }
    form += terms.Term();
    if (form.size() >= kMaxValueForm) break;
  }
  // The cut can fall inside a term: terms of 40 and 30 bytes make 71 with the separator, and the
  // second keeps 22. Long values that differ only after byte 63 therefore compare equal.
  if (form.size() > kMaxValueForm) form.resize(kMaxValueForm);
  return form;
}

std::vector<RecordKey> RecordsWithForm(Store& store, int db, const FieldKey& field,
                                       FieldType type, const std::string& form,
                                       const RecordKey& skip, size_t limit) {
  std::vector<RecordKey> holders;
  // The index is opened at the first term only, so it yields candidates: 'red car' turns up for
  // 'red apple' and is dropped when its whole form is compared below.
  const std::string firstTerm = form.substr(0, form.find(kTermSeparator));
  if (firstTerm.empty()) return holders;
  LentSlot term(store,
                OpenGroupIfPresent(store, db, FieldIndexPath(field) + Component(firstTerm)));
  if (!term.ok()) return holders;
  std::string other, value;
  // The key read last is also the position the next read continues from, so it must not be changed
  // in the loop.
  while (holders.size() < limit && store.StoreNextKey(term.get(), other)) {
    if (other == skip || !GetFieldValue(store, db, other, field, value)) continue;
    if (!IsBlankValue(value) && ValueForm(type, value) == form) holders.push_back(other);
  }
  return holders;
}

}  // namespace cv
