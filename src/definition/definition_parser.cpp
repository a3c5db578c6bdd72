// Reading a definition text into a Definition: sections, statements, CSV records.
#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "database/field_definitions.h"
#include "database/formula_code.h"
#include "database/link_definitions.h"
#include "database/record_index.h"
#include "database/validation_rules.h"
#include "definition/csv_records.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "definition/definition_lexer.h"
#include "definition/formula_compiler.h"
#include "definition/lookup_file_reader.h"
#include "definition/macro_definitions.h"
#include "definition/sort_decls.h"
#include "platform/cp437.h"
#include "store/store_tree.h"
#include "values/number_text.h"
#include "values/value_format.h"

namespace cv {

// ---- problems ----

void DefinitionProblems::Add(const std::string& file, int line, const std::string& what) {
  // The count goes on after kMaxKept messages, so that Messages can say how many were left out.
  ++count_;
  if (messages_.size() < kMaxKept)
    messages_.push_back(file + ":" + std::to_string(line) + ": " + what);
}

std::vector<std::string> DefinitionProblems::Messages() const {
  std::vector<std::string> out = messages_;
  if (count_ > messages_.size())
    out.push_back("... and " + std::to_string(count_ - messages_.size()) + " more problem(s)");
  return out;
}

// ---- words of the format ----

std::string_view FieldTypeWord(FieldType type) {
  // A calculation type has the word of its result type, because the definition marks a calculation
  // by formula= and not by a word of its own. FieldStatement compares its input with these words,
  // so changing one changes the format that is read.
  switch (type) {
    case FieldType::Text:
      return "text";
    case FieldType::Number:
    case FieldType::CalcNumber:
      return "number";
    case FieldType::Date:
    case FieldType::CalcDate:
      return "date";
    case FieldType::Time:
    case FieldType::CalcTime:
      return "time";
    case FieldType::Summary:
      return "summary";
    default:
      return "";
  }
}

std::string_view SummaryKindWord(SummaryKind kind) {
  switch (kind) {
    case SummaryKind::Total:
      return "total";
    case SummaryKind::Average:
      return "average";
    case SummaryKind::Count:
      return "count";
  }
  // Reached only by a value outside the enumeration.
  return "";
}

// PartitionStatement finds a kind by comparing the input with these words, so reading and writing
// use the same spelling.
std::string_view PartitionKindWord(PartitionKind kind) {
  switch (kind) {
    case PartitionKind::Header:
      return "header";
    case PartitionKind::Body:
      return "body";
    case PartitionKind::SubSummary:
      return "sub-summary";
    case PartitionKind::GrandSummary:
      return "grand-summary";
    case PartitionKind::Footer:
      return "footer";
  }
  return "";
}

std::string_view SortDirectionWord(SortDirection direction) {
  return direction == SortDirection::Descending ? "descending" : "ascending";
}

// Only 0, 1 and 5 have a word; other bits give an empty one. FieldItem turns the same three words
// back into these numbers, so the two lists must be kept in step.
std::string_view SizeModeWord(uint8_t sizeBits) {
  switch (sizeBits) {
    case 0:
      return "fixed";
    case 1:
      return "width-variable";
    case 5:
      return "height-variable";
    default:
      return "";
  }
}

std::string_view JustificationWord(Justification j) {
  switch (j) {
    case Justification::Left:
      return "left";
    case Justification::Center:
      return "center";
    case Justification::Right:
      return "right";
    case Justification::Full:
      return "full";
  }
  return "";
}

std::string DefinitionWord(std::string_view cp437) {
  // A word stays bare only if SplitStatement would read it back as the same plain word. An empty
  // word needs quotes to exist at all, a leading # would start a comment, a leading [ could be
  // taken for a section header, and "=" would make it an option.
  bool bare = !cp437.empty() && cp437[0] != '#' && cp437[0] != '[';
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (b <= 32 || b >= 127 || c == '"' || c == '=' || c == '\\') bare = false;
  }
  return bare ? std::string(cp437) : QuotedWord(cp437);
}

// The reverse of ReadQuoted: what is written here reads back as the same bytes. Quotes and
// backslashes get a backslash, control bytes, 127 and 255 are written in hex, and the rest as
// UTF-8.
std::string QuotedWord(std::string_view cp437) {
  std::string out = "\"";
  for (char c : cp437) {
    const auto b = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (b < 32 || b == 127 || b == 255) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      // The high four bits give the first digit and the low four the second: byte 31 is 1 and 15,
      // written \x1F.
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      AppendUtf8(out, Cp437ToUnicode(b));
    }
  }
  out += '"';
  return out;
}

// ---- values ----

std::string ValueProblem(FieldType type, std::string_view value) {
  // The answer is the end of a sentence ("is not a number"), to which the caller adds the value in
  // front; an empty answer means the value fits. The length is checked before the type, so it
  // limits text too.
  if (value.size() > kMaxValueLength)
    return "is " + std::to_string(value.size()) + " characters long; a value holds at most " +
           std::to_string(kMaxValueLength);
  // Byte 17 is the paragraph mark that CellToCp437 makes of a line end. Text may hold it; a
  // number, date or time may not.
  const bool mark = value.find('\x11') != std::string_view::npos;
  switch (type) {
    case FieldType::Text:
      return {};
    case FieldType::Number: {
      // Letters are refused before ReadNumber is asked, so a value such as 12abc is no number here
      // whatever ReadNumber would make of it.
      const bool letter = std::any_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
      });
      if (letter || mark || !ReadNumber(value)) return "is not a number";
      return {};
    }
    case FieldType::Date:
      if (mark || !ReadDate(value))
        return "is not a date (write it like 12/25/88 or 12/25/1988)";
      return {};
    case FieldType::Time:
      if (mark || !ReadTime(value))
        return "is not a time (write it like 13:30, 1:30pm or 13:30:00)";
      return {};
    // Calculation and summary fields end here, as their values are computed and not entered.
    default:
      return "cannot be stored in a field of this type";
  }
}

