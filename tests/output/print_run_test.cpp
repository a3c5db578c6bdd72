// Whole print runs, compared byte for byte with the pages a printer receives: a report
// with Header, Bodies, a Sub-summary on City over records sorted by City, a trailing Grand
// summary and a Footer on a plain and a laser model; labels across; a layout without
// partitions; Divide Body; lines of empty Height-variable fields; Width-variable fields;
// Resume printing, Align paper and Number columns; Esc, pauses and a failing write.
#include "output/print_run.h"

#include <gtest/gtest.h>

#include "database/layout_model.h"
#include "output/print_fixture.h"

namespace cv::test {
namespace {

// Four customers in two cities; Name prints bold (attribute 11), the rest plain.
constexpr char kReport[] = R"([fields]
Name    text
City    text
Amount  number
Total   summary total=Amount
Count   summary count=Name

[layout 1]
text  1,1  "Customers  page ##"
text  2,1  "Name      City     Amount"
field 3,1  Name   width=9
field 3,11 City   width=8 attr=3
field 3,20 Amount width=6 digits=2 justify=right attr=3
text  4,3  "City total"
field 4,20 Total  width=6 digits=2 justify=right attr=3
text  5,1  "Customers:"
field 5,12 Count  width=3 attr=3
text  6,1  "-- // ::"
partition 1..2 header
partition 3    body
partition 4    sub-summary sort=City
partition 5    grand-summary
partition 6    footer

[records]
Name,City,Amount
Ann,Paris,10
Bob,Rome,20
Cy,Paris,5
Dee,Rome,1.5
)";

class PrintReportTest : public PrintFixture {
 protected:
  void SetUp() override {
    Build(kReport);
    SortBy({"City"});
  }
};

TEST_F(PrintReportTest, ReportOnAPlainPrinterOverTwoPages) {
  // 8 lines a page: the last free line is 7, the Footer takes line 8. Bold text is printed
  // a second time over itself.
  const std::string expected = PrintedLines({
      "Customers  page 1",
      "Name      City     Amount",
      "Ann       Paris    10.00 \rAnn                      ",
      "Cy        Paris     5.00 \rCy                       ",
      "  City total       15.00 ",
      "Bob       Rome     20.00 \rBob                      ",
      "Dee       Rome      1.50 \rDee                      ",
      "-- 1/03/2027 09:05:00am",
      "Customers  page 2",
      "Name      City     Amount",
      "  City total       21.50 ",
      "Customers: 4 ",
      "",
      "",
      "",
      "-- 1/03/2027 09:05:00am",
  });
  EXPECT_EQ(Print(Job(PlainOptions(8))), expected);
  EXPECT_EQ(result_.end, PrintEnd::Completed);
  EXPECT_EQ(result_.printed, 4u);
}

TEST_F(PrintReportTest, ReportOnALaserPrinterAt66Lines) {
  // HP Laser Jet (portrait): its setup string, pages laid out as 60 lines, bold by codes;
  // everything fits on one page, whose Footer stands on line 60.
  PrintOptions laser = PlainOptions(66);
  laser.printer = 37;
  const std::string esc = "\x1b";
  const std::string bold = esc + "(s3B", plain = esc + "(s0B";
  const std::string expected = "\r" + esc + "E" + esc + "&l0O" + esc + "(0U" + esc + "(s0P" +
                               esc + "(s10h12v" + "sb3T" + esc + "&l6D" + esc + "&l66P" + esc +
                               "&d@" + plain +
                               PrintedLines({
                                   "Customers  page 1",
                                   "Name      City     Amount",
                                   bold + "Ann" + plain + "       Paris    10.00 ",
                                   bold + "Cy" + plain + "        Paris     5.00 ",
                                   "  City total       15.00 ",
                                   bold + "Bob" + plain + "       Rome     20.00 ",
                                   bold + "Dee" + plain + "       Rome      1.50 ",
                                   "  City total       21.50 ",
                                   "Customers: 4 ",
                               }) +
                               BlankLines(50) + PrintedLines({"-- 1/03/2027 09:05:00am"});
  EXPECT_EQ(Print(Job(laser)), expected);
}

TEST_F(PrintReportTest, UnsortedRecordsPrintNoSubSummary) {
  sorted_ = false;
  const std::string out = Print(Job(PlainOptions(66)));
  EXPECT_EQ(out.find("City total"), std::string::npos);
  EXPECT_NE(out.find("Customers: 4 "), std::string::npos);
  EXPECT_LT(out.find("Bob"), out.find("Cy")) << "identifier order";
}

TEST_F(PrintReportTest, ResumeStartsAtTheRecordShownWithTheFirstPageNumber) {
  PrintJob job = Job(PlainOptions(66), PrintCommand::Resume);
  RecordKey cy;
  ASSERT_TRUE(KeyOrderStep(s(), all_->get(), RecordStep::First, {}, cy));
  ASSERT_TRUE(KeyOrderStep(s(), all_->get(), RecordStep::Next, RecordKey(cy), cy));
  ASSERT_TRUE(KeyOrderStep(s(), all_->get(), RecordStep::Next, RecordKey(cy), cy));
  job.startAt = cy;  // the third record: Cy, second in City order
  prompts_.firstPage = 12;
  const std::string out = Print(job);
  EXPECT_EQ(prompts_.asked, 1);
  EXPECT_EQ(out.substr(0, 18), "Customers  page 12");
  EXPECT_EQ(out.find("Ann"), std::string::npos);
  EXPECT_NE(out.find("Cy"), std::string::npos);
  EXPECT_EQ(result_.printed, 3u);

  prompts_.firstPage = 0;  // Esc at the question: nothing but the page eject
  EXPECT_EQ(Print(job), "\x0c");
  EXPECT_EQ(result_.end, PrintEnd::Cancelled);
}

TEST_F(PrintReportTest, EscStopsTheRunAndEjectsThePage) {
  BytesTarget target;
  CancelAt atThird(3);  // Ann and Cy printed; Esc comes with Bob in hand
  const PrintResult r = Run(Job(PlainOptions(66)), target, atThird);
  EXPECT_EQ(r.end, PrintEnd::Cancelled);
  EXPECT_EQ(r.printed, 2u);
  std::string bob;
  ASSERT_TRUE(GetFieldValue(s(), 1, r.lastRecord, std::string{'\x01', '\x01'}, bob));
  EXPECT_EQ(bob, "Bob");
  EXPECT_EQ(target.bytes.back(), '\x0c');
  EXPECT_EQ(target.bytes.find("Bob"), std::string::npos);
}

TEST_F(PrintReportTest, PausesBeforeEachPageAndEscAtAPauseCancels) {
  PrintOptions o = PlainOptions(8);
  o.pause = true;
  Print(Job(o));
  EXPECT_EQ(prompts_.pauses, 2) << "before the first page and between the two";
  prompts_.pauses = 0;
  prompts_.cancelAtPause = 2;
  const std::string out = Print(Job(o));
  EXPECT_EQ(result_.end, PrintEnd::Cancelled);
  EXPECT_EQ(out.find("page 2"), std::string::npos);
}

TEST_F(PrintReportTest, AFailedWriteStopsTheRun) {
  BytesTarget target;
  target.failAfter = 0;
  CancelAt never;
  EXPECT_EQ(Run(Job(PlainOptions(8)), target, never).end, PrintEnd::WriteFailed);
}

// Five customers for labels three across, 30 columns apart, in two cities.
constexpr char kLabels[] = R"([fields]
Name text
City text

[layout 1]
field 1,1 Name width=20 attr=3
field 2,1 City width=20 attr=3
partition 1..2 body
partition 3 sub-summary sort=City

[records]
Name,City
Ann,Paris
Bob,Paris
Cy,Rome
Dee,Rome
Eve,Rome
)";

