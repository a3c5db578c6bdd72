// Whole import runs into a database built in memory: the target fields of a layout, values
// in parts, calculation, validation and the invalid count, Esc, sources that do not open,
// and every export type read back into an empty copy of the file it came from.
#include "output/import_run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "database/catalogue.h"
#include "database/data_check.h"
#include "database/field_definitions.h"
#include "database/formula_calculations.h"
#include "database/record_validation.h"
#include "output/export_database.h"
#include "output/export_run.h"
#include "store/page_format.h"
#include "support/e2e_process.h"
#include "support/page_images.h"
#include "support/record_reading.h"

namespace cv::test {
namespace {

// Stands in for the user's screen and keyboard: it keeps the last count shown and a log of the
// checks, and asks for a cancel once the count shown equals cancelAt. The default of -1 does not
// match, since the count starts at 0.
class RecordingProgress final : public ImportProgress {
 public:
  explicit RecordingProgress(int64_t cancelAt = -1) : cancelAt_(cancelAt) {}
  void Advance(int64_t done) override { shown = done; }
  bool CancelRequested() override { return shown == cancelAt_; }
  void RecordChecked(uint32_t count, bool valid) override {
    checked += std::to_string(count) + (valid ? "ok " : "invalid ");
  }
  int64_t shown = 0;
  // One word a checked record, in the order of the calls, such as "1invalid 2ok ", so a test can
  // compare results and order at once.
  std::string checked;

 private:
  int64_t cancelAt_;
};

// The key of a record as the store holds it. The number goes into a single byte, so n must not
// pass 255.
std::string Rec(int n) { return std::string{'\x01', static_cast<char>(n)}; }

// The order of the field items in the layout is the order of the source's columns: Name, Amount,
// Twice, Notes, Code. Twice takes a column though it is calculated. Other tests make their
// variants by searching this text for " must-enter", the formula and "Code    text", blanks
// included, so a new spelling here breaks them. The layout stays last because a test appends a
// further field item to it.
constexpr char kImportDefinition[] = R"([fields]
Name    text must-enter
Amount  number
Twice   number formula="Amount * 2"
Notes   text
Code    text

[layout 1]
text  1,1  "Name:"
field 1,7  Name width=12
field 1,20 Amount width=8 digits=2
field 2,1  Twice width=8
field 3,1  Notes width=30 height=3
field 6,1  Code width=5
)";

// The second byte is the field's place in the [fields] list above, so a field added or moved there
// shifts these keys.
const FieldKey kName = "\x01\x01", kAmount = "\x01\x02", kTwice = "\x01\x03",
               kNotes = "\x01\x04", kCode = "\x01\x05";

// A database of the definition open in slot `db` with its layout `layout` as the current
// one, and what a run needs for it.
class ImportTarget {
 public:
  ImportTarget(StoreWorld& w, const char* definition, const std::string& path, int db,
               LayoutId layout)
      : w_(w), db_(db), calculations_(links_) {
    // The checks here are EXPECT and not ASSERT because ASSERT returns from the function, which
    // does not compile in a constructor. A failed step is reported and the steps after it still
    // run.
    std::string error;
    EXPECT_TRUE(BuildDatabaseFile(ParsedDefinition(definition), w.fs, path, error)) << error;
    EXPECT_TRUE(w.store->OpenStoreFile(db, path));
    PutLayoutChoice(*w.store, db, settings::BrowseLayout, layout);
    // This slot stays open as long as the target, since validation reads the layout's items
    // through it for each record. The destructor closes it, so the store must outlive the target.
    items_ = w.store->OpenSubtree(db, LayoutItemsPath(layout));
    LayoutModel model;
    EXPECT_TRUE(ReadLayout(*w.store, db, layout, model));
    targets_ = ImportTargetFields(model);
  }
  ~ImportTarget() { w_.store->CloseSlot(items_); }

