#include "store/bulk_load.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

#include "store/page_format.h"

namespace cv {

namespace {

using Path = std::vector<std::string>;

constexpr int kMaxOpenGroups = 127;
constexpr int kMaxKey = 63;
constexpr int kMaxValue = 255;
// The last component of the separator of a page starting with a group end: the largest
// component there is, so that it sorts after every key of the group but one equal to it.
const std::string kGroupEndSeparator(63, '\xFF');
// The shorter form earlier builds wrote, which sorts below the group's keys that begin
// with FF FF.
const std::string kOldGroupEndSeparator("\xFF\xFF", 2);

struct Separator {
  Path path;
  uint32_t page = 0;
};

std::string IoText(IoStatus s) {
  switch (s) {
    case IoStatus::NoSpace:
      return "the disk is full";
    case IoStatus::ReadOnly:
      return "the file cannot be written";
    case IoStatus::IoError:
      return "an I/O error";
    default:
      return "the write failed";
  }
}

}  // namespace

bool ImagePageSink::WritePage(uint32_t n, const uint8_t* page, std::string&) {
  const size_t end = size_t(n) * kBlockSize;
  if (image_.bytes.size() < end) image_.bytes.resize(end, 0);
  std::memcpy(image_.page(n), page, kBlockSize);
  return true;
}

bool FilePageSink::WritePage(uint32_t n, const uint8_t* page, std::string& error) {
  const uint32_t held = static_cast<uint32_t>(held_.size() / kBlockSize);
  if (held > 0 && (n != first_ + held || held == kBatchPages) && !Flush(error)) return false;
  if (held_.empty()) first_ = n;
  held_.insert(held_.end(), page, page + kBlockSize);
  return true;
}

bool FilePageSink::Flush(std::string& error) {
  if (held_.empty()) return true;
  const IoStatus s =
      file_.WriteAt(uint64_t(first_ - 1) * kBlockSize, held_.data(), held_.size());
  const uint32_t last = first_ + static_cast<uint32_t>(held_.size() / kBlockSize) - 1;
  held_.clear();
  if (s == IoStatus::Ok) return true;
  error = "cannot write page" +
          (last == first_ ? " " + std::to_string(first_)
                          : "s " + std::to_string(first_) + " to " + std::to_string(last)) +
          ": " + IoText(s);
  return false;
}

// Fills the pages of one level from its token stream, in order. Checks the stream as it
// comes (order, lengths, nesting) and records the separator of every page it starts.
class BulkLoader::LevelWriter {
 public:
  using Emit = std::function<bool(uint32_t n, const uint8_t* page, std::string& error)>;

  LevelWriter(int level, uint32_t firstPage, int fill, Emit emit, bool oldGroupEnds)
      : level_(level),
        firstPage_(firstPage),
        fill_(fill),
        emit_(std::move(emit)),
        groupEndSep_(oldGroupEnds ? kOldGroupEndSeparator : kGroupEndSeparator) {
    in_.emplace_back();
  }

  bool Open(std::string_view key) {
    if (!Accept(key)) return false;
    if (key.empty() || key.size() > kMaxKey) return Fail("a group key is 1..63 bytes");
    if (static_cast<int>(in_.size()) - 1 >= kMaxOpenGroups)
      return Fail("more than 127 groups would be open");
    Note(key);
    if (!Add(TokenKind::GroupOpen, key, Cut::Undecided)) return false;
    AppendGroupOpen(atomBytes_, key);
    in_.push_back(Frame{std::string(key), std::string(), false, false});
    return true;
  }

  bool Entry(std::string_view key, std::string_view value) {
    if (!Accept(key)) return false;
    if (key.size() > kMaxKey) return Fail("an entry key is at most 63 bytes");
    if (value.size() > kMaxValue) return Fail("a value is at most 255 bytes");
    // The empty key stays with its group's opening; so does a leading (00), whose
    // separator would equal the opening's.
    const bool cut = !key.empty() && !(key.size() == 1 && key[0] == '\0' && in_.size() > 1 &&
                                       !in_.back().hasKeyed);
    Note(key);
    if (!Add(TokenKind::Entry, key, cut ? Cut::Yes : Cut::No)) return false;
    AppendEntry(atomBytes_, key, value);
    return true;
  }

  bool Close() {
    if (ended_) return Fail("the tree has already ended");
    if (in_.size() == 1) return Fail("a group end with no open group");
    if (!AddGroupEnd()) return false;
    in_.pop_back();
    return true;
  }

  // The final group end; writes the last page.
  bool Finish() {
    if (ended_) return Fail("the tree has already ended");
    if (!sawToken_) return Fail("the tree is empty");
    if (in_.size() > 1)
      return Fail(std::to_string(in_.size() - 1) + " group(s) are still open");
    if (!AddGroupEnd()) return false;
    ended_ = true;
    if (!PlaceFront(atom_.size())) return false;
    return EmitPage(0);
  }

