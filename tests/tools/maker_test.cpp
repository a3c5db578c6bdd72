// The definition reader: what a definition text turns into, and how every kind of
// mistake is refused with the file, the line and what is wrong.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "definition/definition.h"
#include "definition/definition_lexer.h"

namespace cv {
namespace {

// Feeds whole definition texts to ParseDefinition from memory and compares the resulting
// Definition, or the problem messages, with literal values. Parse is the common path: it serves
// named files from a map and returns success, definition and messages together in a Parsed, so no
// test touches the disk. The texts of most reader tests begin with kFields, whose length fixes the
// line numbers that the expected messages quote. The last two tests skip the parser and work
// directly on its lower layer, the splitting of statements and CSV rows into words and cells, and
// the writing of a word so that it reads back.
struct Parsed {
  bool ok = false;
  Definition def;
  std::vector<std::string> messages;
};

// Runs the reader on one text under the file name shop.def, which is why expected messages start
// with that name. The files map stands in for the directory that [records file=...] reads from;
// with the default empty map, a request for a file fails. The definition is handed back even when
// ok is false, so a test has to check ok before it relies on def.
Parsed Parse(const std::string& text, std::map<std::string, std::string> files = {}) {
  Parsed p;
  DefinitionProblems problems;
  auto reader = [&files](const std::string& name, std::string& out, std::string& error) {
    auto it = files.find(name);
    if (it == files.end()) {
      // This text ends up in the reader's own message: the missing CSV case expects "cannot read
      // "gone.csv": no such file". Changing it here breaks that expectation.
      error = "no such file";
      return false;
    }
    out = it->second;
    return true;
  };
  p.ok = ParseDefinition(text, "shop.def", reader, p.def, problems);
  p.messages = problems.Messages();
  return p;
}

const char kFields[] =
    "[fields]\n"
    "Name text\n"
    "Balance number\n"
    "Since date\n"
    "\"Last call\" time\n"
    "Notes text\n";

// One text with a bit of everything, checked piece by piece. Code follows kFields directly and so
// becomes the sixth field. Layout 2 is written before the unnumbered layout, and def.layouts keeps
// that written order, so index 0 is layout 2.
TEST(DefinitionReader, ReadsFieldsLayoutsAndRecords) {
  const Parsed p = Parse(std::string("# a shop\n[database]\ncurrent-layout 2\n") + kFields +
                         "Code text id=9\n"
                         "[layout 2]\n"
                         "text 1,2 \"Name:\" attr=14\n"
                         "field 1,8 Name width=20\n"
                         "field 2,8 balance width=12 justify=right currency=2 commas digits=2\n"
                         "field 3,8 Since width=16 style=3\n"
                         "field 4,8 Notes width=40 height=3 size=height-variable\n"
                         "partition 1..6 body variable\n"
                         "[layout]\n"
                         "field 1,1 \"Last call\" width=8 format=0x12 flags=25\n"
                         "[records]\n"
                         "Name,Balance,Notes\n"
                         "\"Smith, Anna\",\"$1,250.00\",\"one\ntwo\"\n"
                         "# a comment row\n"
                         "\n"
                         "Brown,,\n");
  // The condition guards messages[0], since a failed parse with no message would otherwise index
  // an empty vector while reporting the failure.
  ASSERT_TRUE(p.ok) << (p.messages.empty() ? "" : p.messages[0]);
  const Definition& d = p.def;
  // current-layout 2 stands above the [layout 2] section it names, so a reference to a layout
  // further down must be accepted.
  EXPECT_EQ(d.currentLayout, LayoutId{2});
  ASSERT_EQ(d.fields.size(), 6u);
  EXPECT_EQ(d.fields[3].name, "Last call");
  EXPECT_EQ(d.fields[3].type, FieldType::Time);
  // Without id= a field takes its place in the list as its ordinal, so Notes, the fifth, gets 5.
  // The explicit id=9 on Code leaves 6 to 8 unused.
  EXPECT_EQ(d.fields[4].ordinal, 5u);
  EXPECT_EQ(d.fields[5].ordinal, 9u);
  ASSERT_EQ(d.layouts.size(), 2u);
  EXPECT_EQ(d.layouts[0].id, 2);
  EXPECT_EQ(d.layouts[1].id, 1);  // the lowest free number
  const auto& items = d.layouts[0].items;
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0].item.text, "Name:");
  // The text item gives no width; it comes from the text itself, and "Name:" has 5 characters.
  EXPECT_EQ(items[0].item.width, 5);
  EXPECT_EQ(items[0].item.attribute, 14);
  // Name is written with a width only, so both its format and its attribute must be the defaults.
  EXPECT_EQ(items[1].item.format, kDefaultDisplayFormat);
  EXPECT_EQ(items[1].item.attribute, kFieldAttribute);
  EXPECT_EQ(items[2].fieldIndex, 1u);  // names match without regard to case
  // Right (00), currency (bit 5), commas (bit 4 clear), 2 digits; currency index 2.
  EXPECT_EQ(items[2].item.format, 0x22);
  EXPECT_EQ(items[2].item.flags, 0x20);
  EXPECT_EQ(items[3].item.format, 0xD3);  // Left (11), no commas (bit 4), style 3
  EXPECT_EQ(items[4].item.height, 3);
  // size=height-variable is stored in the low bits of flags, the same byte that takes the currency
  // index in item 2.
  EXPECT_EQ(items[4].item.flags, 5);
  EXPECT_EQ(d.layouts[1].items[0].item.format, 0x12);
  // flags=25 is read as hexadecimal although it has no 0x in front: the result is 0x25, not
  // decimal 25, which would be 0x19.
  EXPECT_EQ(d.layouts[1].items[0].item.flags, 0x25);
  ASSERT_EQ(d.layouts[0].partitions.size(), 1u);
  EXPECT_TRUE(d.layouts[0].partitions[0].partition.variableHeight);
  // The comment row and the blank line between the two people yield no record and use up no
  // ordinal, so Brown is record 2.
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[0].ordinal, 1u);
  ASSERT_EQ(d.records[0].values.size(), 3u);
  EXPECT_EQ(d.records[0].values[0].value, "Smith, Anna");
  // A number value is checked but kept as typed, with its currency sign, comma and decimals.
  EXPECT_EQ(d.records[0].values[1].value, "$1,250.00");
  EXPECT_EQ(d.records[0].values[2].value, "one\x11two");  // a line end is the paragraph mark
  EXPECT_EQ(d.records[1].ordinal, 2u);
  EXPECT_EQ(d.records[1].values.size(), 1u);  // empty cells hold no value
}

