// The page cache: one shared set of 512-byte page buffers for every open store file.
// Pages are read on demand, changed in place by the store (which marks them dirty), and
// written back when their buffer is reused (least recently used first) or when the store
// flushes. Pages added at the end of a file are written at once, so that a full disk shows
// up when a page is allocated. The free list of a file lives in its page 1 (offset 2: head,
// offset 4: page count); freed pages are chained through their offset-2 word.
//
// Lookup goes through a table of page numbers per file; replacement is least recently used. A
// PageRef pins its buffer: a pinned buffer is never reused, so a PageRef stays valid for as
// long as it lives, whatever else is fetched meanwhile. Keep few of them at once (the cache may
// hold as few as kMinCachePages buffers).
//
// Damage (page 0 followed, a page that cannot be read) is reported through
// StoreEvents::FileDamaged unless the block layer's failCriticalErrors flag is set, in
// which case the caller tests the file's status.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "store/block_file.h"
#include "store/store_events.h"

namespace cv {

constexpr size_t kMinCachePages = 11;
constexpr size_t kMinDirectoryCachePages = 64;
constexpr size_t kDefaultCachePages = 65536;

// The buffer count the program uses: CORVANTA_CACHE_PAGES when set to a number, else the
// default; never fewer than kMinCachePages.
size_t CachePagesFromEnvironment();

struct PageDirectory;  // store/page_directory.h
struct PageColumn;     // store/page_column.h

struct PageBuffer {
  BlockFile* file = nullptr;  // owner of the page held; null when the buffer is free
  uint16_t page = 0;
  bool dirty = false;
  // Where the tokens of a clean index page are, made once enough searches from the root
  // have started on the page while it is cached (so that a small cache, whose pages come
  // and go, does not pay for directories used a few times); dropped when the page changes
  // or the buffer takes another page.
  std::shared_ptr<PageDirectory> directory;
  uint32_t searches = 0;  // searches that started on the page since it came in
  // The one-entry groups of a clean leaf page, for the term walk of an index, made once
  // walks have come to the page a second time while it is cached; dropped as the directory.
  std::shared_ptr<PageColumn> column;
  uint32_t walks = 0;  // term walks that came to the page since it came in
  // Forgets what was made from the page's bytes, for another page in the buffer.
  void DropViews() {
    directory.reset();
    searches = 0;
    column.reset();
    walks = 0;
  }
  int pins = 0;
  PageBuffer* newer = nullptr;  // recency list, most recently used at the head
  PageBuffer* older = nullptr;
  uint8_t data[kBlockSize] = {};
};

class PageCache;

// Which buffer holds page n of a file: a table of every page number for each file that has
// pages in the cache (few files are open at once), dropped when its last page leaves.
class PageIndex {
 public:
  PageBuffer* Find(const BlockFile* file, uint16_t n) const {
    for (const Table& t : tables_)
      if (t.file == file) return t.slots[n];
    return nullptr;
  }
  void Set(const BlockFile* file, uint16_t n, PageBuffer* buf);
  void Erase(const BlockFile* file, uint16_t n);

 private:
  struct Table {
    const BlockFile* file;
    std::vector<PageBuffer*> slots;  // by page number, 0..65535
    size_t count;
  };
  std::vector<Table> tables_;
};

// A pinned reference to a cached page. Move-only.
class PageRef {
 public:
  PageRef() = default;
  PageRef(PageCache* cache, PageBuffer* buf);
  PageRef(PageRef&& other) noexcept;
  PageRef& operator=(PageRef&& other) noexcept;
  PageRef(const PageRef&) = delete;
  PageRef& operator=(const PageRef&) = delete;
  ~PageRef();

  explicit operator bool() const { return buf_ != nullptr; }
  uint8_t* data() const { return buf_->data; }
  uint16_t number() const { return buf_->page; }
  void MarkDirty() const {
    buf_->dirty = true;
    buf_->directory.reset();
    buf_->column.reset();
  }
  PageBuffer* buffer() const { return buf_; }

