// The definition builder and printer: the tree they make is the one the program's own
// routines make, the indexes hold exactly the terms of the values, a printed definition
// builds the same tree again, and a failed build leaves nothing behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <tuple>

#include "database/identifiers.h"
#include "database/index_terms.h"
#include "database/layout_model.h"
#include "database/macro_catalogue.h"
#include "database/record_index.h"
#include "database/sort_fields.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "definition/definition_printer.h"
#include "definition/definition_tree.h"
#include "platform/faultfs.h"
#include "store/bulk_load.h"
#include "store/page_format.h"
#include "store/store_check.h"
#include "store/store_tree.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::Hex;
using test::StoreWorld;

// Opened in binary mode so that the parser sees the exact bytes and line ends. On failure only
// error is set and text keeps what it held.
bool ReadSourceFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path;
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return true;
}

// Parses text that is meant to be good. CheckRawSections runs only on a definition that parsed,
// and problems from either step fail the test, with the first message shown. The failure is not
// fatal, so def comes back even then. The reader joins dir and name as they are, so dir has to end
// with a slash. The name test.def is what later build errors quote.
Definition ParseOk(const std::string& text, const std::string& dir = "") {
  Definition def;
  DefinitionProblems problems;
  auto reader = [&dir](const std::string& name, std::string& out, std::string& error) {
    return ReadSourceFile(dir + name, out, error);
  };
  const bool ok = ParseDefinition(text, "test.def", reader, def, problems);
  if (ok) CheckRawSections(def, problems);
  EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.Messages()[0]);
  return def;
}

// The example's own directory is passed on, so files it names are looked for beside it and not in
// the working directory.
Definition Demo() {
  const std::string dir = std::string(CORVANTA_SOURCE_DIR) + "/examples/";
  std::string text, error;
  EXPECT_TRUE(ReadSourceFile(dir + "customers.def", text, error)) << error;
  return ParseOk(text, dir);
}

// The whole tree as dump text.
std::string DumpOf(const Definition& def) {
  std::ostringstream out;
  DumpWriter writer(out);
  std::string error;
  EXPECT_TRUE(EmitDatabaseTree(def, writer, error)) << error;
  return out.str();
}

// Writes a built image in the same text form as the overload above, so a definition and a file can
// be compared as trees, however their entries are spread over pages.
std::string DumpOf(const PageImage& image) {
  std::ostringstream out;
  DumpWriter writer(out);
  std::string error;
  EXPECT_TRUE(DumpStoreTree(image, writer, error)) << error;
  return out.str();
}

// Emits the tree into a bulk loader that fills an image in memory. Finish comes after the last
// entry and before the image is used.
PageImage ImageOf(const Definition& def) {
  PageImage image;
  ImagePageSink sink(image);
  BulkLoader loader(sink);
  std::string error;
  EXPECT_TRUE(EmitDatabaseTree(def, loader, error)) << error;
  EXPECT_TRUE(loader.Finish()) << loader.error();
  return image;
}

// A failed ASSERT here leaves only this helper; the calling test runs on.
void PutFile(MemoryFileSystem& fs, const std::string& path, const PageImage& image) {
  std::unique_ptr<FileHandle> f;
  ASSERT_EQ(fs.Open(path, OpenMode::Create, f), IoStatus::Ok);
  ASSERT_EQ(f->WriteAt(0, image.bytes.data(), image.bytes.size()), IoStatus::Ok);
}

// Uses EXPECT because ASSERT cannot stand in a function that returns a value. The test of f then
// keeps a failed open from being dereferenced, and an empty image is returned.
PageImage GetFile(MemoryFileSystem& fs, const std::string& path) {
  std::unique_ptr<FileHandle> f;
  PageImage image;
  std::string error;
  EXPECT_EQ(fs.Open(path, OpenMode::ReadOnly, f), IoStatus::Ok);
  if (f) {
    EXPECT_TRUE(LoadPageImage(*f, image, error)) << error;
  }
  return image;
}