namespace {

bool ParseUnsigned(std::string_view text, uint64_t& out) {
  // Twelve digits at most, leading zeros included, so the number cannot overflow 64 bits. The end
  // pointer must be the end of the text, which refuses "12x"; `out` may have been changed even
  // then.
  if (text.empty() || text.size() > 12) return false;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool ParseHexByte(std::string_view text, uint8_t& out) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Checked after the prefix is gone, so "0x" alone is refused. One digit is enough: "0xA" and
  // "0A" both give 10.
  if (text.empty() || text.size() > 2) return false;
  unsigned v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return false;
  out = static_cast<uint8_t>(v);
  return true;
}

// "LINE,COL"
bool ParseCell(std::string_view text, uint64_t& line, uint64_t& col) {
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return false;
  return ParseUnsigned(text.substr(0, comma), line) &&
         ParseUnsigned(text.substr(comma + 1), col);
}

// "FIRST..LAST" or "LINE"
bool ParseLineRange(std::string_view text, uint64_t& first, uint64_t& last) {
  // "5..9" gives 5 and 9, and "7" gives 7 for both ends. A range written backwards passes here and
  // is refused by PartitionStatement.
  const size_t dots = text.find("..");
  if (dots == std::string_view::npos) {
    if (!ParseUnsigned(text, first)) return false;
    last = first;
    return true;
  }
  return ParseUnsigned(text.substr(0, dots), first) &&
         ParseUnsigned(text.substr(dots + 2), last);
}

// Reads one definition in a single pass. Run gives each line to Header or to Statement, where
// section_ decides what the line means; Finish, called once after Run, settles what could refer to
// lines further down. The file name, the file reader, the definition and the problem list are held
// by reference and must outlive the parser. Nothing is reset, so a parser serves for one text.
class Parser {
 public:
  Parser(std::string_view text, const std::string& file, const DefinitionFileReader& readFile,
         Definition& out, DefinitionProblems& problems)
      : text_(text), file_(file), readFile_(readFile), def_(out), problems_(problems) {}

  void Run();
  // Checks that need the whole definition.
  void Finish();

 private:
  // Refused: a header that was refused; its body is skipped, since the header's problem
  // says all there is to say about it.
  enum class Section {
    None,
    Refused,
    Database,
    Fields,
    Links,
    Layout,
    Records,
    RecordsFile,
    Raw,
    Sort,
    Macros
  };

  // Tells the problem at line_, the line being read. Finish works after the last line and so
  // passes remembered lines to problems_ itself. Many callers write `return Problem(...)` to
  // report and leave in one step.
  void Problem(const std::string& what) { problems_.Add(file_, line_, what); }
  bool NextLine(std::string_view& line);
  void Header(std::string_view line);
  void Statement(std::string_view line);
  void DatabaseStatement(const std::vector<DefWord>& w);
  void FieldStatement(const std::vector<DefWord>& w);
  void LinkStatement(const std::vector<DefWord>& w);
  bool LinkPair(const DefWord& w, LinkDecl& link);
  bool LookupItem(const std::string& name, ItemDecl& stated);
  void LayoutStatement(const std::vector<DefWord>& w);
  void TextItem(const std::vector<DefWord>& w);
  void FieldItem(const std::vector<DefWord>& w);
  void PartitionStatement(const std::vector<DefWord>& w);
  void SortStatement(const std::vector<DefWord>& w);
  void AddItem(ItemDecl stated);
  bool RuleOption(const DefWord& w, FieldDecl& f);
  bool RulesFit(const FieldDecl& f, bool calculated);
  bool RuleText(const FieldDecl& f, const char* option, const std::string& text);
  void CompileFormulas();
  void ResolveSummaries();
  void Records(std::string_view csv, size_t start, int firstLine, const std::string& file,
               bool inlineBody);
  std::optional<size_t> FindField(std::string_view name) const;
  std::optional<LayoutId> LayoutNumber(const DefWord& w);

  // A view only: the caller keeps the text alive, and lineText_ points into it as well.
  std::string_view text_;
  const std::string& file_;
  const DefinitionFileReader& readFile_;
  Definition& def_;
  DefinitionProblems& problems_;
  // Each field's index by its name with a-z folded to A-Z, so that a definition of many
  // fields is read in time linear in their number.
  std::unordered_map<std::string, size_t> fieldByName_;

  size_t pos_ = 0;  // offset of the next line
  int line_ = 0;    // number of the line being read
  Section section_ = Section::None;
  bool sawDatabase_ = false;
  bool sawFields_ = false;
  bool sawLinks_ = false;
  bool sawSort_ = false;
  // Set up from def_, so it must stay declared below def_: members are initialized in the order of
  // their declaration.
  MacroReader macros_{def_.macros};
  // Points at the last element of def_.layouts, which another push_back may move. Header therefore
  // clears it at each section header and sets it again for a [layout].
  LayoutDecl* layout_ = nullptr;
  // Indexed by layout number. A number counts as used once its header is accepted, whatever
  // becomes of the statements below it.
  std::vector<bool> layoutUsed_ = std::vector<bool>(256, false);
  // The ordinal of the last record accepted. It is kept from one [records] section to the next, so
  // the numbering goes on across sections.
  uint64_t lastRecord_ = 0;
  // The lines of the two statements are kept because Finish checks the numbers only when all
  // layouts have been read.
  int currentLayoutLine_ = 0;
  int outputLayoutLine_ = 0;
  std::string_view lineText_;  // the statement line being read
  // Formulas and summaries are resolved at the end: they may name fields further down.
  struct PendingFormula {
    size_t field = 0;
    int line = 0;
    std::vector<size_t> columns;  // of each byte of the formula text on its line
  };
  struct PendingSummary {
    size_t field = 0;
    int line = 0;
    std::string fieldName;
  };
  std::vector<PendingFormula> formulas_;
  std::vector<PendingSummary> summaries_;
};

void Parser::Finish() {
  auto check = [&](const std::optional<LayoutId>& id, int line, const char* what) {
    // Layout 1 may be named without being defined; any other number needs a [layout] section.
    if (!id || *id == 1 || layoutUsed_[*id]) return;
    problems_.Add(
        file_, line,
        std::string(what) + " " + std::to_string(*id) + " names no layout of the definition");
  };
  check(def_.currentLayout, currentLayoutLine_, "current-layout");
  check(def_.outputLayout, outputLayoutLine_, "output-layout");
  CompileFormulas();
  ResolveSummaries();
  // The macro reader gives each problem with its own line, since line_ stands at the end of the
  // text by now.
  for (const auto& [line, problem] : macros_.Finish(def_)) problems_.Add(file_, line, problem);
  // Runs last and only without problems: CalculateRecords requires the compiled code of every
  // calculation, which a refused formula does not have.
  if (problems_.empty()) CalculateRecords(def_);
}

bool Parser::NextLine(std::string_view& line) {
  // A last line without a line end is still given, while a line end at the very end of the text
  // gives no empty line after it.
  if (pos_ >= text_.size()) return false;
  size_t end = text_.find('\n', pos_);
  if (end == std::string_view::npos) end = text_.size();
  line = text_.substr(pos_, end - pos_);
  // Removes the CR of a CR LF line end, so that it does not become part of the last word.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  pos_ = end < text_.size() ? end + 1 : end;
  ++line_;
  return true;
}

void Parser::Run() {
  std::string_view line;
  while (NextLine(line)) {
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) continue;
    // A bracket as the first character after blanks starts a section wherever it stands, even
    // within [raw].
    if (line[i] == '[') {
      Header(line.substr(i));
      continue;
    }
    if (line[i] == '#') continue;
    // The line goes on with its leading blanks, so that the columns in messages count from the
    // start of the line.
    Statement(line);
  }
}

