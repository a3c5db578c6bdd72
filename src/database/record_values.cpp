#include "database/record_values.h"

#include "database/catalogue.h"
#include "store/group_scan.h"
#include "store/page_format.h"

namespace cv {

std::string_view FieldText::part(size_t n) const {
  const std::string_view all(text);
  if (partStarts.empty()) return n == 0 ? all : std::string_view();
  if (n >= partStarts.size()) return {};
  const size_t end = n + 1 < partStarts.size() ? partStarts[n + 1] : all.size();
  return all.substr(partStarts[n], end - partStarts[n]);
}

RecordValueReader::RecordValueReader(Store& store, int db, const std::vector<std::string>& fields)
    : store_(store),
      records_(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records))),
      values_(fields.size()) {
  for (size_t i = 0; i < fields.size(); ++i)
    if (fields[i].size() > 1) wanted_[fields[i].substr(1)].push_back(i);
}

bool RecordValueReader::Read(std::string_view record) {
  for (FieldText& v : values_) v.clear();
  if (!records_.ok()) return false;
  std::string ignored;
  ValueKind kind = ValueKind::None;
  if (!store_.StoreGet(records_.get(), record, ignored, &kind) || kind != ValueKind::Group)
    return false;
  GroupScan scan(store_, records_.get());
  ScanToken t;
  if (!scan.Next(t) || t.kind != ScanKind::Open) return false;  // the record's own opening
  // Members of the record at depth 1: entries, and parts groups whose parts are depth 2.
  std::vector<size_t>* into = nullptr;
  bool inParts = false;
  while (scan.Next(t)) {
    if (t.depth == 0) break;  // the end of the record
    if (t.kind == ScanKind::End) {
      inParts = false;
      continue;
    }
    if (t.depth == 1) {
      const auto w = wanted_.find(std::string(t.key));
      into = w == wanted_.end() ? nullptr : &w->second;
      inParts = t.kind == ScanKind::Open;
      if (!into) {
        if (inParts) scan.SkipGroup(), inParts = false;
        continue;
      }
      if (!inParts)
        for (size_t i : *into) values_[i].text.assign(t.value);
      continue;
    }
    if (inParts && into && t.kind == ScanKind::Entry && !t.value.empty()) {
      for (size_t i : *into) {
        values_[i].partStarts.push_back(values_[i].text.size());
        values_[i].text.append(t.value);
      }
    } else if (t.kind == ScanKind::Open) {
      scan.SkipGroup();  // deeper than a part: not a value
    }
  }
  return true;
}

}  // namespace cv