// The file of `image` after `change` (on slot 1).
PageImage Changed(const PageImage& image, const std::function<void(Store&)>& change) {
  StoreWorld w;
  PutFile(w.fs, "/x.db", image);
  Store& s = *w.store;
  EXPECT_TRUE(s.OpenStoreFile(1, "/x.db"));
  change(s);
  s.CloseStoreFile(1);
  return GetFile(w.fs, "/x.db");
}

// Record numbers leave gaps (2 to 5, 5 to 130) and go past 127, where identifiers grow from one
// byte to two. The values cover quotes, a line break inside a value, missing values and mixed
// case. The text is exactly 19 lines long, and the raw tests below expect line numbers counted
// from that, so a line added or taken away here changes their messages.
const char kSmall[] =
    "[fields]\n"
    "Name text\n"
    "Balance number\n"
    "Since date\n"
    "\"Last call\" time\n"
    "Notes text id=7\n"
    "[layout]\n"
    "text 1,1 \"Name:\"\n"
    "field 1,8 Name width=20\n"
    "field 2,8 Notes width=30 height=3\n"
    "partition 1..4 body\n"
    "[records]\n"
    "@record,Name,Balance,Since,Last call,Notes\n"
    "1,Ann Smith,\"$1,250.00\",12/25/88,9:30am,\"Main St. and O'Neil's\nrock-'n'-roll--\"\n"
    "2,ann SMITH,-5,2/29/2000,13:45,Ann\n"
    "5,Bob,0.05,1/1/2000,,\n"
    "130,,12.50,,12:00pm,red blue\n"
    "131,Carl,,,12:00am,\n";

// The records added one by one through CreateRecord, PutFieldValue and
// AddRecordToIndexes on the built catalogue give the tree that the builder writes.
TEST(DefinitionBuilder, MakesTheTreeOfTheProgramsOwnRoutines) {
  const Definition def = ParseOk(kSmall);
  Definition catalogue = def;
  catalogue.records.clear();

  StoreWorld w;
  PutFile(w.fs, "/r.db", ImageOf(catalogue));
  Store& s = *w.store;
  ASSERT_TRUE(s.OpenStoreFile(1, "/r.db"));
  uint64_t at = 0;
  std::string counter;  // the record counter as a one-component key
  std::vector<std::string> fieldKeys;
  {
    std::string id;
    uint64_t n = 0;
    for (const FieldDecl& f : def.fields) {
      while (n < f.ordinal) IncrementId(id), ++n;
      fieldKeys.push_back(id);
    }
  }
  for (const RecordDecl& r : def.records) {
    while (at + 1 < r.ordinal) IncrementId(counter), ++at;
    if (!counter.empty()) RaiseIdCounter(s, 1, counter);
    const RecordKey rec = CreateRecord(s, 1);
    IncrementId(counter), ++at;
    ASSERT_EQ(rec, counter);
    for (const RecordValue& v : r.values) PutFieldValue(s, 1, rec, fieldKeys[v.field], v.value);
    AddRecordToIndexes(s, 1, rec);
  }
  s.StorePut(1, KeyByte(2) + KeyByte(4), std::string("\x00\x05\x00\x00\x00", 5));
  s.CloseStoreFile(1);
  const PageImage byRoutines = GetFile(w.fs, "/r.db");
  EXPECT_TRUE(CheckStoreImage(byRoutines).empty());
  EXPECT_EQ(DumpOf(def), DumpOf(byRoutines));
}