  // A header word (little-endian), inline: every scan reads them.
  uint16_t word(int offset) const {
    return static_cast<uint16_t>(buf_->data[offset] | (buf_->data[offset + 1] << 8));
  }
  void setWord(int offset, uint16_t value) const {
    buf_->data[offset] = static_cast<uint8_t>(value & 0xFF);
    buf_->data[offset + 1] = static_cast<uint8_t>(value >> 8);
    MarkDirty();
  }

 private:
  void Release();
  PageCache* cache_ = nullptr;
  PageBuffer* buf_ = nullptr;
};

class PageCache {
 public:
  // `buffers` is raised to kMinCachePages when smaller. Buffers are created as they are
  // first needed, up to that count.
  PageCache(BlockIo& io, StoreEvents& events, size_t buffers);
  PageCache(const PageCache&) = delete;
  PageCache& operator=(const PageCache&) = delete;

  size_t capacity() const { return capacity_; }
  // Whether searches use the directories of index pages (store/page_directory.h), and term
  // walks the columns of leaf pages (store/page_column.h): not in a cache of fewer than
  // kMinDirectoryCachePages buffers, which holds little more than the pages of one search,
  // so that pages come and go faster than a directory pays for itself (the gets of 10^4 keys
  // through 11 buffers were 5% slower with them); and not when a test compares them with the
  // page scans they replace.
  bool directories() const { return directories_ && capacity_ >= kMinDirectoryCachePages; }
  void SetDirectories(bool on) { directories_ = on; }

  // The buffer holding page n of the file, read from disk when not cached.
  PageRef GetPage(BlockFile& file, uint16_t n);
  // Claims a buffer for page n (just beyond the end of the file), zero-filled and written
  // at once. False (nothing claimed) when the write fails.
  bool NewPage(BlockFile& file, uint16_t n, PageRef& out);
  // A page for new use: the head of the free list, or a new page at the end of the file.
  // When the disk is full: StoreEvents::DiskFull, then `compress`, then the free list again
  // (StoreEvents::CompressFailed when it is still empty). Contents of a reused page are
  // left as they were.
  PageRef AllocPage(BlockFile& file, uint16_t& n,
                    const std::function<void(BlockFile&)>& compress);
  // Unlinks page n from its level chain and puts it at the head of the free list.
  void FreePage(BlockFile& file, uint16_t n);

  void FlushPages();
  // As FlushPages, but stops (returning true) as soon as a key is waiting.
  bool FlushPagesInterruptible();
  // Every buffer of the file becomes free without being written.
  void ForgetFilePages(BlockFile& file);

  // Counters for tests.
  uint64_t reads() const { return reads_; }
  uint64_t writes() const { return writes_; }
  bool IsCached(const BlockFile& file, uint16_t n) const;

 private:
  friend class PageRef;

  PageBuffer* Lookup(const BlockFile& file, uint16_t n) const;
  // A buffer to reuse: a never-used or free one, else the least recently used unpinned
  // one (written first when dirty). Detached from the index.
  PageBuffer* Claim();
  void WriteBuffer(PageBuffer* buf);
  void Unlink(PageBuffer* buf);
  void PushFront(PageBuffer* buf);
  void PushBack(PageBuffer* buf);
  void Release(PageBuffer* buf) { --buf->pins; }
  [[noreturn]] void Damaged();

  BlockIo& io_;
  StoreEvents& events_;
  size_t capacity_;
  std::deque<PageBuffer> buffers_;  // stable addresses
  PageBuffer* head_ = nullptr;      // most recently used
  PageBuffer* tail_ = nullptr;      // least recently used
  PageIndex index_;
  uint64_t reads_ = 0;
  uint64_t writes_ = 0;
  bool directories_ = true;
};

}  // namespace cv
