// The import settings a layout keeps, beside its output settings:
//
//   (4)(5)(layout)(3)     the layout's import settings
//     (4)                 the import type, an ExportType code 0..6 (default 0)
//     (1)                 the source file name as typed, at most 64 characters (default empty)
//
// Readers take any bytes: a missing or malformed setting reads as its default.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "output/export_settings.h"

namespace cv {

constexpr uint8_t kImportTypeKey = 4;
constexpr uint8_t kImportSourceKey = 1;

// The default extension of a source file, by type code.
inline constexpr std::array<std::string_view, kExportTypeCount> kImportExtensions = {
    ".db", ".asc", ".dbf", ".dif", ".mrg", ".dbf", ".txt"};
// The type's name in messages, by type code.
inline constexpr std::array<std::string_view, kExportTypeCount> kImportTypeNames = {
    "Corvanta", "ASCII", "dBASE II", "DIF", "Merge", "dBASEIII/IV", "Tessarine"};

struct ImportSettings {
  ExportType type = ExportType::Corvanta;
  std::string source;
  bool operator==(const ImportSettings&) const = default;
};

// (4)(5)(layout)(3)
std::string ImportSettingsPath(LayoutId layout);
ImportSettings ReadImportSettings(Store& store, int db, LayoutId layout);
// Creates (3)() of the layout when it is missing and stores both settings (the source cut
// to 64 characters). REQUIRES: the layout exists.
void WriteImportSettings(Store& store, int db, LayoutId layout, const ImportSettings& settings);

}  // namespace cv
