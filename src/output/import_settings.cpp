/*
 * Stores a layout's import type and source name below the layout's own path, using the
 * type-and-file helpers shared with the export settings.
 */
#include "output/import_settings.h"

#include "store/page_format.h"

namespace cv {

std::string ImportSettingsPath(LayoutId layout) {
  return LayoutPath(layout) + KeyByte(kLayoutImportKey);
}

ImportSettings ReadImportSettings(Store& store, int db, LayoutId layout) {
  const ExportSettings s =
      ReadTypeAndFile(store, db, ImportSettingsPath(layout), kImportTypeKey, kImportSourceKey);
  // The shared helper returns ExportSettings, whose destination field holds the source name here.
  return {s.type, s.destination};
}

void WriteImportSettings(Store& store, int db, LayoutId layout,
                         const ImportSettings& settings) {
  WriteTypeAndFile(store, db, ImportSettingsPath(layout), kImportTypeKey, kImportSourceKey,
                   {settings.type, settings.source});
}

}  // namespace cv
