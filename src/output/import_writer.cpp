#include "output/import_writer.h"

#include <algorithm>
#include <string_view>

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "store/page_format.h"

namespace cv {

namespace {

// Store order of two field keys (one-component keys: their bytes after the length byte).
bool FieldOrder(const FieldKey& a, const FieldKey& b) {
  return std::string_view(a).substr(1) < std::string_view(b).substr(1);
}

}  // namespace

ImportWriter::ImportWriter(Store& store, int db, uint32_t recordCount)
    : store_(store),
      db_(db),
      records_(store, store.CopySlot(db)),
      lastId_(store.StoreValue(db, KeyByte(cat::Counter))),
      terms_(store, db),
      recordCount_(recordCount) {}

std::vector<ImportedValue> ImportedValues(const std::vector<FieldKey>& targets,
                                          const ImportRecord& source) {
  std::vector<size_t> order;
  for (size_t i = 0; i < source.fields.size() && i < targets.size(); ++i)
    if (!source.fields[i].parts.empty()) order.push_back(i);
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return FieldOrder(targets[a], targets[b]); });
  std::vector<ImportedValue> values;
  values.reserve(order.size());
  for (size_t i : order) {
    const ImportValue& value = source.fields[i];
    std::string joined;
    for (const std::string& part : value.parts) joined += part;
    // A later value of the same field replaces the earlier one; an empty one deletes it.
    if (!values.empty() && *values.back().field == targets[i]) values.pop_back();
    if (!joined.empty()) values.push_back({&targets[i], &value, std::move(joined)});
  }
  return values;
}

RecordKey ImportWriter::Create(const std::vector<FieldKey>& targets,
                               const ImportRecord& source) {
  // The counter goes first, as for any new record: a commit that a report makes between
  // two Writes never holds a record past it (the key lies at the start of the file, so its
  // search is short).
  IncrementId(lastId_);
  store_.StorePut(db_, KeyByte(cat::Counter), lastId_);
  const int slot = records_.get();
  store_.StorePutEmpty(slot, RecordPath(lastId_) + '\0');
  stored_.clear();
  for (ImportedValue& v : ImportedValues(targets, source)) {
    if (v.value->grouped)
      PutFieldParts(store_, slot, lastId_, *v.field, v.value->parts);
    else
      PutFieldValue(store_, slot, lastId_, *v.field, v.joined);
    stored_.emplace_back(*v.field, std::move(v.joined));
  }
  pending_ = true;
  return lastId_;
}

void ImportWriter::Finish(const RecordKey& record, bool calculated) {
  if (calculated)
    terms_.Add(record);
  else
    terms_.Add(record, stored_);
  ++recordCount_;
}

void ImportWriter::Write() {
  if (!pending_) return;
  pending_ = false;
  terms_.Write();
  store_.StorePut(db_, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                  EncodeRecordCount(recordCount_));
}

}  // namespace cv