void Parser::Header(std::string_view line) {
  layout_ = nullptr;
  // Set before any check, so that each early return below leaves the body to be skipped. Only a
  // header that passes its checks replaces it.
  section_ = Section::Refused;
  const size_t close = line.rfind(']');
  std::vector<DefWord> w;
  std::string error;
  if (close == std::string_view::npos) {
    Problem("a section header ends with \"]\"");
    return;
  }
  const std::string_view after = line.substr(close + 1);
  if (after.find_first_not_of(" \t") != std::string_view::npos &&
      after[after.find_first_not_of(" \t")] != '#') {
    Problem("text after the section header");
    return;
  }
  // The text between the brackets is cut like a statement line, which makes file="NAME.csv" an
  // option with a quoted value.
  if (!SplitStatement(line.substr(1, close - 1), w, error)) {
    Problem(error);
    return;
  }
  if (w.empty() || w[0].isOption() || w[0].quoted) {
    Problem("a section header names its section: [fields], [layout], [records] ...");
    return;
  }
  const std::string& name = w[0].text;
  auto noArguments = [&] {
    if (w.size() == 1) return true;
    Problem("[" + name + "] takes no arguments");
    return false;
  };
  if (name == "database") {
    // A second section is a problem, but its body is still read, so that mistakes in it are told
    // in the same run.
    if (sawDatabase_) Problem("a second [database] section");
    sawDatabase_ = true;
    if (noArguments()) section_ = Section::Database;
  } else if (name == "fields") {
    if (sawFields_) Problem("a second [fields] section");
    sawFields_ = true;
    if (noArguments()) section_ = Section::Fields;
  } else if (name == "links") {
    if (!sawFields_) Problem("[links] comes after the [fields] section");
    if (sawLinks_) Problem("a second [links] section");
    sawLinks_ = true;
    // Without fields the section stays refused: each pair of a link needs a trigger field to look
    // up.
    if (noArguments() && sawFields_) section_ = Section::Links;
  } else if (name == "layout") {
    if (w.size() > 2) {
      Problem("[layout] takes at most the layout's number");
      return;
    }
    std::optional<LayoutId> id;
    if (w.size() == 2) {
      id = LayoutNumber(w[1]);
      if (!id) return;
      if (layoutUsed_[*id]) {
        Problem("layout " + std::to_string(*id) + " is defined twice");
        return;
      }
    } else {
      // A layout without a number gets the lowest free one: with 1 and 3 taken it becomes 2.
      // Numbers given further down are not known yet, so a later [layout 2] would then be told as
      // defined twice.
      for (int n = 1; n < 255 && !id; ++n)
        if (!layoutUsed_[n]) id = static_cast<LayoutId>(n);
      if (!id) {
        Problem("too many layouts (at most 254)");
        return;
      }
    }
    layoutUsed_[*id] = true;
    def_.layouts.push_back(LayoutDecl{*id, line_, {}, {}});
    // Taken after the push_back, which may have moved the elements.
    layout_ = &def_.layouts.back();
    section_ = Section::Layout;
  } else if (name == "records") {
    // The names in the CSV header row are looked up among the fields, so these must have been
    // read.
    if (!sawFields_) {
      Problem("[records] comes after the [fields] section");
      return;
    }
    if (w.size() == 1) {
      // The records start on the line after the header. Records moves pos_ and line_ past them, so
      // Run goes on with the next section header.
      Records(text_, pos_, line_ + 1, file_, true);
      section_ = Section::Records;
      return;
    }
    if (w.size() != 2 || w[1].name != "file" || w[1].text.empty()) {
      Problem("[records] takes at most file=\"NAME.csv\"");
      return;
    }
    const std::string csvName = Cp437ToUtf8(w[1].text);
    std::string csv, readError;
    // An empty readFile_ counts as a file that cannot be read; calling it would throw.
    if (!readFile_ || !readFile_(csvName, csv, readError)) {
      Problem("cannot read " + Quoted(w[1].text) + ": " + readError);
      return;
    }
    const int headerLine = line_;
    Records(csv, 0, 1, csvName, false);
    line_ = headerLine;
    section_ = Section::RecordsFile;
  } else if (name == "sort") {
    if (!sawFields_) {
      Problem("[sort] comes after the [fields] section");
      return;
    }
    if (sawSort_) Problem("a second [sort] section");
    sawSort_ = true;
    if (noArguments()) section_ = Section::Sort;
  } else if (name == "macros") {
    // This section may come more than once; the same macros_ reads on.
    if (noArguments()) section_ = Section::Macros;
  } else if (name == "raw") {
    if (noArguments()) {
      section_ = Section::Raw;
      // Each [raw] section gets its own entry, starting at the line after the header. Statement
      // needs that number to keep the lines in place.
      def_.raw.push_back(RawDecl{{}, file_, line_ + 1});
    }
  } else {
    Problem("unknown section [" + Shown(name) + "]");
  }
}

std::optional<LayoutId> Parser::LayoutNumber(const DefWord& w) {
  uint64_t n = 0;
  // The range is checked before the cast, and it also keeps every accepted number within
  // layoutUsed_.
  if (w.isOption() || !ParseUnsigned(w.text, n) || n < 1 || n > 254) {
    Problem("a layout number is 1 to 254, not " + Quoted(w.text));
    return std::nullopt;
  }
  return static_cast<LayoutId>(n);
}

void Parser::Statement(std::string_view line) {
  // Raw lines are kept as written and must be taken before SplitStatement, whose rules for quotes
  // and options are not theirs.
  if (section_ == Section::Raw) {
    RawDecl& raw = def_.raw.back();
    // Keep line numbers: blank lines stand for the lines not given to the dump reader.
    const int have =
        raw.firstLine + static_cast<int>(std::count(raw.text.begin(), raw.text.end(), '\n'));
    raw.text.append(static_cast<size_t>(std::max(0, line_ - have)), '\n');
    raw.text.append(line);
    return;
  }
  std::vector<DefWord> w;
  std::string error;
  if (!SplitStatement(line, w, error)) {
    Problem(error);
    return;
  }
  // The statement methods read w[0] without asking, so a line without words must stop here.
  if (w.empty()) return;
  // FieldStatement needs the line as written to find the columns of a formula.
  lineText_ = line;
  switch (section_) {
    case Section::None:
      Problem("a statement before the first section header");
      return;
    case Section::Database:
      DatabaseStatement(w);
      return;
    case Section::Fields:
      FieldStatement(w);
      return;
    case Section::Links:
      LinkStatement(w);
      return;
    case Section::Layout:
      LayoutStatement(w);
      return;
    case Section::Sort:
      SortStatement(w);
      return;
    case Section::Macros:
      // The macro reader returns its problem as text; the file and the line are added here.
      if (std::string problem = macros_.Statement(w, line_); !problem.empty()) Problem(problem);
      return;
    case Section::RecordsFile:
      Problem("a [records file=...] section has no body: its records are in the file");
      return;
    case Section::Records:  // the CSV reader took the whole body
    case Section::Raw:
    case Section::Refused:
      return;
  }
}