// Every (1)(field)(term)(record) of the demo is a term of that record's value in that
// field, and every term of every value is there.
TEST(DefinitionBuilder, DemoIndexHoldsExactlyTheTermsOfItsValues) {
  const Definition def = Demo();
  ASSERT_EQ(def.records.size(), 300u);
  KeyTree tree;
  std::string error;
  ASSERT_TRUE(EmitDatabaseTree(def, tree, error)) << error;

  using Posting = std::tuple<std::string, std::string, std::string>;  // field, term, record
  std::set<Posting> expected, found;
  std::map<std::string, FieldType> types;
  std::string id;
  uint64_t n = 0;
  std::vector<std::string> fieldIds;
  for (const FieldDecl& f : def.fields) {
    while (n < f.ordinal) IncrementId(id), ++n;
    fieldIds.push_back(id.substr(1));
  }
  const KeyTreeNode* records = tree.Find({std::string(1, '\x05')});
  ASSERT_NE(records, nullptr);
  size_t recordCount = 0;
  for (const auto& [rec, group] : records->children) {
    if (rec.empty()) continue;
    ++recordCount;
    for (const auto& [field, value] : group.children) {
      if (field.empty()) continue;
      size_t f = 0;
      while (f < fieldIds.size() && fieldIds[f] != field) ++f;
      ASSERT_LT(f, fieldIds.size());
      for (const std::string& term : ValueTerms(def.fields[f].type, value.value))
        expected.insert({field, term, rec});
    }
  }
  EXPECT_EQ(recordCount, 300u);
  const KeyTreeNode* indexes = tree.Find({std::string(1, '\x01')});
  ASSERT_NE(indexes, nullptr);
  for (const auto& [field, index] : indexes->children)
    for (const auto& [term, set] : index.children) {
      if (term.empty()) continue;
      ASSERT_TRUE(set.group);
      EXPECT_FALSE(set.children.empty());
      for (const auto& [rec, entry] : set.children) {
        EXPECT_FALSE(entry.group);
        EXPECT_TRUE(entry.value.empty());
        found.insert({field, term, rec});
      }
    }
  EXPECT_GT(expected.size(), 3000u);
  EXPECT_EQ(found, expected);
}

// What the printer writes, read and built again, gives the same tree.
// The definition corvanta-dump --definition prints of a file.
std::string Printed(const PageImage& image) {
  std::ostringstream text;
  std::vector<std::string> notes;
  std::string error;
  EXPECT_TRUE(PrintDefinition(image, text, notes, error)) << error;
  return text.str();
}

void ExpectRoundTrip(const PageImage& image, size_t allowedNotes = 0) {
  std::ostringstream text;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(PrintDefinition(image, text, notes, error)) << error;
  std::string shown;
  for (const std::string& note : notes) shown += note + "\n";
  EXPECT_EQ(notes.size(), allowedNotes) << shown;
  const Definition again = ParseOk(text.str());
  EXPECT_EQ(DumpOf(again), DumpOf(image)) << text.str();
}

TEST(DefinitionPrinter, DemoRebuildsTheSameTree) { ExpectRoundTrip(ImageOf(Demo())); }

TEST(DefinitionPrinter, SmallDefinitionRebuildsTheSameTree) {
  ExpectRoundTrip(ImageOf(ParseOk(kSmall)));
}

// Validation rules on the field lines: the stored forms, and the printed lines build them
// again.
TEST(DefinitionPrinter, RulesRebuildTheSameTree) {
  const Definition def = ParseOk(
      "[fields]\n"
      "Colour text unique must-enter item=Red item=\"dark blue\" item=green\n"
      "Amount number smallest=10 largest=$1,000\n"
      "Since date largest=12/31/99\n"
      "At time item=9:30am unique\n");
  const std::string dump = DumpOf(def);
  for (const char* line :
       {"(3)(5)(1)(7) = 0B", "(3)(5)(1)(9)(44 61 72 6B 01 42 6C 75 65) = \"dark blue\"",
        "(3)(5)(2)(7) = 04", "(3)(5)(2)(10)(2) = 84 21 11", "(3)(5)(2)(10)(4) = \"$1,000\"",
        "(3)(6)(1) = \"\"", "(3)(7)(1) = \"\"", "(3)(7)(4) = \"\""})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  ExpectRoundTrip(ImageOf(def));
}

