/*
 * Reads import records from CSV or JSON Lines text, converting each value from UTF-8 to code page
 * 437 and storing it at the index of its target field. CSV columns are tied to targets once, by
 * the header row, which has to be read before any record; JSON keys are matched anew on each line.
 * Both readers hand an unreadable row to Bad, which notes it and decides whether Next tries the
 * following one. Input is consumed forward only, a byte at a time.
 */
#include "output/data_text_readers.h"

#include <optional>
#include <string_view>
#include <utility>

#include "platform/cp437.h"

namespace cv {

namespace {

// `utf8` into the value, or false when a character has no CP437 form. A line end (CR LF,
// LF or CR) inside a value ends a paragraph, as the character 17 does.
bool BuildValue(std::string_view utf8, ImportValue& out) {
  // Declared outside the branch because utf8 may view it until the conversion below.
  std::string lines;
  if (utf8.find_first_of("\r\n") != std::string_view::npos) {
    for (size_t i = 0; i < utf8.size(); ++i) {
      // The CR of a CR LF is dropped and its LF becomes the mark, so the pair ends one paragraph,
      // not two.
      if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
      lines += utf8[i] == '\r' || utf8[i] == '\n' ? "\u25c4" : std::string(1, utf8[i]);
    }
    utf8 = lines;
  }
  // The whole text is converted before anything is built, so a failure leaves `out` untouched.
  const std::optional<std::string> text = Utf8ToCp437(utf8);
  if (!text) return false;
  ImportValueBuilder builder;
  for (char c : *text) {
    builder.Append(c);
    // The mark itself is appended first and then closes the part. A paragraph character already in
    // the input takes the same path as a converted line end.
    if (c == kParagraphEnd) builder.EndPart();
  }
  out = builder.Finish();
  return true;
}

// One csv row's cells, as read.
struct CsvRow {
  std::vector<std::string> cells;
  uint64_t line = 0;    // where it begins
  std::string problem;  // empty: the row read
};

// Splits the input into rows with one byte of lookahead: c_ is the next byte not yet used,
// negative at the end of the input. The constructor loads the first one, so the methods can test
// c_ before taking it.
class CsvRowReader {
 public:
  explicit CsvRowReader(ImportBytes& bytes) : bytes_(bytes) { c_ = bytes_.Get(); }

  // The next row that is not empty; false at the end of the input.
  bool Next(CsvRow& row) {
    for (;;) {
      if (c_ < 0) return false;
      row = CsvRow{};
      // Noted before reading, since line ends inside quoted cells move line_ on.
      row.line = line_;
      if (c_ == '\r' || c_ == '\n') {  // an empty line
        EndLine();
        continue;
      }
      ReadRow(row);
      return true;
    }
  }

 private:
  void Take() { c_ = bytes_.Get(); }
  // Past the line end at c_ (CR LF, LF or CR).
  void EndLine() {
    // Two separate tests cover all three line ends: CR LF passes both and still counts as one
    // line, while of two LFs only the first is taken.
    if (c_ == '\r') Take();
    if (c_ == '\n') Take();
    ++line_;
  }
  // After a problem: on to the end of the physical line.
  void SkipLine(CsvRow& row, const char* problem) {
    // The row is still returned by Next, marked by its problem. Reading resumes after the next
    // line end even if that lies inside what was meant as a quoted value.
    row.problem = problem;
    while (c_ >= 0 && c_ != '\r' && c_ != '\n') Take();
    if (c_ >= 0) EndLine();
  }

  void ReadRow(CsvRow& row) {
    for (;;) {
      std::string cell;
      // A quote opens a quoted cell only as its very first byte; after a leading blank it is a
      // problem instead.
      if (c_ == '"') {
        Take();
        for (;;) {
          if (c_ < 0) return SkipLine(row, "a quoted value is not closed");
          if (c_ == '"') {
            Take();
            // A second quote right after the first stands for one quote in the value: "a""b" reads
            // as a"b. Anything else means the first one closed the cell.
            if (c_ != '"') break;
          }
          if (c_ == '\n') ++line_;  // a line end inside quotes belongs to the value
          cell += static_cast<char>(c_);
          Take();
        }
        if (c_ >= 0 && c_ != ',' && c_ != '\r' && c_ != '\n')
          return SkipLine(row, "text after a closing quote");
      } else {
        while (c_ >= 0 && c_ != ',' && c_ != '\r' && c_ != '\n') {
          if (c_ == '"')
            return SkipLine(row, "a quote inside a value that does not begin with one");
          cell += static_cast<char>(c_);
          Take();
        }
      }
      // Empty cells are kept: a,,b gives three, and a row ending in a comma gives a last empty
      // one, because the loop runs once more after the comma.
      row.cells.push_back(std::move(cell));
      if (c_ != ',') break;
      Take();
    }
    if (c_ >= 0) EndLine();
  }
  ImportBytes& bytes_;
  int c_;
  uint64_t line_ = 1;
};

class CsvImportReader final : public DataTextReader {
 public:
  CsvImportReader(ImportBytes& bytes, std::vector<std::string> targets, bool stopOnError)
      : DataTextReader(bytes, std::move(targets), stopOnError), rows_(bytes) {}

