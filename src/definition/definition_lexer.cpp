/*
 * Cuts definition text into statement words and CSV cells. SplitStatement walks a line once,
 * sending quoted parts through ReadQuoted and bare parts through ToCp437, so that word texts
 * arrive in code page 437. TextColumns walks the same line again to map the bytes of a word back
 * to their columns, and so has to follow the same escape rules. CsvReader keeps its offset and
 * line number between calls of NextRow, which lets a caller go on reading where the rows stopped.
 * Failures come back as false with a message.
 */
#include "definition/definition_lexer.h"

#include <algorithm>

#include "platform/cp437.h"

namespace cv {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Gives -1 for a character that is no hex digit; ReadQuoted uses the same -1 for a digit missing
// at the end of the line.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string At(size_t column) { return "column " + std::to_string(column) + ": "; }

// A quoted text starting at line[i] == '"'; appends the code page 437 bytes to `out` and
// leaves i just past the closing quote.
bool ReadQuoted(std::string_view line, size_t& i, std::string& out, std::string& error) {
  const size_t open = i++;
  size_t runStart = i;
  // Converts the plain characters since the last escape in one piece, so that a UTF-8 sequence
  // reaches ToCp437 whole. Escaped bytes are code page 437 already and are added without
  // conversion.
  auto flush = [&](size_t end) {
    std::string part;
    if (!ToCp437(line.substr(runStart, end - runStart), part, error)) {
      error = At(runStart + 1) + error;
      return false;
    }
    out += part;
    return true;
  };
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      if (!flush(i)) return false;
      ++i;
      return true;
    }
    if (c == '\\') {
      if (!flush(i)) return false;
      // A backslash as the last character leaves the loop and is told as a missing closing quote.
      if (i + 1 >= line.size()) break;
      const char e = line[i + 1];
      if (e == '"' || e == '\\') {
        out += e;
        i += 2;
      } else if (e == 'x') {
        const int hi = i + 2 < line.size() ? HexDigit(line[i + 2]) : -1;
        const int lo = i + 3 < line.size() ? HexDigit(line[i + 3]) : -1;
        if (hi < 0 || lo < 0) {
          error = At(i + 1) + "\\x needs two hex digits";
          return false;
        }
        // For example \x41 gives 4 * 16 + 1 = 65, the letter A.
        out += static_cast<char>(hi * 16 + lo);
        i += 4;
      } else {
        error =
            At(i + 1) + "unknown escape \\" + std::string(1, e) + " (write \\\" \\\\ or \\xHH)";
        return false;
      }
      // The next run starts behind the escape; otherwise flush would add the escape's own
      // characters too.
      runStart = i;
      continue;
    }
    ++i;
  }
  error = At(open + 1) + "the quoted text has no closing quote";
  return false;
}

}  // namespace

bool ToCp437(std::string_view utf8, std::string& out, std::string& error) {
  // Pure ASCII is copied unchanged, control characters included. Only text with a byte of 0x80 or
  // more is decoded.
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    out.assign(utf8);
    return true;
  }
  // After a failure `out` holds the part converted so far, so callers must not use it.
  out.clear();
  size_t pos = 0;
  size_t index = 0;
  while (pos < utf8.size()) {
    const size_t at = pos;
    const std::optional<char32_t> cp = DecodeUtf8(utf8, pos);
    ++index;
    if (!cp) {
      error = "character " + std::to_string(index) + " is not valid UTF-8";
      return false;
    }
    const std::optional<uint8_t> b = UnicodeToCp437(*cp);
    if (!b) {
      error = "the character \"" + std::string(utf8.substr(at, pos - at)) +
              "\" does not exist in code page 437";
      return false;
    }
    out += static_cast<char>(*b);
  }
  return true;
}

bool CellToCp437(std::string_view utf8, std::string& out, std::string& error) {
  out.clear();
  std::string line;
  for (size_t start = 0;;) {
    // The last line has no line end: find gives npos, which min turns into the size. "a\nb"
    // becomes a, mark, b, and a line end at the very end leaves a mark there.
    const size_t end = std::min(utf8.find('\n', start), utf8.size());
    if (!ToCp437(utf8.substr(start, end - start), line, error)) return false;
    out += line;
    if (end == utf8.size()) return true;
    out += '\x11';
    start = end + 1;
  }
}

