#include "database/index_build.h"

#include <algorithm>

#include "database/index_terms.h"

namespace cv {

void FieldIndexBuild::Add(uint32_t record, std::string_view value) {
  for (std::string& term : ValueTerms(type_, value)) {
    auto [at, made] = number_.try_emplace(term, static_cast<uint32_t>(terms_.size()));
    if (made) terms_.push_back(std::move(term));
    added_.emplace_back(at->second, record);
  }
}

void FieldIndexBuild::Sort() {
  number_ = {};
  std::vector<uint32_t> order(terms_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  // std::string compares as unsigned bytes, the shorter first: the store's order.
  std::sort(order.begin(), order.end(),
            [&](uint32_t a, uint32_t b) { return terms_[a] < terms_[b]; });
  std::vector<uint32_t> rank(terms_.size());
  std::vector<std::string> sorted(terms_.size());
  for (uint32_t k = 0; k < order.size(); ++k) {
    rank[order[k]] = k;
    sorted[k] = std::move(terms_[order[k]]);
  }
  terms_ = std::move(sorted);
  // The records of each term in the order added (a counting sort by the term's rank); a
  // record's terms come without duplicates, but a field given twice may repeat one.
  ends_.assign(terms_.size(), 0);
  for (const auto& [term, record] : added_) ++ends_[rank[term]];
  uint32_t at = 0;
  for (uint32_t& end : ends_) at = end += at;
  std::vector<uint32_t> next(terms_.size());
  for (uint32_t k = 0; k < next.size(); ++k) next[k] = k == 0 ? 0 : ends_[k - 1];
  records_.assign(added_.size(), 0);
  for (const auto& [term, record] : added_) records_[next[rank[term]]++] = record;
  added_ = {};
  // Repeats dropped: each term's records then end where its next free place stands.
  uint32_t write = 0, from = 0;
  for (uint32_t& end : ends_) {
    const uint32_t first = write;
    for (uint32_t i = from; i < end; ++i)
      if (write == first || records_[write - 1] != records_[i]) records_[write++] = records_[i];
    from = end;
    end = write;
  }
  records_.resize(write);
}

bool FieldIndexBuild::Emit(const std::vector<std::string_view>& recordIds,
                           TreeSink& sink) const {
  uint32_t i = 0;
  for (uint32_t k = 0; k < terms_.size(); ++k) {
    if (!sink.OpenGroup(terms_[k])) return false;
    for (; i < ends_[k]; ++i)
      if (!sink.PutEntry(recordIds[records_[i]], {})) return false;
    if (!sink.CloseGroup()) return false;
  }
  return true;
}

}  // namespace cv
