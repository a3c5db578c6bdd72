/*
 * Cross-checks the keys of an open database and returns one line of text per disagreement. A
 * checker object reads the store in a fixed sequence: field definitions first, because layouts,
 * record values and indexes are judged by them, then the records, whose identifiers and expected
 * index entries the later passes compare with. Groups are listed into memory as identifiers
 * without their length byte, and the checker's maps and sets use that form. A second entry point
 * builds an in-memory store from a page image and runs the same checks on it.
 */
#include "database/data_check.h"

#include <map>
#include <set>
#include <utility>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/index_terms.h"
#include "database/layout_model.h"
#include "database/record_index.h"
#include "platform/critical.h"
#include "platform/memoryfs.h"
#include "store/page_format.h"
#include "store/store_dump.h"
#include "store/throwing_events.h"

namespace cv {

namespace {

struct Member {
  std::string id;  // the key's component bytes
  std::string value;
  ValueKind kind = ValueKind::None;
  bool group() const { return kind == ValueKind::Group; }
};

// The members of the slot's group in key order.
std::vector<Member> Members(Store& store, int slot) {
  std::vector<Member> out;
  store.StoreRewind(slot);
  std::string key, value;
  ValueKind kind = ValueKind::None;
  // StoreNext gives a key with its length byte in front, and substr(1) drops it: the key 02 88 C5
  // becomes the id 88 C5. OneComponentKey puts the byte back when a member is opened again.
  while (store.StoreNext(slot, key, value, &kind))
    out.push_back(Member{key.substr(1), value, kind});
  return out;
}

// The members of the group at `path` from the database slot; none when it is not there.
std::vector<Member> MembersAt(Store& store, int db, const std::string& path) {
  const LentSlot group(store, OpenGroupIfPresent(store, db, path));
  if (!group.ok()) return {};
  return Members(store, group.get());
}

// For messages only: the components are raw bytes, whereas store lookups take keys built with
// KeyByte and OneComponentKey.
std::string Path(std::initializer_list<std::string> components) {
  return FormatPath(std::vector<std::string>(components));
}

std::string Byte(uint8_t n) { return std::string(1, static_cast<char>(n)); }

// A term of an index and the record it names.
using Posting = std::pair<std::string, std::string>;

class DataChecker {
 public:
  DataChecker(Store& store, int db, size_t limit) : store_(store), db_(db), limit_(limit) {}

  // The order matters. Fields() must fill `fields_` before Layouts() and Records() look fields up,
  // and Records() must fill `records_` and `expected_` before the passes after it; with Indexes()
  // ahead of Records(), good index entries would be reported as naming missing records. The result
  // is moved out, so a checker serves for one run.
  std::vector<std::string> Run() {
    Fields();
    Layouts();
    Records();
    Indexes();
    RecordCount();
    Counters();
    FoundSet();
    SortedIndex();
    // This line comes on top of the limit: 103 problems with a limit of 100 give 100 texts and
    // "... and 3 more problem(s)".
    if (more_ > 0) problems_.push_back("... and " + std::to_string(more_) + " more problem(s)");
    return std::move(problems_);
  }

 private:
  void Problem(std::string what) {
    if (problems_.size() < limit_)
      problems_.push_back(std::move(what));
    else
      ++more_;
  }

  // D1
  void Fields() {
    for (const Member& m : MembersAt(store_, db_, FieldsTreePath())) {
      FieldDefinition def;
      // IsFieldType is needed because ReadFieldDefinition accepts any type byte. A definition that
      // fails stays out of `fields_`, so the field's record values and its index are reported too.
      if (m.group() && ReadFieldDefinition(store_, db_, OneComponentKey(m.id), def) &&
          IsFieldType(def.type))
        fields_[m.id] = def.type;
      else
        Problem("field " + FormatComponent(m.id) + ": its definition " +
                Path({Byte(cat::Fields), Byte(cat::Members), m.id}) +
                " does not read (a name and a known type)");
    }
  }

