/*
 * Loads and stores the export type and file name a layout keeps. The two layout calls only work
 * out the path and keys and hand over to the general pair, which checks what it reads, so that
 * malformed bytes end as defaults.
 */
#include "output/export_settings.h"

#include "database/record_index.h"
#include "store/page_format.h"

namespace cv {

const ExportTypeInfo& InfoOf(ExportType type) {
  const size_t code = static_cast<size_t>(type);
  // A code past the table takes entry 0: a type of 9 gives the Corvanta entry instead of a read
  // beyond the array.
  return kExportTypes[code < kExportTypes.size() ? code : 0];
}

std::string OutputSettingsPath(LayoutId layout) {
  return LayoutPath(layout) + KeyByte(kLayoutOutputKey);
}

ExportSettings ReadTypeAndFile(Store& store, int db, const std::string& path, uint8_t typeKey,
                               uint8_t fileKey) {
  ExportSettings out;
  std::string value;
  // Exactly one byte below 7 is taken. The cast to unsigned matters where char is signed: 0xFF
  // would otherwise be -1 and pass the test.
  if (store.StoreGet(db, path + KeyByte(typeKey), value) && value.size() == 1 &&
      static_cast<uint8_t>(value[0]) < kExportTypeCount)
    out.type = static_cast<ExportType>(value[0]);
  if (store.StoreGet(db, path + KeyByte(fileKey), value)) {
    if (value.size() > kMaxDestinationLength) value.resize(kMaxDestinationLength);
    out.destination = value;
  }
  return out;
}

void WriteTypeAndFile(Store& store, int db, const std::string& path, uint8_t typeKey,
                      uint8_t fileKey, const ExportSettings& settings) {
  // The group's own empty-key entry must be there before the settings go in beneath it.
  if (!StoreHasGroup(store, db, path)) store.StorePutEmpty(db, path + '\0');
  store.StorePut(db, path + KeyByte(typeKey), std::string(1, static_cast<char>(settings.type)));
  store.StorePut(db, path + KeyByte(fileKey),
                 std::string_view(settings.destination).substr(0, kMaxDestinationLength));
}

ExportSettings ReadExportSettings(Store& store, int db, LayoutId layout) {
  return ReadTypeAndFile(store, db, OutputSettingsPath(layout), kExportTypeKey,
                         kExportDestinationKey);
}

void WriteExportSettings(Store& store, int db, LayoutId layout,
                         const ExportSettings& settings) {
  WriteTypeAndFile(store, db, OutputSettingsPath(layout), kExportTypeKey, kExportDestinationKey,
                   settings);
}

}  // namespace cv