  // Must succeed before Next is called, since it fills columns_, against which each row's cell
  // count is checked.
  bool ReadHeader(std::string& error) {
    CsvRow header;
    if (!rows_.Next(header)) {
      error = "line 1: no header row";
      return false;
    }
    if (!header.problem.empty()) {
      error = "line " + std::to_string(header.line) + ": " + header.problem;
      return false;
    }
    for (const std::string& cell : header.cells) {
      const std::optional<std::string> name = Utf8ToCp437(cell);
      // A name with no CP437 form cannot match a target, so it is treated as unknown.
      const int target = name ? TargetNamed(*name) : -1;
      if (target < 0) {
        error = "line 1: no field \"" + cell + "\" among the layout's fields";
        return false;
      }
      // With each target taken by at most one column, no cell in Fill overwrites another.
      for (int taken : columns_)
        if (taken == target) {
          error = "line 1: \"" + cell + "\" names a field a second time";
          return false;
        }
      columns_.push_back(target);
    }
    return true;
  }

  bool Next(ImportRecord& record) override {
    CsvRow row;
    while (!stopped_ && rows_.Next(row)) {
      // Only a row that read is held to the header's count, so an earlier problem is not replaced
      // by a misleading one.
      if (row.problem.empty() && row.cells.size() != columns_.size())
        row.problem = std::to_string(row.cells.size()) + " values in a row of " +
                      std::to_string(columns_.size()) + " columns";
      if (row.problem.empty() && Fill(row, record)) return true;
      if (!Bad(row.line, row.problem)) return false;
    }
    return false;
  }

 private:
  bool Fill(CsvRow& row, ImportRecord& record) {
    // Resetting every target clears the previous record and leaves targets without a column at the
    // default value. A failure below leaves the record partly filled, so it counts only when Next
    // returns true.
    record.fields.assign(targets_.size(), ImportValue{});
    for (size_t i = 0; i < columns_.size(); ++i)
      if (!BuildValue(row.cells[i], record.fields[static_cast<size_t>(columns_[i])])) {
        row.problem = "column " + std::to_string(i + 1) + " holds a character CP437 lacks";
        return false;
      }
    return true;
  }

  // Has already taken a byte ahead from the input, so this class must read through it and not from
  // bytes_ directly.
  CsvRowReader rows_;
  std::vector<int> columns_;  // the target of each column
};

// A flat JSON object: key and value texts (UTF-8); a null value is nullopt.
class JsonLine {
 public:
  // The text is only viewed, so it must outlive the parser. p_ moves forward only, which makes an
  // object good for a single Parse.
  explicit JsonLine(std::string_view text) : t_(text) {}

  // The pairs, or false with `problem`.
  bool Parse(std::vector<std::pair<std::string, std::optional<std::string>>>& pairs,
             std::string& problem) {
    Blanks();
    if (!Eat('{')) return Fail(problem, "not a JSON object");
    Blanks();
    if (!Eat('}')) {
      // A comma leads back to reading a key, so {"a":1,} fails for want of one. Repeated keys are
      // all kept, and judging them is left to the caller.
      for (;;) {
        std::string key;
        Blanks();
        if (!String(key)) return Fail(problem, "a key is not a JSON string");
        Blanks();
        if (!Eat(':')) return Fail(problem, "no \":\" after a key");
        Blanks();
        std::optional<std::string> value;
        if (!Value(value, problem)) return false;
        pairs.emplace_back(std::move(key), std::move(value));
        Blanks();
        if (Eat(',')) continue;
        if (Eat('}')) break;
        return Fail(problem, "no \",\" or \"}\" after a value");
      }
    }
    Blanks();
    if (p_ != t_.size()) return Fail(problem, "text after the object");
    return true;
  }