  const std::string& error() const { return error_; }
  std::vector<Separator>& separators() { return seps_; }
  uint32_t pagesWritten() const { return havePage_ ? pageNo_ - firstPage_ + 1 : 0; }
  uint32_t lastPage() const { return pageNo_; }

 private:
  struct Frame {
    std::string key;
    std::string last;
    bool hasLast = false;
    bool hasKeyed = false;  // a child with a non-empty key has come
  };
  // A token not yet on a page; its key kept in place (keys are at most 63 bytes).
  struct Pending {
    TokenKind kind;
    uint8_t keySize;
    size_t offset;  // of its bytes in atomBytes_
    char key[kMaxKey];
    std::string_view keyView() const { return {key, keySize}; }
  };

  bool Fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  // Checks that `key` may come next in the innermost open group.
  bool Accept(std::string_view key) {
    if (ended_) return Fail("the tree has already ended");
    const Frame& f = in_.back();
    if (!sawToken_ && !key.empty()) return Fail("the tree must begin with the empty key");
    if (f.hasLast && key.compare(f.last) <= 0) {
      Path group;
      for (size_t i = 1; i < in_.size(); ++i) group.push_back(in_[i].key);
      return Fail("key " + FormatComponent(key) + " does not come after " +
                  FormatComponent(f.last) +
                  (group.empty() ? std::string(" at the top level")
                                 : " in the group " + FormatPath(group)));
    }
    return true;
  }

  void Note(std::string_view key) {
    Frame& f = in_.back();
    f.last.assign(key);
    f.hasLast = true;
    if (!key.empty()) f.hasKeyed = true;
  }

  // A group end may start a page unless its separator would not sort after the group's
  // last key.
  bool AddGroupEnd() {
    const Frame& f = in_.back();
    const bool cut = !(f.hasLast && f.last.compare(groupEndSep_) >= 0);
    if (!Add(TokenKind::GroupEnd, {}, cut ? Cut::Yes : Cut::No)) return false;
    atomBytes_ += static_cast<char>(kGroupEnd);
    return true;
  }

  // Whether a token may be the first own token of a page. An opening is decided by its
  // first keyed child: when that is the group (00), the opening's separator (k)(00) would
  // be an entry of the index level while the pages inside (k)(00) need a group of the
  // same key there.
  enum class Cut { Yes, No, Undecided };

  // Places what the token decides and makes it pending; the caller then appends its bytes
  // to atomBytes_.
  bool Add(TokenKind kind, std::string_view key, Cut cut) {
    if (undecided_ >= 0 && !(kind == TokenKind::Entry && key.empty())) {
      const bool refused = kind == TokenKind::GroupOpen && key == std::string_view("\0", 1);
      if (!refused && !PlaceFront(static_cast<size_t>(undecided_))) return false;
      undecided_ = -1;
    }
    if (cut == Cut::Yes && !PlaceFront(atom_.size())) return false;
    if (cut == Cut::Undecided) undecided_ = static_cast<int>(atom_.size());
    Pending& t = atom_.emplace_back();
    t.kind = kind;
    t.keySize = static_cast<uint8_t>(key.size());
    t.offset = atomBytes_.size();
    if (!key.empty()) std::memcpy(t.key, key.data(), key.size());
    sawToken_ = true;
    return true;
  }

  // Puts the first `count` pending tokens on the current page, or together on a new one
  // when they do not fit. Tokens too many for any one page are placed one by one, each
  // new page starting where its separator still sorts after the page before.
  bool PlaceFront(size_t count) {
    if (count == 0) return true;
    const size_t bytes = count < atom_.size() ? atom_[count].offset : atomBytes_.size();
    const int size = static_cast<int>(bytes);
    bool together = true;
    if (!havePage_) {
      if (!StartPage()) return false;
      together = used_ + size <= kTokenArea;
    } else if (used_ + size > kTokenArea || (used_ >= first_ && used_ + size > fill_)) {
      Path sep = SeparatorOf(atom_.front());
      together = HeaderSize() + size <= kTokenArea && MayStartWith(sep);
      if (together && !NewPage(std::move(sep))) return false;
    }
    for (size_t i = 0; i < count; ++i) {
      const int tokenSize = TokenSize(i);
      if (!together && used_ + tokenSize > kTokenArea) {
        Path sep = SeparatorOf(atom_[i]);
        if (used_ < first_ || HeaderSize() + tokenSize > kTokenArea || !MayStartWith(sep))
          return Fail("a token and the context header of its " +
                      std::to_string(placed_.size()) + " open group(s) do not fit in one page");
        if (!NewPage(std::move(sep))) return false;
      }
      Append(atom_[i], tokenSize);
    }
    atom_.erase(atom_.begin(), atom_.begin() + static_cast<long>(count));
    atomBytes_.erase(0, bytes);
    for (Pending& t : atom_) t.offset -= bytes;
    if (undecided_ >= 0) undecided_ -= static_cast<int>(count);
    return true;
  }

