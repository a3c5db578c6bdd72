// The export settings of a layout: defaults, what a written setting reads back as, and
// stored bytes that do not decode.
#include "output/export_settings.h"

#include <gtest/gtest.h>

#include "output/export_database.h"
#include "store/page_format.h"

namespace cv::test {
namespace {

class ExportSettingsTest : public ExportDatabaseTest {};

TEST_F(ExportSettingsTest, WritesAndReadsTheTypeAndDestination) {
  EXPECT_EQ(ReadExportSettings(s(), 1, 2), ExportSettings{});
  WriteExportSettings(s(), 1, 2, {ExportType::DBase3, "out/people.dbf"});
  EXPECT_EQ(ReadExportSettings(s(), 1, 2),
            (ExportSettings{ExportType::DBase3, "out/people.dbf"}));
  EXPECT_EQ(ReadExportSettings(s(), 1, 1), ExportSettings{});  // each layout its own

  WriteExportSettings(s(), 1, 2, {ExportType::Merge, std::string(70, 'n')});
  EXPECT_EQ(ReadExportSettings(s(), 1, 2).destination, std::string(64, 'n'));
}

TEST_F(ExportSettingsTest, ReadsMalformedSettingsAsTheirDefaults) {
  WriteExportSettings(s(), 1, 2, {ExportType::Ascii, "a.asc"});
  const std::string typeKey = OutputSettingsPath(2) + KeyByte(kExportTypeKey);
  for (const std::string& bad : {std::string("\x07"), std::string("\x01\x01"), std::string()}) {
    s().StorePut(1, typeKey, bad);
    EXPECT_EQ(ReadExportSettings(s(), 1, 2).type, ExportType::Corvanta) << Hex(bad);
  }
}

}  // namespace
}  // namespace cv::test