class PrintLabelsTest : public PrintFixture {};

TEST_F(PrintLabelsTest, ThreeAcrossAndAGroupBreakLeavesTheColumnEmpty) {
  Build(kLabels);
  SortBy({"City"});
  PrintOptions o = PlainOptions(10);
  o.labelsAcross = 3;
  o.labelWidth = 30;
  const std::string pad = std::string(27, ' ');
  const std::string expected =
      PrintedLines({
          "Ann" + pad + "Bob",
          "Paris" + std::string(25, ' ') + "Paris",
          "",
          "Cy" + std::string(28, ' ') + "Dee" + pad + "Eve",
          "Rome" + std::string(26, ' ') + "Rome" + std::string(26, ' ') + "Rome",
          "",
      }) +
      BlankLines(4);  // 10 lines on a model without a page length: no form feed
  EXPECT_EQ(Print(Job(o)), expected);
  EXPECT_EQ(result_.printed, 5u);
}

TEST_F(PrintFixture, ResumeAsksNothingWithoutAPageNumberToPrint) {
  Build(kLabels);
  prompts_.firstPage = 0;  // would cancel
  const std::string out = Print(Job(PlainOptions(66), PrintCommand::Resume));
  EXPECT_EQ(prompts_.asked, 0);
  EXPECT_EQ(result_.end, PrintEnd::Completed);
  EXPECT_EQ(out.substr(0, 5), "Ann\r\n");
}

