/*
 * Reads a database file through the store and works out from its values what each field index
 * should hold. IndexProblems sets those terms against the ones stored in the file, and
 * IndexesMatch turns the differences into a test result. The reading starts from slot 1, which the
 * constructor opens and the destructor closes if the opening succeeded.
 */
#include "support/file_view.h"

#include <map>
#include <set>

#include "database/index_terms.h"
#include "screens/word_wrap.h"
#include "support/record_reading.h"

namespace cv::test {

FileView::FileView(const std::string& dir, const std::string& file) : fs_(dir) {
  open_ = s().OpenStoreFile(1, file);
}

FileView::~FileView() {
  if (open_) s().CloseStoreFile(1);
}

std::vector<RecordKey> FileView::Records() { return RecordKeys(s(), 1); }

uint32_t FileView::Count() { return StoredRecordCount(s(), 1); }

std::string FileView::Value(const RecordKey& r, const FieldKey& f) {
  std::string v;
  GetFieldValue(s(), 1, r, f, v);
  return v;
}

std::vector<std::string> FileView::Lines(const RecordKey& r, const FieldKey& f) {
  std::vector<std::string> out;
  const int rec = s().OpenSubtree(1, RecordPath(r));
  // The lines are read through rec, so its slot stays open until they are copied out.
  for (auto& [n, text] : FieldLines(s(), rec, f).ReadAll()) out.push_back(text);
  s().CloseSlot(rec);
  return out;
}

std::vector<std::string> FileView::IndexProblems() {
  std::vector<std::string> problems;
  const std::vector<RecordKey> records = Records();
  for (const FieldDefinition& field : ReadFieldDefinitions(s(), 1)) {
    if (IsSummary(field.type)) continue;  // stores nothing, has no index
    // Both sides map a term to the set of records under it, so a term occurring twice in one value
    // counts once.
    std::map<std::string, std::set<std::string>> expected, actual;
    for (const RecordKey& r : records)
      for (const std::string& term : ValueTerms(field.type, Value(r, field.key)))
        expected[term].insert(r);
    const int index = s().OpenSubtree(1, FieldIndexPath(field.key));
    // The walk starts from the empty key; StoreNextKey moves term to the next one until it returns
    // false.
    std::string term;
    while (s().StoreNextKey(index, term)) {
      // The keys below a term are its records. The first byte of the stored term is cut off before
      // the comparison with ValueTerms.
      const int members = s().OpenSubtree(index, term);
      std::string r;
      while (s().StoreNextKey(members, r)) actual[term.substr(1)].insert(r);
      s().CloseSlot(members);
    }
    s().CloseSlot(index);
    if (expected != actual) problems.push_back("index of " + field.name + " differs");
  }
  return problems;
}

::testing::AssertionResult IndexesMatch(const std::string& dir, const std::string& file) {
  FileView view(dir, file);
  if (!view.open()) return ::testing::AssertionFailure() << file << " does not open";
  const std::vector<std::string> problems = view.IndexProblems();
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const std::string& p : problems) failure << p << "\n";
  return failure;
}

}  // namespace cv::test
