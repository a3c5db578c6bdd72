/*
 * Parses a definition text held in a test, with a file reader that refuses every request.
 */
#include "support/definitions.h"

#include <gtest/gtest.h>

namespace cv::test {

Definition ParsedDefinition(std::string_view text, const std::string& file) {
  Definition def;
  DefinitionProblems problems;
  auto noFiles = [](const std::string&, std::string&, std::string& error) {
    error = "no files";
    return false;
  };
  // A failure is recorded without stopping, so the caller still receives def.
  EXPECT_TRUE(ParseDefinition(text, file, noFiles, def, problems))
      << (problems.empty() ? "" : problems.Messages()[0]);
  return def;
}

}  // namespace cv::test
