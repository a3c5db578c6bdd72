/*
 * Collects a field's characters in a buffer that is moved into the value's parts when it fills or
 * a part ends; Finish adds the remainder and resets the builder.
 */
#include "output/import_value.h"

#include "database/record_index.h"

namespace cv {

void ImportValueBuilder::Append(char c) {
  // Tested before the push, so a value of exactly kImportPartLength characters stays ungrouped;
  // one more makes it a group.
  if (buffer_.size() >= kImportPartLength) StorePart();
  if (value_.parts.size() >= kMaxImportParts) return;
  buffer_.push_back(c);
}

void ImportValueBuilder::AppendText(std::string_view text) {
  for (char c : text) Append(c);
}

void ImportValueBuilder::EndPart() {
  if (!buffer_.empty()) StorePart();
}

void ImportValueBuilder::StorePart() {
  if (value_.parts.size() < kMaxImportParts) value_.parts.push_back(std::move(buffer_));
  value_.grouped = true;
  buffer_.clear();
}

ImportValue ImportValueBuilder::Finish() {
  // Only this last piece is trimmed: "ab  " gives "ab", and blanks alone add no part.
  const std::string_view last = TrimTrailingBlanks(buffer_);
  if (!last.empty() && value_.parts.size() < kMaxImportParts) value_.parts.emplace_back(last);
  ImportValue out = std::move(value_);
  // Moving leaves the grouped flag set, which would carry over to the next field.
  value_ = {};
  buffer_.clear();
  return out;
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimTrailingBlanks(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

}  // namespace cv