  // D2
  void Layouts() {
    for (LayoutId id : ListLayouts(store_, db_)) {
      LayoutModel model;
      const std::string name = "layout " + std::to_string(id);
      if (!ReadLayout(store_, db_, id, model)) {
        Problem(name + ": it does not read");
        continue;
      }
      ValueKind kind = ValueKind::None;
      std::string value;
      if (!store_.StoreGet(db_, LayoutItemsPath(id), value, &kind) || kind != ValueKind::Group)
        Problem(name + ": its items group is missing");
      for (const std::string& key : model.badEntries)
        Problem(name + ": the entry " + FormatComponent(key.substr(1)) + " does not read");
      // A lookup item is passed over here, whatever field it names. `fields_` is keyed by bare
      // identifiers, so the length byte of item.field is cut off before the search.
      for (const LayoutItem& item : model.items)
        if (item.isField() && !item.isLookup() && !fields_.count(item.field.substr(1)))
          Problem(name + ": the item at " + std::to_string(item.line) + "," +
                  std::to_string(item.column) + " names the field " +
                  FormatComponent(item.field.substr(1)) + ", which is not defined");
    }
  }

  // D3, and the postings every record's values give (D4).
  void Records() {
    std::string owed;
    // The setting holds a key string with its length byte, hence the comparison with
    // OneComponentKey(r.id) below. Left empty, it matches no record and none is exempted.
    if (!store_.StoreGet(db_, KeyByte(cat::Settings) + KeyByte(settings::OwedRecord), owed))
      owed.clear();
    const LentSlot records(store_, OpenGroupIfPresent(store_, db_, KeyByte(cat::Records)));
    if (!records.ok()) return;
    for (const Member& r : Members(store_, records.get())) {
      if (!r.group()) {
        Problem("the entry " + Path({Byte(cat::Records), r.id}) + " is not a record");
        continue;
      }
      // Entered before the record is opened, and also for the record exempted from the index
      // check, so the count, counters, found set and sorted index are held against the full list.
      records_.insert(r.id);
      const bool indexed = OneComponentKey(r.id) != owed;
      const LentSlot rec(store_, store_.OpenSubtree(records.get(), OneComponentKey(r.id)));
      if (!rec.ok()) continue;
      for (const Member& f : Members(store_, rec.get()))
        RecordValue(r.id, rec.get(), f, indexed);
    }
  }

  // Checks that the field is defined, then notes what its index should hold. If the value of field
  // 4 in record 7 gives the terms A and B, `expected_` gains (A, 7) and (B, 7) under 4; the set
  // folds a repeated term into one entry.
  void RecordValue(const std::string& record, int rec, const Member& f, bool indexed) {
    const auto field = fields_.find(f.id);
    if (field == fields_.end()) {
      Problem("record " + FormatComponent(record) + ": a value of the field " +
              FormatComponent(f.id) + ", which is not defined");
      return;
    }
    if (!indexed || !HasValueIndex(field->second)) return;
    std::string value;
    if (!ReadGroupValue(store_, rec, OneComponentKey(f.id), value)) return;
    for (std::string& term : ValueTerms(field->second, value))
      expected_[f.id].emplace(std::move(term), record);
  }

  // D4
  void Indexes() {
    std::set<std::string> seen;
    for (const Member& index : MembersAt(store_, db_, KeyByte(cat::Indexes))) {
      if (index.id == Byte(cat::GroupScratch)) continue;
      seen.insert(index.id);
      const auto field = fields_.find(index.id);
      if (field == fields_.end() || !HasValueIndex(field->second)) {
        Problem("the index " + Path({Byte(cat::Indexes), index.id}) +
                " belongs to no indexed field");
        continue;
      }
      CompareIndex(index.id, Postings(index.id));
    }
    // The loop above sees the index groups that exist; this one finds indexed fields without one.
    // Such a field gets a single line, since CompareIndex is not run for it and its terms are not
    // listed one by one.
    for (const auto& [id, type] : fields_)
      if (HasValueIndex(type) && !seen.count(id))
        Problem("field " + FormatComponent(id) + ": its index " +
                Path({Byte(cat::Indexes), id}) + " is missing");
  }

