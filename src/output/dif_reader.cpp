/*
 * Reads a DIF table line by line through one text cursor and hands out its records field by field.
 * MakeDifReader runs ReadHeader first, which leaves the cursor on the first data item, where Next
 * relies on finding it. A record has no end mark of its own: Next meets the item that opens the
 * following record and keeps it in opener_ between calls. Number texts with an exponent go through
 * ExpandExponent on the way.
 */
#include "output/dif_reader.h"

#include <cctype>
#include <cstdlib>
#include <optional>

namespace cv {

namespace {

constexpr size_t kMaxTopic = 12;
constexpr int kMaxExponent = 250;
constexpr long kTypeLimit = 1000000;

// A number read as DIF does: digits accumulate, a "-" makes it negative, anything else is
// passed over. Held within kTypeLimit, so that no line overflows it.
long ReadLooseNumber(std::string_view text) {
  // The sign may stand anywhere: "12-" gives -12, and a text without digits gives 0. Once n
  // reaches 1000000 further digits are dropped, so the largest result is 9999999.
  long n = 0;
  bool negative = false;
  for (char c : text) {
    if (c == '-')
      negative = true;
    else if (c >= '0' && c <= '9' && n < kTypeLimit)
      n = n * 10 + (c - '0');
  }
  return negative ? -n : n;
}

// Leading blanks off; a leading double quote off with the text cut at its last double
// quote; trailing blanks off.
std::string CleanText(std::string_view text) {
  text = TrimLeadingBlanks(text);
  if (!text.empty() && text[0] == '"') {
    text.remove_prefix(1);
    const size_t last = text.rfind('"');
    if (last != std::string_view::npos) text = text.substr(0, last);
  }
  return std::string(TrimTrailingBlanks(text));
}

struct DataItem {
  long type = 0;
  std::string number;
  std::string text;
  bool Is(std::string_view word) const { return type == -1 && text == word; }
};

class DifReader final : public ImportReader {
 public:
  DifReader(ImportBytes& bytes, size_t fieldLimit) : text_(bytes), limit_(fieldLimit) {}

  // The header up to and with the DATA item; false when it is not a DIF header.
  bool ReadHeader() {
    if (!Expect("TABLE")) return false;
    if (text_.current() == '\r') text_.Advance();
    if (!Expect("\n0,1")) return false;
    std::string line;
    ReadLine(line);  // the rest of TABLE's number line
    ReadLine(line);  // its string
    for (;;) {
      // Tested before each topic, so an input that ends without DATA fails instead of looping on
      // empty lines.
      if (text_.atEnd()) return false;
      std::string topic, numbers, value;
      ReadLine(topic);
      ReadLine(numbers);
      ReadLine(value);
      topic = CleanText(topic.substr(0, kMaxTopic));
      if (topic == "DATA") return true;
      const size_t comma = numbers.find(',');
      const long second =
          comma == std::string::npos ? 0 : ReadLooseNumber(numbers.substr(comma + 1));
      if (topic == "TUPLES") tuples_ = second;
    }
  }

  bool Next(ImportRecord& record) override {
    // A missing count stays -1 and, like any count but zero, sets no limit on the records read.
    if (tuples_ == 0 || ended_) return false;
    // Runs for the first record alone; later calls find opener_ filled by the BOT that ended the
    // record before. The first item is used up as the opener whatever it holds, unless it is EOD.
    if (!opener_) {
      opener_ = ReadItem();
      if (!opener_ || opener_->Is("EOD")) return Stop();
    }
    RecordCollector fields(record, limit_);
    for (;;) {
      std::optional<DataItem> item = ReadItem();
      if (!item) {
        ended_ = true;
        break;
      }
      if (item->Is("EOD")) {
        ended_ = true;
        break;
      }
      if (item->Is("BOT")) {
        opener_ = std::move(item);
        break;
      }
      Field(fields, *item);
    }
    return true;
  }

 private:
  bool Expect(std::string_view word) {
    for (char c : word) {
      if (text_.current() != static_cast<unsigned char>(c)) return false;
      text_.Advance();
    }
    return true;
  }
  bool Stop() {
    ended_ = true;
    return false;
  }

  // A type other than 0 and 1 still begins and ends a field, so the columns after it keep their
  // places.
  static void Field(RecordCollector& fields, const DataItem& item) {
    if (!fields.BeginField()) return;
    if (item.type == 0) {
      const std::string text = item.number.find('E') == std::string::npos
                                   ? item.number
                                   : ExpandExponent(item.number);
      for (char c : text) fields.Append(c);
    } else if (item.type == 1) {
      for (char c : item.text) fields.Append(c);
    }
    fields.EndField();
  }

  // The next data item; none at the end of the input.
  std::optional<DataItem> ReadItem() {
    if (text_.atEnd()) return std::nullopt;
    std::string first, second;
    ReadLine(first);
    ReadLine(second);
    DataItem item;
    const size_t comma = first.find(',');
    item.type = ReadLooseNumber(std::string_view(first).substr(0, comma));
    if (comma != std::string::npos)
      item.number = CleanText(std::string_view(first).substr(comma + 1));
    item.text = CleanText(second);
    return item;
  }

  // One line without its line end; its first kMaxDifLine characters.
  void ReadLine(std::string& line) {
    line.clear();
    while (!text_.atEnd() && text_.current() != '\n') {
      // Characters past the limit are read but not stored, which keeps the cursor in step with the
      // lines.
      if (line.size() < kMaxDifLine) line.push_back(static_cast<char>(text_.current()));
      text_.Advance();
    }
    text_.Advance();
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }

  TextCursor text_;
  size_t limit_;
  long tuples_ = -1;  // not given
  std::optional<DataItem> opener_;
  bool ended_ = false;
};

}  // namespace

std::string ExpandExponent(std::string_view text) {
  const size_t e = text.find('E');
  if (e == std::string_view::npos) return std::string(text);
  std::string digits(text.substr(0, e));
  const std::string_view after = text.substr(e + 1);
  long exponent = ReadLooseNumber(after);
  // From here on a point is present, and the dropping of trailing zeros at the end stops at it:
  // 100E0 gives "100.", not "1".
  if (digits.find('.') == std::string::npos) digits.push_back('.');
  // Steps below can add a character, so this bound also limits how long the result grows.
  if (std::labs(exponent) > kMaxExponent) return "??????????";
  size_t point = digits.find('.');
  for (; exponent > 0; --exponent) {
    // 1.5E3 goes "1.5", "15.", "150.", "1500.": the point passes the digits there are, then zeros
    // go in before it.
    if (point + 1 == digits.size()) {
      digits.insert(point, "0");
    } else {
      std::swap(digits[point], digits[point + 1]);
    }
    ++point;
  }
  for (; exponent < 0; ++exponent) {
    if (point == 0) {
      digits.insert(0, "0");
      point = 1;
    }
    // A digit before the point moves behind it. With a sign there, a zero goes in after the point
    // instead: -2.5E-2 goes "-.25", then "-.025".
    if (std::isdigit(static_cast<unsigned char>(digits[point - 1]))) {
      std::swap(digits[point - 1], digits[point]);
      --point;
    } else {
      digits.insert(point + 1, "0");
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

std::unique_ptr<ImportReader> MakeDifReader(ImportBytes& bytes, size_t fieldLimit) {
  auto reader = std::make_unique<DifReader>(bytes, fieldLimit);
  if (!reader->ReadHeader()) return nullptr;
  return reader;
}

}  // namespace cv
