/*
 * Keeps 512-byte pages of several files in one set of buffers threaded on a recency list, with a
 * per-file table that finds the buffer of a page number. GetPage looks a page up, on a miss claims
 * a buffer and reads the block into it, then moves it to the head and returns it pinned. Changes
 * stay in the buffer until it is reused or a flush runs, except that NewPage writes its zeros at
 * once. AllocPage and FreePage work on top of this, keeping the free list in page 1.
 */
#include "store/page_cache.h"

#include <cstdlib>
#include <cstring>

#include "store/page_format.h"

namespace cv {

size_t CachePagesFromEnvironment() {
  size_t n = kDefaultCachePages;
  if (const char* s = std::getenv("CORVANTA_CACHE_PAGES")) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(s, &end, 10);
    // The whole value has to be a decimal number from 1 to 2^24 - 1, otherwise the default stays:
    // "500" gives 500 and "64k" gives 65536, while "5" is accepted here and raised to 11 below.
    if (end != s && *end == '\0' && v > 0 && v < (1ull << 24)) n = static_cast<size_t>(v);
  }
  return n < kMinCachePages ? kMinCachePages : n;
}

// ---- PageRef ----

PageRef::PageRef(PageCache* cache, PageBuffer* buf) : cache_(cache), buf_(buf) {
  if (buf_) ++buf_->pins;
}
PageRef::PageRef(PageRef&& other) noexcept : cache_(other.cache_), buf_(other.buf_) {
  // The pin moves along with the pointer, so the count stays as it is and only the new holder
  // gives it back.
  other.buf_ = nullptr;
}
PageRef& PageRef::operator=(PageRef&& other) noexcept {
  if (this != &other) {
    Release();
    cache_ = other.cache_;
    buf_ = other.buf_;
    other.buf_ = nullptr;
  }
  return *this;
}
PageRef::~PageRef() { Release(); }
void PageRef::Release() {
  if (buf_) cache_->Release(buf_);
  buf_ = nullptr;
}

// ---- PageIndex ----

void PageIndex::Set(const BlockFile* file, uint16_t n, PageBuffer* buf) {
  Table* table = nullptr;
  for (Table& t : tables_)
    if (t.file == file) table = &t;
  if (!table) {
    // One slot for each value a uint16_t can take, so no page number needs a bounds check.
    tables_.push_back(Table{file, std::vector<PageBuffer*>(65536, nullptr), 0});
    table = &tables_.back();
  }
  // Only a slot that was empty adds to the count; Erase drops the table when the count reaches
  // zero.
  if (!table->slots[n]) ++table->count;
  table->slots[n] = buf;
}

void PageIndex::Erase(const BlockFile* file, uint16_t n) {
  for (size_t i = 0; i < tables_.size(); ++i) {
    Table& t = tables_[i];
    if (t.file != file || !t.slots[n]) continue;
    t.slots[n] = nullptr;
    if (--t.count == 0) tables_.erase(tables_.begin() + static_cast<long>(i));
    return;
  }
}

// ---- PageCache ----

PageCache::PageCache(BlockIo& io, StoreEvents& events, size_t buffers)
    : io_(io),
      events_(events),
      capacity_(buffers < kMinCachePages ? kMinCachePages : buffers) {}

void PageCache::Unlink(PageBuffer* b) {
  if (b->newer)
    b->newer->older = b->older;
  else
    head_ = b->older;
  if (b->older)
    b->older->newer = b->newer;
  else
    tail_ = b->newer;
  b->newer = b->older = nullptr;
}
void PageCache::PushFront(PageBuffer* b) {
  b->newer = nullptr;
  b->older = head_;
  if (head_)
    head_->newer = b;
  else
    tail_ = b;
  head_ = b;
}
void PageCache::PushBack(PageBuffer* b) {
  b->older = nullptr;
  b->newer = tail_;
  if (tail_)
    tail_->older = b;
  else
    head_ = b;
  tail_ = b;
}

PageBuffer* PageCache::Lookup(const BlockFile& file, uint16_t n) const {
  return index_.Find(&file, n);
}

bool PageCache::IsCached(const BlockFile& file, uint16_t n) const {
  return Lookup(file, n) != nullptr;
}

void PageCache::WriteBuffer(PageBuffer* b) {
  ++writes_;
  io_.WriteBlock(*b->file, b->page, b->data);  // a failure stays in the file's status
  b->file->written = true;
  b->dirty = false;
}

// The buffer returned is still linked in the recency list, so callers unlink it before pushing it
// to either end.
PageBuffer* PageCache::Claim() {
  PageBuffer* b = nullptr;
  if (tail_ && tail_->file == nullptr && tail_->pins == 0) {
    b = tail_;  // free buffers are kept at the old end
  } else if (buffers_.size() < capacity_) {
    buffers_.emplace_back();
    b = &buffers_.back();
    PushBack(b);
  } else {
    for (PageBuffer* c = tail_; c; c = c->newer)
      if (c->pins == 0) {
        b = c;
        break;
      }
    if (!b) events_.InternalError("page cache: every buffer is in use");
  }
  if (b->file) {
    // Must come before the buffer is detached, since the write takes its target from b->file and
    // b->page.
    if (b->dirty) WriteBuffer(b);
    index_.Erase(b->file, b->page);
    b->file = nullptr;
  }
  b->dirty = false;
  b->DropViews();
  return b;
}