void Parser::SortStatement(const std::vector<DefWord>& w) {
  if (w[0].isOption() || w.size() > 2)
    return Problem("a sort line is: FIELD, or FIELD descending");
  SortDecl decl;
  // A field of this database comes first; SortFieldNamed is asked for a lookup field only when no
  // own field has the name.
  if (const std::optional<size_t> field = FindField(TrimFieldName(w[0].text)))
    decl.fieldIndex = *field;
  else if (!SortFieldNamed(def_, w[0].text, decl))
    return Problem("unknown field " + Quoted(w[0].text));
  if (w.size() == 2) {
    if (w[1].isOption() || w[1].quoted ||
        (w[1].text != SortDirectionWord(SortDirection::Ascending) &&
         w[1].text != SortDirectionWord(SortDirection::Descending)))
      return Problem("a sort direction is ascending or descending, not " + Quoted(w[1].text));
    if (w[1].text == SortDirectionWord(SortDirection::Descending))
      decl.direction = SortDirection::Descending;
  }
  if (std::string problem = AddSortDecl(def_, decl, "[sort]", def_.sortOrder); !problem.empty())
    Problem(problem);
}

void Parser::DatabaseStatement(const std::vector<DefWord>& w) {
  const std::string& what = w[0].text;
  if (w[0].isOption() || w[0].quoted || (what != "current-layout" && what != "output-layout")) {
    Problem("unknown statement " + Quoted(w[0].isOption() ? w[0].name : what) +
            " in [database] (current-layout, output-layout)");
    return;
  }
  if (w.size() != 2) {
    Problem(what + " takes one layout number");
    return;
  }
  // Only the range is checked here. Whether the layout exists is asked in Finish, because layouts
  // may follow further down. A later line of the same kind replaces an earlier one.
  const std::optional<LayoutId> id = LayoutNumber(w[1]);
  if (!id) return;
  if (what == "current-layout") {
    def_.currentLayout = *id;
    currentLayoutLine_ = line_;
  } else {
    def_.outputLayout = *id;
    outputLayoutLine_ = line_;
  }
}

void Parser::FieldStatement(const std::vector<DefWord>& w) {
  if (w[0].isOption()) {
    Problem("a field line starts with the field's name");
    return;
  }
  // The field is put together here and added at the very end, so a refused line leaves neither a
  // field nor a pending formula behind.
  FieldDecl f;
  f.line = line_;
  f.name = TrimFieldName(w[0].text);
  const std::string_view nameProblem = FieldNameProblem(w[0].text);
  if (!nameProblem.empty()) {
    Problem(std::string(nameProblem) + ": " + Quoted(w[0].text));
    return;
  }
  // Names are compared trimmed and without regard to a-z against A-Z, so "Name" and "NAME" are the
  // same field.
  if (FindField(f.name)) {
    Problem("a second field named " + Quoted(f.name));
    return;
  }
  if (w.size() < 2 || w[1].isOption()) {
    Problem("the field " + Quoted(f.name) +
            " needs a type: text, number, date, time or summary");
    return;
  }
  bool known = false;
  // Only these five types can be written. The calculation types share their words and are chosen
  // below when the line has a formula.
  for (FieldType t : {FieldType::Text, FieldType::Number, FieldType::Date, FieldType::Time,
                      FieldType::Summary})
    if (w[1].text == FieldTypeWord(t)) {
      f.type = t;
      known = true;
    }
  if (!known) {
    Problem("unknown field type " + Quoted(w[1].text) + " (text, number, date, time, summary)");
    return;
  }
  // Ordinals rise from field to field, with gaps allowed: after 3 comes 4, or with id=10 comes 10
  // and then 11. This keeps def_.fields in identifier order, which id= must not break.
  const uint64_t previous = def_.fields.empty() ? 0 : def_.fields.back().ordinal;
  f.ordinal = previous + 1;
  std::optional<PendingFormula> formula;
  std::optional<PendingSummary> summary;
  for (size_t i = 2; i < w.size(); ++i) {
    const std::string& option = w[i].name;
    uint64_t n = 0;
    if (option == "id") {
      if (!ParseUnsigned(w[i].text, n) || n <= previous || n > 1000000) {
        Problem("id=" + Cp437ToUtf8(w[i].text) + ": a field's id is a number larger than " +
                std::to_string(previous) + " (the field above)");
        return;
      }
      f.ordinal = n;
    } else if (option == "formula") {
      if (!FormulaClassOf(f.type))
        return Problem("only number, date and time fields are calculated by a formula");
      if (w[i].text.empty()) return Problem("the formula is empty");
      if (w[i].text.size() > kMaxFormulaText)
        return Problem("a formula holds at most " + std::to_string(kMaxFormulaText) +
                       " characters");
      f.formula = w[i].text;
      // The size of the list is the index this field will get, as nothing is added before the end
      // of this method. The columns are worked out now because lineText_ moves on with the next
      // line.
      formula = PendingFormula{def_.fields.size(), line_, TextColumns(lineText_, w[i])};
    } else if (option == "round") {
      if (!ParseUnsigned(w[i].text, n) || n > kMaxRoundingDigits)
        return Problem("round is a number of decimals 0.." +
                       std::to_string(kMaxRoundingDigits));
      f.rounding = static_cast<int>(n);
    } else if (option == "total" || option == "average" || option == "count") {
      if (!IsSummary(f.type)) return Problem(option + "= belongs to a summary field");
      if (summary) return Problem("a summary field summarizes one field");
      f.summaryKind = option == "total"     ? SummaryKind::Total
                      : option == "average" ? SummaryKind::Average
                                            : SummaryKind::Count;
      // Keeps the name and not an index, since the summarized field may stand further down.
      summary = PendingSummary{def_.fields.size(), line_, TrimFieldName(w[i].text)};
    } else if (!RuleOption(w[i], f)) {
      return;
    }
  }
  // f.type is still the plain type at this point, so the formula has to be told separately: a
  // calculated number would otherwise pass as a data field.
  if (!RulesFit(f, formula.has_value())) return;
  if (f.rounding && (!formula || f.type != FieldType::Number))
    return Problem("round= belongs to a number field with a formula");
  if (IsSummary(f.type) && !summary)
    return Problem("the summary field " + Quoted(f.name) +
                   " needs total=FIELD, average=FIELD or count=FIELD");
  if (formula) {
    // The check at formula= lets only number, date and time through, so what is neither number nor
    // date here is a time.
    f.type = f.type == FieldType::Number ? FieldType::CalcNumber
             : f.type == FieldType::Date ? FieldType::CalcDate
                                         : FieldType::CalcTime;
    formulas_.push_back(std::move(*formula));
  }
  if (summary) summaries_.push_back(std::move(*summary));
  // Must come before the push_back: size() is the new field's index only until then, and the move
  // below empties f.name.
  fieldByName_.emplace(FoldedAsciiCase(f.name), def_.fields.size());
  def_.fields.push_back(std::move(f));
}

