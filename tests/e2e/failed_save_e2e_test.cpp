// The whole program over a disk that fills: a run whose changes cannot be committed when
// the file is closed does not end as a success, says so, and leaves the file at its last
// commit. Run in this process (RunCorvanta over a fault-injecting file system).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "definition/definition.h"
#include "definition/definition_builder.h"
#include "platform/faultfs.h"
#include "platform/memoryfs.h"
#include "shell/launch.h"
#include "store/journal.h"
#include "store/page_format.h"
#include "support/definitions.h"
#include "support/e2e_process.h"
#include "support/record_reading.h"

namespace cv {
namespace {

using ::testing::HasSubstr;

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
    const Definition def = test::ParsedDefinition(test::kOneFieldDefinition, "app.def");
    std::string error;
    ASSERT_TRUE(BuildDatabaseFile(def, mem, "/app.db", error)) << error;

    FaultFileSystem fs(mem);
    if (c.diskFull) fs.LimitSpace(0);
    std::ostringstream screens, err;
    // The keys end in the middle of a new record: the program keeps it and closes the file.
    const int status =
        RunCorvanta({"--keys", "<F2>a<Enter>Fay", "app.db"}, fs, nullptr, screens, err);
    EXPECT_EQ(status, c.status) << err.str();
    if (c.diskFull) {
      EXPECT_THAT(err.str(),
                  HasSubstr("corvanta: the last changes to a file could not be saved"));
    } else {
      EXPECT_THAT(err.str(), Not(HasSubstr("could not be saved")));
    }
    fs.Heal();
    EXPECT_EQ(test::FieldValuesInFile(fs, "/app.db", KeyByte(1)), c.names);
    EXPECT_TRUE(test::ChecksClean(mem, "/app.db"));
    EXPECT_EQ(mem.Kind(JournalPathOf("/app.db")), EntryKind::None);
  }
}

}  // namespace
}  // namespace cv