// Keys the sections do not describe, written by the program later (versions, settings
// of a layout, find requests, a layout with overlapping items, odd display bytes), come
// back through [raw].
TEST(DefinitionPrinter, KeysOutsideTheSectionsComeBackAsRaw) {
  Definition def = ParseOk(std::string(kSmall) +
                           "[layout 4]\n"
                           "field 1,1 Balance width=9 format=7F flags=F3\n"
                           "field 2,1 Since width=9 style=8 attr=200\n"
                           "field 3,1 Name width=9 justify=full\n");
  StoreWorld w;
  PutFile(w.fs, "/x.db", ImageOf(def));
  Store& s = *w.store;
  ASSERT_TRUE(s.OpenStoreFile(1, "/x.db"));
  s.StorePutEmpty(1, KeyByte(2) + KeyByte(10) + OneComponentKey("2.00 "));
  s.StorePut(1, KeyByte(6) + KeyByte(0), std::string("\x01\x03", 2));
  s.StorePut(1, KeyByte(4) + KeyByte(5) + KeyByte(1) + KeyByte(2) + KeyByte(1), "LPT1:");
  // Appends one zero byte as a char; as a string literal it would add nothing.
  s.StorePutEmpty(1, KeyByte(4) + KeyByte(5) + KeyByte(1) + KeyByte(10) + '\0');
  // An item overlapping another cannot stand in [layout]; raw carries it.
  LayoutItem item;
  item.line = 1;
  item.column = 3;
  item.width = 4;
  item.text = "Over";
  PutLayoutItem(s, 1, 1, item);
  s.CloseStoreFile(1);
  ExpectRoundTrip(GetFile(w.fs, "/x.db"));
}

// A multi-line item whose stored lines are not all there (a damaged height, a lost line)
// cannot stand in [layout]: the entries the file has come back through [raw], and the
// rebuilt file gets no lines the file does not hold (a height of 6000 would add 5997).
TEST(DefinitionPrinter, ItemsWithLinesMissingComeBackAsRaw) {
  const std::string items = LayoutItemsPath(1);
  const struct {
    const char* damage;
    uint16_t storedHeight;  // the first line's height after the damage
    bool thirdLineLost;
  } kCases[] = {{"a raised height", 6000, false}, {"a lost line", 3, true}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.damage);
    StoreWorld w;
    PutFile(w.fs, "/x.db", ImageOf(ParseOk(kSmall)));
    Store& s = *w.store;
    ASSERT_TRUE(s.OpenStoreFile(1, "/x.db"));
    std::string value;
    ASSERT_TRUE(s.StoreGet(1, items + ItemKey(2, 8), value));  // Notes, height 3
    LayoutItem first;
    ASSERT_TRUE(DecodeLayoutItem(ItemKey(2, 8), value, first));
    first.height = c.storedHeight;
    s.StorePut(1, items + ItemKey(2, 8), EncodeLayoutItem(first));
    if (c.thirdLineLost) s.StoreDelete(1, items + ItemKey(4, 8));
    s.CloseStoreFile(1);
    ExpectRoundTrip(GetFile(w.fs, "/x.db"));
  }
}

// Formulas come back as their stored text, in brackets, constants and rounding as written.
// One whose text does not compile to its stored code (a file made elsewhere) cannot be
// written as a formula: its definition comes back through [raw], with a note.
TEST(DefinitionPrinter, FormulasRebuildTheSameTreeOrComeBackAsRaw) {
  const Definition def = ParseOk(
      "[fields]\n"
      "Qty number\n"
      "\"Unit price\" number\n"
      "Ordered date\n"
      "Net number formula=\"Qty*[Unit price]\" round=2\n"
      "Due date formula=\"Ordered + 30\"\n"
      "Shift number formula=\"[17:00] - [8:30 am] + -Qty\"\n"
      "Sum summary total=Net\n"
      "[records]\nQty,Unit price,Ordered\n3,2.5,3/4/90\n,,\n");
  ExpectRoundTrip(ImageOf(def));

  StoreWorld w;
  PutFile(w.fs, "/x.db", ImageOf(def));
  Store& s = *w.store;
  ASSERT_TRUE(s.OpenStoreFile(1, "/x.db"));
  FieldKey due;
  ASSERT_TRUE(FindFieldByName(s, 1, "Due", due));
  std::string code;
  ASSERT_TRUE(s.StoreGet(1, FieldsTreePath() + due + KeyByte(kFieldCompiledKey), code));
  code.back() = '\x01';  // Ordered - 30
  s.StorePut(1, FieldsTreePath() + due + KeyByte(kFieldCompiledKey), code);
  s.CloseStoreFile(1);
  std::ostringstream text;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(PrintDefinition(GetFile(w.fs, "/x.db"), text, notes, error)) << error;
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].substr(0, 47), "the field (5) cannot be written in [fields]; it");
  const std::string again = DumpOf(ParseOk(text.str()));
  EXPECT_NE(again.find("(3)(5)(5)(5) = \"Ordered + 30\"\n(3)(5)(5)(6) = " + Hex(code) + "\n"),
            std::string::npos)
      << again;
}

