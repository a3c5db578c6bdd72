// The lookup files of an open base file and the records its links lead to: the Links plug.
//
// Each lookup file is opened when a link first needs it, read only (under the shared lock, so
// that no other program writes it meanwhile), in a main slot of its own lent from the pool;
// a file named by several links, or reached by several paths, is opened once. The base file
// itself, named by a link, is its own slot. Every lookup file is closed when the object ends
// (the base file closes).
//
// The lookup registry (10)(12) of the base file keeps, per lookup file (keyed by its name in
// capitals, at most 15 characters), a slot byte (0 or less: not usable, 1: not opened yet,
// above 1: open) and the directory where the file was found (a length byte and at most 65
// characters; empty: the base file's directory). When the object starts, entries marked not
// usable are deleted and the others marked not opened yet, and the browse contexts an earlier
// session left (database/browse_contexts.h) go; a base file without links gets no registry.
//
// A lookup file that cannot be opened is told once to the LookupFileTrouble, which may give
// another name to try (the corrected place is kept in the registry and used from then on);
// otherwise the file is not usable until the base file is opened again, and every path
// through it leads nowhere. Nothing in the base file but the registry changes.
//
// Matching (FollowPath), for each link of the path from the record reached so far: every
// trigger field must hold a value; the candidates are the lookup records whose match field
// holds a value of the same form (database/value_form.h), for every pair; the first in record
// order is the record, and whether there were several is kept. Results are kept for the
// record they were found for and dropped when another record is asked about or DropResults.
//
// A report that unwinds through FollowPath, PathFile, MatchingRecords or ReadLookupFile (a
// lookup file found damaged) gives up the lookup file it was reading, and tells the
// LookupFileTrouble, before it goes on: that file is never read again in this session. A
// report while the base file is read gives nothing up.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "database/link_definitions.h"
#include "database/links.h"
#include "store/file_error.h"
#include "store/store.h"

namespace cv {

// What to do about a lookup file that cannot be opened.
class LookupFileTrouble {
 public:
  virtual ~LookupFileTrouble() = default;
  // `name` (as tried: a path) failed with `error` (NotFound, OldDatabase, NotDatabase, Locked
  // ...). True with `name` replaced by another one to try; false gives the file up.
  virtual bool Retry(std::string& name, FileError error) = 0;
  // `path` (as opened) was found damaged while it was opened or read and is given up; the
  // store's report goes on.
  virtual void Damaged(const std::string& path) { (void)path; }
};

// Gives every troubled lookup file up at once.
class GiveUpLookupFiles final : public LookupFileTrouble {
 public:
  bool Retry(std::string&, FileError) override { return false; }
};

class LookupFiles final : public Links {
 public:
  // `baseDirectory`: where the base file lies (lookup files are looked for there first).
  // REQUIRES: `db` is the base file's main slot; store and trouble outlive the object.
  LookupFiles(Store& store, int db, std::string baseDirectory, LookupFileTrouble& trouble);
  ~LookupFiles() override;
  LookupFiles(const LookupFiles&) = delete;
  LookupFiles& operator=(const LookupFiles&) = delete;

  bool FollowPath(Store& store, int db, const RecordKey& record, std::string_view linkPath,
                  LinkedRecord& out) override;
  void RefreshLookups(Store& store, int db, const RecordKey& record) override;
  void DropResults() override;
  int PathFile(Store& store, int db, std::string_view linkPath) override;
  bool MatchingRecords(Store& store, int db, const RecordKey& record, std::string_view linkPath,
                       int& lookupDb, std::vector<RecordKey>& records) override;
  // A report that unwinds through `read` gives the lookup file up (not the base file).
  bool ReadLookupFile(Store& store, int db, int lookupDb,
                      const std::function<void()>& read) override;

  // The slot of the lookup file of `link`, a link of the file in `fromDb`, opened now when it
  // is not open yet; -1 when it is not usable.
  int LookupSlot(int fromDb, const LinkRecord& link);

  // The lookup file open in `slot` is closed and not usable until the base file is opened
  // again (it was found damaged). Nothing happens for the base file, for a file being browsed
  // (its reports go on as the base file's do) or another slot.
  void GiveUp(int slot);

  // The lookup file open in `slot` opened again in the same slot for writing, under the
  // exclusive lock, so that it can be browsed like a base file; it stays so until the base
  // file closes. False, with store.fileError() telling why, when it cannot be: it is then
  // open read only again (or, when even that fails, given up). True at once for the base
  // file and for a file opened for writing before. The file counts as being browsed until
  // EndBrowsing.
  bool OpenForWriting(int slot);
  void EndBrowsing(int slot);

 private:
  struct Entry {
    int slot = -1;          // the open file's slot; -1 not open
    bool givenUp = false;   // not usable until the base file is opened again
    std::string directory;  // where it was found; empty: the base file's directory
    bool writable = false;  // opened again for writing
    bool browsed = false;   // shown on the record screens
  };
  // Runs `read` of the file open in `slot`: a report that unwinds through it gives that
  // file up (GiveUp) before it goes on.
  template <typename Read>
  auto Reading(int slot, const Read& read) -> decltype(read()) {
    try {
      return read();
    } catch (...) {
      GiveUp(slot);
      throw;
    }
  }
  void PrepareRegistry();
  void PutRegistryEntry(const std::string& key, const Entry& entry);
  int Open(const std::string& key, Entry& entry, const std::string& fileName);
  bool Match(int fromDb, const RecordKey& record, const LinkRecord& link, int lookupDb,
             LinkedRecord& out);
  // The records of `lookupDb` that `link` matches from (5)(record), at most `most`.
  std::vector<RecordKey> Candidates(int fromDb, const RecordKey& record, const LinkRecord& link,
                                    int lookupDb, size_t most);

  Store& store_;
  int db_;
  std::string baseDirectory_;
  LookupFileTrouble& trouble_;
  bool hasRegistry_ = false;
  std::map<std::string, Entry> registry_;
  // Results kept for one record of one file, by path; `found` false: the path matched nothing.
  struct Result {
    bool found = false;
    LinkedRecord record;
  };
  int resultsDb_ = -1;
  RecordKey resultsRecord_;
  std::map<std::string, Result> results_;
};

}  // namespace cv