// Items down to line 10 and no partitions: 6 blank lines above and below each page.
constexpr char kNoPartitions[] = R"([fields]
Name text

[layout 1]
field 1,1  Name width=10 attr=3
text  10,1 "end"

[records]
Name
R1
R2
R3
R4
R5
R6
R7
)";

TEST_F(PrintFixture, ALayoutWithoutPartitionsPrintsFiveBodiesAPage) {
  Build(kNoPartitions);
  auto body = [](const std::string& name) {
    return PrintedLines({name}) + BlankLines(8) + PrintedLines({"end"});
  };
  // Bodies at page lines 7, 17, 27, 37 and 47; one at 57 would pass line 51.
  const std::string expected = BlankLines(6) + body("R1") + body("R2") + body("R3") +
                               body("R4") + body("R5") + "\x0c" + BlankLines(6) + body("R6") +
                               body("R7") + "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);

  // 70 lines on a model without a page length: blank lines to the end instead.
  const std::string out = Print(Job(PlainOptions(70)));
  EXPECT_EQ(out.find('\x0c'), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 140);
}

// A Body of 4 lines on pages with 6 free lines.
constexpr char kTallBody[] = R"([fields]
Name text

[layout 1]
text  1,1 "page ##"
field 2,1 Name width=10 attr=3
text  3,1 "b"
text  4,1 "c"
text  5,1 "d"
partition 1 header
partition 2..5 body

[records]
Name
R1
R2
)";

TEST_F(PrintFixture, DivideBodySplitsABodyThatDoesNotFit) {
  Build(kTallBody);
  PrintOptions o = PlainOptions(7);
  const std::string whole = PrintedLines({"page 1", "R1", "b", "c", "d"}) + BlankLines(2) +
                            PrintedLines({"page 2", "R2", "b", "c", "d"}) + BlankLines(2);
  EXPECT_EQ(Print(Job(o)), whole);
  o.divideBody = true;
  const std::string split = PrintedLines({"page 1", "R1", "b", "c", "d", "R2", "b"}) +
                            PrintedLines({"page 2", "c", "d"}) + BlankLines(4);
  EXPECT_EQ(Print(Job(o)), split);
}

// Height-variable and Width-variable fields.
constexpr char kSizes[] = R"([fields]
First text
Last  text
Note  text
Extra text

[layout 1]
field 1,1  First width=10 attr=3 size=width-variable
field 1,12 Last  width=10 attr=3
field 2,1  Note  width=10 attr=3 size=height-variable
field 2,12 Extra width=10 attr=3 size=height-variable
text  3,1  "end"
partition 1..3 body variable
partition 4 grand-summary

[records]
First,Last,Note,Extra
Ann,Lee,,
Bo,Wu,note,
)";

TEST_F(PrintFixture, EmptyHeightVariableLinesVanishAndWidthVariableFieldsCloseUp) {
  Build(kSizes);
  // "Bo" closes up to "Wu"; the empty Extra still pads the line to its column; the Grand
  // summary's empty line prints blank.
  const std::string expected =
      PrintedLines({"Ann Lee", "end", "Bo Wu", "note       ", "end", ""}) + "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);
}