// The sort order: (14) as the Sort screen stores it, and printed back as [sort]; an entry
// that [sort] cannot hold (a field of a linked file) leaves the whole order to [raw].
TEST(DefinitionPrinter, SortOrderRebuildsTheSameTree) {
  const Definition def =
      ParseOk(std::string(kSmall) + "[sort]\n\"last CALL\" descending\nName\n");
  const std::string dump = DumpOf(def);
  EXPECT_NE(dump.find("(14)(1) = 02 0A 02 01 04 00 00 00\n(14)(2) = 01 01 02 01 01 00 00 00\n"),
            std::string::npos)
      << dump;
  ExpectRoundTrip(ImageOf(def));
  std::ostringstream text;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(PrintDefinition(ImageOf(def), text, notes, error)) << error;
  EXPECT_NE(text.str().find("\n[sort]\n\"Last call\" descending\nName\n"), std::string::npos)
      << text.str();

  StoreWorld w;
  PutFile(w.fs, "/x.db", ImageOf(def));
  Store& s = *w.store;
  ASSERT_TRUE(s.OpenStoreFile(1, "/x.db"));
  ASSERT_EQ(AddSortEntry(s, 1,
                         {SortDirection::Ascending, FieldType::Text,
                          OneComponentKey(std::string(1, '\x01')), "Link"}),
            SortAddResult::Added);
  s.CloseStoreFile(1);
  ExpectRoundTrip(GetFile(w.fs, "/x.db"));
}

