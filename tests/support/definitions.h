// Definitions for tests that need a small database file rather than a particular one, and
// reading a definition text in the test itself.
#pragma once
#include <string>
#include <string_view>

#include "definition/definition.h"

namespace cv::test {

// One text field, Name, on layout 1, and one record: Ann.
inline constexpr char kOneFieldDefinition[] = R"([fields]
Name text

[layout 1]
field 1,1 Name width=20

[records]
Name
Ann
)";

// A lookup file for link tests: customers by number and branch, two of them at number 7.
inline constexpr char kCustomerLookupDefinition[] = R"([fields]
CustNo    number
Branch    text
Name      text
Discount  number

[records]
CustNo,Branch,Name,Discount
7,North,Ann,10
7,South,Bob,20
8,North,Dan,5
)";

// A report: Name and State in the body, a sub-summary of State totalling Amount; four
// records, two of each state.
inline constexpr char kStateTotalsDefinition[] = R"([fields]
Name    text
State   text
Amount  number
Total   summary  total=Amount

[layout 1]
field 1,1  Name   width=5 attr=3
field 1,7  State  width=2 attr=3
text  2,1  "Total"
field 2,7  Total  width=4 attr=3
partition 1 body
partition 2 sub-summary sort=State

[records]
Name,State,Amount
Ann,TX,5
Bob,CA,12
Cid,TX,7
Dee,CA,3
)";

// `text` read as a definition that names no other files (`file` names it in messages); a
// problem fails the current test.
Definition ParsedDefinition(std::string_view text, const std::string& file = "test.def");

}  // namespace cv::test
