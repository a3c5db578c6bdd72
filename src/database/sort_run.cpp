#include "database/sort_run.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue.h"
#include "database/identifiers.h"
#include "database/record_index.h"
#include "database/sort_fields.h"
#include "database/sort_keys.h"
#include "database/sorted_index.h"
#include "store/group_scan.h"
#include "store/group_writer.h"
#include "store/page_format.h"
#include "store/store_tree.h"
namespace cv {

namespace {

constexpr std::chrono::milliseconds kCommitInterval(1000);
// The pacer's clock is read once every this many records (a record takes well under a
// microsecond to place, so a commit comes at most that many records after its second).
constexpr int kRecordsPerClockRead = 64;

struct SortField {
  std::string id;  // the field's identifier bytes, as a record group names its entries
  SortEntry entry;
};

// Rows to sort, one a record: their n sort keys as one-component keys, the keys of all rows
// one after another in one string, so that the passes over them read the memory in order.
struct Rows {
  std::string keys;
  std::vector<size_t> starts;  // where the keys of row r begin; the end of all last
  std::vector<RecordKey> records;
  size_t size() const { return records.size(); }
  bool empty() const { return records.empty(); }
  std::string_view KeysOf(size_t r) const {
    return std::string_view(keys).substr(starts[r], starts[r + 1] - starts[r]);
  }
};

int Compare(std::string_view a, std::string_view b) {
  return CompareBytes(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
}

// The component starting at `at` of a string of one-component keys, with its length byte.
std::string_view ComponentAt(std::string_view keys, size_t at) {
  return keys.substr(at, 1 + static_cast<uint8_t>(keys[at]));
}

// The first level (1-based) at which two key strings differ; n + 1 when they are equal.
size_t FirstDifference(std::string_view a, std::string_view b, size_t n) {
  size_t at = 0;
  for (size_t level = 1; level <= n; ++level) {
    const std::string_view ca = ComponentAt(a, at), cb = ComponentAt(b, at);
    if (ca != cb) return level;
    at += ca.size();
  }
  return n + 1;
}

// Sorts rows into the store's order of their keys (component by component, each by
// unsigned bytes with the shorter first), rows with equal keys in the order they came.
// Level by level and fifteen bytes at a time: the rows of a segment (those that share the
// keys above and the key's bytes before these fifteen) are sorted by a number made of the
// fifteen bytes and how many of the key's bytes are left (sixteen for "more"), which orders
// them as the keys do; each run of one number is then sorted by the next fifteen bytes when
// its keys go on, else (its keys are equal) by the next level's key.
class RowSorter {
 public:
  RowSorter(const Rows& rows, size_t n)
      : keys_(rows.keys), n_(n), at_(rows.starts.begin(), rows.starts.end() - 1) {
    order_.resize(rows.size());
    for (size_t r = 0; r < order_.size(); ++r) order_[r] = static_cast<uint32_t>(r);
    scratch_.resize(rows.size());
    spare_.resize(rows.size());
  }

  std::vector<uint32_t> Sort() {
    SortSegment(0, order_.size(), 1, 0);
    return std::move(order_);
  }

 private:
  static constexpr size_t kPart = 7;
  using Number = uint64_t;
  struct Part {
    Number part;
    uint32_t row;
  };

  // Bytes kPart * part .. of the row's key at the level being sorted, and how many are left.
  Number PartOf(uint32_t row, size_t part) const {
    const size_t at = at_[row];
    const size_t len = static_cast<uint8_t>(keys_[at]);
    const size_t from = part * kPart;
    Number v = 0;
    for (size_t i = 0; i < kPart; ++i)
      v = v << 8 | (from + i < len ? static_cast<uint8_t>(keys_[at + 1 + from + i]) : 0);
    return v << 8 | (len - from > kPart ? kPart + 1 : len - from);
  }

  // Sorts by the numbers, keeping the order of equal ones (a segment comes in the rows'
  // order): byte by byte from the lowest, passing over the bytes that all numbers share.
  static void SortParts(Part* o, Part* spare, size_t count) {
    if (count < 64) {
      std::stable_sort(o, o + count,
                       [](const Part& a, const Part& b) { return a.part < b.part; });
      return;
    }
    size_t counts[sizeof(Number)][256] = {};
    for (size_t i = 0; i < count; ++i)
      for (size_t b = 0; b < sizeof(Number); ++b) ++counts[b][(o[i].part >> (8 * b)) & 0xFF];
    Part* from = o;
    Part* to = spare;
    for (size_t b = 0; b < sizeof(Number); ++b) {
      size_t* c = counts[b];
      if (c[(from[0].part >> (8 * b)) & 0xFF] == count) continue;
      size_t at = 0;
      for (size_t v = 0; v < 256; ++v) {
        const size_t n = c[v];
        c[v] = at;
        at += n;
      }
      for (size_t i = 0; i < count; ++i) to[c[(from[i].part >> (8 * b)) & 0xFF]++] = from[i];
      std::swap(from, to);
    }
    if (from != o) std::copy(from, from + count, o);
  }

  void SortSegment(size_t begin, size_t end, size_t level, size_t part) {
    // The segment's numbers stand at its own place in the scratch, which the runs sorted
    // below reuse only for themselves.
    Part* const o = scratch_.data() + begin;
    const size_t count = end - begin;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t row = order_[begin + i];
      o[i] = {PartOf(row, part), row};
    }
    SortParts(o, spare_.data() + begin, count);
    for (size_t i = 0; i < count; ++i) order_[begin + i] = o[i].row;
    for (size_t i = 0; i < count;) {
      const Number v = o[i].part;
      size_t j = i + 1;
      while (j < count && o[j].part == v) ++j;
      if (j - i > 1) {
        if ((v & 0xFF) > kPart) {
          SortSegment(begin + i, begin + j, level, part + 1);
        } else if (level < n_) {
          const size_t size = 1 + static_cast<uint8_t>(keys_[at_[o[i].row]]);
          for (size_t k = begin + i; k < begin + j; ++k) at_[order_[k]] += size;
          SortSegment(begin + i, begin + j, level + 1, 0);
        }
      }
      i = j;
    }
  }

  std::string_view keys_;
  size_t n_;
  std::vector<size_t> at_;  // where the key of the level being sorted begins, by row
  std::vector<uint32_t> order_;
  std::vector<Part> scratch_, spare_;
};

// The rows in sorted order, their keys copied in that order.
Rows SortRows(Rows& rows, size_t n) {
  const std::vector<uint32_t> order = RowSorter(rows, n).Sort();
  Rows sorted;
  sorted.keys.reserve(rows.keys.size());
  sorted.starts.reserve(rows.size() + 1);
  sorted.records.reserve(rows.size());
  for (const uint32_t r : order) {
    sorted.starts.push_back(sorted.keys.size());
    sorted.keys += rows.KeysOf(r);
    sorted.records.push_back(std::move(rows.records[r]));
  }
  sorted.starts.push_back(sorted.keys.size());
  return sorted;
}

// The sort keys of one field's values, each made once: values repeat (states, cities), and
// making a key (its terms, the collation) costs more than finding it again. A field whose
// first values mostly do not repeat is not remembered further.
class KeyMemo {
 public:
  explicit KeyMemo(const SortEntry& entry) : entry_(entry), table_(kFirstTable) {}