TEST_F(PrintFixture, AFixedHeightPartitionKeepsItsLinesWhenOneVanishes) {
  std::string fixed = kSizes;
  fixed.replace(fixed.find("body variable"), 13, "body         ");
  Build(fixed.c_str());
  const std::string expected =
      PrintedLines({"Ann Lee", "end", "", "Bo Wu", "note       ", "end", ""}) + "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);
}

// Summaries before their records: the Grand summary, then each city's Sub-summary.
constexpr char kLeading[] = R"([fields]
Name  text
City  text
Count summary count=Name

[layout 1]
text  1,1  "All:"
field 1,6  Count width=3 attr=3
text  2,1  "City"
field 2,6  City  width=6 attr=3
field 2,13 Count width=3 attr=3
field 3,3  Name  width=6 attr=3
partition 1 grand-summary
partition 2 sub-summary sort=City
partition 3 body

[records]
Name,City
Ann,Paris
Bob,Rome
Cy,Paris
)";

TEST_F(PrintFixture, LeadingSummariesPrintBeforeTheirGroups) {
  Build(kLeading);
  SortBy({"City"});
  const std::string expected =
      PrintedLines({"All: 3 ", "City Paris  2 ", "  Ann", "  Cy", "City Rome   1 ", "  Bob"}) +
      "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);
}

// A text value over an item of two lines and over an item of one line.
constexpr char kWrapped[] = R"([fields]
Note text

[layout 1]
field 1,1 Note width=10 height=2 attr=3
field 3,1 Note width=10 attr=3
partition 1..3 body

[records]
Note
one two three four
abcdefghij
)";

TEST_F(PrintFixture, TextValuesWrapToTheirItems) {
  Build(kWrapped);
  // The two-line item shows wrapped lines 1 and 2; the one-line item the first, or the
  // whole value when it fills the width exactly.
  const std::string expected =
      PrintedLines({"one two ", "three ", "one two ", "abcdefghij", "", "abcdefghij"}) + "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);
}

TEST_F(PrintFixture, APageBreakMarkEndsThePageAndTheLineGoesOnOnTheNext) {
  Build(R"([fields]
Name text

[layout 1]
text  1,1  "page ##"
field 2,1  Name width=4 attr=3
text  2,10 "after"
partition 1 header
partition 2 body

[records]
Name
R1
R2
)");
  LayoutItem mark;  // a text item beginning with code 12, between the two
  mark.line = 2;
  mark.column = 6;
  mark.width = 1;
  mark.text = "\x0c";
  PutLayoutItem(s(), 1, 1, mark);
  const std::string after = std::string(9, ' ') + "after";
  const std::string expected = PrintedLines({"page 1", "R1"}) + "\x0c" +
                               PrintedLines({"page 2", after, "R2"}) + "\x0c" +
                               PrintedLines({"page 3", after}) + "\x0c";
  EXPECT_EQ(Print(Job(PlainOptions(66))), expected);
}

TEST_F(PrintFixture, AlignPaperFillsOnePageWithDotsAndNumberColumnsPrintsTheRuler) {
  Build(kTallBody);
  PrintOptions o = PlainOptions(12);
  const std::string dots = std::string(10, '.');
  EXPECT_EQ(Print(Job(o, PrintCommand::AlignPaper)),
            PrintedLines({"page 1", dots, "b", "c", "d", dots, "b", "c", "d"}) + BlankLines(3));
  o.divideBody = true;  // the third Body cut to the three lines left
  EXPECT_EQ(Print(Job(o, PrintCommand::AlignPaper)),
            PrintedLines({"page 1", dots, "b", "c", "d", dots, "b", "c", "d", dots, "b", "c"}));

  o.charSpacing = CharSpacing::Wide;
  const std::string ruler1 = "         1         2         3         4";
  const std::string ruler2 = "1234567890123456789012345678901234567890";
  EXPECT_EQ(Print(Job(o, PrintCommand::NumberColumns)),
            PrintedLines({ruler1, ruler2, ruler1, ruler2}));
  EXPECT_EQ(RulerLine(0, 132).size(), 132u);
  EXPECT_EQ(RulerLine(0, 132).substr(120), "        13  ");
  EXPECT_EQ(RulerLine(1, 132).substr(126), "789012");
}

}  // namespace
}  // namespace cv::test