 private:
  static bool Fail(std::string& problem, const char* why) {
    problem = why;
    return false;
  }
  // LF is absent because lines are cut at it; CR is accepted because the one from a CR LF is still
  // at the end of the line.
  void Blanks() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r')) ++p_;
  }
  bool Eat(char c) {
    if (p_ < t_.size() && t_[p_] == c) {
      ++p_;
      return true;
    }
    return false;
  }
  bool Hex4(uint32_t& out) {
    // p_ never passes the end of the text, so this subtraction cannot wrap.
    if (t_.size() - p_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = t_[p_++];
      out <<= 4;
      if (c >= '0' && c <= '9')
        out |= static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        out |= static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        out |= static_cast<uint32_t>(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }
  // On failure `out` may hold part of the text and p_ stands somewhere inside it, so the parse has
  // to end there.
  bool String(std::string& out) {
    if (!Eat('"')) return false;
    while (p_ < t_.size()) {
      const char c = t_[p_++];
      if (c == '"') return true;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed and be
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= t_.size()) return false;
      const char e = t_[p_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {  // a surrogate pair
            uint32_t low = 0;
            if (!Eat('\\') || !Eat('u') || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
              return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            // A low half with no high half before it is not a character.
            return false;
          }
          AppendUtf8(out, cp);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }
  // Checks the form but keeps the characters as written, so 1.50 stays 1.50 and no precision is
  // lost. At least one digit is needed before the point, after it, and in an exponent.
  bool Number(std::string& out) {
    const size_t start = p_;
    Eat('-');
    const size_t digits = p_;
    while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
    if (p_ == digits) return false;
    if (Eat('.')) {
      const size_t fraction = p_;
      while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
      if (p_ == fraction) return false;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      ++p_;
      // The minus is tried only when there was no plus, so one sign at most is accepted.
      if (!Eat('+')) Eat('-');
      const size_t exponent = p_;
      while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') ++p_;
      if (p_ == exponent) return false;
    }
    out.assign(t_.substr(start, p_ - start));
    return true;
  }
  bool Value(std::optional<std::string>& out, std::string& problem) {
    // Only the prefix is compared; in nullx the x is then refused by Parse, which wants a comma or
    // a brace.
    if (t_.substr(p_).starts_with("null")) {
      p_ += 4;
      out.reset();
      return true;
    }
    std::string text;
    if (p_ < t_.size() && t_[p_] == '"') {
      if (!String(text)) return Fail(problem, "a string that does not read");
    } else if (!Number(text)) {
      return Fail(problem, "a value that is not a string, a number or null");
    }
    out = std::move(text);
    return true;
  }

  std::string_view t_;
  size_t p_ = 0;
};

class JsonLinesImportReader final : public DataTextReader {
 public:
  JsonLinesImportReader(ImportBytes& bytes, std::vector<std::string> targets, bool stopOnError)
      : DataTextReader(bytes, std::move(targets), stopOnError) {}

  bool Next(ImportRecord& record) override {
    std::string line;
    while (!stopped_ && ReadLine(line)) {
      // Blank lines give no record and no problem, but ReadLine has counted them, so reported line
      // numbers match the input.
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      std::string problem;
      if (Fill(line, record, problem)) return true;
      if (!Bad(line_, problem)) return false;
    }
    return false;
  }

 private:
  bool ReadLine(std::string& line) {
    line.clear();
    // The first byte is fetched apart from the loop to tell the end of the input from an empty
    // line. A last line without LF is still returned.
    int c = bytes_.Get();
    if (c < 0) return false;
    ++line_;
    for (; c >= 0 && c != '\n'; c = bytes_.Get()) line += static_cast<char>(c);
    return true;
  }

  bool Fill(const std::string& line, ImportRecord& record, std::string& problem) {
    std::vector<std::pair<std::string, std::optional<std::string>>> pairs;
    if (!JsonLine(line).Parse(pairs, problem)) return false;
    // A target whose key is absent or null keeps the default value set here.
    record.fields.assign(targets_.size(), ImportValue{});
    std::vector<bool> given(targets_.size(), false);
    for (const auto& [key, value] : pairs) {
      const std::optional<std::string> name = Utf8ToCp437(key);
      const int target = name ? TargetNamed(*name) : -1;
      if (target < 0) {
        problem = "no field \"" + key + "\" among the layout's fields";
        return false;
      }
      // Tested by target and not by key text, so two spellings of one field that differ in ASCII
      // case collide. A null marks its target as well, and {"a":null,"a":1} is refused.
      if (given[static_cast<size_t>(target)]) {
        problem = "\"" + key + "\" stands twice";
        return false;
      }
      given[static_cast<size_t>(target)] = true;
      if (value && !BuildValue(*value, record.fields[static_cast<size_t>(target)])) {
        problem = "the value of \"" + key + "\" holds a character CP437 lacks";
        return false;
      }
    }
    return true;
  }

  uint64_t line_ = 0;
};

}  // namespace

// The first match wins, and -1 means there is none. Both sides are CP437, so callers convert the
// name beforehand.
int DataTextReader::TargetNamed(const std::string& name) const {
  for (size_t i = 0; i < targets_.size(); ++i)
    if (SameIgnoringAsciiCase(targets_[i], name)) return static_cast<int>(i);
  return -1;
}

// Returns whether to go on. stopped_ stays set, so later calls of Next return false as well.
bool DataTextReader::Bad(uint64_t line, std::string why) {
  bad_.push_back(BadLine{line, std::move(why)});
  if (stopOnError_) stopped_ = true;
  return !stopOnError_;
}

std::unique_ptr<DataTextReader> MakeCsvImportReader(ImportBytes& bytes,
                                                    std::vector<std::string> targets,
                                                    bool stopOnError, std::string& error) {
  auto reader = std::make_unique<CsvImportReader>(bytes, std::move(targets), stopOnError);
  // The header is read here so that a wrong column is reported before any record is asked for; the
  // input has been partly consumed by then.
  if (!reader->ReadHeader(error)) return nullptr;
  return reader;
}

std::unique_ptr<DataTextReader> MakeJsonLinesImportReader(ImportBytes& bytes,
                                                          std::vector<std::string> targets,
                                                          bool stopOnError) {
  // There is no header to check, so an unknown key shows up later, as a bad line from Next.
  return std::make_unique<JsonLinesImportReader>(bytes, std::move(targets), stopOnError);
}

}  // namespace cv