// Rows come from a CSV file with CRLF line ends, and an @record column sets the ordinals in place
// of counting. Gaps are allowed, here from 4 to 7, while the mistakes below show that the numbers
// must rise.
TEST(DefinitionReader, RecordsFromAFileAndExplicitIdentifiers) {
  const Parsed p =
      Parse(std::string(kFields) + "[records file=\"people.csv\"]\n",
            {{"people.csv", "@record,Name,Since\r\n4,Ann,3/04/90\r\n7,\"Bob\",\r\n"}});
  ASSERT_TRUE(p.ok) << (p.messages.empty() ? "" : p.messages[0]);
  ASSERT_EQ(p.def.records.size(), 2u);
  EXPECT_EQ(p.def.records[0].ordinal, 4u);
  EXPECT_EQ(p.def.records[1].ordinal, 7u);
  // The @record cell is not stored as a value, so values[0] is the Name cell, here with its quotes
  // removed.
  EXPECT_EQ(p.def.records[1].values[0].value, "Bob");
}

// Names, layout texts and record values are all converted to single code page 437 bytes: Ñ becomes
// A5, é 82, ü 81. The header row is matched after the same conversion, otherwise "Ñame" would not
// find its field.
TEST(DefinitionReader, CodePage437) {
  const Parsed p = Parse(
      "[fields]\n\"Ñame\" text\n[layout]\ntext 1,1 \"═╗ \\x11\"\n"
      "[records]\nÑame\nCafé\n\"Zürich\nnext line\"\n");
  ASSERT_TRUE(p.ok) << (p.messages.empty() ? "" : p.messages[0]);
  // The literal is split in two because a C++ hex escape takes every hex digit that follows;
  // "\xA5ame" would read the a as part of the number.
  EXPECT_EQ(p.def.fields[0].name,
            "\xA5"
            "ame");
  // Byte 11 comes from a \x11 escape written in the definition text itself, which puts a code page
  // byte directly into a quoted text.
  EXPECT_EQ(p.def.layouts[0].items[0].item.text, "\xCD\xBB \x11");
  EXPECT_EQ(p.def.records[0].values[0].value, "Caf\x82");
  // The text is converted first; the line end then becomes the paragraph mark.
  EXPECT_EQ(p.def.records[1].values[0].value, "Z\x81rich\x11next line");
}