  int TokenSize(size_t i) const {
    const size_t end = i + 1 < atom_.size() ? atom_[i + 1].offset : atomBytes_.size();
    return static_cast<int>(end - atom_[i].offset);
  }

  void Append(const Pending& t, int size) {
    std::memcpy(&PosByte(page_.data(), used_ + 1), atomBytes_.data() + t.offset, size);
    used_ += size;
    if (t.kind == TokenKind::GroupOpen)
      placed_.emplace_back(t.keyView());
    else if (t.kind == TokenKind::GroupEnd && !placed_.empty())
      placed_.pop_back();
  }

  int HeaderSize() const {
    int size = 0;
    for (const auto& k : placed_) size += 1 + static_cast<int>(k.size());
    return size;
  }

  // The separator of a page whose first own token is `t`, with the groups of placed_ open.
  Path SeparatorOf(const Pending& t) const {
    Path sep = placed_;
    if (t.kind == TokenKind::GroupEnd) {
      sep.push_back(groupEndSep_);
    } else {
      sep.emplace_back(t.keyView());
      if (t.kind == TokenKind::GroupOpen) sep.push_back(std::string(1, '\0'));
    }
    return sep;
  }

  // The index level above is a key tree: separators must ascend, and none may extend the
  // one before it (that would need an entry and a group of the same key).
  bool MayStartWith(const Path& sep) const {
    if (!(pageSep_ < sep)) return false;
    return !(pageSep_.size() < sep.size() &&
             std::equal(pageSep_.begin(), pageSep_.end(), sep.begin()));
  }

  bool NewPage(Path sep) {
    if (!StartPage()) return false;
    seps_.push_back(Separator{sep, pageNo_});
    pageSep_ = std::move(sep);
    return true;
  }

  bool StartPage() {
    const uint32_t number = havePage_ ? pageNo_ + 1 : firstPage_;
    // The first page of an index level may be numbered one past the limit: it becomes
    // page 1 when it is the only one.
    if (number > kMaxBlocks && !(level_ > 0 && number == firstPage_))
      return Fail("the tree needs more than 65535 pages");
    if (havePage_ && !EmitPage(static_cast<uint16_t>(number))) return false;
    const uint32_t prev = havePage_ ? pageNo_ : 0;
    page_.fill(0);
    SetWord(page_.data(), hdr::Level, static_cast<uint16_t>(level_));
    SetWord(page_.data(), hdr::Prev, static_cast<uint16_t>(prev));
    std::string header;
    for (const auto& k : placed_) header += EncodeGroupOpen(k);
    if (static_cast<int>(header.size()) >= kTokenArea)
      return Fail("the context header of " + std::to_string(placed_.size()) +
                  " open group(s) does not fit in one page");
    std::memcpy(&PosByte(page_.data(), 1), header.data(), header.size());
    used_ = static_cast<int>(header.size());
    first_ = used_ + 1;
    pageNo_ = number;
    if (!havePage_) {
      pageSep_ = Path{std::string()};
      seps_.push_back(Separator{pageSep_, number});
    }
    havePage_ = true;
    return true;
  }

  bool EmitPage(uint16_t next) {
    SetWord(page_.data(), hdr::Next, next);
    SetWord(page_.data(), hdr::First, static_cast<uint16_t>(first_));
    SetWord(page_.data(), hdr::Used, static_cast<uint16_t>(used_));
    return emit_(pageNo_, page_.data(), error_);
  }

