#include "database/index_build.h"

#include <algorithm>

#include "database/index_terms.h"

namespace cv {

void FieldIndexBuild::Add(uint32_t record, std::string_view value) {
  for (std::string& term : ValueTerms(type_, value)) {
    auto [at, made] = number_.try_emplace(term, static_cast<uint32_t>(terms_.size()));
    if (made) {
      terms_.push_back(std::move(term));
      records_.emplace_back();
    }
    std::vector<uint32_t>& records = records_[at->second];
    // A record's terms come without duplicates; a field given twice may repeat one.
    if (records.empty() || records.back() != record) records.push_back(record);
  }
}

bool FieldIndexBuild::Emit(const std::vector<std::string>& recordIds, TreeSink& sink) const {
  std::vector<uint32_t> order(terms_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // std::string compares as unsigned bytes, the shorter first: the store's order.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return terms_[a] < terms_[b]; });
  for (uint32_t t : order) {
    if (!sink.OpenGroup(terms_[t])) return false;
    for (uint32_t r : records_[t])
      if (!sink.PutEntry(recordIds[r], {})) return false;
    if (!sink.CloseGroup()) return false;
  }
  return true;
}

}  // namespace cv