// Macros: the stored steps of [macros], printed back as the same lines; what [macros] cannot
// hold (a snapshot step without its recorded group, the play stack) comes back through [raw].
TEST(DefinitionPrinter, MacrosRebuildTheSameTree) {
  const char kMacros[] =
      "\n[macros]\n"
      "macro \"Say hi\" nickname=Ctrl-H\n"
      "  message \"Hello there\"\n"
      "  keys a<<<enter><0x0105>\n"
      "  menu 5 0\n"
      "  layout 1\n"
      "  find Name=Ann \"Last call=9:30am\" or Balance=>100\n"
      "  sort \"Last call\" descending Name\n"
      "  end step=12\n"
      "macro Pages nickname=Alt-F10\n"
      "  repeat\n"
      "    call \"Say hi\"\n"
      "    keys \"\" level=3\n"
      "  next\n"
      "  end\n"
      "macro Empty\n"
      "  repeat\n"
      "    find or Name=\"a b\"\n"
      "    sort\n"
      "  next\n";
  const Definition def = ParseOk(std::string(kSmall) + kMacros);
  const std::string dump = DumpOf(def);
  for (const char* line :
       {"(16)(0) = 01 03\n", "(16)(1)(02 08) = 01 01\n", "(16)(1)(01 71) = 01 02\n",
        "(16)(3)(1) = 08 02 02 01 01 00 00 00 06 53 61 79 20 68 69\n",
        "(16)(5)(1)(00 02) = 00 04 61 00 3C 00 01 01 05 01\n",
        "(16)(5)(1)(00 04)(2) = 00 01 02 00\n", "(16)(5)(1)(00 04)(5)(5) = 01 01\n",
        // The find group: its counter at the last page, the pages by field.
        "(16)(5)(1)(00 05)(2) = 00 01 00 00\n", "(16)(5)(1)(00 05)(5)(0) = 01 02\n",
        "(16)(5)(1)(00 05)(5)(5)(1)(1) = \"Ann\"\n(16)(5)(1)(00 05)(5)(5)(1)(4) = \"9:30am\"\n",
        "(16)(5)(1)(00 05)(5)(5)(2)(2) = \">100\"\n",
        // The sort entries as the Sort screen stores them in (14).
        "(16)(5)(1)(00 06)(2) = 00 01 01 00\n",
        "(16)(5)(1)(00 06)(5)(1) = 02 0A 02 01 04 00 00 00\n"
        "(16)(5)(1)(00 06)(5)(2) = 01 01 02 01 01 00 00 00\n",
        // An empty first page; an empty order, its kind step at the level of the block.
        "(16)(5)(3)(00 02)(2) = 01 01 00 00\n",
        "(16)(5)(3)(00 02)(5)(5)(1)() = \"\"\n(16)(5)(3)(00 02)(5)(5)(2)()\n",
        "(16)(5)(3)(00 02)(5)(5)(2)(1) = \"a b\"\n",
        "(16)(5)(3)(00 03)(2) = 01 01 01 00\n(16)(5)(3)(00 03)(5)()\n"
        "(16)(5)(3)(00 03)(5)() = \"\"\n(16)(5)(3)(00 04)",
        "(16)(5)(1)(00 0C) = 00 02 43 01 0A 00 00\n",
        "(16)(5)(2)(00 01) = 00 02 43 01 08 00 03 02 00 04\n",
        "(16)(5)(2)(00 02) = 01 02 43 01 00 00 02 01 01\n", "(16)(5)(2)(00 03) = 03 00\n",
        "(16)(5)(2)(00 04) = 00 02 43 01 09 00 03 02 00 01\n"})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
  ExpectRoundTrip(ImageOf(def));
  const std::string text = Printed(ImageOf(def));
  EXPECT_NE(text.find(kMacros), std::string::npos) << text;

  ExpectRoundTrip(Changed(ImageOf(def), [](Store& s) {
    s.StorePut(1, test::K({16, 11}) + DepthComponent(1),
               EncodePlayFrame(PlayFrame{1, false, StepKey(2), test::K({1})}));
    s.StorePutEmpty(1, test::K({16, 5, 2}) + StepKey(9) + '\0');
    s.StorePut(1, test::K({16, 5, 2}) + StepKey(9) + KeyByte(2),
               EncodeMacroStep(MacroStep{0, {1}, "", false}));
  }));
}

// Snapshot steps naming fields whose names read as step words are printed with the names
// quoted; a recorded group the steps cannot write (a criterion kept as a line group, a
// layout the file no longer has) leaves the macros to [raw].
TEST(DefinitionPrinter, SnapshotStepsRebuildTheSameTree) {
  const char kMacros[] =
      "\n[macros]\n"
      "macro M\n"
      "  find \"step=1\" \"a b=x y\" \"or=3\" or \"descending=2\"\n"
      "  sort \"descending\" descending \"step\" \"or\"\n"
      "  layout 2\n"
      "  end\n";
  const Definition def = ParseOk(
      std::string("[fields]\nstep text\ndescending text\n\"a b\" text\nor text\n[layout 2]\n") +
      kMacros);
  ExpectRoundTrip(ImageOf(def));
  const std::string text = Printed(ImageOf(def));
  EXPECT_NE(text.find(kMacros), std::string::npos) << text;

  const std::string find = test::K({16, 5, 1}) + StepKey(1) + KeyByte(5);
  const std::function<void(Store&)> unwritable[] = {
      [&](Store& s) {
        s.StoreDelete(1, find + KeyByte(5) + KeyByte(1) + KeyByte(1));
        s.StorePutEmpty(1, find + KeyByte(5) + KeyByte(1) + KeyByte(1) + '\0');
        s.StorePut(1, find + KeyByte(5) + KeyByte(1) + KeyByte(1) + KeyByte(1), "1");
      },
      [](Store& s) { s.StoreDelete(1, LayoutPath(2)); },
  };
  for (const auto& change : unwritable) {
    const PageImage changed = Changed(ImageOf(def), change);
    const std::string again = Printed(changed);
    EXPECT_EQ(again.find("[macros]"), std::string::npos) << again;
    ExpectRoundTrip(changed);
  }
}