  ImportWorld World() {
    return ImportWorld{*w_.store, db_, w_.io, calculations_, validation_, links_, items_};
  }
  ImportResult Run(ImportReader& reader, ImportProgress& progress) {
    // The run gets the count already stored, so the count it writes goes on from the records that
    // are there instead of starting at 0.
    return ImportRecords(World(), reader, targets_, StoredCount(), progress);
  }
  // Opens `file` as `type` and imports it.
  ImportResult Import(ExportType type, const std::string& file, ImportProgress& progress) {
    ImportSource source(*w_.store, w_.io);
    // The number of target fields is the reader's field limit: with five targets a sixth column,
    // such as "extra" in a test below, is dropped while reading.
    EXPECT_EQ(source.Open(type, file, targets_.size()), ImportOpenFailure::None);
    return Run(source.reader(), progress);
  }
  // The same with the commits of `pacer`.
  void ImportPaced(ExportType type, const std::string& file, CommitPacer& pacer) {
    ImportSource source(*w_.store, w_.io);
    // ASSERT can be used here because the function returns nothing. The functions that return a
    // result have to use EXPECT.
    ASSERT_EQ(source.Open(type, file, targets_.size()), ImportOpenFailure::None);
    RecordingProgress progress;
    ImportRecords(World(), source.reader(), targets_, StoredCount(), progress, pacer);
  }
  // The same through ImportRecordsAtOnce.
  ImportResult ImportAtOnce(ExportType type, const std::string& file, ImportProgress& progress,
                            size_t maxBytes = kImportAtOnceBytes) {
    ImportSource source(*w_.store, w_.io);
    EXPECT_EQ(source.Open(type, file, targets_.size()), ImportOpenFailure::None);
    // Once the values held reach maxBytes the run goes on commit by commit, so a small limit lets
    // a test cover the change from one way to the other.
    return ImportRecordsAtOnce(World(), source.reader(), targets_, StoredCount(), progress,
                               maxBytes);
  }
  // The record-by-record path: each record stored, counted, calculated, checked and
  // indexed before the next one is read, every key put by a search from the root.
  void ImportRecordByRecord(ExportType type, const std::string& file) {
    ImportSource source(*w_.store, w_.io);
    ASSERT_EQ(source.Open(type, file, targets_.size()), ImportOpenFailure::None);
    Store& store = *w_.store;
    uint32_t count = StoredCount();
    ImportRecord record;
    while (source.reader().Next(record)) {
      const RecordKey key = CreateRecord(store, db_);
      // Both bounds are needed: a line may have fewer fields than the layout has targets, and the
      // loop must not index past the targets.
      for (size_t i = 0; i < record.fields.size() && i < targets_.size(); ++i) {
        const ImportValue& v = record.fields[i];
        // A grouped value is stored in its parts even if it has few of them. A value without parts
        // puts nothing, so its field is not written.
        if (v.grouped)
          PutFieldParts(store, db_, key, targets_[i], v.parts);
        else if (!v.parts.empty())
          PutFieldValue(store, db_, key, targets_[i], v.parts[0]);
      }
      store.StorePut(db_, KeyByte(cat::Settings) + KeyByte(settings::RecordCount),
                     EncodeRecordCount(++count));
      // The calculation comes first so that the rules and the index see the calculated values and
      // not what the source had in those columns.
      calculations_.CalculateRecord(store, db_, key);
      validation_.CheckRecord(store, db_, key, items_);
      AddRecordToIndexes(store, db_, key);
    }
    // The tests compare the image on disk, so what the store still holds in memory has to be
    // written out first.
    store.FlushStore();
  }
  // Gives an empty string for a field that has no stored value, because the result of the lookup
  // is not looked at.
  std::string Value(int record, const FieldKey& field) {
    std::string v;
    GetFieldValue(*w_.store, db_, Rec(record), field, v);
    return v;
  }
  const std::vector<FieldKey>& targets() const { return targets_; }