// A validation rule of the field line: `unique`, `must-enter`, `item=`, `smallest=`,
// `largest=`. False (with the problem told) for anything else.
bool Parser::RuleOption(const DefWord& w, FieldDecl& f) {
  // The two flags must be bare words; in quotes they are told as unknown options. Writing one
  // twice changes nothing.
  if (!w.isOption() && !w.quoted && (w.text == "unique" || w.text == "must-enter")) {
    f.ruleFlags |= w.text == "unique" ? rule::Unique : rule::MustEnter;
    return true;
  }
  if (w.name == "item" || w.name == "smallest" || w.name == "largest") {
    // The text is checked against the field's type but stored as written.
    if (!RuleText(f, w.name.c_str(), w.text)) return false;
    if (w.name == "item") f.listItems.push_back(w.text);
    if (w.name == "smallest") f.smallest = w.text;
    if (w.name == "largest") f.largest = w.text;
    return true;
  }
  Problem("unknown field option " + Quoted(w.isOption() ? w.name : w.text));
  return false;
}

// A list item or a range limit: a value of the field's type that a rule can compare.
bool Parser::RuleText(const FieldDecl& f, const char* option, const std::string& text) {
  // Holds the first reason found, in the order length, blank value, wrong type. On a field that is
  // no data field only the first two are checked here, and RulesFit refuses its rules afterwards.
  std::string why;
  if (text.size() > kMaxRuleText)
    why = "holds at most " + std::to_string(kMaxRuleText) + " characters";
  else if (IsBlankValue(text))
    why = "is empty";
  else if (IsDataType(f.type) && f.type != FieldType::Text)
    why = ValueProblem(f.type, text);
  // A rule compares values in the form ValueForm gives them, so a text whose form is empty would
  // leave nothing to compare.
  if (why.empty() && IsDataType(f.type) && ValueForm(f.type, text).empty())
    why = "holds no word";
  if (why.empty()) return true;
  Problem(std::string(option) + "=" + Quoted(text) + " " + why);
  return false;
}

bool Parser::RulesFit(const FieldDecl& f, bool calculated) {
  const bool rules =
      f.ruleFlags != 0 || !f.listItems.empty() || !f.smallest.empty() || !f.largest.empty();
  if (!rules) return true;
  if (calculated || !IsDataType(f.type)) {
    Problem("only text, number, date and time fields have validation rules");
    return false;
  }
  // The limits are compared in the form of the field's type and not as written. Equal limits are
  // accepted, and a range with one limit left out has nothing to check.
  if (!f.smallest.empty() && !f.largest.empty() &&
      ValueForm(f.type, f.smallest) > ValueForm(f.type, f.largest)) {
    Problem("smallest=" + Quoted(f.smallest) + " is larger than largest=" + Quoted(f.largest));
    return false;
  }
  return true;
}

void Parser::CompileFormulas() {
  // Goes through the formulas in field order, after all fields and links are read. On success the
  // code is in the field's `compiled`, and a failure does not keep the next formulas from being
  // checked.
  for (const PendingFormula& pending : formulas_) {
    size_t offset = 0;
    std::string reason;
    if (CompileFieldFormula(def_.fields, pending.field, offset, reason, def_.links)) continue;
    // A formula of three bytes has four columns, the last for the place after it; offset 3, or
    // anything larger, gives that one. TextColumns returns at least one column, so size() - 1
    // cannot wrap.
    const size_t column = pending.columns[std::min(offset, pending.columns.size() - 1)];
    problems_.Add(file_, pending.line, "column " + std::to_string(column) + ": " + reason);
  }
}

void Parser::ResolveSummaries() {
  // When the name cannot be used, `summarized` keeps its 0, which would mean the first field; the
  // problem told here makes ParseDefinition fail, so that index must not be relied on.
  for (const PendingSummary& pending : summaries_) {
    const std::optional<size_t> used = FindField(pending.fieldName);
    if (!used) {
      problems_.Add(file_, pending.line, "unknown field " + Quoted(pending.fieldName));
    } else if (IsSummary(def_.fields[*used].type)) {
      problems_.Add(
          file_, pending.line,
          "a summary cannot summarize the summary field " + Quoted(pending.fieldName));
    } else {
      def_.fields[pending.field].summarized = *used;
    }
  }
}

std::optional<size_t> Parser::FindField(std::string_view name) const {
  // Folds the name as FieldStatement did when it stored it. Blanks around the name are not removed
  // here, so callers pass a trimmed one.
  const auto it = fieldByName_.find(FoldedAsciiCase(name));
  if (it == fieldByName_.end()) return std::nullopt;
  return it->second;
}

// link FILE on=TRIGGER=MATCH ...: a link to the lookup file FILE (relative to the definition),
// which corvanta-make reads for the names of its fields; MATCH is a field name of it, or @N
// for its N-th field identifier.
void Parser::LinkStatement(const std::vector<DefWord>& w) {
  if (w[0].isOption() || w[0].quoted || w[0].text != "link" || w.size() < 3 || w[1].isOption())
    return Problem("a link is: link FILE on=TRIGGER=MATCH ...");
  LinkDecl link;
  link.line = line_;
  link.file = w[1].text;
  std::string bytes, why;
  // A file that cannot be read is no problem yet: a link whose match fields are all given as @N
  // does without it. `why` keeps the reason for the first pair that needs a name.
  const bool read = readFile_ && readFile_(Cp437ToUtf8(link.file), bytes, why) &&
                    ReadLookupFile(bytes, link, why);
  // Counts the links with the same name so far, this one included: the first keeps the plain name,
  // the second gets " #2" and the third " #3".
  int same = 1;
  for (const LinkDecl& other : def_.links)
    if (LinkNameOfFile(other.file) == LinkNameOfFile(link.file)) ++same;
  link.name = LinkNameOfFile(link.file);
  if (same > 1) {
    const std::string suffix = " #" + std::to_string(same);
    // The name is shortened to make room for the suffix: for " #2" it keeps at most kMaxLinkName -
    // 3 characters.
    link.name = link.name.substr(0, kMaxLinkName - suffix.size()) + suffix;
  }
  for (size_t i = 2; i < w.size(); ++i) {
    if (w[i].name != "on")
      return Problem("unknown link option " + Quoted(w[i].isOption() ? w[i].name : w[i].text));
    // The match is what follows the "=" inside the value: "City=@3" gives "@3". Without one, find
    // gives npos, npos + 1 is 0 and the whole value is taken; LinkPair then tells what is missing
    // if the file was read or the value starts with @.
    const std::string match = w[i].text.substr(w[i].text.find('=') + 1);
    if (!read && (match.empty() || match[0] != '@'))
      return Problem("cannot read the lookup file " + Quoted(link.file) + ": " + why);
    if (!LinkPair(w[i], link)) return;
  }
  if (link.pairs.size() > kMaxLinkPairs)
    return Problem("a link has at most " + std::to_string(kMaxLinkPairs) + " field pairs");
  // Added only when every pair was accepted, so a refused link takes no identifier and does not
  // count for the numbering of names.
  def_.links.push_back(std::move(link));
}