  void Append(const std::string& value, std::string& out) {
    if (!on_) return Add(SortKeyOf(entry_.type, value, entry_.direction), out);
    const uint64_t hash = Hash(value);
    size_t at = hash & (table_.size() - 1);
    for (; table_[at].entry != 0; at = (at + 1) & (table_.size() - 1)) {
      const Kept& k = kept_[table_[at].entry - 1];
      if (table_[at].hash == hash && k.value == value) {
        ++hits_;
        return Add(k.key, out);
      }
    }
    std::string key = SortKeyOf(entry_.type, value, entry_.direction);
    Add(key, out);
    if (kept_.size() < kMaxKept) {
      kept_.push_back({value, std::move(key)});
      table_[at] = {hash, static_cast<uint32_t>(kept_.size())};
      if (kept_.size() * 2 > table_.size()) Grow();
    }
    if (++misses_ == kTrial && hits_ < misses_) {
      on_ = false;
      kept_ = {};
      table_ = {};
    }
  }

 private:
  static constexpr size_t kMaxKept = 1 << 16;
  static constexpr size_t kTrial = 1000;
  static constexpr size_t kFirstTable = 1 << 10;
  struct Kept {
    std::string value, key;
  };
  struct Slot {
    uint64_t hash = 0;
    uint32_t entry = 0;  // 1 + the index in kept_; 0: empty
  };