// A failed build leaves neither the output nor its temporary file; an older output stays.
// Each write of the build fails in turn (pages go out in runs, so there are few), and the
// disk fills up part way through the pages.
TEST(DefinitionBuilder, AFailedBuildLeavesNothingBehind) {
  const Definition def = Demo();
  constexpr int kDiskFull = 0;
  std::vector<int> failures = {kDiskFull};
  for (int write = 1; write < 100; ++write) {
    MemoryFileSystem memory;
    FaultFileSystem faulty(memory);
    faulty.FailWrite(write);
    std::string error;
    if (BuildDatabaseFile(def, faulty, "/out.db", error)) break;
    failures.push_back(write);
  }
  ASSERT_GE(failures.size(), 3u);  // the disk full, then at least a run of pages and page 1
  for (int failAt : failures) {
    SCOPED_TRACE(failAt);
    MemoryFileSystem memory;
    {
      std::unique_ptr<FileHandle> old;
      ASSERT_EQ(memory.Open("/out.db", OpenMode::Create, old), IoStatus::Ok);
      ASSERT_EQ(old->WriteAt(0, "old", 3), IoStatus::Ok);
    }
    FaultFileSystem faulty(memory);
    if (failAt == kDiskFull)
      faulty.LimitSpace(40);
    else
      faulty.FailWrite(failAt);
    std::string error;
    EXPECT_FALSE(BuildDatabaseFile(def, faulty, "/out.db", error));
    EXPECT_NE(error.find("/out.db"), std::string::npos) << error;
    std::vector<DirEntry> entries;
    ASSERT_EQ(memory.List("/", entries), IoStatus::Ok);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "out.db");
    std::unique_ptr<FileHandle> f;
    uint64_t size = 0;
    ASSERT_EQ(memory.Open("/out.db", OpenMode::ReadOnly, f), IoStatus::Ok);
    ASSERT_EQ(f->Size(size), IoStatus::Ok);
    EXPECT_EQ(size, 3u);
  }
  MemoryFileSystem memory;
  std::string error;
  ASSERT_TRUE(BuildDatabaseFile(def, memory, "/out.db", error)) << error;
  EXPECT_TRUE(CheckStoreImage(GetFile(memory, "/out.db")).empty());
}

TEST(DefinitionBuilder, RawLinesApplyAndAreChecked) {
  Definition def = ParseOk(std::string(kSmall) +
                           "[raw]\n(2)()\n(2)(5) = \"2.10 \"\n(16)()\n(16)(0) = 01 01\n");
  const std::string dump = DumpOf(def);
  EXPECT_NE(dump.find("(2)(5) = \"2.10 \"\n"), std::string::npos);
  EXPECT_NE(dump.find("(16)(0) = 01 01\n"), std::string::npos);

  const std::vector<std::pair<std::string, std::string>> bad = {
      {"(5)()\n(5)(9)()\n", "test.def:21: the group (5)() is made from"},
      {"(1)()\n", "test.def:21: the group (1)() is made from"},
      {"() = \"X\"\n", "test.def:21: the version stamp cannot be changed"},
      {"\n(2)(5) = \"x\"\n", "test.def:22: the group (2)() is not open here"},
      // A clash with what the sections make is found before anything is built.
      {"(2)()\n(2)(1)()\n", "test.def:22: the key (1) is an entry, not a group"},
      // A counter set below what is in use would hand out an identifier twice.
      {"(0) = 01 01\n", "test.def:20: the identifier counter (0) stands below"},
      {"(16)()\n(16)(5)()\n(16)(5)(3)()\n",
       "test.def:20: the identifier counter (16)(0) is missing"},
  };
  for (const auto& [lines, message] : bad) {
    SCOPED_TRACE(lines);
    Definition d;
    DefinitionProblems problems;
    ASSERT_TRUE(
        ParseDefinition(std::string(kSmall) + "[raw]\n" + lines, "test.def", {}, d, problems))
        << problems.Messages()[0];
    CheckRawSections(d, problems);
    ASSERT_FALSE(problems.empty());
    EXPECT_EQ(problems.Messages()[0].substr(0, message.size()), message)
        << problems.Messages()[0];
  }
  // The build itself stops at such a line too, located.
  Definition clash;
  DefinitionProblems parsed;
  ASSERT_TRUE(ParseDefinition(std::string(kSmall) + "[raw]\n(2)()\n(2)(1)()\n", "test.def", {},
                              clash, parsed));
  std::ostringstream out;
  DumpWriter writer(out);
  std::string error;
  EXPECT_FALSE(EmitDatabaseTree(clash, writer, error));
  EXPECT_EQ(error, "test.def:22: the key (1) is an entry, not a group");
}