// on=TRIGGER=MATCH
bool Parser::LinkPair(const DefWord& w, LinkDecl& link) {
  const size_t eq = w.text.find('=');
  if (eq == std::string::npos) {
    Problem("on= names a trigger field and a match field: on=TRIGGER=MATCH");
    return false;
  }
  const std::string trigger = TrimFieldName(w.text.substr(0, eq));
  const std::string match = TrimFieldName(w.text.substr(eq + 1));
  const std::optional<size_t> t = FindField(trigger);
  if (!t || IsSummary(def_.fields[*t].type)) {
    // `t` tells the two failures apart: it is set for a field that exists but is a summary, and
    // empty for an unknown name.
    Problem(t ? "a summary field cannot trigger a link" : "unknown field " + Quoted(trigger));
    return false;
  }
  LinkDecl::Pair pair{*t, {}};
  uint64_t n = 0;
  // @N names the match field by its ordinal, from 1 to 1000000 as for id=, and needs no lookup
  // file. A match that starts with @ but is no such number is still tried as a field name below.
  if (!match.empty() && match[0] == '@' && ParseUnsigned(match.substr(1), n) && n >= 1 &&
      n <= 1000000) {
    pair.match = OneComponentKey(IdentifierOfOrdinal(n));
  } else if (const LookupFieldDecl* f = FindLookupField(link, match)) {
    pair.match = f->key;
  } else {
    Problem("the lookup file " + Quoted(link.file) + " has no field " + Quoted(match));
    return false;
  }
  // Both keys are measured in their stored form, after the ordinals have been turned into
  // identifiers.
  if (OneComponentKey(IdentifierOfOrdinal(def_.fields[*t].ordinal)).size() > kMaxTriggerKey ||
      pair.match.size() > kMaxMatchKey) {
    Problem("the field identifiers of a link are at most 4 bytes");
    return false;
  }
  link.pairs.push_back(std::move(pair));
  return true;
}

// LINK.FIELD: a field of the lookup file of a link of [links]. False when the name is none.
bool Parser::LookupItem(const std::string& name, ItemDecl& stated) {
  const std::optional<LookupReference> ref = ResolveLookupName(def_.links, name);
  if (!ref) return false;
  // `link` marks the item as a lookup item; fieldIndex stays 0 and means nothing then. A name that
  // is not found leaves `stated` as it was.
  stated.link = ref->link;
  stated.item.type = ref->field->type;
  stated.item.field = ref->field->key;
  stated.item.linkPath = ref->linkPath;
  return true;
}

void Parser::LayoutStatement(const std::vector<DefWord>& w) {
  // Runs only in Section::Layout, which Header sets together with layout_, so the methods called
  // from here use layout_ without a null check.
  const std::string& what = w[0].text;
  if (!w[0].isOption() && what == "text") return TextItem(w);
  if (!w[0].isOption() && what == "field") return FieldItem(w);
  if (!w[0].isOption() && what == "partition") return PartitionStatement(w);
  Problem("unknown statement " + Quoted(w[0].isOption() ? w[0].name : what) +
          " in a layout (text, field, partition)");
}

// Reads LINE,COL into the item; false (with a problem) when it is not a cell of the grid.
bool ReadPosition(const DefWord& w, LayoutItem& item, std::string& problem) {
  uint64_t line = 0, col = 0;
  if (w.isOption() || !ParseCell(w.text, line, col)) {
    problem = "expected the item's place as LINE,COLUMN, not \"" + Cp437ToUtf8(w.text) + "\"";
    return false;
  }
  // Checked on the 64-bit numbers, before the casts below would cut off what does not fit.
  if (line < 1 || line > kMaxLayoutLine || col < 1 || col > kMaxLayoutColumn) {
    problem = "the place " + std::to_string(line) + "," + std::to_string(col) +
              " is outside the grid (lines 1..65000, columns 1..240)";
    return false;
  }
  item.line = static_cast<uint16_t>(line);
  item.column = static_cast<uint8_t>(col);
  return true;
}

void Parser::TextItem(const std::vector<DefWord>& w) {
  ItemDecl stated;
  stated.line = line_;
  LayoutItem& item = stated.item;
  std::string problem;
  if (w.size() < 3 || w[2].isOption()) {
    Problem("a text item is: text LINE,COLUMN \"TEXT\"");
    return;
  }
  if (!ReadPosition(w[1], item, problem)) return Problem(problem);
  item.text = w[2].text;
  item.type = FieldType::None;
  item.attribute = kTextAttribute;
  if (item.text.empty() || item.text.size() > kMaxItemText) {
    Problem("a text item holds 1 to 240 characters");
    return;
  }
  // The last column counts: ten characters from column 231 end at 231 + 10 - 1 = 240 and fit, from
  // 232 they do not.
  if (item.column + item.text.size() - 1 > kMaxLayoutColumn) {
    Problem("the text runs past column 240");
    return;
  }
  // One byte is one column in code page 437, and the length was limited above, so it fits the
  // cast.
  item.width = static_cast<uint8_t>(item.text.size());
  for (size_t i = 3; i < w.size(); ++i) {
    uint64_t n = 0;
    if (w[i].name == "attr" && ParseUnsigned(w[i].text, n) && n <= 255) {
      item.attribute = static_cast<uint8_t>(n);
    } else if (w[i].name == "attr") {
      return Problem("attr is a number 0..255");
    } else {
      return Problem("unknown option " + Quoted(w[i].isOption() ? w[i].name : w[i].text) +
                     " of a text item (attr)");
    }
  }
  AddItem(std::move(stated));
}