 private:
  uint32_t StoredCount() {
    uint32_t count = 0;  // a file built without records has no count yet
    DecodeRecordCount(
        w_.store->StoreValue(db_, KeyByte(cat::Settings) + KeyByte(settings::RecordCount)),
        count);
    return count;
  }

  StoreWorld& w_;
  int db_;
  // Has to stand before calculations_, which is constructed from it: members are constructed in
  // the order of their declaration, not in that of the initializer list.
  NoLinks links_;
  FormulaCalculations calculations_;
  RecordValidation validation_;
  int items_ = -1;
  std::vector<FieldKey> targets_;
};

class ImportRunTest : public ::testing::Test {
 protected:
  ImportResult ImportText(ExportType type, const std::string& bytes, int64_t cancelAt = -1) {
    w_.fs.PutFile("/in.txt", bytes);
    RecordingProgress progress(cancelAt);
    ImportResult r = t_.Import(type, "/in.txt", progress);
    // The progress object ends with this function, so its log is copied to where the test can read
    // it.
    checked_ = progress.checked;
    return r;
  }

  // Declared before t_, so it is constructed first and destroyed last. The target's destructor
  // still needs the store to close its slot.
  StoreWorld w_;
  ImportTarget t_{w_, kImportDefinition, "/app.db", 1, 1};
  std::string checked_;
};

TEST(ImportTargetFields, FieldItemsOnTheirFirstLineWithoutLookups) {
  LayoutModel layout;
  // The defaults make a plain item on its first line without a lookup, so each call below spells
  // out just what sets its item apart.
  auto item = [&](FieldType type, const char* field, uint16_t lineIndex = 1,
                  const char* linkPath = "") {
    LayoutItem i;
    i.type = type;
    i.field = field;
    i.lineIndex = lineIndex;
    i.linkPath = linkPath;
    layout.items.push_back(i);
  };
  item(FieldType::None, "");
  item(FieldType::Text, "\x01\x01");
  item(FieldType::Text, "\x01\x02", 1, "\x01\x01");  // a lookup item between two fields
  item(FieldType::Number, "\x01\x03");
  item(FieldType::Summary, "\x01\x04");
  item(FieldType::CalcNumber, "\x01\x05");
  item(FieldType::Text, "\x01\x06", 2);
  // Fields 2, 4 and 6 are left out as a lookup, a summary and the second line of a field. Field 5
  // stays, because a calculated field still takes a column of the source.
  EXPECT_EQ(ImportTargetFields(layout),
            (std::vector<FieldKey>{"\x01\x01", "\x01\x03", "\x01\x05"}));
}

TEST_F(ImportRunTest, RecordsAreStoredCalculatedCheckedAndIndexed) {
  // The first and third lines have no Name, which the definition requires, so two of the three
  // records are invalid. They are stored and counted all the same.
  const ImportResult r =
      ImportText(ExportType::Ascii, ",1,99,note\r\n\"Ann\",2.5,,\"x\",A1,extra\r\n,3\r\n");
  EXPECT_EQ(r.read, 3u);
  EXPECT_EQ(r.invalid, 2u);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(r.recordCount, 3u);
  EXPECT_EQ(checked_, "1invalid 2ok 3invalid ");
  EXPECT_EQ(StoredRecordCount(*w_.store, 1), 3u);
  EXPECT_EQ(t_.Value(2, kName), "Ann");
  EXPECT_EQ(t_.Value(2, kCode), "A1");
  EXPECT_EQ(t_.Value(1, kTwice), "2");  // the imported 99 is calculated over
  EXPECT_EQ(t_.Value(2, kTwice), "5");
  EXPECT_EQ(t_.Value(1, kNotes), "note");
  EXPECT_TRUE(StoreHasGroup(*w_.store, 1, KeyByte(cat::InvalidRecords) + Rec(1)));
  EXPECT_FALSE(StoreHasGroup(*w_.store, 1, KeyByte(cat::InvalidRecords) + Rec(2)));
  EXPECT_EQ(CheckDatabaseData(*w_.store, 1), std::vector<std::string>{});
  // The file check reads the file and not the store's memory, so it needs the flush before it.
  w_.store->FlushStore();
  EXPECT_TRUE(ChecksClean(w_.fs, "/app.db"));
}

TEST_F(ImportRunTest, LongValuesAreStoredInPartsOf240) {
  // 239 + 2 + 250 makes 491 bytes, and the border after 240 falls between b and c. A split one
  // byte off would show in the first part.
  const std::string notes = std::string(239, 'a') + "bc" + std::string(250, 'd');
  ImportText(ExportType::Tessarine, "Ann\t1\t\t" + notes + "\r" + "Bo\t\t\tshort\r");
  // A value in parts is a group below the field's key, with the parts under PartKey. The short
  // value of the second record is stored at the field's key itself, so no group may be there.
  EXPECT_TRUE(StoreHasGroup(*w_.store, 1, RecordPath(Rec(1)) + kNotes));
  std::string part;
  ASSERT_TRUE(w_.store->StoreGet(1, RecordPath(Rec(1)) + kNotes + PartKey(1), part));
  EXPECT_EQ(part, notes.substr(0, 240));
  EXPECT_EQ(t_.Value(1, kNotes), notes);
  EXPECT_FALSE(StoreHasGroup(*w_.store, 1, RecordPath(Rec(2)) + kNotes));
  EXPECT_EQ(t_.Value(2, kNotes), "short");
  EXPECT_EQ(CheckDatabaseData(*w_.store, 1), std::vector<std::string>{});
}

TEST(ImportRunEsc, EscBeforeARecordKeepsTheRecordsBeforeIt) {
  for (const bool atOnce : {false, true}) {
    SCOPED_TRACE(atOnce ? "at once" : "commit by commit");
    StoreWorld w;
    ImportTarget t(w, kImportDefinition, "/app.db", 1, 1);
    w.fs.PutFile("/in.txt", "a\r\nb\r\nc\r\n");
    // Cancels once two records are shown as done: a and b are stored and c is not. Both ways of
    // importing must leave the same count, keys and consistent data.
    RecordingProgress progress(2);
    const ImportResult r = atOnce ? t.ImportAtOnce(ExportType::Ascii, "/in.txt", progress)
                                  : t.Import(ExportType::Ascii, "/in.txt", progress);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.read, 2u);
    EXPECT_EQ(r.recordCount, 2u);
    EXPECT_EQ(RecordKeys(*w.store, 1), (std::vector<std::string>{Rec(1), Rec(2)}));
    EXPECT_EQ(StoredRecordCount(*w.store, 1), 2u);
    EXPECT_EQ(CheckDatabaseData(*w.store, 1), std::vector<std::string>{});
  }
}

