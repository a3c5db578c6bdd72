// A new file put in place of a file the store has open: the file keeps its slot and its
// name, the slots that stood on it stand on the same groups of the new file (at their
// starts), and a slot whose group the new file lacks is closed.
#include "store/file_swap.h"

#include <gtest/gtest.h>

#include "store/bulk_load.h"
#include "support/store_fixture.h"

namespace cv {
namespace {

using test::G;
using test::K;

TEST(FileSwap, TheSlotsOnTheFileStandOnTheirGroupsOfTheNewFile) {
  test::StoreWorld w;
  w.Create("t.db");
  Store& s = *w.store;
  s.StorePut(1, K({2, 1}), "old");
  s.StorePutEmpty(1, G({4}));
  s.StorePut(1, K({4, 1}), "gone");
  // The new file, made in another slot: (2) holds more, (4) is not there.
  ASSERT_TRUE(s.CreateStoreFile(2, "/n.db"));
  s.StorePut(2, K({2, 1}), "new");
  s.StorePut(2, K({2, 2}), "added");
  ASSERT_TRUE(s.CloseStoreFile(2));
  const int on2 = s.OpenSubtree(1, K({2}));
  const int on4 = s.OpenSubtree(1, K({4}));
  const int top = s.CopySlot(1);
  std::string key, value;
  ASSERT_TRUE(s.StoreNext(on2, key, value));  // on (2)(1): the place is not kept

  DatabaseReplacement replacement(w.fs, "/t.db");
  std::string error;
  ASSERT_TRUE(replacement.BeginForOpenFile(error)) << error;
  FilePageSink pages(replacement.temp());
  BulkLoader loader(pages);
  ASSERT_TRUE(DumpStoreTree(w.DiskImage("/n.db"), loader, error)) << error;
  ASSERT_TRUE(loader.Finish()) << loader.error();
  ASSERT_TRUE(SwapInReplacement(s, 1, replacement, error)) << error;

  EXPECT_EQ(s.FileOf(1)->name, "t.db");
  EXPECT_EQ(w.fs.Kind("/t.db.part"), EntryKind::None);
  ASSERT_TRUE(s.StoreNext(on2, key, value));
  EXPECT_EQ(key, K({1}));
  EXPECT_EQ(value, "new");
  ASSERT_TRUE(s.StoreNext(on2, key, value));
  EXPECT_EQ(value, "added");
  EXPECT_FALSE(s.IsOpen(on4));
  EXPECT_TRUE(s.StoreGet(top, K({2, 2}), value));
  // The change goes to the new file and is committed with it.
  s.StorePut(1, K({3}), "later");
  s.FlushStore();
  EXPECT_EQ(w.events.errorsInFile, 0);
  EXPECT_TRUE(s.CloseStoreFile(1));
  w.Reopen("t.db");
  EXPECT_EQ(s.StoreValue(1, K({3})), "later");
  EXPECT_EQ(s.StoreValue(1, K({2, 2})), "added");
  for (int slot : {on2, on4, top}) s.FreeSlot(slot);
}

}  // namespace
}  // namespace cv