  static uint64_t Hash(std::string_view value) {  // FNV-1a
    uint64_t h = 14695981039346656037ull;
    for (const char c : value) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
    return h;
  }
  // Twice the places, the kept values placed anew (the table stays at most half full).
  void Grow() {
    std::vector<Slot> old(table_.size() * 2);
    old.swap(table_);
    for (const Slot& slot : old) {
      if (slot.entry == 0) continue;
      size_t at = slot.hash & (table_.size() - 1);
      while (table_[at].entry != 0) at = (at + 1) & (table_.size() - 1);
      table_[at] = slot;
    }
  }
  static void Add(const std::string& key, std::string& out) {
    out += static_cast<char>(key.size());
    out += key;
  }

  const SortEntry& entry_;
  std::vector<Kept> kept_;
  std::vector<Slot> table_;  // open addressing over kept_, a power of two long
  bool on_ = true;
  size_t hits_ = 0, misses_ = 0;
};

// The first kMaxSortFields entries that name a field (a summary field never sorts).
std::vector<SortField> SortFieldsOf(Store& store, int db) {
  std::vector<SortField> fields;
  for (SortEntry& e : ReadSortOrder(store, db)) {
    if (fields.size() == kMaxSortFields) break;
    if (IsSummary(e.type)) continue;
    fields.push_back({e.field.substr(1), std::move(e)});
  }
  return fields;
}

// The identifiers of the set `records` stands on, in key order.
std::vector<std::string> SetMembers(Store& store, int records) {
  std::vector<std::string> ids;
  LentSlot copy(store, store.CopySlot(records));
  store.StoreRewind(copy.get());
  GroupScan scan(store, copy.get());
  ScanToken t;
  while (scan.Next(t)) {
    if (t.kind == ScanKind::Open) scan.SkipGroup();
    ids.emplace_back(t.key);
  }
  return ids;
}

// Reads the sort fields of the records of the set and makes their rows, in the set's
// order. False when the progress asked to stop.
//
// A field of a linked file is read through the links once the scan is done (the scan reads
// the pages of (5) directly, and following a link reads other pages): the rows then wait with
// their own values until their linked ones are in.
class RowReader {
 public:
  RowReader(Store& store, int db, const std::vector<SortField>& fields, WorkProgress& progress,
            Links& links)
      : store_(store),
        db_(db),
        fields_(fields),
        progress_(progress),
        links_(links),
        values_(fields.size()) {
    memos_.reserve(fields.size());
    for (const SortField& f : fields) memos_.emplace_back(f.entry);
    oneByte_.fill(-1);
    for (size_t i = fields.size(); i-- > 0;) {
      const SortField& f = fields[i];
      if (!f.entry.linkPath.empty())
        linked_ = true;
      else if (f.id.size() == 1)
        oneByte_[static_cast<uint8_t>(f.id[0])] = static_cast<int16_t>(i);
    }
  }

  // `wanted`: the identifiers to take, in key order; all records when null.
  bool Read(int recordsGroup, const std::vector<std::string>* wanted, Rows& rows) {
    GroupScan scan(store_, recordsGroup);
    ScanToken t;
    size_t next = 0;
    while (scan.Next(t)) {
      if (t.kind != ScanKind::Open) continue;  // no entry stands in (5) itself
      if (wanted && !Take(*wanted, next, t.key)) {
        scan.SkipGroup();
        continue;
      }
      rows.records.push_back(OneComponentKey(t.key));
      ReadRecord(scan, rows);
      if (progress_.CancelRequested()) return false;
    }
    if (!linked_) return true;
    for (size_t r = 0; r < rows.size(); ++r) {
      values_ = std::move(waiting_[r]);
      ReadLinkedValues(rows.records[r]);
      MakeKeys(rows);
      if (progress_.CancelRequested()) return false;
    }
    return true;
  }

 private:
  // Merges the record identifiers of (5) with the wanted ones, both in key order.
  static bool Take(const std::vector<std::string>& wanted, size_t& next, std::string_view id) {
    while (next < wanted.size() && Compare(wanted[next], id) < 0) ++next;
    return next < wanted.size() && wanted[next] == id;
  }

  int FieldIndex(std::string_view id) const {
    if (id.size() == 1) return oneByte_[static_cast<uint8_t>(id[0])];
    for (size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i].id == id && fields_[i].entry.linkPath.empty()) return static_cast<int>(i);
    return -1;
  }