TEST(DefinitionBuilder, IdentifiersOfOrdinals) {
  EXPECT_EQ(IdentifierOfOrdinal(1), "\x01");
  EXPECT_EQ(IdentifierOfOrdinal(127), "\x7F");
  // Two bytes hold the ordinal in their low 14 bits under the top bits 10, so 128 (0x80) gives 80
  // 80.
  EXPECT_EQ(IdentifierOfOrdinal(128), "\x80\x80");
  // 128 + 0x3F7F is 0x3FFF, the last ordinal that fits in 14 bits; the next, 0x4000, takes three
  // bytes.
  EXPECT_EQ(IdentifierOfOrdinal(128 + 0x3F7F), "\xBF\xFF");
  EXPECT_EQ(IdentifierOfOrdinal(128 + 0x3F80), std::string("\xC0\x40\x00", 3));
}

}  // namespace
}  // namespace cv

namespace cv {
namespace {

// Accepts everything, so a build into it can be refused only by EmitDatabaseTree itself.
class CountingSink : public TreeSink {
 public:
  bool OpenGroup(std::string_view) override { return ++n, true; }
  bool PutEntry(std::string_view, std::string_view) override { return ++n, true; }
  bool CloseGroup() override { return true; }
  size_t n = 0;
};

// Damaged definitions (bytes changed, dropped or doubled at random) are refused or
// built, never a crash; what the reader accepts, the builder builds.
TEST(DefinitionBuilder, DamagedDefinitionsNeverCrash) {
  const std::string base = std::string(kSmall) +
                           "[layout 3]\npartition 1..2 sub-summary sort=Name\n"
                           "[raw]\n(2)()\n(2)(10)()\n(2)(10)(\"x\") = \"\"\n";
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  const std::string alphabet = "\"\\,=#[]()\n 0123456789.-:/xX\xC3\xA9\xE2\x82\xAC\x01\xFF";
  int built = 0;
  for (int round = 0; round < 400; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(next() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = next() % text.size();
      switch (next() % 3) {
        case 0:
          text[at] = alphabet[next() % alphabet.size()];
          break;
        case 1:
          text.erase(at, 1 + next() % 8);
          break;
        default:
          text.insert(at, text.substr(at, next() % 12));
          break;
      }
    }
    Definition def;
    DefinitionProblems problems;
    if (!ParseDefinition(text, "m.def", {}, def, problems)) {
      EXPECT_FALSE(problems.Messages().empty());
      for (const std::string& m : problems.Messages()) EXPECT_EQ(m.rfind("m.def:", 0), 0u) << m;
      continue;
    }
    CheckRawSections(def, problems);
    if (!problems.empty()) continue;
    CountingSink sink;
    std::string error;
    if (EmitDatabaseTree(def, sink, error)) ++built;
  }
  EXPECT_GT(built, 0);
}

}  // namespace
}  // namespace cv
