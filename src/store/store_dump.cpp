/*
 * Turns the leaf pages of a loaded file image into dump text and reads such text back, with a
 * TreeSink between producer and consumer. DumpStoreTree walks the leaf chain and calls the sink's
 * OpenGroup, PutEntry and CloseGroup in token order; DumpWriter is a sink that prints one line per
 * opened group or entry. ParseDump goes the other way, using LineReader for the syntax of one line
 * and a list of open groups to work out which closings lie between two lines. Producers stop at
 * the first failure, so a sink may by then have received part of a tree.
 */
#include "store/store_dump.h"

#include <istream>
#include <ostream>

#include "store/page_format.h"

namespace cv {

namespace {

// Both limits are applied while parsing dump text; the formatting functions take any length.
constexpr int kMaxComponent = 63;
constexpr int kMaxValue = 255;
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Shared by writer and parser, so the writer escapes exactly those bytes that ParseQuoted refuses
// in raw form.
bool Printable(uint8_t b) { return b >= 0x20 && b <= 0x7E; }

void AppendHexByte(std::string& out, uint8_t b) {
  out += kHexDigits[b >> 4];
  out += kHexDigits[b & 0x0F];
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i) out += ' ';
    AppendHexByte(out, static_cast<uint8_t>(bytes[i]));
  }
}

// The quote and the backslash are printable, so they are tested first; unescaped, they would end
// the text early or start an escape when read back.
void AppendQuoted(std::string& out, std::string_view bytes) {
  out += '"';
  for (char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (Printable(b)) {
      out += c;
    } else {
      out += "\\x";
      AppendHexByte(out, b);
    }
  }
  out += '"';
}

// The forms cannot be confused when read back: a lone byte is a bare decimal number, text has
// quotes, and hex has at least two pairs and so a blank. Byte 0x50 gives (80), while bytes 0x80
// 0x81 give (80 81). An empty component gives ().
void AppendComponent(std::string& out, std::string_view comp) {
  out += '(';
  if (comp.size() == 1) {
    // Without the cast, a byte from 0x80 up would print as a negative number where char is signed.
    out += std::to_string(static_cast<uint8_t>(comp[0]));
  } else if (!comp.empty()) {
    bool text = true;
    for (char c : comp) text = text && Printable(static_cast<uint8_t>(c));
    if (text)
      AppendQuoted(out, comp);
    else
      AppendHexBytes(out, comp);
  }
  out += ')';
}

void AppendValue(std::string& out, std::string_view value) {
  size_t odd = 0;
  for (char c : value) odd += Printable(static_cast<uint8_t>(c)) ? 0 : 1;
  // Mostly text stays readable with a few escapes; binary values read better as hex.
  if (value.empty() || odd * 4 <= value.size())
    AppendQuoted(out, value);
  else
    AppendHexBytes(out, value);
}

std::string Where(uint32_t page, int pos) {
  return "page " + std::to_string(page) + " position " + std::to_string(pos) + ": ";
}

}  // namespace