TEST_F(ImportRunTest, SourcesThatDoNotOpen) {
  w_.fs.PutFile("/bad.dbf", "not a table");
  w_.fs.PutFile("/bad.db", std::string(1024, 'x'));
  // One source is opened again for each row, so a failed Open must leave it fit for the next one.
  ImportSource source(*w_.store, w_.io);
  const struct {
    ExportType type;
    const char* name;
    ImportOpenFailure failure;
  } cases[] = {
      {ExportType::Ascii, "/none.asc", ImportOpenFailure::NotFound},
      {ExportType::DBase3, "/bad.dbf", ImportOpenFailure::NotValid},
      {ExportType::DBase2, "/bad.dbf", ImportOpenFailure::NotValid},
      {ExportType::Dif, "/bad.dbf", ImportOpenFailure::NotValid},
      {ExportType::Corvanta, "/none.db", ImportOpenFailure::Database},
      {ExportType::Corvanta, "/bad.db", ImportOpenFailure::Database},
  };
  for (const auto& c : cases) EXPECT_EQ(source.Open(c.type, c.name, 5), c.failure) << c.name;
  // The error belongs to the last Open, so the row of /bad.db has to stay the last of the table.
  EXPECT_EQ(source.fileError(), FileError::NotDatabase);
}

TEST_F(ImportRunTest, ASourceDatabaseGivesItsFoundSetThroughItsLayout) {
  std::string error;
  // The records leave out Twice, which is calculated. Record 2, Bob, is the one that the found set
  // below passes over.
  const std::string source = std::string(kImportDefinition) +
                             "\n[records]\nName,Amount,Notes,Code\nAnn,1,one,X\nBob,2,two,Y\n"
                             "Cy,3,three,Z\n";
  ASSERT_TRUE(BuildDatabaseFile(ParsedDefinition(source), w_.fs, "/src.db", error)) << error;
  ASSERT_TRUE(w_.store->OpenStoreFile(3, "/src.db"));
  // Adding the character '\0' appends a zero byte. The string literal "\0" would append nothing,
  // as it ends at its first byte.
  w_.store->StorePutEmpty(3, KeyByte(cat::FoundSet) + '\0');
  for (int n : {1, 3}) w_.store->StorePut(3, KeyByte(cat::FoundSet) + Rec(n), "");
  // Closed before the import, which opens the file by its name and must find the found set in it.
  ASSERT_TRUE(w_.store->CloseStoreFile(3));
  RecordingProgress progress;
  const ImportResult r = t_.Import(ExportType::Corvanta, "/src.db", progress);
  EXPECT_EQ(r.read, 2u);
  EXPECT_EQ(t_.Value(1, kName), "Ann");
  // Source record 3 becomes target record 2: imported records take the next free number and do not
  // keep their own.
  EXPECT_EQ(t_.Value(2, kName), "Cy");
  EXPECT_EQ(t_.Value(2, kNotes), "three");
  EXPECT_EQ(t_.Value(2, kTwice), "6");  // calculated again in the target
  EXPECT_EQ(CheckDatabaseData(*w_.store, 1), std::vector<std::string>{});
}