  // Walks the terms of one field's index and the records under each into (term, record) pairs, the
  // same shape as `expected_`, so that the two sets compare directly. An entry that is no term
  // group is reported here because it has no records to pair.
  std::set<Posting> Postings(const std::string& field) {
    std::set<Posting> found;
    const LentSlot index(
        store_, OpenGroupIfPresent(store_, db_, FieldIndexPath(OneComponentKey(field))));
    if (!index.ok()) return found;
    for (const Member& term : Members(store_, index.get())) {
      if (!term.group()) {
        Problem("field " + FormatComponent(field) + ": the index holds the entry " +
                FormatComponent(term.id) + " where a term group belongs");
        continue;
      }
      const LentSlot records(store_, store_.OpenSubtree(index.get(), OneComponentKey(term.id)));
      if (!records.ok()) continue;
      for (const Member& r : Members(store_, records.get())) found.emplace(term.id, r.id);
    }
    return found;
  }

  // Looks for differences both ways. With (A, 1) and (B, 2) wanted and (A, 1) and (C, 2) found, it
  // reports that B of record 2 is not in the index and that C is not given by record 2's value.
  void CompareIndex(const std::string& field, const std::set<Posting>& found) {
    const std::set<Posting>& wanted = expected_[field];
    for (const Posting& p : wanted)
      if (!found.count(p))
        Problem("record " + FormatComponent(p.second) + ": the term " +
                FormatComponent(p.first) + " of field " + FormatComponent(field) +
                " is not in its index");
    for (const Posting& p : found) {
      if (wanted.count(p)) continue;
      const bool exists = records_.count(p.second) > 0;
      // Records() set no expectations for this record, so its postings would look surplus. The
      // exemption needs the record to exist: postings that name a missing one are still reported.
      if (exists && OneComponentKey(p.second) == OwedRecord()) continue;
      Problem("field " + FormatComponent(field) + ": the index names record " +
              FormatComponent(p.second) + " under the term " + FormatComponent(p.first) +
              (exists ? ", which its value does not give" : ", which does not exist"));
    }
  }

  std::string OwedRecord() {
    std::string owed;
    if (!store_.StoreGet(db_, KeyByte(cat::Settings) + KeyByte(settings::OwedRecord), owed))
      owed.clear();
    return owed;
  }

  // D5
  void RecordCount() {
    std::string value;
    uint32_t count = 0;
    if (!store_.StoreGet(db_, KeyByte(cat::Settings) + KeyByte(settings::RecordCount), value)) {
      // A missing count is accepted while there are no records.
      if (!records_.empty()) Problem("the record count (2)(4) is missing");
      return;
    }
    if (!DecodeRecordCount(value, count))
      Problem("the record count (2)(4) does not read: " + FormatValue(value));
    else if (count != records_.size())
      Problem("the record count (2)(4) is " + std::to_string(count) + ", but the file holds " +
              std::to_string(records_.size()) + " records");
  }

  // D6
  void Counters() {
    // The last element of `records_` is the highest identifier, as std::set<std::string> orders by
    // unsigned bytes; members.back() below relies on the key order of Members() in the same way.
    CounterAbove({}, records_.empty() ? std::string() : *records_.rbegin(), "records");
    const std::pair<uint8_t, const char*> groups[] = {{cat::Fields, "fields"},
                                                      {cat::Layouts, "layouts"},
                                                      {cat::FindRequests, "find requests"},
                                                      {cat::Links, "links"},
                                                      {cat::Macros, "macros"}};
    for (const auto& [group, what] : groups) {
      const std::vector<Member> members =
          MembersAt(store_, db_, KeyByte(group) + KeyByte(cat::Members));
      if (!members.empty()) CounterAbove(Byte(group), members.back().id, what);
    }
  }

  // The counter (0) of the group (the top level when `group` is empty) against the highest
  // identifier in use (component bytes; empty when none is).
  void CounterAbove(const std::string& group, const std::string& highest, const char* what) {
    // With nothing in use, even a missing counter goes unreported.
    if (highest.empty()) return;
    const std::string key =
        (group.empty() ? std::string() : OneComponentKey(group)) + KeyByte(cat::Counter);
    const std::string shown =
        group.empty() ? Path({Byte(cat::Counter)}) : Path({group, Byte(cat::Counter)});
    std::string counter;
    // The counter is stored as a key string, a length byte and at least one identifier byte, hence
    // the minimum of 2.
    if (!store_.StoreGet(db_, key, counter) || counter.size() < 2) {
      Problem("the identifier counter " + shown + " of the " + what + " is missing");
      return;
    }
    const std::string at = counter.substr(1);
    // Identifiers compare byte by byte, so 88 C5 ranks above 05. A counter equal to the highest
    // identifier passes: 05 against 05 is accepted, 05 against 07 is reported.
    if (at < highest)
      Problem("the identifier counter " + shown + " of the " + what + " stands at " +
              FormatComponent(at) + ", below " + FormatComponent(highest) + " in use");
  }

