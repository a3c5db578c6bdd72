// corvanta-make and corvanta-dump as programs: the demo builds and checks clean, a
// definition printed by --definition builds the same tree, and a definition with a
// mistake is refused with its place, a non-zero status and no output file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/e2e_process.h"

namespace cv::test {
namespace {

std::string Examples() { return std::string(CORVANTA_SOURCE_DIR) + "/examples/"; }

// dir is the child's working directory, so bare names like "demo.db" resolve inside it. The result
// comes back unchecked, because some callers expect a failure.
ProcessResult Make(const TempDir& dir, const std::string& def, const std::string& out) {
  return RunProcess(BuiltProgram("corvanta-make"), {def, out}, dir.path());
}
ProcessResult Dump(const TempDir& dir, const std::vector<std::string>& args) {
  return RunProcess(BuiltProgram("corvanta-dump"), args, dir.path());
}

// Goes round once: definition to demo.db, demo.db to a printed definition, that to again.db. The
// two full dumps must then match.
TEST(MakerPrograms, DemoBuildsChecksAndRebuildsFromItsDefinition) {
  TempDir dir;
  ProcessResult r = Make(dir, Examples() + "customers.def", "demo.db");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(ChecksClean(dir.path(), "demo.db"));

  const ProcessResult tree = Dump(dir, {"demo.db"});
  ASSERT_EQ(tree.status, 0);
  EXPECT_NE(tree.out.find("(3)(5)(12)(1) = \"Notes\"\n"), std::string::npos);
  // The count is stored low byte first: 2C 01 is 0x012C, 256 + 44 = 300.
  EXPECT_NE(tree.out.find("(2)(4) = 00 2C 01 00 00\n"), std::string::npos);  // 300 records
  EXPECT_NE(tree.out.find("\n(0) = "), std::string::npos);  // the record counter

  r = Dump(dir, {"--definition", "demo.db"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Status 0 alone would let a complaint on stderr pass unnoticed.
  EXPECT_EQ(r.err, "");
  dir.WriteFile("again.def", r.out);
  r = Make(dir, "again.def", "again.db");
  ASSERT_EQ(r.status, 0) << r.err;
  const ProcessResult again = Dump(dir, {"again.db"});
  // Compares the printed trees, not the bytes of the two files.
  EXPECT_EQ(again.out, tree.out);
}

// The demo's orders print with their lookup items and the formula over a lookup field by
// name when customers.db lies beside them; built again beside it, the file is the same.
TEST(MakerPrograms, LinkedOrdersRebuildFromTheirDefinitionBesideTheirLookupFile) {
  TempDir dir;
  std::ifstream orders(Examples() + "orders.def");
  std::ostringstream text;
  text << orders.rdbuf();
  // A copy in dir keeps the definition, the lookup file and both outputs in one directory.
  dir.WriteFile("orders.def", text.str());
  ASSERT_EQ(Make(dir, Examples() + "customers.def", "customers.db").status, 0);
  ProcessResult r = Make(dir, "orders.def", "orders.db");
  ASSERT_EQ(r.status, 0) << r.err;
  r = Dump(dir, {"--definition", "orders.db"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Equal dumps at the end would not show how the definition spelled these parts, so the printed
  // text is checked on its own.
  for (const char* line : {"formula=\"[Customers.Credit left] - Amount\"",
                           "field 6,17     Customers.Company width=30\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  // Matches only when a node line directly follows the [raw] heading, so nothing may have been
  // printed there as bare nodes.
  EXPECT_EQ(r.out.find("[raw]\n("), std::string::npos) << r.out;
  dir.WriteFile("again.def", r.out);
  r = Make(dir, "again.def", "again.db");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Dump(dir, {"again.db"}).out, Dump(dir, {"orders.db"}).out);
}

TEST(MakerPrograms, MistakesAreRefusedAndLeaveNoFile) {
  const std::string fields = "[fields]\nName text\nBalance number\n";
  struct Case {
    const char* name;
    std::string def;
    // Empty means the case needs no r.csv, and none is written.
    std::string csv;
    // The start of the expected stderr, with place included. In the formula case column 31 counts
    // from the start of the line: `Due number formula="` is 20 characters and the "(" is the 11th
    // after it.
    std::string message;
  };
  const std::vector<Case> cases = {
      {"unknown field", fields + "[layout]\nfield 1,1 Nmae width=9\n", "",
       "bad.def:5: unknown field \"Nmae\"\n"},
      {"bad type", "[fields]\nName txt\n", "", "bad.def:2: unknown field type \"txt\""},
      {"abc in a number", fields + "[records file=\"r.csv\"]\n",
       "Name,Balance\nAnn,1\nBob,abc\n",
       "r.csv:3: the value \"abc\" of the number field \"Balance\" is not a number\n"},
      {"a 256-character value", fields + "[records]\nName\n" + std::string(256, 'y') + "\n", "",
       "bad.def:6: the value"},
      {"a broken line", fields + "[layout]\nfield 1 Name width=9\n", "",
       "bad.def:5: expected the item's place as LINE,COLUMN"},
      {"an unterminated quote", fields + "[records file=\"r.csv\"]\n", "Name\n\"Ann\n",
       "r.csv:2: the quoted value has no closing quote\n"},
      {"a formula it cannot read", fields + "Due number formula=\"Balance * (2\"\n", "",
       "bad.def:4: column 31: a \"(\" without its \")\"\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.WriteFile("bad.def", c.def);
    if (!c.csv.empty()) dir.WriteFile("r.csv", c.csv);
    const ProcessResult r = Make(dir, "bad.def", "out.db");
    EXPECT_EQ(r.status, 1);
    // Only the prefix is compared, so a case may leave out the tail of a message. Shorter output
    // simply fails to match.
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << r.err;
    std::string bytes;
    // A failed read stands for an absent file. The .part name is checked too, so a half-written
    // output also fails the test.
    EXPECT_FALSE(dir.ReadFile("out.db", bytes));
    EXPECT_FALSE(dir.ReadFile("out.db.part", bytes));
  }
  TempDir dir;
  EXPECT_EQ(Make(dir, "missing.def", "out.db").status, 1);
  // One argument instead of two is a usage error with status 2, distinct from status 1 for input
  // that was refused.
  EXPECT_EQ(RunProcess(BuiltProgram("corvanta-make"), {"only-one"}, dir.path()).status, 2);
}

// An output that cannot be written is refused; an existing file of that name stays.
TEST(MakerPrograms, AnUnwritableOutputIsReported) {
  TempDir dir;
  dir.WriteFile("ok.def", "[fields]\nName text\n[records]\nName\nAnn\n");
  dir.MakeDir("sub");
  const ProcessResult r = Make(dir, "ok.def", "nodir/out.db");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("nodir/out.db"), std::string::npos) << r.err;
  // The same definition succeeds in a directory that exists, so the failure above came from the
  // missing nodir and not from ok.def.
  EXPECT_EQ(Make(dir, "ok.def", "sub/out.db").status, 0);
  EXPECT_TRUE(ChecksClean(dir.path(), "sub/out.db"));
}

}  // namespace
}  // namespace cv::test
