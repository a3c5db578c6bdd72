/*
 * Joins a value's terms, then folds, cuts, complements and prefixes that one string, an order its
 * length limit depends on.
 */
#include "database/sort_keys.h"

#include "database/index_terms.h"
#include "values/collation_key.h"

namespace cv {

namespace {

constexpr char kTermEnd = '\x01';
constexpr unsigned char kPrefix = 0xFE;
// Sorts after the complement of every term byte but 00.
constexpr char kDescendingEnd = '\xFF';

}  // namespace

std::string SortKeyOf(FieldType type, std::string_view value, SortDirection direction) {
  std::string key;
  TermReader terms(type, value);
  while (key.size() < kMaxSortKeyLength && terms.NextTerm()) {
    key += terms.Term();
    key += kTermEnd;
  }
  if (IsTextResult(type)) CollationKey(key);
  // The last term may overshoot the limit; cutting before the complement keeps the descending end
  // byte.
  if (key.size() > kMaxSortKeyLength) key.resize(kMaxSortKeyLength);
  if (key.empty()) key = kTermEnd;
  if (direction == SortDirection::Descending) {
    for (char& c : key) c = static_cast<char>(255 - static_cast<unsigned char>(c));
    key += kDescendingEnd;
  }
  // An empty value sorted descending goes from 01 to FE FF, then here to FE FE FF.
  if (static_cast<unsigned char>(key[0]) >= kPrefix) key.insert(key.begin(), kPrefix);
  return key;
}

}  // namespace cv
