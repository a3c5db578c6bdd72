#include "database/index_batch.h"

#include <algorithm>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/index_terms.h"
#include "store/page_format.h"
#include "store/store_tree.h"

namespace cv {

IndexBatch::IndexBatch(Store& store, int db)
    : store_(store), db_(db), fields_(store, store.OpenSubtree(db, FieldsTreePath())) {}

IndexBatch::FieldState& IndexBatch::StateOf(const std::string& field) {
  const std::string bytes = field.substr(1);
  auto at = states_.find(bytes);
  if (at != states_.end()) return at->second;
  FieldState state;
  FieldType type;
  if (ReadFieldType(store_, fields_.get(), field, type))
    state.type = type;
  else
    store_.ReportErrorInFile();
  return states_.emplace(bytes, std::move(state)).first->second;
}

void IndexBatch::AddValue(uint32_t record, const std::string& field, const std::string& value) {
  FieldState& state = StateOf(field);
  if (!state.type) return;
  for (std::string& term : ValueTerms(*state.type, value)) {
    state.terms.emplace_back(std::move(term), record);
    ++termCount_;
  }
}

void IndexBatch::Add(std::string_view record) {
  if (!fields_.ok()) return;
  LentSlot rec(store_, store_.OpenSubtree(db_, RecordPath(record)));
  if (!rec.ok()) return;
  const auto n = static_cast<uint32_t>(records_.size());
  records_.emplace_back(record);
  ForEachGroupValue(store_, rec.get(), [&](const std::string& field, const std::string& value) {
    AddValue(n, field, value);
  });
}

void IndexBatch::Add(std::string_view record,
                     const std::vector<std::pair<std::string, std::string>>& values) {
  if (!fields_.ok()) return;
  const auto n = static_cast<uint32_t>(records_.size());
  records_.emplace_back(record);
  for (const auto& [field, value] : values) AddValue(n, field, value);
}

void IndexBatch::WriteField(int indexes, const std::string& field, FieldState& state) {
  if (state.terms.empty() || state.noIndex) return;
  LentSlot index(store_, store_.OpenSubtree(indexes, OneComponentKey(field)));
  if (!index.ok()) {
    state.noIndex = true;
    return;
  }
  // std::string compares as unsigned bytes, the shorter first: the store's order. The
  // records of a term stay in the order they were added, which is theirs.
  std::stable_sort(state.terms.begin(), state.terms.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // One slot for all the field's keys, put in key order: each goes in after the one
  // before it without a search while nothing else in the index sorts between them (the
  // records of a term always follow each other, at the end of its group).
  for (const auto& [term, record] : state.terms)
    store_.StorePutEmpty(index.get(), OneComponentKey(term) + records_[record]);
}

void IndexBatch::Write() {
  if (records_.empty()) return;
  {
    LentSlot indexes(store_, store_.OpenSubtree(db_, KeyByte(cat::Indexes)));
    for (auto& [field, state] : states_) {
      if (indexes.ok()) WriteField(indexes.get(), field, state);
      state.terms.clear();
    }
  }
  records_.clear();
  termCount_ = 0;
}

}  // namespace cv
