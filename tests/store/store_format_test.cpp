// The bytes a store writes: the two pages of a new file, each token form, group openings,
// and the checks made when a file is opened.
#include <gtest/gtest.h>

#include "store/page_format.h"
#include "support/store_fixture.h"

namespace cv::test {
namespace {

// Pins the on-disk layout byte for byte, so a change in how the store encodes its pages fails here
// even if reads and writes still agree with each other. StoreFormat works on a fresh store: each
// test puts or deletes through slot 1, flushes, and compares the used part of page 2 as hex.
// OpenChecks goes the other way: it takes the bytes of a closed new file, damages them, and opens
// them in a second world to see which FileError comes back. Both rest on the page header, where a
// low-byte-first word at offset 8 counts the token bytes from offset 10.
uint16_t Word(const std::string& page, int off) {
  return static_cast<uint16_t>(static_cast<uint8_t>(page[off]) |
                               (static_cast<uint8_t>(page[off + 1]) << 8));
}

// The token area of a page on disk, positions 1..used.
std::string Tokens(const std::string& page) { return page.substr(10, Word(page, 8)); }

class StoreFormat : public StoreTest {
 protected:
  // The flush must come first, since the page is read from the disk image. Page 2 is the whole
  // tree only while everything fits in the one leaf, so tests using this must stay small.
  std::string LeafTokens() {
    s().FlushStore();
    return Tokens(w_.DiskPage(2));
  }
  // Key length 0, value length 0D (13), then the 13 characters. The explicit length 2 keeps the
  // leading zero byte, which would otherwise end the literal.
  const std::string stamp = std::string("\x00\x0d", 2) + "HBAM1205DEC84";
};

TEST_F(StoreFormat, NewFileHasRootAndStampPages) {
  s().FlushStore();
  const std::string disk = w_.Disk();
  ASSERT_EQ(disk.size(), 1024u);
  std::string page1(512, '\0');
  // After the ten header bytes come the 5 used ones: an empty key, value length 2, the value 02 00
  // (page 2, low byte first) and the closing C0.
  const uint8_t h1[] = {1, 0, 0, 0, 2, 0, 1, 0, 5, 0, 0x00, 0x02, 0x02, 0x00, 0xC0};
  page1.replace(0, sizeof h1, reinterpret_cast<const char*>(h1), sizeof h1);
  EXPECT_EQ(Hex(disk.substr(0, 512)), Hex(page1));
  std::string page2(512, '\0');
  // Used is 16: the 15 bytes of the stamp entry plus the C0 written at 10 + 15.
  const uint8_t h2[] = {0, 0, 0, 0, 0, 0, 1, 0, 16, 0};
  page2.replace(0, sizeof h2, reinterpret_cast<const char*>(h2), sizeof h2);
  page2.replace(10, stamp.size(), stamp);
  page2[10 + 15] = '\xC0';
  EXPECT_EQ(Hex(disk.substr(512, 512)), Hex(page2));
}

struct TokenCase {
  const char* name;
  std::string key;
  std::string value;
  std::string bytes;  // the token as stored
};

TEST_F(StoreFormat, EachEntryFormAsStored) {
  // An empty value sets 80 in the key length and drops the value length, so key 5 becomes 81 05
  // and not a 40+b form. Some literals are split because a hex escape would swallow a following a
  // or b.
  const TokenCase cases[] = {
      {"short entry 40+b", K({5}), "ab",
       std::string("\x45\x02"
                   "ab",
                   4)},
      {"short entry for 0", K({0}), "z", std::string("\x40\x01z", 3)},
      {"short entry for 63", K({63}), "z", std::string("\x7f\x01z", 3)},
      {"one-byte key of 64 or more", K({64}), "xy", std::string("\x01\x40\x02xy", 5)},
      {"empty value, one byte", K({5}), "", std::string("\x81\x05", 2)},
      {"empty value, key 200", K({200}), "", std::string("\x81\xc8", 2)},
      {"longer key", KS({"abc"}), "v",
       std::string("\x03"
                   "abc\x01v",
                   6)},
      {"longer key, empty value", KS({"abc"}), "",
       std::string("\x83"
                   "abc",
                   4)},
  };
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    s().StorePut(1, c.key, c.value);
    EXPECT_EQ(Hex(LeafTokens()), Hex(stamp + c.bytes + "\xC0"));
    // Deleting restores the bare leaf, so each case can compare the whole token area and also
    // proves that nothing is left behind.
    s().StoreDelete(1, c.key);
    EXPECT_EQ(Hex(LeafTokens()), Hex(stamp + "\xC0"));
  }
}

TEST_F(StoreFormat, GroupMadeByPutHoldsTheEmptyKeyEntry) {
  s().StorePut(1, G({5}), "");
  EXPECT_EQ(Hex(LeafTokens()), Hex(stamp + "\xC1\x05\x80\xC0\xC0"));
  s().StorePut(1, K({5, 3, 7}), "q");
  // Group 3, created only on the way to key 7, gets no 80 after its opening. The three C0 bytes
  // end group 3, group 5 and the page's top level.
  EXPECT_EQ(Hex(LeafTokens()), Hex(stamp + "\xC1\x05\x80\xC1\x03\x47\x01q\xC0\xC0\xC0"));
  // Emptying an existing group keeps the opening, the 80 and the end.
  s().StorePutEmpty(1, G({5}));
  EXPECT_EQ(Hex(LeafTokens()), Hex(stamp + "\xC1\x05\x80\xC0\xC0"));
}

TEST_F(StoreFormat, KeysStayInByteOrder) {
  // Order follows the unsigned key bytes, not the stored token: 9 is stored as 49 and 64 as 01 40,
  // yet 9 comes first.
  for (int k : {9, 1, 200, 64, 0, 63, 128}) s().StorePut(1, K({k}), "v");
  s().StorePut(1, KS({"\x7f"}), "a");
  s().StorePut(1, KS({"\x80\x80"}), "b");
  const std::string toks = LeafTokens();
  std::string expect = stamp;
  for (int k : {0, 1, 9, 63}) expect += std::string{static_cast<char>(0x40 + k), 1, 'v'};
  expect += std::string("\x01\x40\x01v", 4);
  expect += std::string(
      "\x01\x7f\x01"
      "a",
      4);  // (7F) sorts before (80) and (80 80)
  expect += std::string("\x01\x80\x01v", 4);
  expect += std::string(
      "\x02\x80\x80\x01"
      "b",
      5);
  // C8 follows 80 80 although it is shorter, because the first byte decides before length does.
  expect += std::string("\x01\xc8\x01v", 4);
  expect += "\xC0";
  EXPECT_EQ(Hex(toks), Hex(expect));
}

// ---- open checks ----

class OpenChecks : public ::testing::Test {
 protected:
  std::string Good() {
    StoreWorld w;
    w.Create();
    w.store->CloseStoreFile(1);
    return w.Disk();
  }
  FileError OpenWith(const std::string& bytes) {
    StoreWorld w;
    w.fs.PutFile("/x.db", bytes);
    if (w.store->OpenStoreFile(1, "/x.db")) return FileError::None;
    // A refused file must not leave the slot open.
    EXPECT_FALSE(w.store->IsOpen(1));
    return w.store->fileError();
  }
};

TEST_F(OpenChecks, AGoodFileOpens) { EXPECT_EQ(OpenWith(Good()), FileError::None); }

TEST_F(OpenChecks, ForeignFilesGiveFileError5) {
  struct Case {
    const char* name;
    int offset;  // byte to overwrite in the good file
    uint8_t byte;
  };
  // Each case changes one byte. Overwriting a high byte of used makes it too large: 5 becomes 517
  // in the root and 16 becomes 784 in the leaf, over the 502 that a 512-byte page holds after its
  // header.
  const Case cases[] = {
      {"root level 0", 0, 0},
      {"root first not 1", 6, 2},
      {"root used 1", 8, 1},
      {"root used beyond 502", 9, 2},
      {"leaf level 1", 512, 1},
      {"leaf first 2", 512 + 6, 2},
      {"leaf used 0", 512 + 8, 0},
      {"leaf used beyond 502", 512 + 9, 3},
      {"first token not the empty-key entry", 512 + 10, 0x01},
      {"stamp not HBAM", 512 + 12, 'X'},
      {"stamp HBAx", 512 + 15, 'x'},
      {"stamp shorter than four", 512 + 11, 3},
  };
  const std::string good = Good();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bad = good;
    bad[c.offset] = static_cast<char>(c.byte);
    EXPECT_EQ(OpenWith(bad), FileError::NotDatabase);
  }
  EXPECT_EQ(OpenWith(""), FileError::NotDatabase);
  EXPECT_EQ(OpenWith(good.substr(0, 512)), FileError::NotDatabase);
  // 700 bytes hold the root and only 188 bytes of the leaf page.
  EXPECT_EQ(OpenWith(good.substr(0, 700)), FileError::NotDatabase);
  EXPECT_EQ(OpenWith(std::string(2048, 'A')), FileError::NotDatabase);
}

