// Bytes written as a readable pattern in tests: hex pairs and quoted text, separated by
// blanks where that helps. Bytes("00 0D 'HBAM' C0") is the six bytes 00 0D 48 42 41 4D C0.
#pragma once
#include <string>
#include <string_view>

namespace cv::test {

// A malformed pattern (an odd hex digit, a quote that is not closed) fails the current
// test and gives the bytes read up to it.
std::string Bytes(std::string_view pattern);

}  // namespace cv::test