// Each mistake: the definition (after kFields unless it starts with '!'), the CSV file
// people.csv if any, and what the first message must say.
struct Mistake {
  const char* name;
  std::string text;
  // When empty, no people.csv is offered to the reader at all.
  std::string csv;
  // Only the start of the message, so a case may leave out a long tail, as the 61-character limit
  // does after "aaaa.
  std::string message;
};

TEST(DefinitionReader, RefusesMistakesNamingFileLineAndProblem) {
  const std::vector<Mistake> cases = {
      {"unknown field in a layout", "[layout]\nfield 1,1 Nmae width=5\n", "",
       "shop.def:8: unknown field \"Nmae\""},
      {"unknown field in a header", "[records]\nName,Nmae\n", "",
       "shop.def:8: unknown field \"Nmae\" in the header"},
      {"unknown field in a CSV file", "[records file=\"people.csv\"]\n",
       "Name\nAnn\n\nBob,Smith\n", "people.csv:4: the row has 2 value(s); the header names 1"},
      {"bad type", "Code textt\n", "", "shop.def:7: unknown field type \"textt\""},
      {"letters in a number", "[records]\nName,Balance\nAnn,abc\n", "",
       "shop.def:9: the value \"abc\" of the number field \"Balance\" is not a number"},
      {"digits and letters in a number", "[records]\nBalance\n12abc\n", "",
       "shop.def:9: the value \"12abc\" of the number field \"Balance\" is not a number"},
      {"a date that is none", "[records]\nSince\n2/30/90\n", "",
       "shop.def:9: the value \"2/30/90\" of the date field \"Since\" is not a date"},
      {"a time that is none", "[records]\nLast call\n25:00\n", "",
       "shop.def:9: the value \"25:00\" of the time field \"Last call\" is not a time"},
      {"a 256-character value", "[records]\nName\n" + std::string(256, 'x') + "\n", "",
       "shop.def:9: the value \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\" of the text field "
       "\"Name\" is 256 characters long; a value holds at most 255"},
      {"a paragraph mark in a number", "[records]\nBalance\n\"1\n2\"\n", "",
       "shop.def:9: the value \"1◄2\" of the number field \"Balance\" is not a number"},
      {"an unterminated quote in a CSV file", "[records file=\"people.csv\"]\n",
       "Name\nAnn\n\"Bob\nCarl\n", "people.csv:3: the quoted value has no closing quote"},
      {"an unterminated quote inline", "[records]\nName\n\"Ann\n[layout]\n", "",
       "shop.def:9: the quoted value has no closing quote"},
      {"text after a closing quote", "[records]\nName\n\"Ann\"x\n", "",
       "shop.def:9: text after the closing quote"},
      {"an unterminated quote in a statement", "[layout]\ntext 1,1 \"Name\n", "",
       "shop.def:8: column 10: the quoted text has no closing quote"},
      {"a broken item line", "[layout]\nfield 1;1 Name width=5\n", "",
       "shop.def:8: expected the item's place as LINE,COLUMN, not \"1;1\""},
      {"a missing width", "[layout]\nfield 1,1 Name\n", "",
       "shop.def:8: a field item needs its width"},
      {"past column 240", "[layout]\nfield 1,230 Name width=20\n", "",
       "shop.def:8: the item runs past column 240"},
      {"outside the grid", "[layout]\ntext 0,5 \"x\"\n", "",
       "shop.def:8: the place 0,5 is outside the grid"},
      {"overlapping items", "[layout]\nfield 2,1 Notes width=10 height=3\ntext 4,5 \"x\"\n", "",
       "shop.def:9: the item overlaps the item at 2,1 (line 8)"},
      {"a tall number", "[layout]\nfield 1,1 Balance width=5 height=2\n", "",
       "shop.def:8: only text fields can be more than one line high"},
      {"an option for another type", "[layout]\nfield 1,1 Since width=9 commas\n", "",
       "shop.def:8: commas does not apply to a date field"},
      {"a style out of range", "[layout]\nfield 1,1 \"Last call\" width=9 style=6\n", "",
       "shop.def:8: style is 1..5 for a time field"},
      {"overlapping partitions", "[layout]\npartition 1..5 header\npartition 5 body\n", "",
       "shop.def:9: the partition overlaps the one on line 8"},
      {"a sort field on a body", "[layout]\npartition 1..5 body sort=Name\n", "",
       "shop.def:8: only a sub-summary partition has a sort field"},
      {"a second field of one name", "name number\n", "",
       "shop.def:7: a second field named \"name\""},
      {"a long field name", "ABCDEFGHIJKLMNOPQRST text\n", "",
       "shop.def:7: the field name is longer than 19 characters"},
      {"an unknown section", "[presets]\n", "", "shop.def:7: unknown section [presets]"},
      {"an unknown option", "Code text colour=1\n", "",
       "shop.def:7: unknown field option \"colour\""},
      {"records before fields", "![records]\nName\n", "",
       "shop.def:1: [records] comes after the [fields] section"},
      {"a statement outside a section", "!Name text\n", "",
       "shop.def:1: a statement before the first section header"},
      {"a missing CSV file", "[records file=\"gone.csv\"]\n", "",
       "shop.def:7: cannot read \"gone.csv\": no such file"},
      {"descending record identifiers", "[records]\n@record,Name\n5,a\n5,b\n", "",
       "shop.def:10: @record is a number larger than 5"},
      {"@record twice", "[records]\n@record,Name,@record\n1,a,2\n", "",
       "shop.def:8: @record is named twice"},
      {"a missing current layout", "[database]\ncurrent-layout 4\n", "",
       "shop.def:8: current-layout 4 names no layout of the definition"},
      {"a character outside code page 437", "[layout]\ntext 1,1 \"€\"\n", "",
       "shop.def:8: column 11: the character \"€\" does not exist in code page 437"},
      {"a header without rows", "[records]\n[layout]\n", "",
       "shop.def:8: the records have no header row"},
      {"a list item of another type", "Code number item=5 item=five\n", "",
       "shop.def:7: item=\"five\" is not a number"},
      {"a blank list item", "Code text item=\"  \"\n", "", "shop.def:7: item=\"  \" is empty"},
      {"a list item without a word", "Code text item=--\n", "",
       "shop.def:7: item=\"--\" holds no word"},
      {"a 61-character limit", "Code text smallest=" + std::string(61, 'a') + "\n", "",
       "shop.def:7: smallest=\"aaaa"},
      {"limits the wrong way round", "Code date smallest=3/1/90 largest=2/1/90\n", "",
       "shop.def:7: smallest=\"3/1/90\" is larger than largest=\"2/1/90\""},
      {"a rule on a calculation", "Code number formula=\"Balance\" unique\n", "",
       "shop.def:7: only text, number, date and time fields have validation rules"},
      {"a quoted flag", "Code text \"unique\"\n", "",
       "shop.def:7: unknown field option \"unique\""},
      {"an unknown sort field", "[sort]\nName\nNmae\n", "",
       "shop.def:9: unknown field \"Nmae\""},
      {"a sort field twice", "[sort]\nName\nname descending\n", "",
       "shop.def:9: the field \"Name\" stands in [sort] twice"},
      {"a summary sort field", "Total summary total=Balance\n[sort]\nTotal\n", "",
       "shop.def:9: the summary field \"Total\" cannot be a sort field"},
      {"a sort direction that is none", "[sort]\nName down\n", "",
       "shop.def:8: a sort direction is ascending or descending, not \"down\""},
      {"a sort line of three words", "[sort]\nName descending x\n", "",
       "shop.def:8: a sort line is: FIELD, or FIELD descending"},
      {"a sort order before the fields", "![sort]\nName\n", "",
       "shop.def:1: [sort] comes after the [fields] section"},
      {"a macro step before its macro", "[macros]\nkeys \"a\"\n", "",
       "shop.def:8: a step before the first macro line"},
      {"a nickname out of range", "[macros]\nmacro M nickname=F9\n", "",
       "shop.def:8: a nickname is Ctrl-A to Ctrl-Z"},
      {"a nickname twice", "[macros]\nmacro A nickname=F5\nmacro B nickname=f5\n", "",
       "shop.def:9: the nickname \"f5\" is taken"},
      {"a key without a name", "[macros]\nmacro M\nkeys \"a<Nope>\"\n", "",
       "shop.def:9: unknown key <Nope>"},
      {"too many keys", "[macros]\nmacro M\nkeys \"" + std::string(49, 'k') + "\"\n", "",
       "shop.def:9: at most 48 keys a step"},
      {"a repeat left open", "[macros]\nmacro M\nrepeat\nend\n", "",
       "shop.def:8: a repeat without its next"},
      {"a next without a repeat", "[macros]\nmacro M\nnext\n", "",
       "shop.def:9: a next without its repeat"},
      {"a call of a macro not written", "[macros]\nmacro M\ncall Other\n", "",
       "shop.def:9: a call of \"Other\", no macro of the definition"},
      {"a layout choice without its layout", "[macros]\nmacro M\nlayout 0\n", "",
       "shop.def:9: a layout step is: layout ID (1 to 255)"},
      {"steps numbered downwards", "[macros]\nmacro M\nbeep step=5\nbeep step=5\n", "",
       "shop.def:10: step=N numbers steps upwards"},
      {"a recorded layout the definition lacks", "[macros]\nmacro M\nlayout 3\n", "",
       "shop.def:9: layout 3 names no layout of the definition"},
      {"a find criterion of an unknown field", "[macros]\nmacro M\nfind Nmae=Ann\n", "",
       "shop.def:9: unknown field \"Nmae\""},
      {"a find criterion without its field", "[macros]\nmacro M\nfind Ann\n", "",
       "shop.def:9: a find step is: find FIELD=PATTERN ... [or ...]"},
      {"an empty find pattern", "[macros]\nmacro M\nfind Name=\n", "",
       "shop.def:9: a find pattern is 1 to 255 characters"},
      {"a field twice in a find page", "[macros]\nmacro M\nfind Name=a name=b\n", "",
       "shop.def:9: the field \"Name\" stands twice in one find page"},
      {"a summary field searched",
       "Total summary total=Balance\n[macros]\nmacro M\n"
       "find Total=5\n",
       "", "shop.def:10: the summary field \"Total\" cannot be searched"},
      {"a sort step's direction first", "[macros]\nmacro M\nsort descending Name\n", "",
       "shop.def:9: a sort step is: sort FIELD [descending] ..."},
      {"a sort step's field twice", "[macros]\nmacro M\nsort Name Since NAME\n", "",
       "shop.def:9: the field \"Name\" stands in a sort step twice"},
      {"an option on a sort step", "[macros]\nmacro M\nsort Name=x\n", "",
       "shop.def:9: unknown option \"Name\" of a step"},
  };
  for (const Mistake& m : cases) {
    SCOPED_TRACE(m.name);
    // The '!' is only a mark for this test and is cut off; such a text stands alone, and its lines
    // count from 1.
    const std::string text = m.text[0] == '!' ? m.text.substr(1) : kFields + m.text;
    std::map<std::string, std::string> files;
    if (!m.csv.empty()) files["people.csv"] = m.csv;
    const Parsed p = Parse(text, files);
    EXPECT_FALSE(p.ok);
    // Must stop the test here, because the next check indexes the first message.
    ASSERT_FALSE(p.messages.empty());
    // Further messages caused by the same mistake are not looked at. A message shorter than the
    // expected text compares unequal, as substr simply returns what there is.
    EXPECT_EQ(p.messages[0].substr(0, m.message.size()), m.message) << p.messages[0];
  }
}

