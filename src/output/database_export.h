// The own export format: a new database file with the catalogue of the open one and one
// new record for each exported record.
//
// Made: CreateDatabase, then its first layout deleted and the groups (2), (3), (4), (10),
// (14), (15), (16) and (17) of the open file copied into the same keys (settings, fields,
// layouts, links, sort order, dependents, macros, presets); the output layout becomes the
// current and the output layout of the new file and loses its export destination; every
// field of the catalogue but the summary fields gets its empty value index (1)(field)().
// A record: the next identifier of the new file, (2)(4) the running count, the stored
// value of each exported field of the open file copied as it is stored (an entry, or a
// parts group with its part keys; lookup fields are not copied), then the value indexes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "database/layout_model.h"
#include "database/record_index.h"
#include "output/export_fields.h"
#include "store/store.h"

namespace cv {

class DatabaseExport {
 public:
  DatabaseExport(Store& store, int db, LayoutId layout, const std::vector<ExportField>& fields);
  ~DatabaseExport();
  DatabaseExport(const DatabaseExport&) = delete;
  DatabaseExport& operator=(const DatabaseExport&) = delete;

  // Creates the file and its catalogue. False when the file cannot be created.
  bool Create(std::string_view name);
  void AddRecord(const RecordKey& record, uint32_t count);
  // Commits and closes the new file; false when the commit failed (the file is then
  // rolled back to its creation).
  bool Close();
  // The name of the file as opened (for removing it).
  const std::string& path() const { return path_; }

 private:
  void CopyCatalogue();
  void CopyValue(int sourceRecord, const RecordKey& newRecord, const FieldKey& field);

  Store& store_;
  int db_;
  LayoutId layout_;
  std::vector<FieldKey> copied_;  // the exported fields of the open file
  int slot_ = -1;                 // the new file
  std::string path_;
};

}  // namespace cv
