// The record-screen test database with the record screens (Find, Add, Modify, Remove, the
// field editor) plugged in, a key driver that runs the record key loop until the scripted keys
// are used up, and readers of stored values, line groups, index terms and the count.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "screens/browse_screen.h"
#include "screens/record_keys.h"
#include "screens/record_screen_fixture.h"
#include "screens/record_screen_set.h"
#include "screens/word_wrap.h"
#include "support/record_reading.h"

namespace cv::test {

// "◄" in test texts is written as '|'.
inline std::string Marks(std::string s) {
  for (char& c : s)
    if (c == '|') c = kParagraphMark;
  return s;
}

class EntryTest : public RecordScreenTest {
 protected:
  // Runs the record key loop over the queued keys until they are used up.
  void Drive() {
    try {
      for (;;) {
        ReadRecordKey(rc);
        HandleRecordKey(rc);
      }
    } catch (const ScriptEnded&) {
    }
  }
  void Type(std::string_view text) {
    console.Type(text);
    Drive();
  }
  void Keys(std::initializer_list<KeyCode> keys) {
    console.Keys(keys);
    Drive();
  }
  void CursorAt(int row, int col) {
    rc.state.cursorRow = row;
    rc.state.cursorCol = col;
  }

  // The stored value of a field of a record: "plain" text, or the lines "1:..;2:..;",
  // "" when there is none.
  std::string Stored(const RecordKey& r, const FieldKey& f) {
    LentSlot rec(s(), OpenGroupIfThere(s(), 1, RecordPath(r)));
    if (!rec.ok()) return "<no record>";
    std::string v;
    ValueKind kind;
    if (!s().StoreGet(rec.get(), f, v, &kind)) return "";
    if (kind == ValueKind::Entry) return v;
    std::string out;
    for (auto& [n, text] : FieldLines(s(), rec.get(), f).ReadAll())
      out += std::to_string(n) + ":" + text + ";";
    return out;
  }
  bool RecordExists(const RecordKey& r) { return s().StoreHas(1, RecordPath(r)); }

  // The records holding each term of a field's index: term -> records.
  std::map<std::string, std::vector<std::string>> IndexOf(const FieldKey& f) {
    std::map<std::string, std::vector<std::string>> out;
    LentSlot index(s(), OpenGroupIfThere(s(), 1, FieldIndexPath(f)));
    if (!index.ok()) return out;
    std::string term;
    while (s().StoreNextKey(index.get(), term)) {
      LentSlot members(s(), s().OpenSubtree(index.get(), term));
      std::string r;
      auto& list = out[term.substr(1)];
      while (s().StoreNextKey(members.get(), r)) list.push_back(r);
    }
    return out;
  }
  // The terms a value gives, as the index holds them for one record.
  std::map<std::string, std::vector<std::string>> ExpectedIndex(
      FieldType type, const std::vector<std::pair<RecordKey, std::string>>& values) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [r, v] : values)
      for (const std::string& t : ValueTerms(type, v)) {
        auto& list = out[t];
        if (list.empty() || list.back() != r) list.push_back(r);
      }
    return out;
  }

  uint32_t StoredCount() { return StoredRecordCount(s(), 1); }
  int RecordsInFile() { return static_cast<int>(RecordKeys(s(), 1).size()); }

  RecordScreenSet screens{rc};
  EntryScreens& es = screens.entry;
};

}  // namespace cv::test
