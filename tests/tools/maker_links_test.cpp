// Links in definitions: [links] read against the lookup file, lookup items and formulas over
// lookup fields, the tree corvanta-make writes for them, and the mistakes it refuses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "definition/definition_printer.h"
#include "store/bulk_load.h"
#include "store/store_dump.h"
#include "support/definitions.h"
#include "support/e2e_process.h"

namespace cv::test {
namespace {

const char* const kCustomer = kCustomerLookupDefinition;

const char kOrders[] = R"([fields]
CustNo    number
Branch    text
Amount    number
Net       number  formula="Amount - Amount * Customer.Discount / 100"

[links]
link customer.db on=CustNo=CustNo on=Branch=@2

[layout 1]
field 1,10 CustNo width=5
field 2,10 Customer.Name width=20

[records]
CustNo,Branch,Amount
7,south,100
8,South,50
)";

class DefinitionLinks : public ::testing::Test {
 protected:
  DefinitionLinks() {
    const PageImage image = Image(Parse(kCustomer));
    dir.WriteFile("customer.db", std::string(image.bytes.begin(), image.bytes.end()));
  }

  Definition Parse(const std::string& text) {
    Definition def;
    problems = DefinitionProblems{};
    auto reader = [this](const std::string& name, std::string& out, std::string& error) {
      if (dir.ReadFile(name, out)) return true;
      error = "no such file";
      return false;
    };
    ParseDefinition(text, "orders.def", reader, def, problems);
    return def;
  }

  PageImage Image(const Definition& def) {
    PageImage image;
    ImagePageSink sink(image);
    BulkLoader loader(sink);
    std::string error;
    EXPECT_TRUE(EmitDatabaseTree(def, loader, error)) << error;
    EXPECT_TRUE(loader.Finish());
    return image;
  }

  std::string Dump(const Definition& def) {
    std::ostringstream out;
    DumpWriter writer(out);
    std::string error;
    EXPECT_TRUE(EmitDatabaseTree(def, writer, error)) << error;
    return out.str();
  }

