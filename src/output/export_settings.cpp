#include "output/export_settings.h"

#include "database/record_index.h"
#include "store/page_format.h"

namespace cv {

const ExportTypeInfo& InfoOf(ExportType type) {
  const size_t code = static_cast<size_t>(type);
  return kExportTypes[code < kExportTypes.size() ? code : 0];
}

std::string OutputSettingsPath(LayoutId layout) {
  return LayoutPath(layout) + KeyByte(kLayoutOutputKey);
}

ExportSettings ReadExportSettings(Store& store, int db, LayoutId layout) {
  ExportSettings out;
  const std::string path = OutputSettingsPath(layout);
  std::string value;
  if (store.StoreGet(db, path + KeyByte(kExportTypeKey), value) && value.size() == 1 &&
      static_cast<uint8_t>(value[0]) < kExportTypeCount)
    out.type = static_cast<ExportType>(value[0]);
  if (store.StoreGet(db, path + KeyByte(kExportDestinationKey), value)) {
    if (value.size() > kMaxDestinationLength) value.resize(kMaxDestinationLength);
    out.destination = value;
  }
  return out;
}

void WriteExportSettings(Store& store, int db, LayoutId layout, const ExportSettings& settings) {
  const std::string path = OutputSettingsPath(layout);
  if (!StoreHasGroup(store, db, path)) store.StorePutEmpty(db, path + '\0');
  store.StorePut(db, path + KeyByte(kExportTypeKey),
                 std::string(1, static_cast<char>(settings.type)));
  store.StorePut(db, path + KeyByte(kExportDestinationKey),
                 std::string_view(settings.destination).substr(0, kMaxDestinationLength));
}

}  // namespace cv
