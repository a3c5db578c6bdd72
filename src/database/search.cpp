#include "database/search.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/index_terms.h"
#include "database/record_index.h"
#include "store/group_scan.h"
#include "store/page_format.h"
#include "store/store_tree.h"

namespace cv {

namespace {

// How many index terms are walked between two cancel checks.
constexpr int kTermsPerCancelCheck = 64;
// Sets up to this size are filtered through a hash table while the index is walked;
// larger ones take the matches sorted and merge.
constexpr size_t kHashFilterLimit = 1 << 14;

// A record identifier (one key component of 1 to 8 bytes) as a number whose order is the
// identifiers' byte order: the bytes left-aligned, the length breaking ties.
struct RecordId {
  uint64_t bits = 0;
  uint8_t len = 0;
  friend bool operator==(const RecordId&, const RecordId&) = default;
  friend auto operator<=>(const RecordId&, const RecordId&) = default;
};

using IdList = std::vector<RecordId>;
// A record set while searching: no value is unrestricted (no criterion applied yet); an
// empty list is the empty set.
using IdSet = std::optional<IdList>;

bool MakeId(std::string_view key, RecordId& out) {
  if (key.empty() || key.size() > 8) return false;
  out.bits = PackKey(key);
  out.len = static_cast<uint8_t>(key.size());
  return true;
}

std::string IdKey(const RecordId& id) {
  std::string key(1, static_cast<char>(id.len));
  for (int i = 0; i < id.len; ++i) key += static_cast<char>((id.bits >> (56 - 8 * i)) & 0xFF);
  return key;
}

int CompareTerms(std::string_view a, std::string_view b) {
  return CompareBytes(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
}

void SortUnique(IdList& ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

IdList Union(const IdList& a, const IdList& b) {
  IdList out;
  out.reserve(a.size() + b.size());
  std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
  return out;
}

// An open-addressing table from identifier to its place in a small sorted set. Most
// lookups of a range walk miss: a bit table of 16 bits an identifier, small enough to stay
// in the first-level cache, turns nearly all of them away before a slot is read.
class IdIndex {
 public:
  explicit IdIndex(const IdList& ids) {
    size_t size = 16;
    int bits = 4;
    for (; size < ids.size() * 2; size <<= 1) ++bits;
    mask_ = size - 1;
    shift_ = 64 - bits;
    slots_.assign(size, Slot{});
    filter_.assign(size / 8, 0);
    for (size_t i = 0; i < ids.size(); ++i) {
      const uint64_t hash = Hash(ids[i]);
      filter_[hash >> (shift_ + 3)] |= uint64_t{1} << (hash >> (shift_ - 3) & 63);
      size_t h = hash >> shift_;
      while (slots_[h].place != 0) h = (h + 1) & mask_;
      slots_[h] = Slot{ids[i].bits, static_cast<uint32_t>(i + 1), ids[i].len};
    }
  }
  // The place of the identifier in the set, or -1.
  long Find(const RecordId& id) const {
    const uint64_t hash = Hash(id);
    if ((filter_[hash >> (shift_ + 3)] >> (hash >> (shift_ - 3) & 63) & 1) == 0) return -1;
    for (size_t h = hash >> shift_;; h = (h + 1) & mask_) {
      const Slot& slot = slots_[h];
      if (slot.place == 0) return -1;
      if (slot.bits == id.bits && slot.len == id.len) return static_cast<long>(slot.place - 1);
    }
  }

 private:
  struct Slot {
    uint64_t bits = 0;
    uint32_t place = 0;  // place in the set + 1; 0: free
    uint8_t len = 0;
  };
  // Identifiers differ in their high bytes: the product's top bits choose the slot, and
  // with the next three the bit of the filter.
  static uint64_t Hash(const RecordId& id) {
    return (id.bits ^ id.len) * 0x9E3779B97F4A7C15ull;
  }
  std::vector<Slot> slots_;
  std::vector<uint64_t> filter_;  // 8 bits a slot: the top bits of the hash and three more
  size_t mask_ = 0;
  int shift_ = 60;
};

// What one criterion term (or a criterion without terms) asks of a field's index.
enum class Ask : uint8_t {
  Exact,      // the equal term
  Prefix,     // the terms that begin with the term
  Less,       // the terms before it
  LessEqual,  // up to and including it
  Greater,    // the terms after it
  GreaterEqual,
  Range,     // from the term up to and including `rangeEnd` (or to the last, when open)
  AnyValue,  // every term: the records with a value ("<>=")
  NoValue,   // the records with no term at all (a lone "=")
};

struct Condition {
  FieldKey field;
  Ask ask = Ask::Exact;
  bool negated = false;
  std::string term;
  std::string rangeEnd;
  bool rangeOpen = false;

  // The order conditions are applied in: the selective ones first.
  int Rank() const {
    if (ask == Ask::NoValue) return 4;
    if (negated) return 3;
    switch (ask) {
      case Ask::Exact:
      case Ask::Prefix:
        return 0;
      case Ask::AnyValue:
        return 2;
      default:
        return 1;
    }
  }
};

struct Cancelled {};

// One run of RunFind: the slots it has open and the sets it builds.
class Search {
 public:
  Search(Store& store, int db, MatchMode mode, const FindCancelCheck& cancelled)
      : store_(store),
        db_(db),
        mode_(mode),
        cancelled_(cancelled),
        fields_(store, OpenIfGroup(db, FieldsTreePath())),
        indexes_(store, OpenIfGroup(db, KeyByte(cat::Indexes))) {}

  // The union of the requests' sets; `usable` tells whether any criterion asked anything.
  IdList Run(int requests, bool& usable);

 private:
  int OpenIfGroup(int slot, std::string_view key);
  void CheckCancel();
  std::vector<Condition> ReadRequest(int request, bool& usable);
  void ReadCriterion(const FieldKey& field, std::string_view text, std::vector<Condition>& out,
                     bool& usable);
  FieldType TypeOf(const FieldKey& field);
  IdList RequestSet(std::vector<Condition>& conditions);
  void Apply(const Condition& c, IdSet& set);
  IdList AllRecords();
  // Walks the index terms the condition takes and calls `visit` for every record listed
  // under them; returns how many term groups were taken. REQUIRES: `index` was just
  // opened on (1)(field).
  template <typename Visit>
  size_t WalkMatches(int index, const Condition& c, Visit&& visit);
  void ReportBadId();

  Store& store_;
  int db_;
  MatchMode mode_;
  const FindCancelCheck& cancelled_;
  LentSlot fields_;
  LentSlot indexes_;
};

int Search::OpenIfGroup(int slot, std::string_view key) {
  ValueKind kind = ValueKind::None;
  if (!store_.StoreSeek(slot, key, &kind) || kind != ValueKind::Group) return -1;
  return store_.OpenCurrentSubtree(slot);  // the slot stands on the group now
}

void Search::CheckCancel() {
  if (mode_ == MatchMode::Find && cancelled_ && cancelled_()) throw Cancelled{};
}

void Search::ReportBadId() { store_.ReportErrorInFile(); }

FieldType Search::TypeOf(const FieldKey& field) {
  FieldType type = FieldType::None;
  // A field without a definition is read with the fallback reader; the search goes on.
  if (fields_.ok() && ReadFieldType(store_, fields_.get(), field, type)) return type;
  return FieldType::None;
}

// Zero has two terms, "0" (80) and "-0" (7F FF), neighbours in term order: a criterion
// on either takes both, so that "=0" also finds "-0.00" and "<0" does not.
void CoverBothZeros(Condition& c) {
  const std::string zero = ZeroTerm(), negativeZero = NegativeZeroTerm();
  auto isZero = [&](const std::string& t) { return t == zero || t == negativeZero; };
  const bool termIsZero = isZero(c.term);
  switch (c.ask) {
    case Ask::Exact:
      if (!termIsZero) return;
      c.ask = Ask::Range;
      c.term = negativeZero;
      c.rangeEnd = zero;
      return;
    case Ask::Less:
    case Ask::GreaterEqual:
      if (termIsZero) c.term = negativeZero;
      return;
    case Ask::LessEqual:
    case Ask::Greater:
      if (termIsZero) c.term = zero;
      return;
    case Ask::Range:
      if (termIsZero) c.term = negativeZero;
      if (!c.rangeOpen && isZero(c.rangeEnd)) c.rangeEnd = zero;
      return;
    default:
      return;
  }
}

void Search::ReadCriterion(const FieldKey& field, std::string_view text,
                           std::vector<Condition>& out, bool& usable) {
  const FieldType type = TypeOf(field);
  TermReader reader(type, text);
  bool anyTerm = false;
  while (reader.NextTerm()) {
    anyTerm = true;
    Condition c;
    c.field = field;
    c.term = reader.Term();
    if (mode_ == MatchMode::Link) {
      c.ask = Ask::Exact;
    } else {
      c.negated = reader.Negated();
      if (reader.RangeFollows()) {
        c.ask = Ask::Range;
        if (reader.NextTerm())
          c.rangeEnd = reader.Term();
        else
          c.rangeOpen = true;
      } else {
        switch (reader.Op()) {
          case TermOp::Equal:
            c.ask = Ask::Exact;
            break;
          case TermOp::Less:
            c.ask = Ask::Less;
            break;
          case TermOp::LessEqual:
            c.ask = Ask::LessEqual;
            break;
          case TermOp::Greater:
            c.ask = Ask::Greater;
            break;
          case TermOp::GreaterEqual:
            c.ask = Ask::GreaterEqual;
            break;
          default:
            c.ask = IsTextResult(type) ? Ask::Prefix : Ask::Exact;
            break;
        }
      }
    }
    if (TermKindOf(type) == TermKind::Number) CoverBothZeros(c);
    out.push_back(std::move(c));
  }
  if (anyTerm) {
    usable = true;
    return;
  }
  if (mode_ == MatchMode::Link || reader.Op() != TermOp::Equal) return;  // asks nothing
  usable = true;
  Condition c;
  c.field = field;
  c.ask = reader.Negated() ? Ask::AnyValue : Ask::NoValue;
  out.push_back(std::move(c));
}

std::vector<Condition> Search::ReadRequest(int request, bool& usable) {
  std::vector<Condition> conditions;
  std::string field, entryValue, value;
  ValueKind kind = ValueKind::None;
  while (store_.StoreNext(request, field, entryValue, &kind)) {
    if (kind == ValueKind::Entry) {
      value = entryValue;
    } else if (!ReadGroupValue(store_, request, field, value)) {
      continue;
    }
    if (value.empty()) continue;
    ReadCriterion(field, value, conditions, usable);
  }
  return conditions;
}

template <typename Visit>
size_t Search::WalkMatches(int index, const Condition& c, Visit&& visit) {
  // The slot has just been opened: it stands at the first term.
  const bool fromStart = c.ask == Ask::Less || c.ask == Ask::LessEqual ||
                         c.ask == Ask::AnyValue || c.ask == Ask::NoValue;
  if (!fromStart) store_.StoreSeek(index, OneComponentKey(c.term));
  using Step = GroupStep;
  // Once a term after the criterion term was taken, ">" and ">=" take every later one
  // without comparing.
  bool takeRest = c.ask == Ask::GreaterEqual || (c.ask == Ask::Range && c.rangeOpen) ||
                  c.ask == Ask::AnyValue || c.ask == Ask::NoValue;
  const auto decide = [&c, &takeRest](std::string_view term) {
    if (takeRest) return Step::Take;
    switch (c.ask) {
      case Ask::Exact:
        return CompareTerms(term, c.term) == 0 ? Step::Take : Step::Stop;
      case Ask::Prefix:
        return term.starts_with(c.term) ? Step::Take : Step::Stop;
      case Ask::Less:
        return CompareTerms(term, c.term) < 0 ? Step::Take : Step::Stop;
      case Ask::LessEqual:
        return CompareTerms(term, c.term) <= 0 ? Step::Take : Step::Stop;
      case Ask::Greater:
        if (CompareTerms(term, c.term) == 0) return Step::Skip;
        takeRest = true;
        return Step::Take;
      case Ask::Range:
        return CompareTerms(term, c.rangeEnd) <= 0 ? Step::Take : Step::Stop;
      default:
        return Step::Take;
    }
  };

  size_t taken = 0;
  int untilCheck = kTermsPerCancelCheck;
  GroupScan scan(store_, index);
  scan.WalkMemberGroups(
      [&](std::string_view term) {
        if (--untilCheck == 0) {
          untilCheck = kTermsPerCancelCheck;
          CheckCancel();
        }
        const Step step = decide(term);
        if (step == Step::Take) ++taken;
        return step;
      },
      [&](const EntryKey& record) {
        const size_t len = record.bytes.size();
        if (len > 8) return ReportBadId();
        visit(RecordId{record.packed, static_cast<uint8_t>(len)});
      });
  return taken;
}

IdList Search::AllRecords() {
  IdList ids;
  LentSlot records(store_, OpenIfGroup(db_, KeyByte(cat::Records)));
  if (!records.ok()) return ids;
  GroupScan scan(store_, records.get());
  ScanToken t;
  while (scan.Next(t)) {
    if (t.kind != ScanKind::Open) continue;
    RecordId id;
    if (MakeId(t.key, id))
      ids.push_back(id);
    else
      ReportBadId();
    scan.SkipGroup();
  }
  return ids;
}

void Search::Apply(const Condition& c, IdSet& set) {
  const bool keepMatches = !c.negated && c.ask != Ask::NoValue;
  if (!keepMatches && !set) set = AllRecords();
  LentSlot index(store_, indexes_.ok() ? OpenIfGroup(indexes_.get(), c.field) : -1);
  if (!index.ok()) {
    // No index group: nothing holds a term of the field.
    if (c.ask != Ask::NoValue) set = IdList{};
    return;
  }
  if (!set) {
    IdList ids;
    const size_t groups =
        WalkMatches(index.get(), c, [&ids](const RecordId& id) { ids.push_back(id); });
    if (groups > 1) SortUnique(ids);
    set = std::move(ids);
    return;
  }
  IdList& current = *set;
  std::vector<uint8_t> marks(current.size(), 0);
  if (current.size() <= kHashFilterLimit) {
    const IdIndex lookup(current);
    WalkMatches(index.get(), c, [&](const RecordId& id) {
      const long at = lookup.Find(id);
      if (at >= 0) marks[static_cast<size_t>(at)] = 1;
    });
  } else {
    IdList matches;
    const size_t groups =
        WalkMatches(index.get(), c, [&matches](const RecordId& id) { matches.push_back(id); });
    if (groups > 1) SortUnique(matches);
    auto from = current.begin();
    for (const RecordId& id : matches) {
      from = std::lower_bound(from, current.end(), id);
      if (from == current.end()) break;
      if (*from == id) marks[static_cast<size_t>(from - current.begin())] = 1;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < current.size(); ++i)
    if ((marks[i] != 0) == keepMatches) current[kept++] = current[i];
  current.resize(kept);
}

IdList Search::RequestSet(std::vector<Condition>& conditions) {
  std::stable_sort(conditions.begin(), conditions.end(),
                   [](const Condition& a, const Condition& b) { return a.Rank() < b.Rank(); });
  IdSet set;
  for (const Condition& c : conditions) {
    if (set && set->empty()) break;
    CheckCancel();
    Apply(c, set);
  }
  // A request without a usable criterion finds nothing.
  return set ? std::move(*set) : IdList{};
}

IdList Search::Run(int requests, bool& usable) {
  IdList total;
  store_.StoreRewind(requests);
  std::string key, value;
  ValueKind kind = ValueKind::None;
  while (store_.StoreNext(requests, key, value, &kind)) {
    if (kind != ValueKind::Group) continue;
    CheckCancel();
    std::vector<Condition> conditions;
    {
      LentSlot request(store_, store_.OpenCurrentSubtree(requests));
      conditions = ReadRequest(request.get(), usable);
    }
    if (conditions.empty()) continue;
    IdList set = RequestSet(conditions);
    total = total.empty() ? std::move(set) : Union(total, set);
  }
  return total;
}

void ClearGroup(Store& store, int slot) {
  std::vector<std::string> keys;
  store.StoreRewind(slot);
  {
    GroupScan scan(store, slot);
    ScanToken t;
    while (scan.Next(t)) {
      if (t.depth == 0 && t.kind != ScanKind::End) keys.push_back(OneComponentKey(t.key));
      if (t.kind == ScanKind::Open) scan.SkipGroup();
    }
  }
  for (const std::string& key : keys) store.StoreDelete(slot, key);
  store.StoreRewind(slot);
}

// Whether the slot's group holds exactly `records` as empty entries, in their order, and
// nothing else.
bool GroupHoldsExactly(Store& store, int slot, const std::vector<RecordKey>& records) {
  store.StoreRewind(slot);
  GroupScan scan(store, slot);
  ScanToken t;
  size_t at = 0;
  while (scan.Next(t)) {
    if (t.kind != ScanKind::Entry || !t.value.empty() || at == records.size() ||
        std::string_view(records[at]).substr(1) != t.key)
      return false;
    ++at;
  }
  return at == records.size();
}

}  // namespace

int FindMatches(Store& store, int requests, MatchMode mode, int db,
                std::vector<RecordKey>& found, const FindCancelCheck& cancelled) {
  found.clear();
  bool usable = false;
  IdList ids;
  try {
    Search search(store, db, mode, cancelled);
    ids = search.Run(requests, usable);
  } catch (const Cancelled&) {
    return kFindCancelled;
  }
  found.reserve(ids.size());
  for (const RecordId& id : ids) found.push_back(IdKey(id));
  return usable ? kFindDone : kFindEmptyPattern;
}

int RunFind(Store& store, int requests, MatchMode mode, int db, int result,
            const FindCancelCheck& cancelled, uint32_t* found) {
  if (found) *found = 0;
  std::vector<RecordKey> records;
  const int status = FindMatches(store, requests, mode, db, records, cancelled);
  // A search run again that finds what it found before leaves the group as it is: the
  // file does not change, and a session that only searches has nothing to commit.
  if (!GroupHoldsExactly(store, result, records)) {
    ClearGroup(store, result);
    for (const RecordKey& record : records) store.StorePutEmpty(result, record);
  }
  store.StoreRewind(result);
  if (found) *found = static_cast<uint32_t>(records.size());
  return status;
}

uint32_t CountGroupMembers(Store& store, int slot) {
  LentSlot copy(store, store.CopySlot(slot));
  store.StoreRewind(copy.get());
  GroupScan scan(store, copy.get());
  uint32_t n = 0;
  ScanToken t;
  while (scan.Next(t)) {
    if (t.depth != 0 || t.kind == ScanKind::End) continue;
    ++n;
    if (t.kind == ScanKind::Open) scan.SkipGroup();
  }
  return n;
}

}  // namespace cv
