// The whole program over a disk that fills: a run whose changes cannot be committed when
// the file is closed does not end as a success, says so, and leaves the file at its last
// commit. Run in this process (RunCorvanta over a fault-injecting file system).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "store/block_file.h"
#include "database/record_index.h"
#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "store/store.h"
#include "store/journal.h"
#include "store/page_format.h"
#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "shell/launch.h"
#include "support/e2e_process.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using ::testing::HasSubstr;

const char kDefinition[] = R"([fields]
Name text

[layout 1]
field 1,1 Name width=20

[records]
Name
Ann
)";

// The names of the file's records, in order.
std::vector<std::string> Names(FileSystem& fs, const std::string& path) {
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io(fs, flags, handler);
  test::RecordingEvents events;
  Store store(io, events, 64);
  std::vector<std::string> names;
  if (!store.OpenStoreFile(1, path)) return {"cannot open"};
  const int records = store.OpenSubtree(1, KeyByte(5));
  std::vector<std::string> keys;
  std::string key;
  while (records >= 0 && store.StoreNextKey(records, key)) keys.push_back(key);
  if (records >= 0) store.CloseSlot(records);
  for (const std::string& r : keys) {
    std::string name;
    GetFieldValue(store, 1, r, KeyByte(1), name);
    names.push_back(name);
  }
  store.CloseStoreFile(1);
  return names;
}

TEST(FailedSave, ARunWhoseChangesCannotBeSavedFailsAndTheFileIsAtItsLastCommit) {
  struct Case {
    const char* what;
    bool diskFull;
    int status;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"room on the disk", false, 0, {"Ann", "Fay"}},
      {"the disk full", true, 1, {"Ann"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem mem;
    Definition def;
    DefinitionProblems problems;
    auto noFiles = [](const std::string&, std::string&, std::string& error) {
      error = "no files";
      return false;
    };
    ASSERT_TRUE(ParseDefinition(kDefinition, "app.def", noFiles, def, problems));
    std::string error;
    ASSERT_TRUE(BuildDatabaseFile(def, mem, "/app.db", error)) << error;

    FaultFileSystem fs(mem);
    if (c.diskFull) fs.LimitSpace(0);
    std::ostringstream screens, err;
    // The keys end in the middle of a new record: the program keeps it and closes the file.
    const int status = RunCorvanta({"--keys", "<F2>a<Enter>Fay", "app.db"}, fs, nullptr, screens, err);
    EXPECT_EQ(status, c.status) << err.str();
    if (c.diskFull) {
      EXPECT_THAT(err.str(), HasSubstr("corvanta: the last changes to a file could not be saved"));
    } else {
      EXPECT_THAT(err.str(), Not(HasSubstr("could not be saved")));
    }
    fs.Heal();
    EXPECT_EQ(Names(fs, "/app.db"), c.names);
    EXPECT_TRUE(test::ChecksClean(mem, "/app.db"));
    EXPECT_EQ(mem.Kind(JournalPathOf("/app.db")), EntryKind::None);
  }
}

}  // namespace
}  // namespace cv