TEST(ImportBatching, WritesTheTreeOfTheRecordByRecordPath) {
  // Words that several records share (one term group), a word twice in a value, a value in
  // parts, empty fields, a record without its Must Enter name, a Code twice on the layout
  // (the later one wins, also when it is empty). With a calculation field the batch reads the
  // records back; without one it takes the values as they were stored. A run at once into
  // an empty file calculates and checks its records in a copy of the file, and without
  // calculations and rules keeps them in memory only.
  const std::string calculated = std::string(kImportDefinition) + "field 7,1 Code width=5\n";
  // Three definitions, each with one thing less than the one before: calculated has the formula
  // and the rule, plain makes Twice an ordinary number, and bare also drops the Must Enter rule.
  // The 11 characters erased for bare are " must-enter" with its leading blank.
  std::string plain = calculated;
  const std::string formula = " formula=\"Amount * 2\"";
  plain.erase(plain.find(formula), formula.size());
  std::string bare = plain;
  bare.erase(bare.find(" must-enter"), 11);
  // The six columns are Name, Amount, Twice, Notes, Code and Code again. In the third line the
  // quoted Notes has 304 bytes, so it is stored in parts of 240 and 64.
  const std::string first = "Ann Lee,1.5,,red fox red,A\r\nBo,2,,fox,\r\n,3,,\"" +
                            std::string(300, 'w') + " fox\",B,b\r\n";
  const std::string more = "Ann,1.5,,fox den,A\r\nCy,,,red,C,k\r\nDee,4,8,den,D,\r\n";
  // Every kind of field a layout takes a value for: text, date, time, number, and
  // calculations of a date and a time; the summary field takes none.
  const std::string kinds =
      "[fields]\nName text must-enter\nBorn date\nAt time\nAmount number\n"
      "Due date formula=\"Born + 30\"\nLater time formula=\"At\"\nTotal summary total=Amount\n"
      "\n[layout 1]\nfield 1,1 Name width=12\nfield 1,20 Born width=10\nfield 2,1 At width=8\n"
      "field 2,20 Amount width=8\nfield 3,1 Due width=10\nfield 3,20 Later width=10\n"
      "field 4,1 Total width=8\n";
  const std::string kindRows =
      "Ann Lee,1/2/85,9:15 am,1.5,,,\r\n,12/31/99,11:59 pm,-2,,,\r\n\"Bo\",,,3,,,\r\n";
  const struct {
    const char* what;
    // A reference, so the definition strings above must live as long as the table.
    const std::string& definition;
    std::string before;
    std::string imported;
    size_t recordsPerCommit;  // 0: at once
    size_t atOnceBytes = kImportAtOnceBytes;
    // Proves that the dump has index entries at all, since two trees that both lack them would
    // compare equal. The default is field 4, Notes, with the word "Fox" in record 4, the first
    // line of `more`. The row with the other kinds looks for field 5, the calculated Due, in
    // record 1.
    const char* holds = "(1)(4)(\"Fox\")(4)";  // an index entry the tree has
  } cases[] = {
      {"into an empty file", calculated, "", first + more, 1000},
      {"after records already there", calculated, first, more, 1000},
      {"committing every two records", calculated, "", first + more, 2},
      {"without calculation fields", plain, first, more, 2},
      {"at once, calculated and checked", calculated, "", first + more, 0},
      {"at once, checked", plain, "", first + more, 0},
      {"at once, neither calculated nor checked", bare, "", first + more, 0},
      {"at once after records already there", bare, first, more, 0},
      {"at once until its values reach 20 bytes, then commit by commit", calculated, "",
       first + more, 0, 20},
      {"at once, every kind of field", kinds, "", kindRows, 0, kImportAtOnceBytes,
       "(1)(5)(13 AA 41)(1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StoreWorld w;
    ImportTarget byRecord(w, c.definition.c_str(), "/a.db", 1, 1);
    ImportTarget batched(w, c.definition.c_str(), "/b.db", 2, 1);
    w.fs.PutFile("/before.asc", c.before);
    w.fs.PutFile("/in.asc", c.imported);
    // Both databases get the earlier records in the same way, so a difference in the dumps can
    // only come from the import under test. An empty text adds no records.
    for (ImportTarget* t : {&byRecord, &batched})
      t->ImportRecordByRecord(ExportType::Ascii, "/before.asc");
    byRecord.ImportRecordByRecord(ExportType::Ascii, "/in.asc");
    RecordingProgress progress;
    if (c.recordsPerCommit == 0) {
      // Each line of the test data is one record and no quoted value has a line break, so the
      // newlines count the records.
      EXPECT_EQ(
          batched.ImportAtOnce(ExportType::Ascii, "/in.asc", progress, c.atOnceBytes).read,
          std::count(c.imported.begin(), c.imported.end(), '\n'));
    } else {
      // The hour is far longer than the test runs, which leaves the number of records to decide
      // when a commit is made.
      CommitPacer pacer(c.recordsPerCommit, std::chrono::hours(1));
      batched.ImportPaced(ExportType::Ascii, "/in.asc", pacer);
    }
    const std::string dump = DumpText(w.DiskImage("/a.db"));
    EXPECT_NE(dump.find(c.holds), std::string::npos) << dump;
    // The whole trees are compared as text, so a wrong count, mark, part or index entry shows as
    // well as a wrong value.
    EXPECT_EQ(DumpText(w.DiskImage("/b.db")), dump);
  }
}

TEST(ImportBatching, AUniqueRuleSeesTheRecordsImportedBeforeIt) {
  std::string definition = kImportDefinition;
  definition.replace(definition.find("Code    text"), 12, "Code    text unique");
  StoreWorld w;
  ImportTarget t(w, definition.c_str(), "/app.db", 1, 1);
  // Four commas after the name put the last text into Code, the fifth target.
  w.fs.PutFile("/in.asc", "Ann,,,,X\r\nBo,,,,Y\r\nCy,,,,X\r\n");
  RecordingProgress progress;
  const ImportResult r = t.Import(ExportType::Ascii, "/in.asc", progress);
  // The count has just the record found invalid when it was checked. Record 1 was valid at that
  // time and gets its mark later, from the clash with record 3, so one is counted while two are
  // marked.
  EXPECT_EQ(r.invalid, 1u);
  EXPECT_EQ(progress.checked, "1ok 2ok 3invalid ");
  for (int n : {1, 3})  // the clash marks both records
    EXPECT_TRUE(StoreHasGroup(*w.store, 1, KeyByte(cat::InvalidRecords) + Rec(n))) << n;
  EXPECT_EQ(CheckDatabaseData(*w.store, 1), std::vector<std::string>{});
}

// The index entries (1)(field)(term)(record) of a database.
std::vector<std::string> IndexEntries(Store& store, int db) {
  std::vector<std::string> out;
  const LentSlot index(store, store.OpenSubtree(db, KeyByte(cat::Indexes)));
  for (const std::string& field : GroupKeys(store, index.get())) {
    // A key without a group below it has no subtree to open, so it is passed over here and at the
    // level of the terms.
    if (!StoreHasGroup(store, index.get(), field)) continue;
    const LentSlot terms(store, store.OpenSubtree(index.get(), field));
    for (const std::string& term : GroupKeys(store, terms.get())) {
      if (!StoreHasGroup(store, terms.get(), term)) continue;
      const LentSlot records(store, store.OpenSubtree(terms.get(), term));
      // Three levels are walked, each through a slot opened on the one above it. The entries come
      // out in the order of the store's keys, so two databases can be compared as plain lists.
      for (const std::string& record : GroupKeys(store, records.get()))
        out.push_back(FormatComponent(field) + FormatComponent(term) + FormatComponent(record));
    }
  }
  return out;
}

// The export database without its records.
std::string EmptyExportDefinition() {
  std::string def = kExportDefinition;
  // Cuts at the marker, so [records] must be the last section of the definition. Without the
  // marker the search gives npos and the text comes back whole.
  return def.substr(0, def.find("[records]"));
}

TEST(ImportRoundTrip, EveryExportTypeReadsBackIntoAnEmptyCopy) {
  // Goes by the number of types and not by a list, so a type added to the enumeration is tested
  // here without a change.
  for (int code = 0; code < kExportTypeCount; ++code) {
    const auto type = static_cast<ExportType>(code);
    SCOPED_TRACE(InfoOf(type).menuWord);
    StoreWorld w;
    std::string error;
    ASSERT_TRUE(BuildDatabaseFile(ParsedDefinition(kExportDefinition), w.fs, "/app.db", error));
    ASSERT_TRUE(w.store->OpenStoreFile(1, "/app.db"));
    {
      const LentSlot all(*w.store, w.store->OpenSubtree(1, KeyByte(cat::Records)));
      // A fixed day, so that the exported bytes do not depend on when the test runs.
      Clock clock{CalendarDate{2027, 1, 3}, std::nullopt};
      KeyOrder order;
      NoLinks links;
      ExportJob job{type, "/out.x", 2, all.get(), false, true, 3, {}};
      QuietProgress quiet;
      ASSERT_EQ(ExportRecords({*w.store, 1, w.io, clock, order, links}, job, quiet).end,
                ExportEnd::Completed);
    }
    const std::string empty = EmptyExportDefinition();
    ImportTarget copy(w, empty.c_str(), "/copy.db", 2, 2);
    RecordingProgress progress;
    const ImportResult r = copy.Import(type, "/out.x", progress);
    EXPECT_EQ(r.read, 3u);
    EXPECT_EQ(RecordKeys(*w.store, 2), RecordKeys(*w.store, 1));
    // Index entries are made from the stored values, so equal lists show that each value came back
    // with the same terms in the same field and record.
    EXPECT_EQ(IndexEntries(*w.store, 2), IndexEntries(*w.store, 1));
    EXPECT_EQ(CheckDatabaseData(*w.store, 2), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace cv::test
