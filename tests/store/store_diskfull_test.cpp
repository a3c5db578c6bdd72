// A full disk: the write of a new page fails, the dialogue is shown, the file is
// compressed and the operation completes on a freed page; a file that cannot be compressed
// gives the fatal report and stays consistent. Also CompressStoreFile on its own.
#include <gtest/gtest.h>

#include "platform/faultfs.h"
#include "store/compression.h"
#include "store/store_check.h"
#include "support/page_images.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

class DiskFull : public ::testing::Test {
 protected:
  DiskFull() { EXPECT_TRUE(store.CreateStoreFile(1, "/f.db")); }

  std::vector<std::string> Problems() {
    store.FlushStore();
    std::string bytes;
    mem.GetFile("/f.db", bytes);
    return CheckStoreImage(ImageOfBytes(bytes));
  }
  int Word(int page, int off) {
    store.FlushStore();
    std::string bytes;
    mem.GetFile("/f.db", bytes);
    const size_t at = static_cast<size_t>(page - 1) * 512 + static_cast<size_t>(off);
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8);
  }

  MemoryFileSystem mem;
  FaultFileSystem fs{mem};
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  // Without the rollback journal, the space budget limits only the pages added at the end.
  BlockIo io{fs, flags, handler, BlockIoOptions{false}};
  RecordingEvents events;
  Store store{io, events, 64};
};

TEST_F(DiskFull, CompressionMakesRoomAndTheOperationCompletes) {
  // Full pages, then every other entry deleted: half-empty leaves, nothing freed.
  for (int i = 0; i < 48; ++i) store.StorePut(1, K({i}), std::string(100, 'a' + i % 26));
  for (int i = 0; i < 48; i += 2) store.StoreDelete(1, K({i}));
  ASSERT_EQ(Word(1, 2), 0) << "the free list should be empty";
  const int pages = Word(1, 4);
  // A slot standing in a page that will be merged away.
  const int g = store.CopySlot(1);
  std::string v;
  ASSERT_TRUE(store.StoreGet(g, K({41}), v));
  fs.LimitSpace(0);
  for (int i = 0; i < 24; i += 2) store.StorePut(1, K({i}), std::string(100, 'A' + i % 26));
  EXPECT_GE(events.diskFull, 1);
  EXPECT_EQ(events.compressStarted, events.diskFull);
  EXPECT_EQ(Word(1, 4), pages);  // the file did not grow
  for (int i = 0; i < 48; ++i) {
    ASSERT_EQ(store.StoreGet(1, K({i}), v), i % 2 == 1 || i < 24) << i;
    if (i % 2 == 1 || i < 24) {
      EXPECT_EQ(v, std::string(100, (i % 2 ? 'a' : 'A') + i % 26));
    }
  }
  std::string k;
  ASSERT_TRUE(store.StoreNextKey(g, k));
  EXPECT_EQ(k, K({43}));  // the slot still stood on (41); (42) was deleted
  store.CloseSlot(g);
  const auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(DiskFull, AFileThatCannotBeCompressedStaysConsistent) {
  for (int i = 0; i < 20; ++i) store.StorePut(1, K({i}), std::string(200, 'a' + i));
  fs.LimitSpace(0);
  bool failed = false;
  try {
    for (int i = 20; i < 40; ++i) store.StorePut(1, K({i}), std::string(200, 'a' + i));
  } catch (const StoreFault& f) {
    EXPECT_EQ(f.what, "CompressFailed");
    failed = true;
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(events.diskFull, 1);
  const auto problems = Problems();
  EXPECT_TRUE(problems.empty()) << problems.front();
  // What was stored before the failure is there after closing and opening again.
  store.CloseStoreFile(1);
  fs.Heal();
  ASSERT_TRUE(store.OpenStoreFile(1, "/f.db"));
  std::string v;
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(store.StoreGet(1, K({i}), v)) << i;
}

TEST_F(DiskFull, NewPageOnAFullDiskClaimsNothing) {
  fs.LimitSpace(0);
  BlockFile* f = store.FileOf(1);
  PageRef p;
  EXPECT_FALSE(store.cache().NewPage(*f, 3, p));
  EXPECT_FALSE(p);
  EXPECT_FALSE(store.cache().IsCached(*f, 3));
  EXPECT_EQ(Word(1, 4), 2);
}

class Compress : public StoreTest {};

TEST_F(Compress, ThreeSmallLeavesMergeIntoOne) {
  // Leaves of 100, 150 and 200 own bytes (after deletions) merge into one page.
  for (int i = 0; i < 12; ++i) s().StorePut(1, K({i}), std::string(98, 'a' + i));
  s().FlushStore();
  // Keep deleting until pages 3.. hold little; then compress and count freed pages.
  for (int i = 0; i < 12; ++i)
    if (i % 4 != 0) s().StoreDelete(1, K({i}));
  const int freed = s().CompressFile(1);
  EXPECT_GE(freed, 2);
  s().FlushStore();
  const std::string disk = w_.Disk();
  const auto problems = CheckStoreImage(ImageOfBytes(disk));
  EXPECT_TRUE(problems.empty()) << problems.front();
  std::string v;
  for (int i = 0; i < 12; i += 4) EXPECT_TRUE(s().StoreGet(1, K({i}), v));
  // Page 2 is never freed.
  EXPECT_EQ(disk[512], 0);
}

}  // namespace
}  // namespace cv::test