TEST_F(OpenChecks, AnotherVersionGivesFileError6) {
  std::string bad = Good();
  // HBAM itself still matches, which is what separates this error from NotDatabase.
  bad[512 + 12 + 4] = '2';  // "HBAM2..."
  EXPECT_EQ(OpenWith(bad), FileError::OtherStoreVersion);
  // Only the fifth character is compared.
  std::string other = Good();
  other[512 + 12 + 8] = 'X';
  EXPECT_EQ(OpenWith(other), FileError::None);
}

TEST_F(OpenChecks, BlockStatusesPassThrough) {
  StoreWorld w;
  EXPECT_FALSE(w.store->OpenStoreFile(1, "/missing.db"));
  EXPECT_EQ(w.store->fileError(), FileError::NotFound);
  EXPECT_FALSE(w.store->OpenStoreFile(1, "a*.db"));
  EXPECT_EQ(w.store->fileError(), FileError::InvalidName);
  EXPECT_FALSE(w.store->CreateStoreFile(1, "?"));
  EXPECT_EQ(w.store->fileError(), FileError::InvalidName);
  // Neither the failed opens nor the failed create may leave slot 1 open or the critical-error
  // flag set.
  EXPECT_FALSE(w.store->IsOpen(1));
  EXPECT_FALSE(w.flags.failCriticalErrors);
}

}  // namespace
}  // namespace cv::test
