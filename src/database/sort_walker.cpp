#include "database/sort_walker.h"

#include "database/catalogue.h"
#include "database/sorted_index.h"
#include "store/page_format.h"

namespace cv {

namespace {

constexpr size_t kSavedNodeBytes = 6;
constexpr size_t kMaxSavedNodeId = 4;
const std::string kBackLink = KeyByte(kBackLinkKey);
const std::string kGroupMark = KeyByte(0xFE);

// Splits a one-component key off the front of `bytes`; false when it runs past the end.
bool TakeComponent(std::string_view& bytes, std::string& out) {
  if (bytes.empty()) return false;
  const size_t n = 1 + static_cast<uint8_t>(bytes[0]);
  if (n < 2 || n > 64 || n > bytes.size()) return false;
  out = std::string(bytes.substr(0, n));
  bytes.remove_prefix(n);
  return true;
}

// A node is named by one component: a value read from a damaged file may be anything.
bool IsNodeId(std::string_view id) {
  std::string component;
  return TakeComponent(id, component) && id.empty();
}

}  // namespace

SortWalker::SortWalker(Store& store, int number)
    : store_(store),
      index_(slots::Walker[number][0]),
      nodeSlot_(slots::Walker[number][1]),
      group_(slots::Walker[number][2]) {}

bool SortWalker::Fault() {
  store_.ReportErrorInFile();
  return false;
}

bool SortWalker::OpenNode(const std::string& id, bool tryNext) {
  if (!IsNodeId(id)) return false;
  ValueKind kind;
  std::string value;
  // A sort run numbers the nodes of a level in key order, so that walking forward the next
  // node of the level is mostly the group after the one the index slot stands on: found so,
  // it needs no search.
  std::string next;
  const bool found = tryNext && store_.StoreNextKey(index_, next, &kind) && next == id &&
                     kind == ValueKind::Group;
  if (!found && (!store_.StoreGet(index_, id, value, &kind) || kind != ValueKind::Group))
    return false;
  store_.OpenCurrentSubtreeInto(index_, nodeSlot_);
  node_ = id;
  return true;
}

bool SortWalker::EnterKeyGroup(const std::string& key, bool forward, RecordKey& record) {
  store_.OpenCurrentSubtreeInto(nodeSlot_, group_);
  if (!forward) store_.StoreSeekEnd(group_);
  std::string found;
  if (!(forward ? store_.StoreNextKey(group_, found) : store_.StorePrevKey(group_, found)))
    return Fault();
  sortKey_ = key;
  record = std::move(found);
  return true;
}

bool SortWalker::EdgeMember(bool forward, std::string& key, std::string& value,
                            ValueKind& kind) {
  if (forward) {
    store_.StoreRewind(nodeSlot_);
    return store_.StoreNext(nodeSlot_, key, value, &kind) && key != kBackLink;
  }
  // A node below the root ends with its back link: the member before it is the last.
  if (!store_.StoreHas(nodeSlot_, kBackLink)) store_.StoreSeekEnd(nodeSlot_);
  return store_.StorePrev(nodeSlot_, key, value, &kind);
}

bool SortWalker::Descend(std::string key, std::string value, ValueKind kind, bool forward,
                         RecordKey& record, int* levels) {
  const std::string start = node_;
  while (kind == ValueKind::Entry) {
    // The child's back link must name the way down: a damaged index that shares or loops
    // its nodes is then told, never walked round and round. It is the child's last member,
    // read through the index slot standing on the child, so that the node slot still stands
    // at the start of the child, before its first member. As each node's back link names
    // the one before it, a way down that meets a node twice first meets the node it started
    // from: that node as a child is the damage.
    const std::string child = value, cameFrom = node_ + key;
    std::string last, back;
    if (child == start) return Fault();
    KeepParent(child, cameFrom, key);
    if (!OpenNode(child, forward)) return Fault();
    if (!store_.StoreLastInCurrent(index_, last, back) || last != kBackLink || back != cameFrom)
      return Fault();
    const bool member = forward
                            ? store_.StoreNext(nodeSlot_, key, value, &kind) && key != kBackLink
                            : EdgeMember(false, key, value, kind);
    if (!member) return Fault();
    if (levels) ++*levels;
  }
  return EnterKeyGroup(key, forward, record);
}

bool SortWalker::Start(int db, bool forward, RecordKey& record) {
  upFor_.clear();
  ValueKind kind;
  std::string key, value;
  if (!store_.StoreGet(db, SortedIndexPath(), value, &kind) || kind != ValueKind::Group)
    return false;
  store_.OpenCurrentSubtreeInto(db, index_);
  if (!OpenNode(RootNode()) || !EdgeMember(forward, key, value, kind)) return false;
  int depth = 1;
  if (!Descend(key, value, kind, forward, record, &depth)) return false;
  depth_ = depth;
  return true;
}

bool SortWalker::WalkFirst(int db, RecordKey& record) { return Start(db, true, record); }
bool SortWalker::WalkLast(int db, RecordKey& record) { return Start(db, false, record); }

bool SortWalker::WalkNext(int lowest, int& breakLevel, RecordKey& record) {
  return Step(true, lowest, breakLevel, record);
}
bool SortWalker::WalkPrev(int lowest, int& breakLevel, RecordKey& record) {
  return Step(false, lowest, breakLevel, record);
}

bool SortWalker::Climb(std::string back) {
  // The root has no node above it: a back link there is damage.
  if (node_ == RootNode()) return Fault();
  std::string parent, key;
  if (back.empty() && !store_.StoreGet(nodeSlot_, kBackLink, back)) return Fault();
  std::string_view rest = back;
  if (!TakeComponent(rest, parent) || !TakeComponent(rest, key) || !rest.empty())
    return Fault();
  if (!IsNodeId(parent)) return Fault();
  // The node slot on the parent at that key: from the entry kept on the way down when it is
  // still there, else in one search. The index slot stays on this node, from which the next
  // node of the level is found (OpenNode).
  if (!TakeParent(back, parent, key) &&
      !store_.OpenSubtreeAtInto(index_, parent, key, nodeSlot_))
    return Fault();
  node_ = parent;
  return true;
}

bool SortWalker::Step(bool forward, int lowest, int& breakLevel, RecordKey& record) {
  const auto step = [&](int slot, std::string& key, std::string& value, ValueKind& kind) {
    return forward ? store_.StoreNext(slot, key, value, &kind)
                   : store_.StorePrev(slot, key, value, &kind);
  };
  std::string key, value;
  ValueKind kind;
  if (forward && depth_ > lowest) {
    // The next record of the key group, or the first of the next key group of the node.
    if (store_.StoreNextAcross(group_, nodeSlot_, key, value)) {
      record = std::move(key);
      breakLevel = depth_ + 1;
      if (!value.empty()) {
        sortKey_ = std::move(value);
        breakLevel = depth_;
      }
      return true;
    }
  } else if (step(group_, key, value, kind)) {
    record = std::move(key);
    breakLevel = depth_ + 1;
    return true;
  }
  if (depth_ <= lowest) return false;
  // A step forward that meets the back link has read it: the climb takes it from there.
  const auto backLinkMet = [&](bool stepped) {
    return stepped && key == kBackLink ? value : std::string();
  };
  bool stepped = step(nodeSlot_, key, value, kind);
  if (stepped && key != kBackLink) {
    if (kind != ValueKind::Group || !EnterKeyGroup(key, forward, record)) return Fault();
    breakLevel = depth_;
    return true;
  }
  // Up through the back links until a node has a further member; the walker goes back to
  // its record when none has.
  const std::string node = node_;
  for (int level = depth_ - 1; level > lowest; --level) {
    if (!Climb(backLinkMet(stepped))) break;
    stepped = step(nodeSlot_, key, value, kind);
    if (stepped && key != kBackLink) {
      // Every key group lies at the walker's depth: one reached higher or lower (a damaged
      // index) would let the climbs go round the same nodes.
      int levels = level;
      if (!Descend(key, value, kind, forward, record, &levels)) break;
      if (levels != depth_) {
        Fault();
        break;
      }
      breakLevel = level;
      return true;
    }
  }
  if (node_ != node && !OpenNode(node)) return Fault();
  store_.StoreSeek(nodeSlot_, sortKey_);
  return false;
}

void SortWalker::CopyTo(SortWalker& dest) const {
  store_.CopySlotInto(index_, dest.index_);
  store_.CopySlotInto(nodeSlot_, dest.nodeSlot_);
  store_.CopySlotInto(group_, dest.group_);
  dest.depth_ = depth_;
  dest.node_ = node_;
  dest.sortKey_ = sortKey_;
  dest.upFor_.clear();
}

void SortWalker::Close() {
  for (int slot : {index_, nodeSlot_, group_}) store_.CloseStoreFile(slot);
  if (!upFor_.empty()) store_.CloseStoreFile(slots::WalkParent);
  upFor_.clear();
}

void SortWalker::KeepParent(const std::string& child, const std::string& back,
                            const std::string& key) {
  store_.CopySlotInto(nodeSlot_, slots::WalkParent);
  upFor_ = child;
  upBack_ = back;
  upKey_ = key;
}

bool SortWalker::TakeParent(const std::string& back, const std::string& parent,
                            const std::string& key) {
  const int kept = slots::WalkParent;
  if (upFor_.empty() || upFor_ != node_ || back != upBack_ || key != upKey_ ||
      store_.FileOf(kept) != store_.FileOf(index_) ||
      store_.PathOf(kept) != store_.PathOf(index_) + parent)
    return false;
  // The slot may have been moved by another walker, or its entry removed: it must still
  // stand on the entry of that key.
  std::string at;
  if (!store_.StoreCurrentKey(kept, at) || at != key) return false;
  store_.CopySlotInto(kept, nodeSlot_);
  upFor_.clear();
  return true;
}

bool SortWalker::GroupStart(SortWalker& dest, int level, std::string& groupKey,
                            RecordKey& record) const {
  CopyTo(dest);
  if (level >= depth_) {
    groupKey = dest.node_ + dest.sortKey_;
    store_.StoreRewind(dest.group_);
    return store_.StoreNextKey(dest.group_, record) || dest.Fault();
  }
  for (int climbs = depth_ - 1 - level; climbs > 0; --climbs)
    if (!dest.Climb({})) return false;
  groupKey = dest.node_ + kGroupMark;
  std::string key, value;
  ValueKind kind;
  if (!dest.EdgeMember(true, key, value, kind)) return dest.Fault();
  return dest.Descend(key, value, kind, true, record);
}

std::string SortWalker::Save() const {
  if (node_.size() > 1 + kMaxSavedNodeId) store_.Misuse("a node identifier too long to save");
  std::string out;
  out += static_cast<char>(depth_ & 0xFF);
  out += static_cast<char>((depth_ >> 8) & 0xFF);
  std::string node(1, static_cast<char>(node_.size()));
  node += node_;
  node.resize(kSavedNodeBytes, '\0');
  out += node;
  out += static_cast<char>(sortKey_.size());
  out += sortKey_;
  return out;
}

bool SortWalker::Restore(int db, std::string_view saved, std::string_view record) {
  if (saved.size() < kSavedWalkerFixedBytes + 1) return false;
  std::string_view node = saved.substr(2, kSavedNodeBytes);
  std::string_view key = saved.substr(2 + kSavedNodeBytes);
  const size_t nodeLength = static_cast<uint8_t>(node[0]);
  if (nodeLength < 2 || nodeLength > 1 + kMaxSavedNodeId ||
      static_cast<uint8_t>(key[0]) != key.size() - 1)
    return false;
  node = node.substr(1, nodeLength);
  key.remove_prefix(1);
  std::string nodeId, sortKey;
  if (!TakeComponent(node, nodeId) || !node.empty() || !TakeComponent(key, sortKey) ||
      !key.empty())
    return false;
  depth_ = static_cast<uint8_t>(saved[0]) | (static_cast<uint8_t>(saved[1]) << 8);
  upFor_.clear();
  sortKey_ = sortKey;
  node_ = nodeId;
  ValueKind kind;
  std::string value;
  if (!store_.StoreGet(db, SortedIndexPath(), value, &kind) || kind != ValueKind::Group)
    store_.StorePutEmpty(db, SortedIndexPath() + '\0');
  store_.OpenSubtreeInto(db, SortedIndexPath(), index_);
  if (!OpenNode(nodeId)) return false;
  if (!store_.StoreGet(nodeSlot_, sortKey, value, &kind) || kind != ValueKind::Group)
    return false;
  store_.OpenCurrentSubtreeInto(nodeSlot_, group_);
  store_.StoreSeek(group_, record);
  return true;
}

bool SortWalker::PruneRecord(std::string_view record) {
  store_.StoreDelete(group_, record);
  std::string key = sortKey_, first;
  store_.StoreRewind(group_);
  if (store_.StoreNextKey(group_, first)) return true;
  // The key group is empty: it goes, and so does every node that then holds nothing but
  // its back link, with the key that names it in its parent.
  for (;;) {
    store_.StoreDelete(nodeSlot_, key);
    store_.StoreRewind(nodeSlot_);
    if (!store_.StoreNextKey(nodeSlot_, first) || first != kBackLink) return true;
    std::string back, parent;
    if (!store_.StoreGet(nodeSlot_, kBackLink, back)) return Fault();
    std::string_view rest = back;
    if (!TakeComponent(rest, parent) || !TakeComponent(rest, key) || !rest.empty())
      return Fault();
    store_.StoreDelete(index_, node_);
    if (!OpenNode(parent)) return Fault();
  }
}

bool RemoveFromSortedIndex(SortWalker& walker, SortWalker& scratch, std::string_view record,
                           RecordKey& movedTo) {
  walker.CopyTo(scratch);
  int breakLevel = 0;
  const bool moved =
      walker.WalkNext(0, breakLevel, movedTo) || walker.WalkPrev(0, breakLevel, movedTo);
  scratch.PruneRecord(record);
  scratch.Close();
  return moved;
}

}  // namespace cv
