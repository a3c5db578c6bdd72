/*
 * Opens the files that links name, each once and on demand, and finds the records a link path
 * leads to. FollowPath reads each link's record, gets the file's slot from LookupSlot and lets
 * Match compare trigger values with match fields; the record found is where the next link starts.
 * `registry_` holds the state of each file and is partly mirrored in the base file, so the
 * constructor loads it before anything is looked up. `results_` holds the answers for a single
 * record and is emptied when a file they may refer to is closed. Reads of link records and field
 * values go through Reading, which gives the file up when an exception passes.
 */
#include "database/lookup_files.h"

#include <limits>
#include <vector>

#include "database/browse_contexts.h"
#include "database/catalogue.h"
#include "database/field_definitions.h"
#include "database/record_index.h"
#include "database/value_form.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr size_t kMaxRegistryName = 15;
constexpr size_t kMaxRegistryDirectory = 65;

std::string RegistryPath() { return KeyByte(cat::Links) + KeyByte(linkcat::Registry); }

std::string BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}
std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}
// An empty directory leaves the name as it is, and a directory that already ends in '/' gets no
// second one.
std::string Joined(const std::string& directory, const std::string& name) {
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

// The registry key of a file: its name in capitals, cut to 15 characters, as a component.
std::string RegistryKey(std::string_view fileName) {
  std::string name = BaseName(fileName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  if (name.size() > kMaxRegistryName) name.resize(kMaxRegistryName);
  return OneComponentKey(name);
}

FieldType TypeOf(Store& store, int db, const FieldKey& field) {
  FieldDefinition def;
  return ReadFieldDefinition(store, db, field, def) ? def.type : FieldType::None;
}

// The value forms of the trigger fields of (5)(record) in `db`; false when one is empty.
bool TriggerForms(Store& store, int db, const RecordKey& record, const LinkRecord& link,
                  std::vector<std::string>& forms) {
  std::string value;
  for (const FieldPair& pair : link.pairs) {
    // One blank trigger value means the link matches nothing, so the remaining pairs are not read.
    if (!GetFieldValue(store, db, record, pair.trigger, value) || IsBlankValue(value))
      return false;
    forms.push_back(ValueForm(TypeOf(store, db, pair.trigger), value));
  }
  return true;
}

// The records of `lookupDb` whose match fields hold the `forms`, at most `most`.
std::vector<RecordKey> MatchedRecords(Store& store, int lookupDb, const LinkRecord& link,
                                      const std::vector<std::string>& forms, size_t most) {
  // Types, forms and pairs share one index: matchTypes[i] and forms[i] belong to link.pairs[i].
  std::vector<FieldType> matchTypes;
  for (const FieldPair& pair : link.pairs)
    matchTypes.push_back(TypeOf(store, lookupDb, pair.match));
  if (matchTypes.empty() || forms.size() != matchTypes.size()) return {};
  std::string value;
  // With one pair the search itself can stop at `most`. With more pairs it must return every hit,
  // because later pairs may reject the early ones: if records 4, 7 and 9 fit the first pair and
  // only 9 fits the second, a search limited to 2 would miss it.
  const size_t onePair = link.pairs.size() == 1 ? most : std::numeric_limits<size_t>::max();
  std::vector<RecordKey> matched = RecordsWithForm(
      store, lookupDb, link.pairs[0].match, matchTypes[0], forms[0], RecordKey(), onePair);
  // The survivors are moved to the front of the same vector in their original order; `kept` never
  // passes the candidate being looked at, so nothing unread is overwritten.
  size_t kept = 0;
  for (const RecordKey& candidate : matched) {
    if (kept == most) break;
    bool all = true;
    // Starts at 1 because the search has already settled pair 0.
    for (size_t i = 1; i < link.pairs.size() && all; ++i)
      all = GetFieldValue(store, lookupDb, candidate, link.pairs[i].match, value) &&
            !IsBlankValue(value) && ValueForm(matchTypes[i], value) == forms[i];
    if (all) matched[kept++] = candidate;
  }
  matched.resize(kept);
  return matched;
}

}  // namespace

LookupFiles::LookupFiles(Store& store, int db, std::string baseDirectory,
                         LookupFileTrouble& trouble)
    : store_(store), db_(db), baseDirectory_(std::move(baseDirectory)), trouble_(trouble) {
  PrepareRegistry();
}

LookupFiles::~LookupFiles() {
  // The base file may stand in the registry under its own name with slot `db_`. That slot belongs
  // to the caller and must stay open.
  for (const auto& [key, entry] : registry_)
    if (entry.slot >= 0 && entry.slot != db_ && store_.IsOpen(entry.slot))
      store_.CloseSlot(entry.slot);
}

void LookupFiles::PrepareRegistry() {
  // Without links `hasRegistry_` stays false, which also turns PutRegistryEntry into a no-op, so
  // nothing is written to the base file.
  if (ListLinks(store_, db_).empty()) return;
  hasRegistry_ = true;
  {
    // The inner block ends `stored` before the group it walks is deleted below.
    LentSlot stored(store_, OpenGroupIfPresent(store_, db_, RegistryPath()));
    std::string key, value;
    ValueKind kind = ValueKind::None;
    while (stored.ok() && store_.StoreNext(stored.get(), key, value, &kind)) {
      if (kind != ValueKind::Entry || value.size() < 2) continue;
      // The slot byte is read as signed, so 200 counts as -56 and therefore as not usable.
      const int slot = static_cast<int8_t>(value[0]);
      const size_t n = static_cast<uint8_t>(value[1]);
      // Dropping entries that are not usable gives those files a new chance in this session. A
      // directory length that runs past the value drops the entry as well.
      if (slot <= 0 || 2 + n > value.size()) continue;
      // A slot number from an earlier session means nothing now, so only the directory is taken
      // over. The bytes 3, 4, 'data' give an unopened entry with directory 'data'.
      registry_[key] = Entry{-1, false, value.substr(2, n)};
    }
  }
  store_.StoreDelete(db_, RegistryPath());
  store_.StorePutEmpty(db_, RegistryPath() + '\0');
  DeleteBrowseContexts(store_, db_);
  const BlockFile* base = store_.FileOf(db_);
  // Entered after the stored entries so that it replaces one of the same name. A link that names
  // the base file then gets `db_` and does not open the file a second time.
  if (base) registry_[RegistryKey(base->path)] = Entry{db_, false, DirectoryOf(base->path)};
  for (const auto& [key, entry] : registry_) PutRegistryEntry(key, entry);
}

void LookupFiles::PutRegistryEntry(const std::string& key, const Entry& entry) {
  if (!hasRegistry_) return;
  // A directory over 65 characters is stored as empty, so the next session looks in the base
  // directory; the entry in memory keeps the full one for this session.
  const std::string directory =
      entry.directory.size() <= kMaxRegistryDirectory ? entry.directory : std::string();
  // The slot byte: 0 given up, 1 not opened yet, else the open slot.
  const int slot = entry.givenUp ? 0 : entry.slot < 0 ? 1 : entry.slot;
  std::string value(1, static_cast<char>(slot));
  value += static_cast<char>(directory.size());
  value += directory;
  store_.StorePut(db_, RegistryPath() + key, value);
}

int LookupFiles::LookupSlot(int /*fromDb*/, const LinkRecord& link) {
  const std::string fileName = LookupFileOfLink(link.name);
  const std::string key = RegistryKey(fileName);
  // A name seen for the first time gets a fresh entry here, which is then opened. 'Customer' and
  // 'Customer #2' both lead to customer.db and so share one entry and one slot. Once an entry is
  // given up, -1 comes back without another attempt.
  Entry& entry = registry_[key];
  if (entry.slot < 0 && !entry.givenUp) entry.slot = Open(key, entry, fileName);
  return entry.slot;
}

int LookupFiles::Open(const std::string& key, Entry& entry, const std::string& fileName) {
  std::string name =
      Joined(entry.directory.empty() ? baseDirectory_ : entry.directory, fileName);
  // Each attempt takes a new slot and hands it back on failure. The loop ends when a file opens,
  // when Retry declines, or by an exception; Retry may have changed `name` for the next attempt.
  for (;;) {
    const int slot = store_.AllocSlot();
    bool opened = false;
    try {
      opened = OpenDatabase(store_, slot, name, false);
    } catch (...) {  // found damaged while it was opened: given up, the report goes on
      trouble_.Damaged(name);
      // The exception may come before or after a file is open in the slot, and the two cases are
      // released differently.
      if (store_.IsOpen(slot))
        store_.CloseSlot(slot);
      else
        store_.FreeSlot(slot);
      entry.givenUp = true;
      throw;
    }
    if (opened) {
      // True when Retry led to another place, for example 'archive/customer.db' in place of
      // 'data/customer.db'. Only the directory is remembered; the file name is derived from the
      // link again next time.
      if (DirectoryOf(name) != (entry.directory.empty() ? baseDirectory_ : entry.directory))
        entry.directory = DirectoryOf(name);
      entry.slot = slot;
      PutRegistryEntry(key, entry);
      return slot;
    }
    // Fetched before the slot is closed, so that closing cannot change the error Retry is told.
    const FileError error = store_.fileError();
    store_.CloseSlot(slot);
    if (!trouble_.Retry(name, error)) break;
  }
  entry.givenUp = true;
  PutRegistryEntry(key, entry);
  return -1;
}

// The two steps read different files, so each has its own Reading: a failure on the trigger values
// gives up `fromDb`, one during the search gives up `lookupDb`.
std::vector<RecordKey> LookupFiles::Candidates(int fromDb, const RecordKey& record,
                                               const LinkRecord& link, int lookupDb,
                                               size_t most) {
  std::vector<std::string> forms;
  const bool triggered =
      Reading(fromDb, [&] { return TriggerForms(store_, fromDb, record, link, forms); });
  if (!triggered) return {};
  return Reading(lookupDb, [&] { return MatchedRecords(store_, lookupDb, link, forms, most); });
}

bool LookupFiles::Match(int fromDb, const RecordKey& record, const LinkRecord& link,
                        int lookupDb, LinkedRecord& out) {
  // Two records are enough to know the first one and whether there are several.
  const std::vector<RecordKey> found = Candidates(fromDb, record, link, lookupDb, 2);
  if (found.empty()) return false;
  out.db = lookupDb;
  out.record = found.front();
  out.several = found.size() > 1;
  return true;
}

bool LookupFiles::OpenForWriting(int slot) {
  if (slot == db_) return true;
  for (auto& [key, entry] : registry_) {
    if (entry.slot != slot) continue;
    // A file already open for writing counts as browsed again at once; any other must first be
    // reopened below.
    entry.browsed = entry.writable;
    if (entry.writable) return true;
    const BlockFile* file = store_.FileOf(slot);
    if (!file) return false;
    // Copied because the file it is read from is closed before the path is used.
    const std::string path = file->path;
    // Kept results were read from the file as it is open now, so they are found again after the
    // reopening.
    DropResults();
    // Given up when it cannot be opened again even read only, or is found damaged meanwhile.
    // The bindings are captured by name: clang takes no structured binding into a lambda.
    auto giveUp = [&, &key = key, &entry = entry] {
      // An exception can leave the slot with or without an open file, and each case needs its own
      // release.
      if (store_.IsOpen(slot))
        store_.CloseSlot(slot);
      else
        store_.FreeSlot(slot);
      entry.slot = -1;
      entry.givenUp = true;
      PutRegistryEntry(key, entry);
    };
    try {
      // Closes the file but keeps the slot, so the slot number callers hold stays valid after the
      // reopening.
      store_.CloseStoreFile(slot);
      if (OpenDatabase(store_, slot, path, true)) {
        entry.writable = entry.browsed = true;
        return true;
      }
      // The read-only attempt may set an error of its own. The reason writing failed is saved here
      // and put back afterwards, since that is what the caller asks for.
      const FileError why = store_.fileError();
      store_.CloseStoreFile(slot);
      if (!OpenDatabase(store_, slot, path, false)) giveUp();
      store_.setFileError(why);
    } catch (...) {
      giveUp();
      throw;
    }
    return false;
  }
  return false;
}

bool LookupFiles::FollowPath(Store&, int db, const RecordKey& record, std::string_view linkPath,
                             LinkedRecord& out) {
  // Results are kept for one record at a time; asking about another one starts an empty set.
  if (db != resultsDb_ || record != resultsRecord_) {
    results_.clear();
    resultsDb_ = db;
    resultsRecord_ = record;
  }
  const std::string path(linkPath);
  // Failures are kept as well, so a path that matched nothing is not searched again for the same
  // record.
  if (const auto kept = results_.find(path); kept != results_.end()) {
    out = kept->second.record;
    return kept->second.found;
  }
  Result result;
  std::vector<LinkKey> links;
  int from = db;
  RecordKey at = record;
  // Match overwrites `several` at every link, so it is gathered here: one ambiguous link anywhere
  // marks the whole path.
  bool several = false;
  result.found = SplitLinkPath(linkPath, links);
  for (const LinkKey& key : links) {
    LinkRecord link;
    int lookup = -1;
    // The order matters: LookupSlot needs the link just read, and Match needs a usable slot.
    result.found = Reading(from, [&] { return ReadLinkRecord(store_, from, key, link); }) &&
                   (lookup = LookupSlot(from, link)) >= 0 &&
                   Match(from, at, link, lookup, result.record);
    if (!result.found) break;
    several = several || result.record.several;
    from = lookup;
    at = result.record.record;
  }
  result.record.several = several;
  results_[path] = result;
  // On false `out` may still hold the record an earlier link reached, so callers must go by the
  // return value.
  out = result.record;
  return result.found;
}

// Needs link definitions only and no record, but it does open each lookup file on the way that is
// not open yet.
int LookupFiles::PathFile(Store&, int db, std::string_view linkPath) {
  std::vector<LinkKey> links;
  if (!SplitLinkPath(linkPath, links) || links.empty()) return -1;
  int at = db;
  for (const LinkKey& key : links) {
    LinkRecord link;
    if (!Reading(at, [&] { return ReadLinkRecord(store_, at, key, link); }) ||
        (at = LookupSlot(at, link)) < 0)
      return -1;
  }
  return at;
}

bool LookupFiles::MatchingRecords(Store& store, int db, const RecordKey& record,
                                  std::string_view linkPath, int& lookupDb,
                                  std::vector<RecordKey>& records) {
  records.clear();
  std::vector<LinkKey> links;
  // Checked first, so that an unusable file gives false, while a path that merely matches nothing
  // gives true with no records.
  if ((lookupDb = PathFile(store, db, linkPath)) < 0 || !SplitLinkPath(linkPath, links))
    return false;
  int from = db;
  RecordKey at = record;
  if (links.size() > 1) {  // the record the links before the last lead to
    LinkedRecord before;
    // Cuts the last key's bytes off the path: 1 5 1 7 becomes 1 5. FollowPath then yields the
    // record the last link starts from.
    if (!FollowPath(store, db, record,
                    linkPath.substr(0, linkPath.size() - links.back().size()), before))
      return true;
    from = before.db;
    at = before.record;
  }
  LinkRecord link;
  if (!Reading(from, [&] { return ReadLinkRecord(store_, from, links.back(), link); }))
    return false;
  // Asks for all matches, where Match stops at two; this list is not kept in `results_`.
  records = Candidates(from, at, link, lookupDb, std::numeric_limits<size_t>::max());
  return true;
}

bool LookupFiles::ReadLookupFile(Store&, int, int lookupDb, const std::function<void()>& read) {
  // A failure leaves as the exception Reading passes on, so a normal return means `read` finished.
  Reading(lookupDb, read);
  return true;
}

void LookupFiles::GiveUp(int slot) {
  // Reading calls this for whichever slot it was reading, the base file's included, and that one
  // is never given up here.
  if (slot < 0 || slot == db_) return;
  for (auto& [key, entry] : registry_) {
    if (entry.slot != slot) continue;
    if (entry.browsed) return;
    // Told while the file is still open, because its path is taken from the open file.
    if (const BlockFile* file = store_.FileOf(slot)) trouble_.Damaged(file->path);
    // Kept results may name this slot, which must not be used once the file is closed.
    DropResults();
    entry.slot = -1;
    entry.givenUp = true;
    if (store_.IsOpen(slot)) store_.CloseSlot(slot);
    return;
  }
}

void LookupFiles::EndBrowsing(int slot) {
  // The file stays open for writing, so a later OpenForWriting succeeds at once; what changes is
  // that GiveUp applies to it again.
  for (auto& [key, entry] : registry_)
    if (entry.slot == slot) entry.browsed = false;
}

void LookupFiles::RefreshLookups(Store&, int db, const RecordKey& record) {
  // Nothing is searched here: stale matches are dropped and FollowPath finds new ones when asked.
  if (db != resultsDb_ || record != resultsRecord_) DropResults();
}

void LookupFiles::DropResults() {
  results_.clear();
  // -1 is no slot, so the next FollowPath is sure to start a new set.
  resultsDb_ = -1;
  resultsRecord_.clear();
}

}  // namespace cv
