/*
 * Writes dBASE II and III tables as raw bytes: a header, records of fixed length, and a closing
 * byte 26. The base class writes records and trailer for both formats; the derived classes build
 * the headers. Field lengths in the descriptors, the record length in the header and the bytes
 * Record puts out must agree, because a reader finds fields by counting. Header writes the record
 * count known beforehand, and RecordCountPatch supplies the bytes that replace it with another
 * count.
 */
#include "output/dbase_writers.h"

#include <algorithm>
#include <cstdio>

#include "values/collation_key.h"
#include "values/value_format.h"

namespace cv {

namespace {

constexpr size_t kNameBytes = 11;
// One less than the name's bytes, so at least one zero always ends the name.
constexpr size_t kNameChars = 10;
constexpr uint8_t kDateLength = 8;
constexpr char kHeaderEnd = 13;
constexpr char kEndOfFile = 26;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }

// Low byte first: 300 in two bytes is 44, 1. Overwrites in place, so `out` must already reach to
// at + bytes.
void PutWord(std::string& out, size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Years since 1900, held to one byte: 1999 gives 99, 2024 gives 124, and years before 1900 give 0.
uint8_t YearByte(const CalendarDate& d) {
  return static_cast<uint8_t>(std::clamp(d.year - 1900, 0, 255));
}

// Cut to `length` and padded with blanks on the right, or (numbers) on the left.
void AppendFixed(std::string& out, std::string_view text, size_t length, bool padLeft) {
  // Cut first, so that length - text.size() below cannot wrap around.
  text = text.substr(0, length);
  if (padLeft) out.append(length - text.size(), ' ');
  out.append(text);
  if (!padLeft) out.append(length - text.size(), ' ');
}

std::string DateDigits(std::string_view value) {
  const auto date = ReadDate(value);
  // Blanks of the full width keep the record length; DBaseDateText reads them back as an empty
  // value.
  if (!date) return std::string(kDateLength, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", date->year, date->month, date->day);
  return buf;
}

class DBaseWriter : public ExportWriter {
 public:
  DBaseWriter(const ExportTable& table, bool datesAsDigits)
      : table_(table), datesAsDigits_(datesAsDigits) {
    // Cuts the writer's own copy, so header, record length and records all leave out the same
    // fields; the caller's table keeps them.
    if (table_.fields.size() > kMaxDBaseFields) table_.fields.resize(kMaxDBaseFields);
  }

  void Record(const std::vector<FieldText>& values, std::string& out) override {
    out += ' ';
    for (size_t i = 0; i < table_.fields.size(); ++i) {
      const ExportField& f = table_.fields[i];
      // Numbers are padded on the left, and the reader strips those blanks again. Dates become
      // eight digits only when datesAsDigits_ is set; otherwise they are written as text in the
      // field's own length.
      if (f.isNumber())
        AppendFixed(out, ExportNumberText(f, values[i].text), f.length, true);
      else if (datesAsDigits_ && f.isDate())
        out +=
            values[i].text.empty() ? std::string(kDateLength, ' ') : DateDigits(values[i].text);
      else
        AppendFixed(out, values[i].text, f.length, false);
    }
  }

  void Trailer(std::string& out) override { out += kEndOfFile; }

 protected:
  // A date written as digits takes 8 bytes whatever its field length, so lengths must come from
  // here, not from f.length.
  uint8_t LengthOf(const ExportField& f) const {
    return datesAsDigits_ && f.isDate() ? kDateLength : f.length;
  }
  uint32_t RecordLength() const {
    // Starts at 1 for the mark byte: a text field of 10 and a date of 8 digits make 19.
    uint32_t length = 1;
    for (const ExportField& f : table_.fields) length += LengthOf(f);
    return length;
  }

  ExportTable table_;
  bool datesAsDigits_;
};

class DBase2Writer final : public DBaseWriter {
 public:
  explicit DBase2Writer(const ExportTable& table) : DBaseWriter(table, false) {}

  void Header(std::string& out) override {
    // Filled with zeros, so unused descriptors and bytes not set below need no writing.
    std::string h(kDBase2HeaderLength, '\0');
    h[0] = 2;
    PutWord(h, 1, ShortRecordCount(table_.recordCount), 2);
    h[3] = static_cast<char>(table_.today.month);
    h[4] = static_cast<char>(table_.today.day);
    h[5] = static_cast<char>(YearByte(table_.today));
    PutWord(h, 6, RecordLength(), 2);
    const size_t described = std::min(table_.fields.size(), kDBase2Descriptors);
    for (size_t i = 0; i < described; ++i) {
      const ExportField& f = table_.fields[i];
      const size_t at = 8 + 16 * i;
      // DBase2FieldName returns exactly kNameBytes bytes; another length would shift everything
      // after it in the header.
      h.replace(at, kNameBytes, DBase2FieldName(f.name));
      h[at + 11] = f.isNumber() ? 'N' : 'C';
      h[at + 12] = static_cast<char>(f.length);
      h[at + 15] = static_cast<char>(f.isNumber() ? f.decimals : 0);
    }
    // Stands where the next descriptor would begin. With all 32 used that is 8 + 16 * 32 = 520,
    // the byte the reader skips after the descriptors.
    h[8 + 16 * described] = kHeaderEnd;
    out += h;
  }

  HeaderPatch RecordCountPatch(uint32_t records) const override {
    // Offset and width must match the count that Header puts at byte 1.
    HeaderPatch p{1, std::string(2, '\0')};
    PutWord(p.bytes, 0, ShortRecordCount(records), 2);
    return p;
  }
};

class DBase3Writer final : public DBaseWriter {
 public:
  explicit DBase3Writer(const ExportTable& table) : DBaseWriter(table, true) {}

  void Header(std::string& out) override {
    const size_t n = table_.fields.size();
    // The last two bytes are the end mark and the "0" after it: three fields make 32 + 96 + 2 =
    // 130, which is also stored as the header length.
    std::string h(32 + 32 * n + 2, '\0');
    h[0] = 3;
    h[1] = static_cast<char>(YearByte(table_.today));
    h[2] = static_cast<char>(table_.today.month);
    h[3] = static_cast<char>(table_.today.day);
    PutWord(h, 4, table_.recordCount, 4);
    PutWord(h, 8, static_cast<uint32_t>(h.size()), 2);
    PutWord(h, 10, RecordLength(), 2);
    for (size_t i = 0; i < n; ++i) {
      const ExportField& f = table_.fields[i];
      const size_t at = 32 + 32 * i;
      h.replace(at, kNameBytes, DBase3FieldName(f.name));
      h[at + 11] = f.isNumber() ? 'N' : f.isDate() ? 'D' : 'C';
      h[at + 16] = static_cast<char>(LengthOf(f));
      h[at + 17] = static_cast<char>(f.isNumber() ? f.decimals : 0);
    }
    h[32 + 32 * n] = kHeaderEnd;
    h[33 + 32 * n] = '0';
    out += h;
  }

  HeaderPatch RecordCountPatch(uint32_t records) const override {
    HeaderPatch p{4, std::string(4, '\0')};
    PutWord(p.bytes, 0, records, 4);
    return p;
  }
};

}  // namespace

// Keeps letters as they are and turns other characters into colons: "Unit price" becomes
// "Unit:price". Longer names are cut to ten characters, shorter ones filled with zeros.
std::string DBase2FieldName(std::string_view name) {
  std::string out(kNameBytes, '\0');
  for (size_t i = 0; i < name.size() && i < kNameChars; ++i) {
    const char c = name[i];
    out[i] = IsDigit(c) || IsUpper(c) || IsLower(c) ? c : ':';
  }
  return out;
}

// CollationKey works on `folded` in place, and the blank added for it is taken off afterwards. The
// cut to ten characters follows the fold, so it counts folded characters; letters end up upper
// case and what is neither letter nor digit becomes an underscore.
std::string DBase3FieldName(std::string_view name) {
  std::string folded(name);
  folded += ' ';
  CollationKey(folded);
  folded.pop_back();
  std::string out(kNameBytes, '\0');
  for (size_t i = 0; i < folded.size() && i < kNameChars; ++i) {
    char c = folded[i];
    if (IsLower(c)) c = static_cast<char>(c - 'a' + 'A');
    out[i] = IsDigit(c) || IsUpper(c) ? c : '_';
  }
  return out;
}

std::unique_ptr<ExportWriter> MakeDBase2Writer(const ExportTable& table) {
  return std::make_unique<DBase2Writer>(table);
}
std::unique_ptr<ExportWriter> MakeDBase3Writer(const ExportTable& table) {
  return std::make_unique<DBase3Writer>(table);
}

}  // namespace cv
