// A database for the export tests, built from a definition in memory and open in slot 1:
// a layout whose items hold every case the field list treats apart, and three records.
#pragma once
#include <string>

#include "database/layout_model.h"
#include "definition/definition_builder.h"
#include "support/definitions.h"
#include "support/store_fixture.h"

namespace cv::test {

// Layout 2: a text item, Last name (12), Amount (digits=2, 8), Code (a number item with
// the default format, 3), Since (10), Notes (30 x 3), At (8) and "Customer since when" (5,
// its name longer than 11 characters). Layout 1 shows Last name alone.
inline constexpr char kExportDefinition[] = R"([database]
output-layout 2

[fields]
"Last name"  text
Amount       number
Code         number
Since        date
Notes        text
At           time
"Customer since when" text

[layout 1]
field 1,1 "Last name" width=12

[layout 2]
text  1,1  "Name:"
field 1,7  "Last name" width=12
field 1,20 Amount width=8 digits=2
field 1,30 Code width=3
field 2,1  Since width=10
field 3,1  Notes width=30 height=3
field 6,1  At width=8
field 6,10 "Customer since when" width=5

[records]
Last name,Amount,Code,Since,At
Ann,1234.5,7,1/2/85,9:30am
Bob,-20,,12/25/88,
Cy,,12,,13:45
)";

class ExportDatabaseTest : public ::testing::Test {
 protected:
  ExportDatabaseTest() {
    std::string error;
    const Definition def = ParsedDefinition(kExportDefinition, "export.def");
    EXPECT_TRUE(BuildDatabaseFile(def, w_.fs, "/app.db", error)) << error;
    EXPECT_TRUE(s().OpenStoreFile(1, "/app.db"));
  }
  Store& s() { return *w_.store; }
  LayoutModel Layout(LayoutId id) {
    LayoutModel layout;
    EXPECT_TRUE(ReadLayout(s(), 1, id, layout));
    return layout;
  }

  StoreWorld w_;
};

}  // namespace cv::test