// Messages stay readable lines: long names and headers are cut, and a section that was
// refused says so once, not once more for every line of its body.
TEST(DefinitionReader, MessagesAreCutAndNotFollowedByOthers) {
  std::string layouts;
  for (int i = 0; i < 255; ++i) layouts += "[layout]\ntext 1,1 \"x\"\n";
  // The 300-character names must be cut to 40 characters and "...". In the second and third cases
  // a line follows the refused header, and it must add no message of its own.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> messages;
  } cases[] = {
      {"a long field name",
       std::string(300, 'N') + " text\n",
       {"shop.def:7: the field name is longer than 19 characters: \"" + std::string(40, 'N') +
        "...\""}},
      {"a long section name",
       "[" + std::string(300, 's') + "]\nName text\n",
       {"shop.def:7: unknown section [" + std::string(40, 's') + "...]"}},
      {"too many layouts", layouts, {"shop.def:515: too many layouts (at most 254)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = Parse(kFields + c.text);
    // The whole list is compared, not just the start of the first message, so one extra message
    // fails the test.
    EXPECT_EQ(p.messages, c.messages);
  }
}

// All 60 rows are bad, and reading goes on past the first. The list holds the kMaxKept messages
// plus one closing line that counts the rest: 60 problems with 10 left over means 50 kept. A
// change of kMaxKept also changes the 10 expected here.
TEST(DefinitionReader, ReportsEveryBadRowAndCountsTheRest) {
  std::string text = std::string(kFields) + "[records]\nBalance\n";
  for (int i = 0; i < 60; ++i) text += "x\n";
  const Parsed p = Parse(text);
  EXPECT_FALSE(p.ok);
  ASSERT_EQ(p.messages.size(), DefinitionProblems::kMaxKept + 1);
  EXPECT_EQ(p.messages.back(), "... and 10 more problem(s)");
}

// Covers the rules for quotes in statements first, then those for CSV rows, which differ: a
// statement escapes with a backslash, a CSV cell doubles the quote.
TEST(DefinitionWords, StatementsAndCsvRows) {
  std::vector<DefWord> w;
  std::string error;
  ASSERT_TRUE(SplitStatement("field 1,2 \"Last call\" sort=\"a b\" x=\\ # c", w, error));
  // The # and what follows it are a comment and give no word, and the quoted blanks do not split a
  // word, which leaves five.
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[2].text, "Last call");
  EXPECT_TRUE(w[2].quoted);
  // An option is split at its =, and a quote may open right after it; the name and the unquoted
  // value are kept apart.
  EXPECT_EQ(w[3].name, "sort");
  EXPECT_EQ(w[3].text, "a b");
  // Outside quotes a backslash is an ordinary character and starts no escape.
  EXPECT_EQ(w[4].text, "\\");
  // Three refusals: text directly after a closing quote, a quote opening in the middle of a plain
  // word, and an escape that does not exist.
  EXPECT_FALSE(SplitStatement("text 1,1 \"a\"b", w, error));
  EXPECT_FALSE(SplitStatement("text 1,1 a\"b\"", w, error));
  EXPECT_FALSE(SplitStatement("text 1,1 \"\\q\"", w, error));

  CsvReader r("a,\"b,\"\"c\"\"\",\r\n\"x\r\ny\",z\n", 0, 1, {});
  std::vector<std::string> cells;
  ASSERT_TRUE(r.NextRow(cells));
  // A doubled quote inside a quoted cell stands for one quote, the comma there does not split the
  // cell, and the comma at the end of the row gives a third, empty cell.
  EXPECT_EQ(cells, (std::vector<std::string>{"a", "b,\"c\"", ""}));
  ASSERT_TRUE(r.NextRow(cells));
  EXPECT_EQ(r.rowLine(), 2);
  // The CRLF inside the quoted cell comes out as a single \n.
  EXPECT_EQ(cells, (std::vector<std::string>{"x\ny", "z"}));
  // False is returned both at the end of the text and on a mistake, so error() has to be checked
  // to tell the two apart.
  EXPECT_FALSE(r.NextRow(cells));
  EXPECT_TRUE(r.error().empty());
  EXPECT_EQ(r.line(), 4);
}

// DefinitionWord must write any word so that SplitStatement returns it unchanged. The samples are
// those that would go wrong if written bare: a blank would split the word, #x would be a comment,
// x=y would be an option; quotes, backslashes and bytes outside ASCII are covered too.
TEST(DefinitionWords, PrintedWordsReadBack) {
  for (std::string word :
       {std::string("Name"), std::string("Last call"), std::string("a\"b\\c"),
        std::string("#x"), std::string("x=y"), std::string("\x01\xA5\xFF")}) {
    std::vector<DefWord> w;
    std::string error;
    ASSERT_TRUE(SplitStatement(DefinitionWord(word), w, error)) << error;
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].text, word);
    // Matters most for x=y, which must come back as one plain word and not as option x with the
    // value y.
    EXPECT_FALSE(w[0].isOption());
  }
}

}  // namespace
}  // namespace cv
