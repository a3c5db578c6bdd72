// The chain of files the mode indicator shows while a linked file is browsed.
#include "screens/linked_browse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cv::test {
namespace {

TEST(LinkChain, NamesJoinedAndTheOldestCutPast26Characters) {
  const struct {
    std::vector<std::string> names;
    std::string text;
  } cases[] = {
      {{"Orders", "Customer"},
       "Orders\xAF"
       "Customer"},
      // 26 characters exactly: kept whole.
      {{"Aaaaaaaaaaaa", "Bbbbbbbbbbbbb"},
       "Aaaaaaaaaaaa\xAF"
       "Bbbbbbbbbbbbb"},
      // 27: "..." and the last 23.
      {{"Aaaaaaaaaaaaa", "Bbbbbbbbbbbbb"},
       "...aaaaaaaaa\xAF"
       "Bbbbbbbbbbbbb"},
      {{"Orders", "Customer", "Region", "Manager"},
       "...Customer\xAF"
       "Region\xAF"
       "Manager"},
  };
  for (const auto& c : cases) {
    const std::string text = LinkChainText(c.names);
    EXPECT_EQ(text, c.text) << c.names.front();
    EXPECT_LE(text.size(), 26u);
  }
}

}  // namespace
}  // namespace cv::test
