// One record of a file to import, as its reader gives it: one value a source field, each
// value already in the pieces it is stored as.
//
// A value is built character by character: a character appended to a buffer that already
// holds more than 239 characters first makes the buffer a part; a paragraph end (17) of
// multi-line text ends a part after it is appended. When the field ends, the buffer loses
// its trailing blanks and, unless empty, becomes the last part. A value that made a part
// before its end is stored as a parts group; any other as one entry; an empty value stores
// nothing.
//
// A value keeps at most kMaxImportParts parts (the part keys are 2-byte numbers); the
// characters after them are dropped.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

constexpr size_t kMaxImportParts = 65535;
constexpr char kParagraphEnd = 17;

struct ImportValue {
  std::vector<std::string> parts;  // empty: no value
  bool grouped = false;            // a part was made before the field ended
  bool operator==(const ImportValue&) const = default;
};

struct ImportRecord {
  std::vector<ImportValue> fields;  // in source order, at most the reader's field limit
};

// Builds the value of one field.
class ImportValueBuilder {
 public:
  void Append(char c);
  // Appends every character of `text`.
  void AppendText(std::string_view text);
  // Makes what the buffer holds a part (after a paragraph end or a vertical tab).
  void EndPart();
  // The value, with the builder emptied for the next field.
  ImportValue Finish();

 private:
  void StorePart();
  ImportValue value_;
  std::string buffer_;
};

// The text without its leading, or trailing, blanks.
std::string_view TrimLeadingBlanks(std::string_view text);
std::string_view TrimTrailingBlanks(std::string_view text);

}  // namespace cv