  // From just after the record's opening to just after its end.
  void ReadRecord(GroupScan& scan, Rows& rows) {
    for (std::string& v : values_) v.clear();
    ScanToken t;
    while (scan.Next(t) && t.depth > 0) {
      const int i = FieldIndex(t.key);
      if (t.kind == ScanKind::Entry && i >= 0) {
        values_[static_cast<size_t>(i)] = t.value;
      } else if (t.kind == ScanKind::Open && i >= 0) {
        // A value in parts: the parts joined in key order.
        std::string& v = values_[static_cast<size_t>(i)];
        while (scan.Next(t) && t.kind != ScanKind::End)
          if (t.kind == ScanKind::Entry)
            v += t.value;
          else
            scan.SkipGroup();
      } else if (t.kind == ScanKind::Open) {
        scan.SkipGroup();
      }
    }
    if (linked_)
      waiting_.push_back(values_);
    else
      MakeKeys(rows);
  }

  // The values of the fields of linked files, each from the record its link path leads to
  // (empty when it leads nowhere).
  void ReadLinkedValues(const RecordKey& record) {
    for (size_t i = 0; i < fields_.size(); ++i) {
      const SortEntry& e = fields_[i].entry;
      if (e.linkPath.empty()) continue;
      LinkedFieldValue(links_, store_, db_, record, e.linkPath, e.field, values_[i]);
    }
  }

  // The next row's keys, after those of the rows before it.
  void MakeKeys(Rows& rows) {
    if (rows.starts.empty()) rows.starts.push_back(0);
    for (size_t i = 0; i < fields_.size(); ++i) memos_[i].Append(values_[i], rows.keys);
    rows.starts.push_back(rows.keys.size());
  }

  Store& store_;
  int db_;
  const std::vector<SortField>& fields_;
  WorkProgress& progress_;
  Links& links_;
  bool linked_ = false;
  std::vector<std::string> values_;
  std::vector<KeyMemo> memos_;                     // by field
  std::array<int16_t, 256> oneByte_;               // FieldIndex of the one-byte identifiers
  std::vector<std::vector<std::string>> waiting_;  // the rows' own values, by row
};

// Writes the index's tokens in key order into (8) (store/group_writer.h), and tells the
// progress of each record placed.
class IndexWriter {
 public:
  IndexWriter(Store& store, int index, WorkProgress& progress, CommitPacer& pacer)
      : store_(store), out_(store, index), progress_(progress), pacer_(pacer) {}

  // Keys are one-component keys, as the rows hold them.
  void Open(std::string_view key) { out_.OpenGroup(key.substr(1)); }
  void Put(std::string_view key, std::string_view value) {
    out_.PutEntry(key.substr(1), value);
  }
  void Close() { out_.CloseGroup(); }
  // False when the progress asks to stop.
  bool RecordDone() {
    progress_.Advance(++placed_);
    if (pacer_.RecordDone()) {
      out_.Sync();
      store_.FlushStore();
    }
    return !progress_.CancelRequested();
  }

 private:
  Store& store_;
  GroupWriter out_;
  WorkProgress& progress_;
  CommitPacer& pacer_;
  int64_t placed_ = 0;
};

// The nodes of the index for sorted rows. A node of level l (1..n) stands for the rows
// that share their first l - 1 keys; the nodes are numbered level by level in key order,
// so that the index's keys can be written in key order.
class IndexBuilder {
 public:
  IndexBuilder(const Rows& rows, size_t n) : rows_(rows), n_(n) {
    breaks_.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
      breaks_[r] = r == 0 ? 1 : FirstDifference(rows.KeysOf(r - 1), rows.KeysOf(r), n);
    std::string id;
    ids_.resize(n + 1);
    for (size_t level = 1; level <= n; ++level)
      for (size_t r = 0; r < rows.size(); ++r)
        if (StartsNode(r, level)) {
          IncrementId(id);
          ids_[level].push_back(id);
        }
  }

  // False when the writer was asked to stop (the last level is then written in part).
  bool Write(IndexWriter& out) {
    for (size_t level = 1; level <= n_; ++level)
      if (!WriteLevel(out, level)) return false;
    return true;
  }

 private:
  // Row r is the first of its node of this level (the root: the first row).
  bool StartsNode(size_t r, size_t level) const { return r == 0 || breaks_[r] < level; }
  // Row r is the first of its key at this level in its node.
  bool StartsKey(size_t r, size_t level) const { return breaks_[r] <= level; }