bool LoadPageImage(FileHandle& file, PageImage& image, std::string& error) {
  uint64_t size = 0;
  if (file.Size(size) != IoStatus::Ok) {
    error = "cannot read the file's size";
    return false;
  }
  // Zero is a multiple of the page size, so the next test would let an empty file through.
  if (size == 0) {
    error = "the file is empty";
    return false;
  }
  if (size % kBlockSize != 0) {
    error = "the file's size (" + std::to_string(size) +
            " bytes) is not a whole number of 512-byte pages";
    return false;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (size / kBlockSize > kMaxBlocks) {
    error = "the file holds " + std::to_string(size / kBlockSize) + " pages, more than 65535";
    return false;
  }
  image.bytes.assign(size, 0);
  size_t got = 0;
  // A short read counts as a failure too, and the buffer is cleared so that no half-filled image
  // is left behind.
  if (file.ReadAt(0, image.bytes.data(), size, got) != IoStatus::Ok || got != size) {
    error = "cannot read the file";
    image.bytes.clear();
    return false;
  }
  return true;
}

// Follows the chain from page 2 until a next word of 0. Each page header is checked before its
// tokens are decoded, and depth counts the groups opened through the sink, so the sink gets a
// CloseGroup only for a group it was given.
bool DumpStoreTree(const PageImage& image, TreeSink& sink, std::string& error) {
  const uint32_t count = image.pageCount();
  if (count < 2) {
    error = "the file holds " + std::to_string(count) + " page(s); a store file has at least 2";
    return false;
  }
  // Indexed by page number, which starts at 1, hence the extra element. Marking visited pages
  // bounds the walk to count pages even if the links form a cycle.
  std::vector<bool> seen(count + 1, false);
  uint32_t pageNo = 2;
  // Needed only for messages about a bad link. The first pass cannot report it as 0, because page
  // 2 exists and has not been seen yet.
  uint32_t prevPage = 0;
  int depth = 0;
  bool ended = false;
  while (pageNo != 0) {
    if (pageNo > count) {
      error = "page " + std::to_string(prevPage) + ": next leaf page " +
              std::to_string(pageNo) + " is beyond the end of the file (" +
              std::to_string(count) + " pages)";
      return false;
    }
    if (seen[pageNo]) {
      error = "page " + std::to_string(prevPage) + ": the leaf chain comes back to page " +
              std::to_string(pageNo);
      return false;
    }
    seen[pageNo] = true;
    const uint8_t* page = image.page(pageNo);
    const std::string at = "page " + std::to_string(pageNo) + ": ";
    // Once the top-level group has ended, any further page is an error, even one without tokens of
    // its own.
    if (ended) {
      error = at + "the leaf chain goes on after its final group end";
      return false;
    }
    const int level = GetWord(page, hdr::Level);
    const int first = GetWord(page, hdr::First);
    const int used = GetWord(page, hdr::Used);
    if (level != 0) {
      error = at + "a page of the leaf chain has level " + std::to_string(level);
      return false;
    }
    if (used > kTokenArea) {
      error = at + "used " + std::to_string(used) + " is more than 502";
      return false;
    }
    // first == used + 1 is allowed and means a page without own tokens: with used 100 and first
    // 101 the loop below does not run.
    if (first < 1 || first > used + 1) {
      error = at + "first " + std::to_string(first) + " lies outside 1.." +
              std::to_string(used + 1);
      return false;
    }
    Token t;
    // Starting at first skips the context header, whose group openings repeat ones already handed
    // over from earlier pages; passing them on would open those groups twice.
    for (int pos = first; pos <= used; pos = t.end) {
      if (ended) {
        error = Where(pageNo, pos) + "a token follows the final group end";
        return false;
      }
      if (!DecodeToken(page, pos, used, t)) {
        error = Where(pageNo, pos) + "the token runs past the used bytes (" +
                std::to_string(used) + ")";
        return false;
      }
      bool ok = true;
      switch (t.kind) {
        case TokenKind::GroupEnd:
          // A group end at depth 0 closes the implicit top-level group, which the sink never saw
          // opened, so it only sets the flag.
          if (depth == 0) {
            ended = true;
          } else {
            --depth;
            ok = sink.CloseGroup();
          }
          break;
        case TokenKind::GroupOpen:
          ++depth;
          ok = sink.OpenGroup(t.Key(page));
          break;
        default:
          ok = sink.PutEntry(t.Key(page), t.Value(page));
          break;
      }
      if (!ok) {
        error = Where(pageNo, pos) + sink.error();
        return false;
      }
    }
    prevPage = pageNo;
    pageNo = GetWord(page, hdr::Next);
  }
  // Reaching the end of the chain is not enough: a chain cut off between two tokens would
  // otherwise pass as a complete tree.
  if (!ended) {
    error = "page " + std::to_string(prevPage) +
            ": the leaf chain ends without its final group end (" + std::to_string(depth) +
            " group(s) open)";
    return false;
  }
  return true;
}

std::string FormatComponent(std::string_view component) {
  std::string out;
  AppendComponent(out, component);
  return out;
}

std::string FormatValue(std::string_view value) {
  std::string out;
  AppendValue(out, value);
  return out;
}

std::string FormatPath(const std::vector<std::string>& components) {
  std::string out;
  for (const auto& c : components) AppendComponent(out, c);
  return out;
}

// Saves the prefix length before extending it, so that CloseGroup can cut back to it. With prefix
// (5) and key byte 7, the saved length is 3, the prefix becomes (5)(7) and the line is (5)(7)().
bool DumpWriter::OpenGroup(std::string_view key) {
  prefixLengths_.push_back(prefix_.size());
  AppendComponent(prefix_, key);
  line_.assign(prefix_);
  line_ += "()\n";
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  return true;
}

bool DumpWriter::PutEntry(std::string_view key, std::string_view value) {
  line_.assign(prefix_);
  AppendComponent(line_, key);
  line_ += " = ";
  AppendValue(line_, value);
  line_ += '\n';
  out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
  return true;
}

// Writes nothing: a closing shows in the text only through the shorter path of a later line.
bool DumpWriter::CloseGroup() {
  if (prefixLengths_.empty()) return Fail("a group end with no open group");
  prefix_.resize(prefixLengths_.back());
  prefixLengths_.pop_back();
  return true;
}

// ---- parsing ----

namespace {

// Accepts lower-case digits as well, although the writer produces only upper case. -1 marks any
// other character.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A cursor over one line; each Parse* appends to `out` and leaves `error` set on failure.
class LineReader {
 public:
  // Keeps a view, not a copy, so the line must stay alive and unchanged while the reader is in
  // use.
  explicit LineReader(std::string_view line) : s_(line) {}
  bool AtEnd() const { return i_ >= s_.size(); }
  char Peek() const { return AtEnd() ? '\0' : s_[i_]; }
  // Moves the cursor only on a full match and sets no error, so callers can try a word and supply
  // their own message.
  bool Take(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return false;
    i_ += word.size();
    return true;
  }
  size_t column() const { return i_ + 1; }
  const std::string& error() const { return error_; }

  // "text" with \" \\ \xHH escapes.
  bool ParseQuoted(std::string& out) {
    ++i_;  // the opening quote
    while (true) {
      if (AtEnd()) return Fail("the text has no closing quote");
      const char c = s_[i_++];
      if (c == '"') return true;
      if (c == '\\') {
        if (AtEnd()) return Fail("the text ends in a lone backslash");
        const char e = s_[i_++];
        if (e == '"' || e == '\\') {
          out += e;
        } else if (e == 'x') {
          // Each index is tested before the character is read, so an escape cut off by the end of
          // the line gives -1 instead of a read past it.
          const int hi = i_ < s_.size() ? HexDigit(s_[i_]) : -1;
          const int lo = i_ + 1 < s_.size() ? HexDigit(s_[i_ + 1]) : -1;
          if (hi < 0 || lo < 0) return Fail("\\x needs two hex digits");
          out += static_cast<char>(hi * 16 + lo);
          i_ += 2;
        } else {
          return Fail(std::string("unknown escape \\") + e);
        }
      } else if (Printable(static_cast<uint8_t>(c))) {
        out += c;
      } else {
        return Fail("a character outside printable ASCII inside quotes (write it as \\xHH)");
      }
    }
  }

  // Hex pairs separated by single blanks, up to `stop` or the end of the line.
  bool ParseHex(std::string& out, char stop) {
    while (true) {
      const int hi = i_ < s_.size() ? HexDigit(s_[i_]) : -1;
      const int lo = i_ + 1 < s_.size() ? HexDigit(s_[i_ + 1]) : -1;
      if (hi < 0 || lo < 0) return Fail("expected two hex digits");
      out += static_cast<char>(hi * 16 + lo);
      i_ += 2;
      // The end of the line is accepted even when a stop character was given; ParseComponent then
      // fails on its missing closing bracket.
      if (AtEnd() || Peek() == stop) return true;
      if (Peek() != ' ') return Fail("hex bytes must be separated by one blank");
      ++i_;
    }
  }

  // One "(...)" component.
  bool ParseComponent(std::string& out) {
    out.clear();
    if (!Take("(")) return Fail("expected \"(\"");
    if (Take(")")) return true;
    if (Peek() == '"') {
      if (!ParseQuoted(out)) return false;
      if (out.empty()) return Fail("an empty component is written ()");
    } else {
      // The search for the bracket serves only unquoted forms; quoted text may itself contain one,
      // so it is read by ParseQuoted.
      const size_t close = s_.find(')', i_);
      if (close == std::string_view::npos) return Fail("the component has no closing \")\"");
      const std::string_view body = s_.substr(i_, close - i_);
      if (body.find(' ') != std::string_view::npos) {
        if (!ParseHex(out, ')')) return false;
        if (out.size() < 2) return Fail("a one-byte component is written as its number");
      } else {
        // At most three digits keep n at 999 or below, so the sum cannot overflow before the range
        // test.
        if (body.empty() || body.size() > 3)
          return Fail("expected a number 0..255, text or hex");
        int n = 0;
        for (char c : body) {
          if (c < '0' || c > '9') return Fail("expected a number 0..255, text or hex");
          n = n * 10 + (c - '0');
        }
        if (n > 255) return Fail("a one-byte component is at most 255");
        out += static_cast<char>(n);
        // The digits were read from body, which leaves the cursor in place; ParseHex moves it by
        // itself.
        i_ = close;
      }
    }
    if (out.size() > kMaxComponent) return Fail("a component is at most 63 bytes");
    if (!Take(")")) return Fail("expected \")\"");
    return true;
  }

  bool ParseValue(std::string& out) {
    out.clear();
    if (Peek() == '"') {
      if (!ParseQuoted(out)) return false;
    } else if (!ParseHex(out, '\0')) {
      return false;
    }
    // Also catches a zero byte inside the line, at which ParseHex stops because it equals the stop
    // character given above.
    if (!AtEnd()) return Fail("unexpected text after the value");
    if (out.size() > kMaxValue) return Fail("a value is at most 255 bytes");
    return true;
  }

  bool Fail(std::string message) {
    error_ = "column " + std::to_string(i_ + 1) + ": " + std::move(message);
    return false;
  }

 private:
  std::string_view s_;
  size_t i_ = 0;
  std::string error_;
};

}  // namespace

// Each line carries its full path, so the calls to the sink follow from comparing that path with
// the open groups. Keys are not compared with earlier siblings: duplicates and descending keys
// reach the sink as they come.
bool ParseDump(std::istream& in, TreeSink& sink, std::string& error) {
  std::vector<std::string> open;   // keys of the open groups
  std::vector<std::string> comps;  // components of the current line
  std::string value;
  std::string line;
  size_t lineNo = 0;
  auto fail = [&](const std::string& what) {
    error = "line " + std::to_string(lineNo) + ": " + what;
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    LineReader r(line);
    size_t n = 0;
    // comps keeps its strings from line to line to reuse their memory; only the first n belong to
    // the current line.
    while (r.Peek() == '(') {
      if (comps.size() <= n) comps.emplace_back();
      if (!r.ParseComponent(comps[n])) return fail(r.error());
      ++n;
    }
    if (n == 0) return fail("a line starts with a key component \"(\"");
    const bool entry = !r.AtEnd();
    if (entry) {
      if (!r.Take(" = "))
        return fail(r.error().empty() ? "expected \" = \" or the end of the line after the key"
                                      : r.error());
      if (!r.ParseValue(value)) return fail(r.error());
    } else {
      // The trailing () marks a group only when no value follows: (5)() opens group 5, while (5)()
      // = "x" is the empty-key entry inside it.
      if (n < 2 || !comps[n - 1].empty())
        return fail("a line without \" = \" names a group and ends in \"()\"");
      --n;  // drop the trailing () of the group line
    }
    // comps[0..n-1) are the parent groups, comps[n-1] the key.
    for (size_t k = 0; k + 1 < n; ++k)
      if (comps[k].empty()) return fail("only the last component of a key may be empty");
    if (!entry && comps[n - 1].empty()) return fail("a group key cannot be empty");
    const size_t parents = n - 1;
    // Counts the leading parents that are already open. All must match, since a group is opened
    // only by its own line: with (5) open, the entry (5)(8)(1) stops at same = 1 and the message
    // names (5)(8)().
    size_t same = 0;
    while (same < parents && same < open.size() && open[same] == comps[same]) ++same;
    if (same < parents) {
      std::vector<std::string> missing(comps.begin(),
                                       comps.begin() + static_cast<long>(same + 1));
      return fail("the group " + FormatPath(missing) + "() is not open here");
    }
    // All parents match here, so whatever is open beyond them has ended, innermost first. With
    // (5)(7) open, the entry (5)(9) closes 7 and then goes into group 5.
    while (open.size() > parents) {
      if (!sink.CloseGroup()) return fail(sink.error());
      open.pop_back();
    }
    if (entry) {
      if (!sink.PutEntry(comps[n - 1], value)) return fail(sink.error());
    } else {
      if (!sink.OpenGroup(comps[n - 1])) return fail(sink.error());
      open.push_back(comps[n - 1]);
    }
  }
  // getline also fails at a normal end of input; only bad() tells a read error, and then the open
  // groups are not closed.
  if (in.bad()) {
    error = "cannot read the dump";
    return false;
  }
  // Closings refused at the end of the input are reported at the line after the last one.
  ++lineNo;
  while (!open.empty()) {
    if (!sink.CloseGroup()) return fail(sink.error());
    open.pop_back();
  }
  return true;
}

}  // namespace cv