void Parser::FieldItem(const std::vector<DefWord>& w) {
  ItemDecl stated;
  stated.line = line_;
  LayoutItem& item = stated.item;
  std::string problem;
  if (w.size() < 3 || w[2].isOption()) {
    Problem("a field item is: field LINE,COLUMN NAME width=W");
    return;
  }
  if (!ReadPosition(w[1], item, problem)) return Problem(problem);
  const std::optional<size_t> field = FindField(TrimFieldName(w[2].text));
  // An own field wins over a lookup field of the same name. LookupItem fills in the type and key
  // itself; for an own field only the index and the type are set here.
  if (!field && !LookupItem(w[2].text, stated))
    return Problem("unknown field " + Quoted(w[2].text));
  if (field) {
    stated.fieldIndex = *field;
    item.type = def_.fields[*field].type;
  }
  item.attribute = kFieldAttribute;
  // Which display options are allowed depends on the type, so this must follow the lookup of the
  // field.
  const ApplicableOptions applies = OptionsFor(item.type);
  const std::string typeName(FieldTypeWord(item.type));
  DisplayOptions options;
  // Tells whether a display option was written at all; if not, the item gets the default format
  // instead of a packed one.
  bool anyOption = false;
  uint64_t width = 0, height = 1;
  uint8_t currencyIndex = 0, sizeBits = 0;
  std::optional<uint8_t> format, flags;
  for (size_t i = 3; i < w.size(); ++i) {
    const DefWord& o = w[i];
    // A bare word counts as an option without a value, so "commas" works as written, while a bare
    // "width" fails the check of its number.
    const std::string& name = o.isOption() ? o.name : o.text;
    const std::string value = o.isOption() ? o.text : std::string();
    uint64_t n = 0;
    // True means the problem has been told and the caller must return.
    auto notFor = [&](bool ok) {
      if (ok) return false;
      Problem(name + " does not apply to a " + typeName + " field");
      return true;
    };
    if (name == "width") {
      if (!ParseUnsigned(value, width) || width < 1 || width > kMaxLayoutColumn)
        return Problem("width is a number 1..240");
    } else if (name == "height") {
      if (!ParseUnsigned(value, height) || height < 1 || height > kMaxLayoutLine)
        return Problem("height is a number 1..65000");
    } else if (name == "attr") {
      if (!ParseUnsigned(value, n) || n > 255) return Problem("attr is a number 0..255");
      item.attribute = static_cast<uint8_t>(n);
    } else if (name == "justify") {
      anyOption = true;
      if (value == "left")
        options.justification = Justification::Left;
      else if (value == "center")
        options.justification = Justification::Center;
      else if (value == "right")
        options.justification = Justification::Right;
      else if (value == "full")
        options.justification = Justification::Full;
      else
        return Problem("justify is left, center, right or full");
    } else if (name == "currency") {
      if (notFor(applies.currency)) return;
      anyOption = true;
      options.currencyShown = true;
      // "currency" alone means symbol 1, and "currency=3" means symbol 3.
      n = 1;
      if (o.isOption() && (!ParseUnsigned(value, n) || n < 1 || n > 15))
        return Problem("currency is a symbol number 1..15");
      currencyIndex = static_cast<uint8_t>(n);
    } else if (name == "commas") {
      if (notFor(applies.commas)) return;
      if (o.isOption()) return Problem("commas takes no value");
      anyOption = true;
      options.commas = true;
    } else if (name == "digits") {
      if (notFor(applies.digits)) return;
      anyOption = true;
      if (value == "none")
        options.digits = kNoRounding;
      else if (ParseUnsigned(value, n) && n <= 7)
        options.digits = static_cast<uint8_t>(n);
      else
        return Problem("digits is 0..7 or none");
    } else if (name == "style") {
      if (notFor(applies.dateStyle || applies.timeStyle)) return;
      anyOption = true;
      const uint64_t most = applies.dateStyle ? kDateStyleCount : kTimeStyleCount;
      if (!ParseUnsigned(value, n) || n < 1 || n > most)
        return Problem("style is 1.." + std::to_string(most) + " for a " + typeName + " field");
      // Both are set, as the same option serves date and time fields and the item has just one
      // type.
      options.dateStyle = options.timeStyle = static_cast<uint8_t>(n);
    } else if (name == "size") {
      if (value == "fixed")
        sizeBits = 0;
      else if (value == "width-variable")
        sizeBits = 1;
      else if (value == "height-variable")
        sizeBits = 5;
      else
        return Problem("size is fixed, width-variable or height-variable");
    } else if (name == "format" || name == "flags") {
      // format= and flags= give the stored byte itself. They are kept apart until after the loop,
      // so their place on the line does not matter.
      uint8_t b = 0;
      if (!ParseHexByte(value, b)) return Problem(name + " is one byte in hex (00..FF)");
      (name == "format" ? format : flags) = b;
    } else {
      return Problem("unknown option " + Quoted(name) + " of a field item");
    }
  }
  // width=0 was refused in the loop, so 0 here means that no width was written.
  if (width == 0) return Problem("a field item needs its width (width=W)");
  // Column 200 with width 41 ends at 200 + 41 - 1 = 240 and is accepted.
  if (item.column + width - 1 > kMaxLayoutColumn)
    return Problem("the item runs past column 240");
  // Checked after the loop because the height may be written anywhere on the line.
  if (height > 1 && !IsTextResult(item.type))
    return Problem("only text fields can be more than one line high");
  if (item.line + height - 1 > kMaxLayoutLine) return Problem("the item runs past line 65000");
  item.width = static_cast<uint8_t>(width);
  item.height = static_cast<uint16_t>(height);
  item.format = anyOption ? PackDisplayFormat(options, item.type) : kDefaultDisplayFormat;
  item.flags = PackItemFlags(currencyIndex, sizeBits);
  // The stated bytes replace whatever the named options made, so they must be set after the
  // packing.
  if (format) item.format = *format;
  if (flags) item.flags = *flags;
  AddItem(std::move(stated));
}

void Parser::AddItem(ItemDecl stated) {
  const LayoutItem& a = stated.item;
  for (const ItemDecl& other : layout_->items) {
    const LayoutItem& b = other.item;
    const bool rows = a.line < b.line + b.height && b.line < a.line + a.height;
    const bool cols = a.column < b.column + b.width && b.column < a.column + a.width;
    if (rows && cols) {
      Problem("the item overlaps the item at " + std::to_string(b.line) + "," +
              std::to_string(b.column) + " (line " + std::to_string(other.line) + ")");
      return;
    }
  }
  // Only accepted items are added, so a refused one causes no further overlap messages.
  layout_->items.push_back(std::move(stated));
}

void Parser::PartitionStatement(const std::vector<DefWord>& w) {
  PartitionDecl stated;
  stated.line = line_;
  LayoutPartition& p = stated.partition;
  uint64_t first = 0, last = 0;
  if (w.size() < 3 || w[1].isOption() || !ParseLineRange(w[1].text, first, last))
    return Problem("a partition is: partition FIRST..LAST KIND");
  // A partition of one line is allowed. The order is checked here because ParseLineRange takes any
  // two numbers.
  if (first < 1 || last < first || last > kMaxLayoutLine)
    return Problem("a partition's lines run from FIRST to LAST within 1..65000");
  p.firstLine = static_cast<uint16_t>(first);
  p.lastLine = static_cast<uint16_t>(last);
  bool known = false;
  // The kind has to be known before the options are read, since sort= is allowed for a sub-summary
  // only.
  for (PartitionKind k : {PartitionKind::Header, PartitionKind::Body, PartitionKind::SubSummary,
                          PartitionKind::GrandSummary, PartitionKind::Footer})
    if (!w[2].isOption() && w[2].text == PartitionKindWord(k)) {
      p.kind = k;
      known = true;
    }
  if (!known)
    return Problem("unknown partition kind " + Quoted(w[2].text) +
                   " (header, body, sub-summary, grand-summary, footer)");
  for (size_t i = 3; i < w.size(); ++i) {
    if (!w[i].isOption() && w[i].text == "variable") {
      p.variableHeight = true;
    } else if (w[i].name == "sort") {
      if (p.kind != PartitionKind::SubSummary)
        return Problem("only a sub-summary partition has a sort field");
      // Only a field of this database can be named here; links are not searched. A sub-summary
      // without sort= is accepted and leaves sortFieldIndex empty.
      const std::optional<size_t> field = FindField(TrimFieldName(w[i].text));
      if (!field) return Problem("unknown field " + Quoted(w[i].text));
      stated.sortFieldIndex = *field;
    } else {
      return Problem("unknown option " + Quoted(w[i].isOption() ? w[i].name : w[i].text) +
                     " of a partition (variable, sort=FIELD)");
    }
  }
  for (const PartitionDecl& other : layout_->partitions)
    if (PartitionsOverlap(p, other.partition))
      return Problem("the partition overlaps the one on line " + std::to_string(other.line));
  layout_->partitions.push_back(std::move(stated));
}

