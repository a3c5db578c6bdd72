// The bulk loader: builds a store file that holds exactly a given key tree by writing its
// pages bottom-up instead of inserting key by key.
//
// The tree arrives in document order through the TreeSink calls. The leaf pages (2, 3,
// ...) are filled in token order, each continued page starting with the context header
// of the groups open at its first own token; then each index level is built from the
// separators of the level below, until one level fits on one page, which becomes the
// root, page 1. The result has an empty free list and passes CheckStoreImage.
//
// A page never starts with a token whose separator would not sort strictly after the
// separator of the page before it: the empty-key entry of a group stays with the group's
// opening, so does an entry (00) that is the group's first key, and a group end stays
// with its group's last key when that key begins with FF FF.
//
// The loader checks its input: the first key of the tree is the empty key holding a
// stamp that begins "HBAM1" (the store opens no other), keys ascend inside every group, a group
// key is 1..63 bytes, an entry key 0..63, a value at most 255; at most 127 groups are open; the
// file stays within 65 535 pages. Any violation stops it with a message (error()).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filesystem.h"
#include "store/store_dump.h"

namespace cv {

// Where the loader's pages go; page n belongs at byte (n-1)*512. A sink may hold pages
// until Flush, which the loader calls at the end of Finish.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual bool WritePage(uint32_t n, const uint8_t* page, std::string& error) = 0;
  virtual bool Flush(std::string& error) {
    (void)error;
    return true;
  }
};

// Pages into an in-memory image (grown as needed).
class ImagePageSink : public PageSink {
 public:
  explicit ImagePageSink(PageImage& image) : image_(image) {}
  bool WritePage(uint32_t n, const uint8_t* page, std::string& error) override;

 private:
  PageImage& image_;
};

// Pages into an open file through the file-system door: runs of consecutive pages are
// held and written by one call each (at most kBatchPages pages), the rest by Flush.
class FilePageSink : public PageSink {
 public:
  static constexpr uint32_t kBatchPages = 256;
  explicit FilePageSink(FileHandle& file) : file_(file) {}
  bool WritePage(uint32_t n, const uint8_t* page, std::string& error) override;
  bool Flush(std::string& error) override;

 private:
  FileHandle& file_;
  std::vector<uint8_t> held_;  // pages first_, first_ + 1 ...
  uint32_t first_ = 0;
};

struct BulkLoadOptions {
  // How many bytes of a page's token area the loader fills before it starts the next page
  // (1..502). A token that would go past this limit starts a new page; every page holds
  // at least one token. Lower values leave room for later inserts (and make many pages).
  int leafFill = 502;
  int indexFill = 502;
  // Names pages that start with a group end by the shorter (FF FF) separator of earlier
  // builds instead of the 63-byte (FF .. FF) one: makes files of the older form, so that
  // reading and changing them can be tried.
  bool oldGroupEndSeparators = false;
};

class BulkLoader : public TreeSink {
 public:
  explicit BulkLoader(PageSink& sink, BulkLoadOptions options = {});
  ~BulkLoader() override;

  bool OpenGroup(std::string_view key) override;
  bool PutEntry(std::string_view key, std::string_view value) override;
  bool CloseGroup() override;

  // Ends the tree (all groups must be closed), writes the index levels and page 1.
  // REQUIRES: called once, after the last item.
  bool Finish();
  // Pages in the file; valid after a successful Finish.
  uint32_t pageCount() const { return pageCount_; }

  class LevelWriter;

 private:
  PageSink& sink_;
  BulkLoadOptions options_;
  std::unique_ptr<LevelWriter> leaves_;
  bool sawFirst_ = false;
  uint32_t pageCount_ = 0;
};

}  // namespace cv
