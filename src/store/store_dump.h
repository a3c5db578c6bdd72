// The key tree of a store file as text, and back.
//
// A store file's leaf pages hold one serialised key tree (see page_format.h). This unit
//  - holds a whole file in memory as a PageImage (at most 65 535 pages, 32 MiB);
//  - walks the leaf chain of an image and hands the tree to a TreeSink (DumpStoreTree);
//  - writes a tree as dump text (DumpWriter) and parses dump text into a TreeSink
//    (ParseDump). The text is described in docs/dump-format.md: one line per key with
//    its full path; group lines end in "()"; values follow " = ".
// Every reader here checks each offset and length it takes from a page or a line and
// reports damage as an error message naming the place; none of them reads out of bounds.
// Writing a tree and parsing it back gives the same tree, and writing that again gives
// the same text.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "store/block_file.h"

namespace cv {

// All pages of one file, page n at bytes (n-1)*512.
struct PageImage {
  std::vector<uint8_t> bytes;
  uint32_t pageCount() const { return static_cast<uint32_t>(bytes.size() / kBlockSize); }
  // REQUIRES: 1 <= n <= pageCount().
  const uint8_t* page(uint32_t n) const { return bytes.data() + size_t(n - 1) * kBlockSize; }
  uint8_t* page(uint32_t n) { return bytes.data() + size_t(n - 1) * kBlockSize; }
};

// Reads every page of an open file through the file-system door. False with a message
// when the file cannot be read, is empty, holds more than 65 535 pages, or its size is
// not a multiple of 512.
bool LoadPageImage(FileHandle& file, PageImage& image, std::string& error);

// Receives a key tree in document order. The top-level group is implicit: it is neither
// opened nor closed. Each call returns false to stop the producer; error() then says why.
class TreeSink {
 public:
  virtual ~TreeSink() = default;
  virtual bool OpenGroup(std::string_view key) = 0;
  virtual bool PutEntry(std::string_view key, std::string_view value) = 0;
  virtual bool CloseGroup() = 0;
  const std::string& error() const { return error_; }

 protected:
  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

 private:
  std::string error_;
};

// Hands the tree held by the leaf pages of `image` (page 2 and its `next` chain, own
// tokens only) to `sink`. False with a message naming the page and position when the
// chain or a token is damaged, or when the sink stops.
bool DumpStoreTree(const PageImage& image, TreeSink& sink, std::string& error);

// Text forms of one key component and of one value, as the dump writes them:
// a one-byte component as its decimal number "(5)", a printable one as "("text")", any
// other as hex pairs "(80 80)"; a value as "text" (with \" \\ \xHH escapes) or hex pairs.
std::string FormatComponent(std::string_view component);
std::string FormatValue(std::string_view value);
// A key path written as components: "(5)(80 81)".
std::string FormatPath(const std::vector<std::string>& components);

// Writes a tree as dump text, one line per token that opens a group or holds a value.
class DumpWriter : public TreeSink {
 public:
  explicit DumpWriter(std::ostream& out) : out_(out) {}
  bool OpenGroup(std::string_view key) override;
  bool PutEntry(std::string_view key, std::string_view value) override;
  bool CloseGroup() override;

 private:
  std::ostream& out_;
  std::string prefix_;                 // the formatted components of the open groups
  std::vector<size_t> prefixLengths_;  // prefix_ length before each open group
  std::string line_;
};

// Parses dump text and hands the tree to `sink`. Blank lines and lines starting with "#"
// are skipped. False with "line N: ..." on bad syntax, on a path whose groups are not
// open at that line, or when the sink stops.
bool ParseDump(std::istream& in, TreeSink& sink, std::string& error);

}  // namespace cv