// The records of one CSV text. For an inline body the definition's reading goes on
// where the CSV ended.
void Parser::Records(std::string_view csv, size_t start, int firstLine, const std::string& file,
                     bool inlineBody) {
  CsvReader::Options o;
  // In a separate file # and [ have no special meaning, so a record there may begin with either.
  o.skipComments = inlineBody;
  o.stopAtSection = inlineBody;
  CsvReader reader(csv, start, firstLine, o);
  auto problem = [&](int line, const std::string& what) { problems_.Add(file, line, what); };
  std::vector<std::string> cells;
  CsvColumns columns;
  bool header = true, usable = true;
  std::vector<bool> named(def_.fields.size(), false);
  std::string error;
  // Made before the header row has filled `columns`; Decode is called only for the rows after it.
  const CsvRowDecoder decoder(def_.fields, columns);
  RecordDecl rec;
  while (reader.NextRow(cells)) {
    const int line = reader.rowLine();
    if (header) {
      header = false;
      // Goes on after a bad name, so that all mistakes of the header row are told at once.
      // `usable` then keeps the rows from being decoded.
      for (size_t c = 0; c < cells.size(); ++c) {
        std::string name;
        if (!ToCp437(cells[c], name, error)) {
          problem(line, "column " + std::to_string(c + 1) + ": " + error);
          usable = false;
          continue;
        }
        name = TrimFieldName(name);
        if (name == "@record") {
          if (columns.idColumn) {
            problem(line, "@record is named twice");
            usable = false;
          }
          columns.idColumn = c;
          // The record number belongs to no field, but its place needs an entry so that positions
          // match: with the header "@record,Name" entry 0 is empty and entry 1 is the index of
          // Name.
          columns.fields.emplace_back();
          continue;
        }
        const std::optional<size_t> f = FindField(name);
        if (!f) {
          problem(line, "unknown field " + Quoted(name) + " in the header");
          usable = false;
        } else if (IsComputed(def_.fields[*f].type)) {
          problem(line, "the field " + Quoted(name) +
                            " is computed from its definition; its values are not written");
          usable = false;
        } else if (named[*f]) {
          problem(line, "the field " + Quoted(name) + " is named twice in the header");
          usable = false;
        } else {
          named[*f] = true;
        }
        columns.fields.emplace_back(f ? std::optional<uint32_t>(static_cast<uint32_t>(*f))
                                      : std::nullopt);
      }
      // The rows of a large file are read in chunks on threads when they are all good.
      if (usable && !inlineBody &&
          ReadCsvRecordsInChunks(csv, reader.offset(), decoder, lastRecord_, def_.records))
        return;
      // Also reached when the reading in chunks returned false. The rows are then read one by one
      // below, where each problem is told with its line.
      continue;
    }
    // The rows are still read, though not used: an inline body must be passed over up to the next
    // section, or Run would take its rows for statements.
    if (!usable) continue;
    // A refused row leaves lastRecord_ as it was, and reading goes on with the next row.
    if (!decoder.Decode(cells, line, lastRecord_, rec, problem)) continue;
    lastRecord_ = rec.ordinal;
    def_.records.push_back(rec);
  }
  if (!reader.error().empty()) problem(reader.errorLine(), reader.error());
  // Still set when the reader gave no row at all, as with an empty body.
  if (header) problem(firstLine, "the records have no header row naming their fields");
  if (inlineBody) {
    // After a broken quote there is no telling where the records end, so the rest of the text is
    // given up.
    pos_ = reader.error().empty() ? reader.offset() : text_.size();
    line_ = reader.line() - 1;
  }
}

}  // namespace

// ---- fields ----

std::optional<size_t> FindFieldDecl(const std::vector<FieldDecl>& fields,
                                    std::string_view name) {
  // A search through the whole list, for callers that have the fields but not the parser's index
  // by name.
  for (size_t i = 0; i < fields.size(); ++i)
    if (SameIgnoringAsciiCase(fields[i].name, name)) return i;
  return std::nullopt;
}

bool CompileFieldFormula(std::vector<FieldDecl>& fields, size_t field, size_t& offset,
                         std::string& reason, const std::vector<LinkDecl>& links) {
  // Resolves one name of the formula, own fields first and then LINK.FIELD. False with `problem`
  // untouched means that no field has the name; otherwise `problem` says why it cannot be used.
  auto lookup = [&](std::string_view name, FormulaField& out, std::string& problem) {
    const std::optional<size_t> used = FindFieldDecl(fields, TrimFieldName(name));
    if (!used) {
      const std::optional<LookupReference> ref = ResolveLookupName(links, name);
      if (!ref) return false;
      out = FormulaField{ref->field->key, ref->field->type, ref->linkPath};
      return true;
    }
    const FieldDecl& decl = fields[*used];
    if (*used == field) {
      problem = "a formula cannot use its own field";
      return false;
    }
    // A calculation may use only calculations above it, which rules out circles. If fields 2 and 4
    // are calculations, 4 may use 2 but 2 may not use 4, while a data field may stand anywhere.
    if (IsCalculation(decl.type) && *used > field) {
      problem = "the calculation " + Quoted(decl.name) +
                " is defined below this one; a formula uses the calculations above it";
      return false;
    }
    // The empty link path marks a field of this database.
    out = FormulaField{OneComponentKey(IdentifierOfOrdinal(decl.ordinal)), decl.type, {}};
    return true;
  };
  FieldDecl& f = fields[field];
  FormulaProblem why;
  if (CompileFormula(f.formula, f.rounding, lookup, f.compiled, why)) return true;
  // `offset` and `reason` are set only on failure; the offset counts bytes of the formula text,
  // which CompileFormulas turns into a column.
  offset = why.offset;
  reason = why.reason;
  return false;
}

bool ParseDefinition(std::string_view text, const std::string& file,
                     const DefinitionFileReader& readFile, Definition& out,
                     DefinitionProblems& problems) {
  // Anything `out` held is dropped first. When the answer is false it holds what was read up to
  // then and must not be built from.
  out = Definition{};
  Parser parser(text, file, readFile, out, problems);
  parser.Run();
  parser.Finish();
  // Looks at the whole list, so problems that were in it before the call also make the answer
  // false.
  return problems.empty();
}

}  // namespace cv