  // D7
  void FoundSet() {
    for (const Member& m : MembersAt(store_, db_, KeyByte(cat::FoundSet)))
      if (!records_.count(m.id))
        Problem("the found set names record " + FormatComponent(m.id) +
                ", which does not exist");
  }

  void SortedIndex() {
    const std::vector<Member> nodes = MembersAt(store_, db_, KeyByte(SortedIndexKey));
    std::set<std::string> nodeIds;
    // The node identifiers are gathered before any node is examined, because a node can name a
    // child that comes later in key order.
    for (const Member& n : nodes)
      if (n.group()) nodeIds.insert(n.id);
    const LentSlot sorted(store_, OpenGroupIfPresent(store_, db_, KeyByte(SortedIndexKey)));
    if (!sorted.ok()) return;
    for (const Member& n : nodes) {
      if (!n.group()) continue;
      const LentSlot node(store_, store_.OpenSubtree(sorted.get(), OneComponentKey(n.id)));
      if (!node.ok()) continue;
      for (const Member& k : Members(store_, node.get()))
        SortedMember(node.get(), n.id, k, nodeIds);
    }
  }

  void SortedMember(int node, const std::string& nodeId, const Member& k,
                    const std::set<std::string>& nodeIds) {
    const std::string where = "the sorted index node " + FormatComponent(nodeId);
    if (k.id == Byte(0xFF)) return;  // the way back up
    // The value is a key string: 01 07 names the node 07, and fewer than 2 bytes name none.
    if (!k.group()) {
      // The child node that continues the records of this sort key.
      if (k.value.size() < 2 || !nodeIds.count(k.value.substr(1)))
        Problem(where + " names the node " + FormatValue(k.value) + ", which does not exist");
      return;
    }
    const LentSlot records(store_, store_.OpenSubtree(node, OneComponentKey(k.id)));
    if (!records.ok()) return;
    for (const Member& r : Members(store_, records.get()))
      if (!records_.count(r.id))
        Problem(where + " names record " + FormatComponent(r.id) + ", which does not exist");
  }

  static constexpr uint8_t SortedIndexKey = cat::SortedIndex;

  Store& store_;
  int db_;
  size_t limit_;
  std::vector<std::string> problems_;
  size_t more_ = 0;
  std::map<std::string, FieldType> fields_;            // by component bytes
  std::set<std::string> records_;                      // component bytes, in key order
  std::map<std::string, std::set<Posting>> expected_;  // by field
};

}  // namespace

std::vector<std::string> CheckDatabaseData(Store& store, int db, size_t limit) {
  return DataChecker(store, db, limit).Run();
}

std::vector<std::string> CheckDatabaseImage(const PageImage& image) {
  MemoryFileSystem fs;
  const std::string name = "/check.db";
  fs.PutFile(name, std::string(image.bytes.begin(), image.bytes.end()));
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  ThrowingStoreEvents events;  // the data level stops at what the store cannot read
  Store store(io, events, 1024);
  try {
    if (!store.OpenStoreFile(slots::Database, name))
      return {"the file does not open as a store"};
    ValueKind kind = ValueKind::None;
    std::string value;
    if (!store.StoreGet(slots::Database, KeyByte(cat::Fields), value, &kind) ||
        kind != ValueKind::Group)
      return {};
    return CheckDatabaseData(store, slots::Database);
  } catch (const StoreReportError& e) {
    // The exception unwinds Run() and takes the problems collected so far with it, so this single
    // line is the whole answer.
    return {std::string("the data does not read: ") + e.what()};
  }
}

}  // namespace cv
