// The two kinds of lines a definition is made of (docs/definition-format.md): statement
// lines cut into words, and CSV rows. Both readers take any bytes and report a malformed
// line as an error message, never as a crash.
//
// Statement words: bare runs of non-blank characters, quoted texts ("..." with \" \\ and
// \xHH), and options name=value whose value is bare or quoted. A word that begins with #
// ends the line (a comment). Words come back in code page 437: a character that code page
// 437 lacks, or malformed UTF-8, is an error naming its column.
//
// CSV (RFC 4180): cells separated by commas; a quoted cell may hold commas, line ends
// (CR LF and CR read as LF) and "" for a quote. Cells come back as UTF-8, unconverted.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cv {

struct DefWord {
  std::string text;     // the word, or an option's value (code page 437)
  std::string name;     // an option's name; empty for a plain word
  bool quoted = false;  // the word (or the option's value) was quoted
  size_t column = 0;    // 1-based column of the word's first character
  bool isOption() const { return !name.empty(); }
};

// Cuts one statement line (without its line end) into words. False with a message
// ("column 7: ...") when the line is malformed.
bool SplitStatement(std::string_view line, std::vector<DefWord>& words, std::string& error);

// The 1-based column on `line` of every byte of a word's text (or an option's value, as
// SplitStatement read it from that line), and one more for the place after the last.
// Escapes and UTF-8 sequences give one byte at the column they start on.
std::vector<size_t> TextColumns(std::string_view line, const DefWord& word);

// UTF-8 to code page 437. False with a message naming the character when one has no
// code page 437 form or the UTF-8 is malformed.
bool ToCp437(std::string_view utf8, std::string& out, std::string& error);
// A CSV cell's value: each line converted as by ToCp437, the line ends between them made the
// paragraph mark 17 (which code page 437 shows as the glyph of U+25C4).
bool CellToCp437(std::string_view utf8, std::string& out, std::string& error);

// A name or text of the definition as a message quotes it: in UTF-8 between quotes, and
// cut after kShownLength characters (with "...") so that a message stays one readable line.
constexpr size_t kShownLength = 40;
std::string Quoted(std::string_view cp437);
// The same without the quotes (a section name in its brackets).
std::string Shown(std::string_view cp437);

// Reads CSV rows from text[start...]. Each row's line number (1-based in the whole text,
// counting from `firstLine` at `start`) is the line its first cell begins on.
class CsvReader {
 public:
  struct Options {
    bool skipComments = false;   // rows whose first character is '#' are skipped
    bool stopAtSection = false;  // a row whose first character is '[' ends the input
  };
  CsvReader(std::string_view text, size_t start, int firstLine, Options options);

  // The next row. False at the end of the input, or on an error (error() not empty):
  // an unterminated quote, or text after a closing quote.
  bool NextRow(std::vector<std::string>& cells);
  int rowLine() const { return rowLine_; }  // the line of the row just read
  const std::string& error() const { return error_; }
  int errorLine() const { return errorLine_; }
  // Where reading stopped: the offset and line of the first line not read.
  size_t offset() const { return pos_; }
  int line() const { return line_; }

 private:
  void SkipLine();

  std::string_view text_;
  size_t pos_;
  int line_;
  Options options_;
  int rowLine_ = 0;
  std::string error_;
  int errorLine_ = 0;
};

}  // namespace cv
