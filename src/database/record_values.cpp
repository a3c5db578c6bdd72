/*
 * Reads chosen fields of records into texts that run parallel to the requested field list, noting
 * where each part starts when a value is stored in parts. One class fetches a single record by
 * key; the other walks the records group and lets the first read the members of each record it
 * meets. Each read clears the texts first, so a caller must finish with one record before going on
 * to the next.
 */
#include "database/record_values.h"

#include <algorithm>

#include "database/catalogue.h"
#include "store/group_scan.h"
#include "store/page_format.h"

namespace cv {

// For "abcde" with starts 0 and 3, part 0 is "abc", part 1 is "de" and part 2 is empty. The views
// point into `text` and last only while it is unchanged.
std::string_view FieldText::part(size_t n) const {
  const std::string_view all(text);
  if (partStarts.empty()) return n == 0 ? all : std::string_view();
  if (n >= partStarts.size()) return {};
  const size_t end = n + 1 < partStarts.size() ? partStarts[n + 1] : all.size();
  return all.substr(partStarts[n], end - partStarts[n]);
}

RecordValueReader::RecordValueReader(Store& store, int db,
                                     const std::vector<std::string>& fields)
    : store_(store),
      records_(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records))),
      values_(fields.size()) {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].size() <= 1) continue;
    // The leading length byte is dropped because scan tokens carry the bare component: "\x01\x07"
    // is looked up as "\x07".
    const std::string component = fields[i].substr(1);
    auto w = std::find_if(wanted_.begin(), wanted_.end(),
                          [&](const auto& e) { return e.first == component; });
    // A field asked for twice is read once and copied to each place: A, B, A gives A the indexes 0
    // and 2.
    if (w != wanted_.end())
      w->second.push_back(i);
    else
      wanted_.push_back({component, {i}});
  }
}

const std::vector<size_t>* RecordValueReader::Wanted(std::string_view component) const {
  for (const auto& w : wanted_)
    if (w.first == component) return &w.second;
  return nullptr;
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
  // ReadMembers expects this token to be consumed already, as RecordScan::Next does too.
  if (!scan.Next(t) || t.kind != ScanKind::Open) return false;  // the record's own opening
  ReadMembers(scan);
  return true;
}

void RecordValueReader::ReadMembers(GroupScan& scan) {
  for (FieldText& v : values_) v.clear();
  // Members of the record at depth 1: entries, and parts groups whose parts are depth 2.
  const std::vector<size_t>* into = nullptr;
  bool inParts = false;
  ScanToken t;
  while (scan.Next(t)) {
    if (t.depth == 0) break;  // the end of the record
    if (t.kind == ScanKind::End) {
      inParts = false;
      continue;
    }
    if (t.depth == 1) {
      into = Wanted(t.key);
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
        // The start is taken before appending: "abc" then "de" gives 0 and 3.
        values_[i].partStarts.push_back(values_[i].text.size());
        values_[i].text.append(t.value);
      }
    } else if (t.kind == ScanKind::Open) {
      scan.SkipGroup();  // deeper than a part: not a value
    }
  }
}

RecordScan::RecordScan(Store& store, int db, const std::vector<std::string>& fields,
                       std::string_view from)
    : reader_(store, db, fields),
      records_(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records))) {
  if (!records_.ok()) return;
  if (!from.empty()) {
    std::string ignored;
    // The slot stands on the record, or where it would stand.
    [[maybe_unused]] const bool found = store.StoreGet(records_.get(), from, ignored);
  }
  // Made only after the slot is placed, so that the walk begins at `from`.
  scan_ = std::make_unique<GroupScan>(store, records_.get());
}

bool RecordScan::Next(RecordKey& record) {
  if (!scan_) return false;
  ScanToken t;
  while (scan_->Next(t)) {
    if (t.depth != 0 || t.kind != ScanKind::Open) continue;  // not a record
    // Puts back the length byte, turning "\x07" into the record key "\x01\x07".
    record.assign(1, static_cast<char>(t.key.size()));
    record.append(t.key);
    reader_.ReadMembers(*scan_);
    return true;
  }
  scan_.reset();
  return false;
}

}  // namespace cv
