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

// `text` read as a definition that names no other files (`file` names it in messages); a
// problem fails the current test.
Definition ParsedDefinition(std::string_view text, const std::string& file = "test.def");

}  // namespace cv::test
