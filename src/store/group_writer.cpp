/*
 * Keeps one gap, page_ and pos_, where the next token goes, and collects tokens for it in memory.
 * Place passes each key through Admit, then adds its token to pending_ or, when the page cannot
 * take it, calls Sync and has the tree insert it. Ends of groups opened in pending_ are only
 * counted in ends_ until CloseGroup or Sync writes them. Sync moves the page's tail once for the
 * whole batch.
 */
#include "store/group_writer.h"

#include <cstring>
#include <exception>

#include "store/page_format.h"

namespace cv {

namespace {

int Compare(std::string_view a, std::string_view b) {
  return CompareBytes(reinterpret_cast<const uint8_t*>(a.data()), static_cast<int>(a.size()),
                      reinterpret_cast<const uint8_t*>(b.data()), static_cast<int>(b.size()));
}

}  // namespace

GroupWriter::GroupWriter(Store& store, int slot)
    : store_(store), slot_(slot), tree_(store.TreeFor(store.Use(slot))), last_(1) {
  path_ = store_.slots_[slot_].path;
}

GroupWriter::~GroupWriter() {
  if (std::uncaught_exceptions() == 0) Sync();
}

void GroupWriter::Admit(std::string_view key) {
  if (key.empty() || key.size() > 63) store_.Misuse("a key of 0 or more than 63 bytes");
  std::string& last = last_.back();
  if (!last.empty() && Compare(key, last) <= 0) store_.Misuse("keys written out of order");
  if (last_.size() == 1) {
    if (page_ == 0) {
      // The first key: the place a put of it would find, and the member after it.
      KeyPath k = path_;
      k.comps.emplace_back(key);
      const SearchResult r = tree_.Descend(k, 0);
      // A match of exactly the path's components means the group was reached but the new key was
      // not.
      if (r.found || r.underEntry || r.matched != path_.comps.size())
        store_.Misuse("a written key is there already or has no group");
      page_ = r.tok.page;
      pos_ = r.tok.start;
      if (!r.tok.isEnd()) nextMember_ = r.tok.Key();
    } else if (!nextMember_.empty() && Compare(key, nextMember_) >= 0) {
      store_.Misuse("a written key sorts after the member that follows it");
    }
  }
  last.assign(key);
}

bool GroupWriter::Gather() {
  if (gathered_) return true;
  PageRef p = tree_.Page(page_);
  const int used = p.word(hdr::Used);
  // Positions count from 1 and used + 1 is the gap after the last token: with used 100, pos_ 101
  // still passes and 102 does not.
  if (pos_ <= p.word(hdr::First) || pos_ > used + 1) return false;
  room_ = kTokenArea - used;
  gathered_ = std::move(p);
  return true;
}

void GroupWriter::Place(Unit unit, std::string_view key, std::string_view value) {
  Store::Busy busy(store_);
  Admit(key);
  // A group's size covers its opening and its end, so a 5-byte key needs 7 bytes, or 8 with the
  // extra byte of Create.
  const int size = unit == Unit::Entry
                       ? EntryTokenSize(key, value)
                       : 2 + static_cast<int>(key.size()) + (unit == Unit::Create);
  if (Gather() && room_ - static_cast<int>(pending_.size()) - ends_ >= size) {
    if (unit == Unit::Entry) {
      AppendEntry(pending_, key, value);
    } else {
      AppendGroupOpen(pending_, key);
      if (unit == Unit::Create) pending_ += '\x80';
      ++ends_;
    }
  } else {
    // The store's own insertion: a split, a new page named, the root grown.
    Sync();
    std::string bytes;
    int inside;  // where the next token goes, from the start of this one
    if (unit == Unit::Entry) {
      bytes = EncodeEntry(key, value);
      inside = size;
    } else {
      bytes = EncodeGroupOpen(key);
      if (unit == Unit::Create) bytes += '\x80';
      // The gap lands between the opening and the end, so that the members go inside the group.
      inside = static_cast<int>(bytes.size());
      bytes += static_cast<char>(kGroupEnd);
    }
    const StoreTree::Placed w = tree_.InsertToken(page_, pos_, bytes);
    page_ = w.page;
    pos_ = w.pos + inside;
  }
  if (unit != Unit::Entry) last_.emplace_back();
}

void GroupWriter::OpenGroup(std::string_view key) { Place(Unit::Open, key, {}); }

void GroupWriter::CreateGroup(std::string_view key) { Place(Unit::Create, key, {}); }

void GroupWriter::PutEntry(std::string_view key, std::string_view value) {
  if (value.size() > 255) store_.Misuse("a value longer than 255 bytes");
  Place(Unit::Entry, key, value);
}

void GroupWriter::CloseGroup() {
  Store::Busy busy(store_);
  if (last_.size() == 1) store_.Misuse("a group closed that the writer did not open");
  last_.pop_back();
  // The end was counted when the group was opened, so moving it from ends_ into pending_ leaves
  // the total size unchanged and needs no room check.
  if (ends_ > 0) {
    pending_ += static_cast<char>(kGroupEnd);
    --ends_;
    return;
  }
  // The end is on the page already, at the gap or at the start of a later page.
  Sync();
  const Tok end = tree_.Read(page_, pos_);
  if (!end.isEnd()) tree_.Damaged();
  page_ = end.page;
  pos_ = end.end;
}

void GroupWriter::Sync() {
  if (!gathered_) return;
  Store::Busy busy(store_);
  if (!pending_.empty()) {
    uint8_t* d = gathered_.data();
    const int used = gathered_.word(hdr::Used);
    const int size = static_cast<int>(pending_.size()) + ends_;
    // The tail is shifted before the copy, which would overwrite it; at pos_ = used + 1 there is
    // no tail.
    if (used >= pos_)
      std::memmove(&PosByte(d, pos_ + size), &PosByte(d, pos_),
                   static_cast<size_t>(used - pos_ + 1));
    std::memcpy(&PosByte(d, pos_), pending_.data(), pending_.size());
    std::memset(&PosByte(d, pos_ + static_cast<int>(pending_.size())), kGroupEnd,
                static_cast<size_t>(ends_));
    gathered_.setWord(hdr::Used, static_cast<uint16_t>(used + size));
    store_.cursors_.Inserted(&tree_.file(), page_, pos_, size);
    // pos_ stops before the ends, so later members still go inside the open groups: 20 pending
    // bytes and 2 ends add 22 to Used but move pos_ by 20.
    pos_ += static_cast<int>(pending_.size());
    pending_.clear();
    ends_ = 0;
  }
  gathered_ = PageRef();
}

}  // namespace cv
