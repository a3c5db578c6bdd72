// The page cache: hits never read, one page more than the buffers evicts the least
// recently used (written first when dirty), pinned buffers are never reused, new pages are
// written at once, the free list, forgetting a file's pages, the buffer count setting.
#include "store/page_cache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

class Cache : public ::testing::Test {
 protected:
  Cache() {
    EXPECT_TRUE(io.CreateBlockFile(file, "/c.db"));
    // Twenty pages on disk, page n filled with the byte n; page 1 a store header
    // (count 20, free list empty).
    for (int n = 1; n <= 20; ++n) {
      uint8_t b[512];
      std::memset(b, n, sizeof b);
      if (n == 1) {
        SetWord(b, hdr::Prev, 0);
        SetWord(b, hdr::Next, 20);
      }
      io.WriteBlock(file, static_cast<uint32_t>(n), b);
    }
  }
  ~Cache() override {
    cache.ForgetFilePages(file);
    io.CloseBlockFile(file);
  }
  std::string Disk(int n) {
    std::string bytes;
    fs.GetFile("/c.db", bytes);
    return bytes.substr(static_cast<size_t>(n - 1) * 512, 512);
  }

  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io{fs, flags, handler};
  RecordingEvents events;
  BlockFile file;
  PageCache cache{io, events, 11};
};

TEST_F(Cache, HitsDoNotReadAndMissesEvictTheLeastRecentlyUsed) {
  for (uint16_t n = 2; n <= 12; ++n) EXPECT_EQ(cache.GetPage(file, n).data()[100], n);
  EXPECT_EQ(cache.reads(), 11u);
  for (uint16_t n = 2; n <= 12; ++n) cache.GetPage(file, n);
  EXPECT_EQ(cache.reads(), 11u);
  // Page 2 is the least recently used: dirty it, touch the others, then one more page.
  {
    PageRef p = cache.GetPage(file, 2);
    p.data()[0] = 0xAB;
    p.MarkDirty();
  }
  for (uint16_t n = 3; n <= 12; ++n) cache.GetPage(file, n);
  const uint64_t writes = cache.writes();
  cache.GetPage(file, 13);
  EXPECT_FALSE(cache.IsCached(file, 2));
  EXPECT_EQ(cache.writes(), writes + 1);
  EXPECT_EQ(static_cast<uint8_t>(Disk(2)[0]), 0xAB);
  EXPECT_TRUE(cache.IsCached(file, 3));
}

TEST_F(Cache, PinnedBuffersAreNeverReused) {
  PageRef keep = cache.GetPage(file, 2);
  for (uint16_t n = 3; n <= 20; ++n) cache.GetPage(file, n);
  EXPECT_TRUE(cache.IsCached(file, 2));
  EXPECT_EQ(keep.data()[5], 2);
  // Every buffer pinned: the program's own mistake.
  std::vector<PageRef> all;
  for (uint16_t n = 2; n <= 12; ++n) all.push_back(cache.GetPage(file, n));
  EXPECT_THROW(cache.GetPage(file, 13), StoreFault);
}

TEST_F(Cache, NewPageIsWrittenAtOnceAndAllocationUsesTheFreeList) {
  uint16_t n = 0;
  PageRef p = cache.AllocPage(file, n, [](BlockFile&) { FAIL() << "no compression"; });
  EXPECT_EQ(n, 21);
  EXPECT_EQ(Disk(21), std::string(512, '\0'));
  EXPECT_EQ(GetWord(cache.GetPage(file, 1).data(), hdr::Next), 21);
  p = PageRef();
  // Pages 5 and 7 linked 5 <-> 6 <-> 7; freeing 6 then 5 gives the list 5, 6.
  {
    PageRef a = cache.GetPage(file, 5), b = cache.GetPage(file, 6), c = cache.GetPage(file, 7);
    a.setWord(hdr::Next, 6);
    a.setWord(hdr::Prev, 0);
    b.setWord(hdr::Prev, 5);
    b.setWord(hdr::Next, 7);
    c.setWord(hdr::Prev, 6);
    c.setWord(hdr::Next, 0);
  }
  cache.FreePage(file, 6);
  EXPECT_EQ(GetWord(cache.GetPage(file, 5).data(), hdr::Next), 7);
  EXPECT_EQ(GetWord(cache.GetPage(file, 7).data(), hdr::Prev), 5);
  cache.FreePage(file, 5);  // the head of its chain
  EXPECT_EQ(GetWord(cache.GetPage(file, 7).data(), hdr::Prev), 0);
  EXPECT_EQ(GetWord(cache.GetPage(file, 1).data(), hdr::Prev), 5);
  cache.GetPage(file, 6).data()[200] = 0x5A;  // stale bytes stay
  p = cache.AllocPage(file, n, [](BlockFile&) {});
  EXPECT_EQ(n, 5);
  p = cache.AllocPage(file, n, [](BlockFile&) {});
  EXPECT_EQ(n, 6);
  EXPECT_EQ(p.data()[200], 0x5A);
  EXPECT_EQ(GetWord(cache.GetPage(file, 1).data(), hdr::Prev), 0);
}

TEST_F(Cache, ForgetDropsDirtyPagesSilently) {
  {
    PageRef p = cache.GetPage(file, 4);
    p.data()[0] = 0xEE;
    p.MarkDirty();
  }
  cache.ForgetFilePages(file);
  EXPECT_FALSE(cache.IsCached(file, 4));
  cache.FlushPages();
  EXPECT_EQ(static_cast<uint8_t>(Disk(4)[0]), 4);
}

TEST_F(Cache, PageZeroAndUnreadablePagesAreDamage) {
  EXPECT_THROW(cache.GetPage(file, 0), StoreFault);
  EXPECT_THROW(cache.GetPage(file, 300), StoreFault);
  flags.failCriticalErrors = true;  // then the caller tests the status
  EXPECT_NO_THROW(cache.GetPage(file, 301));
  EXPECT_NE(file.status, 0);
}

TEST(CacheSize, FromTheEnvironment) {
  const char* old = std::getenv("CORVANTA_CACHE_PAGES");
  const std::string saved = old ? old : "";
  unsetenv("CORVANTA_CACHE_PAGES");
  EXPECT_EQ(CachePagesFromEnvironment(), 65536u);
  setenv("CORVANTA_CACHE_PAGES", "100", 1);
  EXPECT_EQ(CachePagesFromEnvironment(), 100u);
  setenv("CORVANTA_CACHE_PAGES", "3", 1);
  EXPECT_EQ(CachePagesFromEnvironment(), 11u);
  setenv("CORVANTA_CACHE_PAGES", "lots", 1);
  EXPECT_EQ(CachePagesFromEnvironment(), 65536u);
  if (old)
    setenv("CORVANTA_CACHE_PAGES", saved.c_str(), 1);
  else
    unsetenv("CORVANTA_CACHE_PAGES");
  MemoryFileSystem fs;
  CriticalFlags flags;
  CancellingCriticalHandler handler;
  BlockIo io{fs, flags, handler};
  RecordingEvents events;
  EXPECT_EQ(PageCache(io, events, 10).capacity(), 11u);
}

}  // namespace
}  // namespace cv::test
