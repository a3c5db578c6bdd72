/*
 * Splits imported text into records and fields, reading through a cursor that keeps its place from
 * one Next to the following one. Next skips what lies between records, returns false when the
 * input is used up, and otherwise hands one record to a RecordCollector field by field. Each Field
 * method stops on the separator or line end without consuming it, and Next decides from that
 * character whether another field follows.
 */
#include "output/text_readers.h"

namespace cv {

namespace {

constexpr int kTab = 9;
constexpr int kVerticalTab = 11;

// What the three readers share: the cursor, the field limit, skipping between records.
class TextReader : public ImportReader {
 public:
  TextReader(ImportBytes& bytes, size_t fieldLimit) : text_(bytes), limit_(fieldLimit) {}

 protected:
  // Skips the characters between records; false at the end of the input.
  template <typename Skipped>
  bool StartRecord(Skipped skipped) {
    while (!text_.atEnd() && skipped(text_.current())) text_.Advance();
    // Trailing blank lines are used up by the loop and so give no empty record.
    return !text_.atEnd();
  }
  // The line end itself stays unread; the next StartRecord skips it.
  bool AtRecordEnd() const { return text_.atEnd() || IsLineEnd(text_.current()); }

  TextCursor text_;
  size_t limit_;
};

class AsciiReader final : public TextReader {
 public:
  using TextReader::TextReader;
  bool Next(ImportRecord& record) override {
    if (!StartRecord([](int c) { return c == kTab || c == ' ' || IsLineEnd(c); })) return false;
    RecordCollector fields(record, limit_);
    // The record end is tested before each field, so a comma just before the line end adds no
    // field: a,b, gives two fields, while a,,b gives three with the middle one empty.
    while (!AtRecordEnd()) {
      fields.BeginField();
      Field(fields);
      fields.EndField();
      if (text_.current() == ',') text_.Advance();
    }
    return true;
  }

 private:
  bool AtFieldEnd() const { return AtRecordEnd() || text_.current() == ','; }
  void Take(RecordCollector& fields) {
    const char c = static_cast<char>(text_.current());
    fields.Append(c);
    // The character is appended before the part is closed, so it stays in the value as the last
    // character of its part.
    if (c == kParagraphEnd) fields.EndPart();
    text_.Advance();
  }
  void Field(RecordCollector& fields) {
    while (text_.current() == ' ' || text_.current() == kTab) text_.Advance();
    // Remembering which quote opened the value lets the other kind appear inside it: "it's" gives
    // it's. Within quotes only the same quote or the end of the input stops the value, so commas
    // and line ends become part of it.
    const int quote = text_.current();
    if (quote == '"' || quote == '\'') {
      text_.Advance();
      while (!text_.atEnd() && text_.current() != quote) Take(fields);
      while (!AtFieldEnd()) text_.Advance();
      return;
    }
    while (!AtFieldEnd()) Take(fields);
  }
};

class MergeReader final : public TextReader {
 public:
  using TextReader::TextReader;
  bool Next(ImportRecord& record) override {
    if (!StartRecord(IsLineEnd)) return false;
    RecordCollector fields(record, limit_);
    // Unlike in the ASCII reader, the separator is tested after the field, so each one read leads
    // to another field, even at the line end.
    for (;;) {
      fields.BeginField();
      Field(fields);
      fields.EndField();
      if (text_.current() != '\\') break;
      text_.Advance();
    }
    return true;
  }

 private:
  void Field(RecordCollector& fields) {
    while (!AtRecordEnd() && text_.current() != '\\') {
      // Looking one character ahead keeps an ordinary "&" as text: R&D is unchanged, while ab& CR
      // LF cd becomes abcd. An "&" as the very last character of the input is dropped too.
      if (text_.current() == '&' && (IsLineEnd(text_.next()) || text_.next() == kTextEnd)) {
        text_.Advance();  // the "&"
        text_.Advance();  // the line end
        while (text_.current() == '\n' || text_.current() == '\f') text_.Advance();
        continue;
      }
      const char c = static_cast<char>(text_.current());
      fields.Append(c);
      if (c == kParagraphEnd) fields.EndPart();
      text_.Advance();
    }
  }
};

class TessarineReader final : public TextReader {
 public:
  using TextReader::TextReader;
  bool Next(ImportRecord& record) override {
    // TAB is not skipped here, because a leading TAB stands for an empty first field.
    if (!StartRecord([](int c) { return c == ' ' || IsLineEnd(c); })) return false;
    RecordCollector fields(record, limit_);
    for (;;) {
      fields.BeginField();
      Field(fields);
      fields.EndField();
      if (text_.current() != kTab) break;
      text_.Advance();
    }
    return true;
  }

 private:
  void Field(RecordCollector& fields) {
    while (!AtRecordEnd() && text_.current() != kTab) {
      if (text_.current() == kVerticalTab) {
        fields.Append(kParagraphEnd);
        fields.EndPart();
      } else {
        fields.Append(static_cast<char>(text_.current()));
      }
      text_.Advance();
    }
  }
};

}  // namespace

std::unique_ptr<ImportReader> MakeAsciiReader(ImportBytes& bytes, size_t fieldLimit) {
  return std::make_unique<AsciiReader>(bytes, fieldLimit);
}
std::unique_ptr<ImportReader> MakeMergeReader(ImportBytes& bytes, size_t fieldLimit) {
  return std::make_unique<MergeReader>(bytes, fieldLimit);
}
std::unique_ptr<ImportReader> MakeTessarineReader(ImportBytes& bytes, size_t fieldLimit) {
  return std::make_unique<TessarineReader>(bytes, fieldLimit);
}

}  // namespace cv