  int level_;
  uint32_t firstPage_;
  int fill_;
  Emit emit_;
  const std::string& groupEndSep_;
  std::vector<Frame> in_;            // groups open in the input; in_[0] is the top level
  std::vector<std::string> placed_;  // groups open after the tokens already on pages
  Path pageSep_;                     // separator of the current page
  std::string atomBytes_;            // tokens not yet on a page
  std::vector<Pending> atom_;
  int undecided_ = -1;  // index in atom_ of an opening whose Cut is undecided
  std::array<uint8_t, kBlockSize> page_{};
  bool havePage_ = false;
  uint32_t pageNo_ = 0;
  int first_ = 1;
  int used_ = 0;
  bool sawToken_ = false;
  bool ended_ = false;
  std::vector<Separator> seps_;
  std::string error_;
};

namespace {

// Feeds the separators of a level as the token stream of the index level above it.
bool FeedSeparators(const std::vector<Separator>& seps, BulkLoader::LevelWriter& w) {
  Path open;
  for (const Separator& s : seps) {
    const size_t parents = s.path.size() - 1;
    size_t same = 0;
    while (same < parents && same < open.size() && open[same] == s.path[same]) ++same;
    while (open.size() > same) {
      if (!w.Close()) return false;
      open.pop_back();
    }
    for (size_t k = same; k < parents; ++k) {
      if (!w.Open(s.path[k])) return false;
      open.push_back(s.path[k]);
    }
    const char child[2] = {static_cast<char>(s.page & 0xFF), static_cast<char>(s.page >> 8)};
    if (!w.Entry(s.path.back(), std::string_view(child, 2))) return false;
  }
  for (; !open.empty(); open.pop_back())
    if (!w.Close()) return false;
  return w.Finish();
}

}  // namespace

BulkLoader::BulkLoader(PageSink& sink, BulkLoadOptions options)
    : sink_(sink), options_(options) {
  options_.leafFill = std::clamp(options_.leafFill, 1, kTokenArea);
  options_.indexFill = std::clamp(options_.indexFill, 1, kTokenArea);
  leaves_ = std::make_unique<LevelWriter>(
      0, 2, options_.leafFill,
      [this](uint32_t n, const uint8_t* page, std::string& error) {
        if (n == 2) {
          // Page 1 is written last; hold its place so the file never has a hole.
          const std::array<uint8_t, kBlockSize> blank{};
          if (!sink_.WritePage(1, blank.data(), error)) return false;
        }
        return sink_.WritePage(n, page, error);
      },
      options_.oldGroupEndSeparators);
}

BulkLoader::~BulkLoader() = default;

bool BulkLoader::OpenGroup(std::string_view key) {
  if (!sawFirst_)
    return Fail("the tree must begin with the version stamp () = \"HBAM1205DEC84\"");
  return leaves_->Open(key) || Fail(leaves_->error());
}

bool BulkLoader::PutEntry(std::string_view key, std::string_view value) {
  if (!sawFirst_) {
    // The store opens a file whose stamp begins with the five characters of its own.
    if (!key.empty() || value.substr(0, 5) != kStoreStamp.substr(0, 5))
      return Fail("the tree must begin with the version stamp () = \"HBAM1205DEC84\"");
    sawFirst_ = true;
  }
  return leaves_->Entry(key, value) || Fail(leaves_->error());
}

bool BulkLoader::CloseGroup() { return leaves_->Close() || Fail(leaves_->error()); }

bool BulkLoader::Finish() {
  if (!sawFirst_)
    return Fail("the tree must begin with the version stamp () = \"HBAM1205DEC84\"");
  if (!leaves_->Finish()) return Fail(leaves_->error());
  std::vector<Separator> seps = std::move(leaves_->separators());
  uint32_t nextPage = leaves_->lastPage() + 1;
  uint32_t below = leaves_->pagesWritten();
  std::vector<std::array<uint8_t, kBlockSize>> pages;
  auto keep = [&pages](uint32_t, const uint8_t* page, std::string&) {
    pages.emplace_back();
    std::memcpy(pages.back().data(), page, kBlockSize);
    return true;
  };
  for (int level = 1;; ++level) {
    // A level that does not shrink is built again with full pages.
    std::unique_ptr<LevelWriter> w;
    for (int fill : {options_.indexFill, kTokenArea}) {
      pages.clear();
      w = std::make_unique<LevelWriter>(level, nextPage, fill, keep,
                                        options_.oldGroupEndSeparators);
      if (!FeedSeparators(seps, *w))
        return Fail("index level " + std::to_string(level) + ": " + w->error());
      if (pages.size() == 1 || pages.size() < below) break;
    }
    if (pages.size() > 1 && pages.size() >= below)
      return Fail("index level " + std::to_string(level) +
                  " does not shrink: the keys are too long for the page format");
    if (pages.size() == 1) {
      uint8_t* root = pages[0].data();
      SetWord(root, hdr::Prev, 0);  // the free list is empty
      SetWord(root, hdr::Next, static_cast<uint16_t>(nextPage - 1));
      pageCount_ = nextPage - 1;
      std::string error;
      if (!sink_.WritePage(1, root, error) || !sink_.Flush(error)) return Fail(error);
      return true;
    }
    for (size_t i = 0; i < pages.size(); ++i) {
      std::string error;
      if (!sink_.WritePage(nextPage + static_cast<uint32_t>(i), pages[i].data(), error))
        return Fail(error);
    }
    nextPage += static_cast<uint32_t>(pages.size());
    below = static_cast<uint32_t>(pages.size());
    seps = std::move(w->separators());
  }
}

}  // namespace cv