bool SplitStatement(std::string_view line, std::vector<DefWord>& words, std::string& error) {
  words.clear();
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i >= line.size() || line[i] == '#') return true;
    DefWord w;
    w.column = i + 1;
    if (line[i] == '"') {
      w.quoted = true;
      if (!ReadQuoted(line, i, w.text, error)) return false;
    } else {
      const size_t start = i;
      while (i < line.size() && !IsBlank(line[i]) && line[i] != '"') ++i;
      // A bare run stops at a quote as well as at a blank, so that name="two words" can be taken
      // up by ReadQuoted below.
      std::string_view bare = line.substr(start, i - start);
      // The first "=" divides name and value; later ones stay in the value: on=A=B has the name on
      // and the text A=B.
      const size_t eq = bare.find('=');
      if (eq != std::string_view::npos) {
        if (eq == 0) {
          error = At(start + 1) + "an option needs a name before \"=\"";
          return false;
        }
        w.name.assign(bare.substr(0, eq));
        bare.remove_prefix(eq + 1);
        if (bare.empty() && i < line.size() && line[i] == '"') {
          w.quoted = true;
          if (!ReadQuoted(line, i, w.text, error)) return false;
        } else if (!ToCp437(bare, w.text, error)) {
          error = At(start + 1) + error;
          return false;
        }
      } else if (!ToCp437(bare, w.text, error)) {
        error = At(start + 1) + error;
        return false;
      }
      if (i < line.size() && line[i] == '"') {
        error = At(i + 1) + "a quote inside a word (put blanks around a quoted text)";
        return false;
      }
    }
    // Only a quoted text can get here with a character left over, since a bare run ends at a
    // blank, a quote or the line's end.
    if (i < line.size() && !IsBlank(line[i])) {
      error = At(i + 1) + "a blank must follow the quoted text";
      return false;
    }
    words.push_back(std::move(w));
  }
}

std::vector<size_t> TextColumns(std::string_view line, const DefWord& word) {
  std::vector<size_t> columns;
  // With formula="A+B" at column 5, i is 4 + 8 for the name and its "=", then 1 more for the
  // quote: 13, so A is at column 14.
  size_t i = word.column - 1 + (word.isOption() ? word.name.size() + 1 : 0);
  if (word.quoted) ++i;
  while (i < line.size() && columns.size() < word.text.size()) {
    const char c = line[i];
    if (word.quoted && c == '"') break;
    if (!word.quoted && IsBlank(c)) break;
    columns.push_back(i + 1);
    if (word.quoted && c == '\\') {
      // An \xHH escape takes four characters of the line for one byte, the other escapes two.
      i += i + 1 < line.size() && line[i + 1] == 'x' ? 4 : 2;
      continue;
    }
    size_t at = i;
    // A sequence that does not decode moves on by one byte, so that the loop makes progress.
    if (!DecodeUtf8(line, at) || at == i) at = i + 1;
    i = at;
  }
  columns.push_back(i + 1);
  return columns;
}

// ---- CSV ----

CsvReader::CsvReader(std::string_view text, size_t start, int firstLine, Options options)
    : text_(text), pos_(start), line_(firstLine), options_(options) {}

// CR LF, a lone CR and a lone LF each count as one line end.
void CsvReader::SkipLine() {
  while (pos_ < text_.size() && text_[pos_] != '\n' && text_[pos_] != '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
  if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
  ++line_;
}

bool CsvReader::NextRow(std::vector<std::string>& cells) {
  cells.clear();
  // Lines that hold no row.
  while (pos_ < text_.size()) {
    size_t j = pos_;
    while (j < text_.size() && IsBlank(text_[j])) ++j;
    // Blanks that run to the end of the text count as an empty line.
    const char c = j < text_.size() ? text_[j] : '\n';
    if (c == '\n' || c == '\r') {
      SkipLine();
      continue;
    }
    // The line is left unread, so offset() and line() point at the section header.
    if (options_.stopAtSection && c == '[') return false;
    if (options_.skipComments && c == '#') {
      SkipLine();
      continue;
    }
    break;
  }
  if (pos_ >= text_.size()) return false;
  rowLine_ = line_;
  std::string cell;
  while (true) {
    cell.clear();
    // A quote opens a quoted cell only as the cell's first character; after a leading blank it is
    // an ordinary character of a bare cell.
    if (pos_ < text_.size() && text_[pos_] == '"') {
      const int openLine = line_;
      ++pos_;
      bool closed = false;
      while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            cell += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          closed = true;
          break;
        }
        if (c == '\r' || c == '\n') {
          if (c == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
          ++pos_;
          ++line_;
          cell += '\n';
          continue;
        }
        cell += c;
        ++pos_;
      }
      if (!closed) {
        error_ = "the quoted value has no closing quote";
        errorLine_ = openLine;
        return false;
      }
      if (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
          text_[pos_] != '\r') {
        error_ =
            "text after the closing quote of a value (a quote inside a quoted value is "
            "written \"\")";
        errorLine_ = line_;
        return false;
      }
    } else {
      while (pos_ < text_.size() && text_[pos_] != ',' && text_[pos_] != '\n' &&
             text_[pos_] != '\r')
        cell += text_[pos_++];
    }
    cells.push_back(cell);
    // A comma promises another cell, so "a," gives two cells, the second empty.
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      continue;
    }
    if (pos_ < text_.size())
      SkipLine();
    else
      ++line_;
    return true;
  }
}

std::string Shown(std::string_view cp437) {
  // One byte is one character in code page 437, so cutting before the conversion cannot split a
  // UTF-8 sequence.
  if (cp437.size() <= kShownLength) return Cp437ToUtf8(cp437);
  return Cp437ToUtf8(cp437.substr(0, kShownLength)) + "...";
}

std::string Quoted(std::string_view cp437) { return "\"" + Shown(cp437) + "\""; }

}  // namespace cv
