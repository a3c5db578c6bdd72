// The export settings a layout keeps, and the export types.
//
//   (4)(5)(layout)(2)     the layout's output settings (print settings beside them)
//     (4)                 the ExportType, one byte 0..6 (default 0)
//     (10)                the destination file name as typed, at most 64 characters
//                         (default empty)
//
// Readers take any bytes: a missing or malformed setting reads as its default.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "database/layout_model.h"
#include "store/store.h"

namespace cv {

enum class ExportType : uint8_t {
  Corvanta = 0,  // a new database file
  Ascii = 1,     // comma-separated text
  DBase2 = 2,
  Dif = 3,
  Merge = 4,      // backslash-separated text
  DBase3 = 5,     // dBASE III/IV
  Tessarine = 6,  // tab-separated text
};
constexpr int kExportTypeCount = 7;

struct ExportTypeInfo {
  std::string_view menuWord;     // in the export type menu
  std::string_view displayName;  // 11 characters, on the Export screen
  std::string_view extension;    // the default extension of a destination
};
// By ExportType code; the menu offers them in this order.
inline constexpr std::array<ExportTypeInfo, kExportTypeCount> kExportTypes = {{
    {"Corvanta", "Corvanta   ", ".cor"},
    {"ASCII", "ASCII      ", ".asc"},
    {"dBASE II", "dBASE II   ", ".dbf"},
    {"DIF", "DIF        ", ".dif"},
    {"Merge", "Merge      ", ".mrg"},
    {"dBASE III/IV", "dBASEIII/IV", ".dbf"},
    {"Tessarine", "Tessarine  ", ".txt"},
}};
const ExportTypeInfo& InfoOf(ExportType type);

// Keys under a layout's output settings (2).
constexpr uint8_t kExportTypeKey = 4;
constexpr uint8_t kExportDestinationKey = 10;
constexpr size_t kMaxDestinationLength = 64;

struct ExportSettings {
  ExportType type = ExportType::Corvanta;
  std::string destination;
  bool operator==(const ExportSettings&) const = default;
};

// (4)(5)(layout)(2)
std::string OutputSettingsPath(LayoutId layout);
// The settings of the layout; defaults for what is missing or does not decode.
ExportSettings ReadExportSettings(Store& store, int db, LayoutId layout);
// Creates (2)() of the layout when it is missing and stores both settings (the
// destination cut to 64 characters). REQUIRES: the layout exists.
void WriteExportSettings(Store& store, int db, LayoutId layout, const ExportSettings& settings);

// The same for any group of a layout holding a type and a file name under the keys given
// (import settings: import_settings.h); `destination` is then that file name.
ExportSettings ReadTypeAndFile(Store& store, int db, const std::string& path, uint8_t typeKey,
                               uint8_t fileKey);
void WriteTypeAndFile(Store& store, int db, const std::string& path, uint8_t typeKey,
                      uint8_t fileKey, const ExportSettings& settings);

}  // namespace cv