  std::string_view KeyOf(size_t r, size_t level) const {
    std::string_view keys = rows_.KeysOf(r);
    size_t at = 0;
    for (size_t l = 1; l < level; ++l) at += 1 + static_cast<uint8_t>(keys[at]);
    return ComponentAt(keys, at);
  }

  // The nodes of one level, each with its keys and, but for the root, its back link. On
  // the last level each key is a group of the records that have it.
  bool WriteLevel(IndexWriter& out, size_t level) {
    const bool last = level == n_;
    size_t node = 0, parent = 0, child = 0;
    for (size_t r = 0; r < rows_.size(); ++r) {
      const bool startsNode = StartsNode(r, level);
      if (r > 0 && last && StartsKey(r, level)) out.Close();
      if (r > 0 && startsNode) {
        EndNode(out, level, parent, r - 1);
        ++node;
        if (level > 1 && StartsNode(r, level - 1)) ++parent;
      }
      if (startsNode) out.Open(ids_[level][node]);
      if (last) {
        if (StartsKey(r, level)) out.Open(KeyOf(r, level));
        out.Put(rows_.records[r], {});
        if (!out.RecordDone()) return false;
      } else if (StartsKey(r, level)) {
        out.Put(KeyOf(r, level), ids_[level + 1][child++]);
      }
    }
    if (last) out.Close();
    EndNode(out, level, parent, rows_.size() - 1);
    return true;
  }

  // (FF) of a node below the root: its parent and the key it hangs under (that of row r,
  // one of its rows, at the level above); then the node's end.
  void EndNode(IndexWriter& out, size_t level, size_t parent, size_t r) {
    if (level > 1) {
      const std::string back = ids_[level - 1][parent] + std::string(KeyOf(r, level - 1));
      out.Put(KeyByte(kBackLinkKey), back);
    }
    out.Close();
  }

  const Rows& rows_;
  size_t n_;
  std::vector<size_t> breaks_;                 // the first level at which row r differs
  std::vector<std::vector<std::string>> ids_;  // ids_[level][node]
};

}  // namespace

SortResult RunSort(Store& store, int db, int records, WorkProgress& progress, Links& links,
                   CommitPacer& pacer) {
  const std::vector<SortField> fields = SortFieldsOf(store, db);
  if (fields.empty()) return SortResult::EmptyOrder;
  const std::string index = SortedIndexPath();
  store.StoreDelete(db, index);
  store.StorePutEmpty(db, index + '\0');
  store.StorePutEmpty(db, index + KeyByte(kUnfinishedMarkKey));
  LentSlot indexSlot(store, store.OpenSubtree(db, index));

  Rows rows;
  bool done = true;
  {
    const std::string recordsPath = store.PathOf(db) + KeyByte(cat::Records);
    const bool all = store.PathOf(records) == recordsPath;
    const std::vector<std::string> wanted =
        all ? std::vector<std::string>() : SetMembers(store, records);
    LentSlot recordsGroup(store, OpenGroupIfPresent(store, db, KeyByte(cat::Records)));
    if (recordsGroup.ok())
      done = RowReader(store, db, fields, progress, links)
                 .Read(recordsGroup.get(), all ? nullptr : &wanted, rows);
  }
  if (!done || rows.empty()) {
    store.StorePutEmpty(indexSlot.get(), RootNode() + '\0');
    if (!done) return SortResult::Cancelled;
  } else {
    const Rows sorted = SortRows(rows, fields.size());
    rows = Rows();
    IndexWriter writer(store, indexSlot.get(), progress, pacer);
    if (!IndexBuilder(sorted, fields.size()).Write(writer)) return SortResult::Cancelled;
  }
  store.StoreDelete(indexSlot.get(), KeyByte(kUnfinishedMarkKey));
  store.FlushStore();
  return SortResult::Sorted;
}

SortResult RunSort(Store& store, int db, int records, WorkProgress& progress, Links& links) {
  using Clock = std::chrono::steady_clock;
  CommitPacer pacer(SIZE_MAX, kCommitInterval,
                    [calls = 0, last = Clock::time_point()]() mutable {
                      if (calls++ % kRecordsPerClockRead == 0) last = Clock::now();
                      return last;
                    });
  return RunSort(store, db, records, progress, links, pacer);
}

SortResult RunSort(Store& store, int db, int records, WorkProgress& progress) {
  NoLinks none;
  return RunSort(store, db, records, progress, none);
}

}  // namespace cv