void PageCache::Damaged() {
  FlushPages();
  events_.FileDamaged();
  std::abort();  // the report does not return
}

PageRef PageCache::GetPage(BlockFile& file, uint16_t n) {
  if (n == 0) Damaged();
  // A scan asks for the page it just used again and again: that one needs no lookup and
  // no move in the recency order.
  if (head_ && head_->file == &file && head_->page == n) return PageRef(this, head_);
  PageBuffer* b = Lookup(file, n);
  if (!b) {
    b = Claim();
    b->file = &file;
    b->page = n;
    index_.Set(&file, n, b);
    ++reads_;
    if (!io_.ReadBlock(file, n, b->data)) {
      // Clears what the buffer held before, so that a caller going on under failCriticalErrors
      // sees zeros and not another page's bytes.
      std::memset(b->data, 0, kBlockSize);
      if (!io_.flags().failCriticalErrors) Damaged();
    }
  }
  Unlink(b);
  PushFront(b);
  return PageRef(this, b);
}

bool PageCache::NewPage(BlockFile& file, uint16_t n, PageRef& out) {
  if (n == 0) return false;
  if (PageBuffer* old = Lookup(file, n)) {  // a stale buffer of a page past the end
    index_.Erase(&file, n);
    old->file = nullptr;
    old->dirty = false;
  }
  PageBuffer* b = Claim();
  b->file = &file;
  b->page = n;
  std::memset(b->data, 0, kBlockSize);
  ++writes_;
  bool ok = io_.WriteBlock(file, n, b->data);
  file.written = true;
  Unlink(b);
  if (!ok) {
    b->file = nullptr;
    PushBack(b);
    return false;
  }
  // Indexed only after the write succeeded; a failed page leaves no entry, and its buffer goes to
  // the old end, where Claim looks first.
  index_.Set(&file, n, b);
  PushFront(b);
  out = PageRef(this, b);
  return true;
}

PageRef PageCache::AllocPage(BlockFile& file, uint16_t& n,
                             const std::function<void(BlockFile&)>& compress) {
  PageRef root = GetPage(file, 1);
  if (root.word(hdr::Prev) == 0) {
    uint16_t count = root.word(hdr::Next);
    PageRef fresh;
    if (count < kMaxBlocks && NewPage(file, static_cast<uint16_t>(count + 1), fresh)) {
      // The count grows only once the new block is written, so a full disk leaves it unchanged.
      root.setWord(hdr::Next, static_cast<uint16_t>(count + 1));
      n = static_cast<uint16_t>(count + 1);
      return fresh;
    }
    events_.DiskFull();
    events_.CompressStarted();
    // Gives up the pin on page 1 while compress runs; the page is fetched again afterwards because
    // its free list head may have changed.
    root = PageRef();
    compress(file);
    root = GetPage(file, 1);
    if (root.word(hdr::Prev) == 0) {
      FlushPages();
      events_.CompressFailed();
    }
  }
  n = root.word(hdr::Prev);
  const uint16_t count = root.word(hdr::Next);
  if (n <= 2 || n > count) Damaged();
  PageRef page = GetPage(file, n);
  const uint16_t nextFree = page.word(hdr::Prev);
  // Zero passes, as it ends the list. With head 7 and page 7 linking to 9, page 7 is handed out
  // and 9 becomes the head.
  if (nextFree == n || nextFree == 1 || nextFree == 2 || nextFree > count) Damaged();
  root.setWord(hdr::Prev, nextFree);
  return page;
}

void PageCache::FreePage(BlockFile& file, uint16_t n) {
  if (n <= 2) events_.InternalError("FreePage: page 1 or 2");
  PageRef root = GetPage(file, 1);
  PageRef page = GetPage(file, n);
  const uint16_t prev = page.word(hdr::Prev);
  const uint16_t next = page.word(hdr::Next);
  // Closes the gap in the chain: freeing 7 out of 5-7-9 makes 5 point to 9 and 9 back to 5. Both
  // links were read beforehand, because the page's Prev word is then reused for the free list.
  if (prev != 0 && prev != n) GetPage(file, prev).setWord(hdr::Next, next);
  if (next != 0 && next != n) GetPage(file, next).setWord(hdr::Prev, prev);
  page.setWord(hdr::Prev, root.word(hdr::Prev));
  root.setWord(hdr::Prev, n);
}

void PageCache::FlushPages() {
  for (PageBuffer* b = head_; b; b = b->older)
    if (b->file && b->dirty) WriteBuffer(b);
}

bool PageCache::FlushPagesInterruptible() {
  for (PageBuffer* b = head_; b; b = b->older) {
    if (b->file && b->dirty) WriteBuffer(b);
    // Tested after each buffer, so a call gets past at least one; pages not reached stay dirty for
    // a later flush.
    if (events_.KeyWaiting()) return true;
  }
  return false;
}

void PageCache::ForgetFilePages(BlockFile& file) {
  for (PageBuffer* b = head_; b;) {
    // Taken before the buffer moves, because PushBack clears b->older and the walk would stop
    // there. Buffers moved to the end may be met again, but have no file by then and are passed
    // over.
    PageBuffer* older = b->older;
    if (b->file == &file) {
      index_.Erase(b->file, b->page);
      b->file = nullptr;
      b->dirty = false;
      b->DropViews();
      Unlink(b);
      PushBack(b);
    }
    b = older;
  }
}

}  // namespace cv