  TempDir dir;
  DefinitionProblems problems;
};

TEST_F(DefinitionLinks, LinksLookupItemsAndLookupFormulasAreBuilt) {
  const Definition def = Parse(kOrders);
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  const std::string dump = Dump(def);
  for (const char* line :
       {// the link: its name and pairs (CustNo = CustNo, Branch = Branch), name and triggers
        "(10)(5)(1) = 08 43 75 73 74 6F 6D 65 72 00 00 00 00 00 00 00 00 00 00 00 00 02 "
        "00 02 01 01 00 00 00 02 01 01 00 00 00 00 00 02 01 02 00 00 00 02 01 02 00 00 00 00",
        "(10)(3)(\"Customer\")(1) = \"\"", "(10)(1)(2)(1) = \"\"",
        // the lookup item shows Name (3) of the lookup file through the path (1)
        "(4)(5)(1)(5)(00 02 0A) = 14 0B 01 01 00 01 00 FF 00 02 01 03 00 00 00 00 00 00 00 00 "
        "02 01 01",
        // Bob's discount of 20 for the first order; no match for the second
        "(5)(1)(4) = \"80\"", "(5)(2)(4) = \"50\""})
    EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

// corvanta-dump --definition writes the links as [links] lines that need no lookup file; a
// lookup item stays in [raw]. Built again, the file is the same.
TEST_F(DefinitionLinks, LinksArePrintedBackAndBuildTheSameTree) {
  const Definition def = Parse(
      "[fields]\nCustNo number\n\"Home branch\" text\n[links]\n"
      "link customer.db on=CustNo=CustNo on=\"Home branch=Branch\"\n"
      "link customer.db on=CustNo=Discount\n"
      "[layout]\nfield 1,1 CustNo width=5\nfield 2,1 \"Customer #2.Name\" width=9\n");
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  std::ostringstream printed;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(PrintDefinition(Image(def), printed, notes, error)) << error;
  EXPECT_TRUE(notes.empty()) << notes[0];
  const std::string text = printed.str();
  EXPECT_NE(text.find("[links]\nlink customer.db on=\"CustNo=@1\" on=\"Home branch=@2\"\n"
                      "link customer.db on=\"CustNo=@4\"\n"),
            std::string::npos)
      << text;
  dir.WriteFile("customer.db", "");  // [links] lines with @N read no lookup file
  const Definition again = Parse(text);
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  EXPECT_EQ(Dump(again), Dump(def));
}

// With the lookup file where the program looks for it, lookup items and formulas over its
// fields are printed by name; built again with that file, the file is the same.
TEST_F(DefinitionLinks, LookupItemsAndFormulasArePrintedByNameWhenTheLookupFileIsThere) {
  // A lookup file with a summary field, shown through a link as any lookup field is.
  const PageImage tally =
      Image(Parse("[fields]\nBranch text\nDiscount number\n"
                  "Given summary total=Discount\n"));
  dir.WriteFile("tally.db", std::string(tally.bytes.begin(), tally.bytes.end()));
  const std::string definitions[] = {
      kOrders,
      "[fields]\nBranch text\n[links]\nlink tally.db on=\"Branch=@1\"\n[layout 1]\n"
      "field 1,1      Tally.Given  width=6\n",
      // Sort fields of the lookup file, in [sort] and in a sort step.
      "[fields]\nCustNo number\nBranch text\n[links]\nlink customer.db on=\"CustNo=@1\"\n"
      "[sort]\nCustomer.Name descending\nBranch\n\n[macros]\nmacro M\n"
      "  sort Customer.Discount Branch descending\n"};
  const std::vector<std::string> lines[] = {
      {"Net                   number formula=\"Amount - Amount * Customer.Discount / 100\"\n",
       "field 2,10     Customer.Name width=20\n"},
      {"field 1,1      Tally.Given  width=6\n"},
      {"[sort]\nCustomer.Name descending\nBranch\n\n[macros]\nmacro M\n"
       "  sort Customer.Discount Branch descending\n"}};
  auto lookupFiles = [this](const std::string& name, std::string& out, std::string& error) {
    error = "no such file";
    return dir.ReadFile(name, out);
  };
  for (size_t i = 0; i < std::size(definitions); ++i) {
    SCOPED_TRACE(i);
    const Definition def = Parse(definitions[i]);
    ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
    std::ostringstream printed;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(PrintDefinition(Image(def), printed, notes, error, lookupFiles)) << error;
    EXPECT_TRUE(notes.empty()) << notes[0];
    const std::string text = printed.str();
    for (const std::string& line : lines[i])
      EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    EXPECT_EQ(text.find("[raw]\n("), std::string::npos) << text;
    const Definition again = Parse(text);
    ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
    EXPECT_EQ(Dump(again), Dump(def));
  }
}

// A link whose trigger field cannot be written (its formula text does not give its code)
// goes to [raw] with that field, its lookup items with it.
TEST_F(DefinitionLinks, ALinkWhoseTriggerIsNotWrittenStaysInRaw) {
  const Definition def = Parse(
      "[fields]\nCode number\nKey number formula=\"Code + 1\"\n[links]\n"
      "link customer.db on=Key=CustNo\n[layout]\nfield 1,1 Customer.Name width=9\n"
      "[raw]\n(3)()\n(3)(5)()\n(3)(5)(2)()\n(3)(5)(2)(5) = \"Code + 2\"\n");
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  auto lookupFiles = [this](const std::string& name, std::string& out, std::string&) {
    return dir.ReadFile(name, out);
  };
  std::ostringstream printed;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(PrintDefinition(Image(def), printed, notes, error, lookupFiles)) << error;
  const std::string text = printed.str();
  EXPECT_EQ(text.find("[links]"), std::string::npos) << text;
  EXPECT_EQ(text.find("Customer.Name"), std::string::npos) << text;
  const Definition again = Parse(text);
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  // The same but for the index of the field not written, which is told.
  std::string dump = Dump(def);
  const std::string index = "(1)(2)()\n(1)(2)() = \"\"\n";
  ASSERT_NE(dump.find(index), std::string::npos);
  EXPECT_EQ(Dump(again), dump.erase(dump.find(index), index.size()));
  ASSERT_FALSE(notes.empty());
  EXPECT_EQ(notes[0].substr(0, 50), "the field (2) cannot be written in [fields]; its d");
}

TEST_F(DefinitionLinks, MistakesAreRefused) {
  const std::string fields = "[fields]\nCustNo number\nTotal summary total=CustNo\n";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"[links]\nlink customer.db on=CustNo=CustNo\n", "orders.def:1: [links] comes after"},
      {fields + "[links]\nlink gone.db on=CustNo=CustNo\n",
       "orders.def:5: cannot read the lookup file \"gone.db\": no such file"},
      {fields + "[links]\nlink customer.db on=CustNo=Number\n",
       "orders.def:5: the lookup file \"customer.db\" has no field \"Number\""},
      {fields + "[links]\nlink customer.db on=Custno\n", "orders.def:5: on= names a trigger"},
      {fields + "[links]\nlink customer.db on=Total=CustNo\n",
       "orders.def:5: a summary field cannot trigger a link"},
      {fields + "[links]\nlink customer.db on=Nope=CustNo\n",
       "orders.def:5: unknown field \"Nope\""},
      {fields + "[links]\nlink customer.db\n", "orders.def:5: a link is: link FILE on="},
      {fields + "[links]\nlink customer.db on=CustNo=CustNo\n[layout]\nfield 1,1 Customer.Nope "
                "width=5\n",
       "orders.def:7: unknown field \"Customer.Nope\""},
      {fields + "[links]\nlink customer.db on=CustNo=CustNo\n[sort]\nCustomer.Nope\n",
       "orders.def:7: unknown field \"Customer.Nope\""},
      // A sort entry holds a field key of at most 4 bytes: the lookup file's far field has 5.
      {fields + "[links]\nlink far.db on=CustNo=@1\n[sort]\nFar.Far\n",
       "orders.def:7: the identifier of \"Far.Far\" is too long for a sort field"},
  };
  const PageImage far =
      Image(Parse("[fields]\nBranch text\n[raw]\n(3)()\n(3)(0) = 04 E0 20 00 00\n(3)(5)()\n"
                  "(3)(5)(E0 20 00 00)()\n(3)(5)(E0 20 00 00)(1) = \"Far\"\n(3)(5)(E0 20 00 "
                  "00)(2) = 01\n"));
  dir.WriteFile("far.db", std::string(far.bytes.begin(), far.bytes.end()));
  for (const auto& c : cases) {
    Parse(c.text);
    ASSERT_FALSE(problems.empty()) << c.text;
    const std::string first = problems.Messages()[0];
    EXPECT_EQ(first.substr(0, c.message.size()), c.message) << first;
  }
}

TEST_F(DefinitionLinks, ASecondLinkToOneFileIsNumbered) {
  const Definition def = Parse(
      "[fields]\nCustNo number\nBranch text\n[links]\nlink customer.db on=CustNo=CustNo\n"
      "link customer.db on=Branch=Branch\n[layout]\nfield 1,1 \"Customer #2.Name\" width=9\n");
  ASSERT_TRUE(problems.empty()) << problems.Messages()[0];
  ASSERT_EQ(def.links.size(), 2u);
  EXPECT_EQ(def.links[1].name, "Customer #2");
  ASSERT_EQ(def.layouts[0].items.size(), 1u);
  EXPECT_EQ(def.layouts[0].items[0].item.linkPath, std::string("\x01\x02", 2));
}

}  // namespace
}  // namespace cv::test
