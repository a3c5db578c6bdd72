/*
 * Simulates a disk in memory, including what a power cut does to data not yet synced. Names are
 * kept in two trees keyed by absolute path: live_ is what callers see, durable_ is what would
 * survive. Each file's inode likewise holds live and durable bytes, and is shared by the trees and
 * the open handles. Sync makes a file's bytes durable and SyncDir makes names durable, so a newly
 * created file needs both to survive with its contents. PowerCut rebuilds the live state from the
 * durable one and raises generation_, which cuts off older handles.
 */
#include "platform/memoryfs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>

namespace cv {

namespace {

// Files larger than this are refused as a full disk: keeps a stray offset from
// allocating the machine's memory.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 31;

// The root already ends in a slash; adding another would give "//", which no key starts with.
std::string ChildPrefix(const std::string& dir) { return dir == "/" ? dir : dir + "/"; }

// "/a/b" gives "/a" and "/a" gives "/". The root is its own parent, so CheckParent accepts it.
std::string ParentOf(const std::string& abs) {
  size_t slash = abs.rfind('/');
  if (slash == 0 || slash == std::string::npos) return "/";
  return abs.substr(0, slash);
}

// Strictly longer, so a directory never counts as lying under itself. Callers pass a prefix ending
// in "/", which keeps "/ab" from matching "/a".
bool IsUnder(const std::string& key, const std::string& prefix) {
  return key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// An open file. It shares ownership of the inode, so it goes on working after the name is removed
// or replaced, but it only refers to the file system, which must outlive it. It belongs to the
// generation it was opened in: after a power cut, reads, writes, syncs and locks return IoError.
class MemoryFileSystem::Handle : public FileHandle {
 public:
  Handle(const MemoryFileSystem& fs, std::shared_ptr<Inode> inode, bool writable)
      : fs_(fs), inode_(std::move(inode)), writable_(writable), generation_(fs.generation_) {}
  ~Handle() override { Unlock(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;

  IoStatus ReadAt(uint64_t offset, void* buf, size_t n, size_t& got) override {
    got = 0;
    if (!alive()) return IoStatus::IoError;
    const auto& data = inode_->live;
    // Reading at or past the end is no error: it returns Ok with got 0. The test also keeps the
    // subtraction below from wrapping.
    if (offset >= data.size()) return IoStatus::Ok;
    got = static_cast<size_t>(std::min<uint64_t>(n, data.size() - offset));
    if (got > 0) std::memcpy(buf, data.data() + offset, got);
    return IoStatus::Ok;
  }

  IoStatus WriteAt(uint64_t offset, const void* buf, size_t n) override {
    if (!alive()) return IoStatus::IoError;
    if (!writable_) return IoStatus::ReadOnly;
    // An empty write returns before the resize, so it never extends the file, whatever the offset.
    if (n == 0) return IoStatus::Ok;
    // The offset is tested first so that the subtraction cannot wrap, and offset + n below cannot
    // overflow. A write may end exactly at the limit.
    if (offset > kMaxFileBytes || n > kMaxFileBytes - offset) return IoStatus::NoSpace;
    auto& data = inode_->live;
    // A write beyond the end fills the gap with zeros.
    if (data.size() < offset + n) data.resize(offset + n, 0);
    std::memcpy(data.data() + offset, buf, n);
    return IoStatus::Ok;
  }

  IoStatus Size(uint64_t& size) override {
    size = 0;
    if (!alive()) return IoStatus::IoError;
    size = inode_->live.size();
    return IoStatus::Ok;
  }

  IoStatus Truncate(uint64_t size) override {
    if (!alive()) return IoStatus::IoError;
    if (!writable_) return IoStatus::ReadOnly;
    if (size > kMaxFileBytes) return IoStatus::NoSpace;
    inode_->live.resize(size, 0);
    return IoStatus::Ok;
  }

  IoStatus Sync() override {
    if (!alive()) return IoStatus::IoError;
    // Only the bytes become durable. The name survives a power cut only if SyncDir, SyncAll or
    // PutFile recorded it in durable_.
    inode_->durable = inode_->live;
    return IoStatus::Ok;
  }

  IoStatus TryLock(LockMode mode) override {
    if (!alive()) return IoStatus::IoError;
    Inode& n = *inode_;
    if (n.lockGeneration != fs_.generation_) {  // held before a power cut: void
      n.sharedLocks = 0;
      n.exclusiveLock = false;
      n.lockGeneration = fs_.generation_;
    }
    // The handle's own lock is left out, so it can change mode. A sole shared holder has 1 - 1 = 0
    // others and may go exclusive; with two shared holders, 2 - 1 = 1 and the request is refused.
    const int otherShared = n.sharedLocks - (held_ == Held::Shared ? 1 : 0);
    const bool otherExclusive = n.exclusiveLock && held_ != Held::Exclusive;
    if (otherExclusive || (mode == LockMode::Exclusive && otherShared > 0))
      return IoStatus::Locked;
    // The old lock is given up only once the new one is certain, so a refused request leaves it in
    // place.
    Unlock();
    if (mode == LockMode::Exclusive) {
      n.exclusiveLock = true;
      held_ = Held::Exclusive;
    } else {
      ++n.sharedLocks;
      held_ = Held::Shared;
    }
    return IoStatus::Ok;
  }

  IoStatus Id(FileId& out) override {
    out = IdOf(inode_.get());
    return IoStatus::Ok;
  }

 private:
  enum class Held : uint8_t { None, Shared, Exclusive };

  bool alive() const { return generation_ == fs_.generation_; }

  void Unlock() {
    // Counts are touched only if they belong to this handle's generation. A handle from before a
    // power cut would otherwise release a lock taken since.
    if (held_ != Held::None && alive() && inode_->lockGeneration == generation_) {
      if (held_ == Held::Exclusive)
        inode_->exclusiveLock = false;
      else
        --inode_->sharedLocks;
    }
    held_ = Held::None;
  }

  const MemoryFileSystem& fs_;
  std::shared_ptr<Inode> inode_;
  bool writable_;
  uint64_t generation_;
  Held held_ = Held::None;
};

FileId MemoryFileSystem::IdOf(const Inode* inode) {
  // The inode's address serves as identity, so it is the same through each handle and name, and is
  // unique only while the inode exists.
  return FileId{0, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(inode))};
}

IoStatus MemoryFileSystem::IdAt(const std::string& path, FileId& out) {
  out = FileId{};
  auto it = live_.find(Absolute(path));
  if (it == live_.end()) return IoStatus::NotFound;
  out = IdOf(it->second.inode.get());
  return IoStatus::Ok;
}

std::string MemoryFileSystem::RealPath(const std::string& path) {
  std::string abs = Absolute(path);
  return live_.count(abs) ? abs : path;
}

MemoryFileSystem::MemoryFileSystem() {
  // The root is in both trees from the start, and Remove and Rename refuse it. PowerCut needs it
  // there, since other entries survive only through their parents.
  live_["/"] = Entry{EntryKind::Directory, nullptr};
  durable_ = live_;
}

// Resolves "." and ".." by text alone, and ".." at the root is ignored. With cwd_ "/a/b", the path
// "../c/./d" becomes "/a/c/d".
std::string MemoryFileSystem::Absolute(const std::string& path) const {
  std::vector<std::string> parts;
  auto split = [&parts](const std::string& p) {
    size_t i = 0;
    while (i <= p.size()) {
      size_t j = p.find('/', i);
      if (j == std::string::npos) j = p.size();
      std::string part = p.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(std::move(part));
      }
      i = j + 1;
    }
  };
  if (path.empty() || path[0] != '/') split(cwd_);
  split(path);
  std::string out;
  for (const auto& part : parts) out += "/" + part;
  return out.empty() ? "/" : out;
}

IoStatus MemoryFileSystem::CheckParent(const std::string& abs) const {
  auto it = live_.find(ParentOf(abs));
  if (it == live_.end() || it->second.kind != EntryKind::Directory)
    return IoStatus::PathNotFound;
  return IoStatus::Ok;
}

bool MemoryFileSystem::HasChildren(const Tree& tree, const std::string& dir) const {
  std::string prefix = ChildPrefix(dir);
  // The keys are sorted, so names under the directory directly follow its prefix and looking at
  // one entry is enough.
  auto it = tree.upper_bound(prefix);
  return it != tree.end() && IsUnder(it->first, prefix);
}

IoStatus MemoryFileSystem::Open(const std::string& path, OpenMode mode,
                                std::unique_ptr<FileHandle>& out) {
  out.reset();
  std::string abs = Absolute(path);
  auto it = live_.find(abs);
  if (it == live_.end()) {
    // The parent is checked first, so a missing directory gives PathNotFound and only a missing
    // name gives NotFound.
    if (IoStatus st = CheckParent(abs); st != IoStatus::Ok) return st;
    if (mode != OpenMode::Create) return IoStatus::NotFound;
    auto inode = std::make_shared<Inode>();
    live_[abs] = Entry{EntryKind::File, inode};
    out = std::make_unique<Handle>(*this, inode, true);
    return IoStatus::Ok;
  }
  if (it->second.kind != EntryKind::File) return IoStatus::Invalid;
  auto& inode = it->second.inode;
  bool writable = mode != OpenMode::ReadOnly;
  if (writable && inode->readOnly) return IoStatus::ReadOnly;
  // Only the live bytes are emptied, and other open handles see that at once. Until a sync, a
  // power cut brings the old contents back.
  if (mode == OpenMode::Create) inode->live.clear();
  out = std::make_unique<Handle>(*this, inode, writable);
  return IoStatus::Ok;
}

EntryKind MemoryFileSystem::Kind(const std::string& path) {
  auto it = live_.find(Absolute(path));
  return it == live_.end() ? EntryKind::None : it->second.kind;
}

IoStatus MemoryFileSystem::Remove(const std::string& path) {
  std::string abs = Absolute(path);
  auto it = live_.find(abs);
  if (it == live_.end()) {
    return CheckParent(abs) == IoStatus::Ok ? IoStatus::NotFound : IoStatus::PathNotFound;
  }
  if (it->second.kind == EntryKind::Directory) {
    if (abs == "/" || HasChildren(live_, abs)) return IoStatus::Invalid;
  } else if (it->second.inode->readOnly) {
    return IoStatus::ReadOnly;
  }
  // The name goes from live_ only, so a power cut restores the file unless the removal was synced.
  live_.erase(it);
  return IoStatus::Ok;
}

IoStatus MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  std::string src = Absolute(from);
  std::string dst = Absolute(to);
  auto it = live_.find(src);
  if (it == live_.end()) {
    return CheckParent(src) == IoStatus::Ok ? IoStatus::NotFound : IoStatus::PathNotFound;
  }
  if (IoStatus st = CheckParent(dst); st != IoStatus::Ok) return st;
  // Must come before the target check, which would otherwise find the source itself and erase it.
  if (src == dst) return IoStatus::Ok;
  // A directory cannot move into itself, as "/a" to "/a/b" would.
  if (src == "/" || IsUnder(dst, ChildPrefix(src))) return IoStatus::Invalid;
  const bool srcDir = it->second.kind == EntryKind::Directory;
  auto target = live_.find(dst);
  if (target != live_.end()) {
    const bool dstDir = target->second.kind == EntryKind::Directory;
    if (srcDir != dstDir) return IoStatus::Invalid;
    if (dstDir && HasChildren(live_, dst)) return IoStatus::Invalid;
    // Only a read-only target blocks the rename; a read-only source may still be renamed.
    if (!dstDir && target->second.inode->readOnly) return IoStatus::ReadOnly;
    live_.erase(target);
  }
  // Move the entry and, for a directory, everything under it.
  std::vector<std::pair<std::string, Entry>> moved;
  std::string prefix = ChildPrefix(src);
  for (auto at = live_.find(src); at != live_.end();) {
    if (at->first != src && !IsUnder(at->first, prefix)) break;
    moved.emplace_back(dst + at->first.substr(src.size()), std::move(at->second));
    at = live_.erase(at);
  }
  for (auto& [key, entry] : moved) live_[key] = std::move(entry);
  return IoStatus::Ok;
}

IoStatus MemoryFileSystem::List(const std::string& dir, std::vector<DirEntry>& out) {
  out.clear();
  std::string abs = Absolute(dir);
  auto it = live_.find(abs);
  if (it == live_.end()) return IoStatus::PathNotFound;
  if (it->second.kind != EntryKind::Directory) return IoStatus::Invalid;
  std::string prefix = ChildPrefix(abs);
  for (auto at = live_.upper_bound(prefix); at != live_.end() && IsUnder(at->first, prefix);
       ++at) {
    std::string rest = at->first.substr(prefix.size());
    // A remaining slash marks a deeper entry: listing "/a" takes "b" but passes over "b/c".
    if (rest.find('/') == std::string::npos) out.push_back(DirEntry{rest, at->second.kind});
  }
  return IoStatus::Ok;
}

IoStatus MemoryFileSystem::ChangeDir(const std::string& path) {
  std::string abs = Absolute(path);
  auto it = live_.find(abs);
  if (it == live_.end()) return IoStatus::PathNotFound;
  if (it->second.kind != EntryKind::Directory) return IoStatus::Invalid;
  cwd_ = abs;
  return IoStatus::Ok;
}

IoStatus MemoryFileSystem::SyncDir(const std::string& dir) {
  std::string abs = Absolute(dir);
  auto it = live_.find(abs);
  if (it == live_.end()) return IoStatus::PathNotFound;
  if (it->second.kind != EntryKind::Directory) return IoStatus::Invalid;
  // Everything under the directory takes its live form in the durable tree.
  std::string prefix = ChildPrefix(abs);
  for (auto at = durable_.upper_bound(prefix);
       at != durable_.end() && IsUnder(at->first, prefix);)
    at = durable_.erase(at);
  for (auto at = live_.upper_bound(prefix); at != live_.end() && IsUnder(at->first, prefix);
       ++at)
    durable_[at->first] = at->second;
  return IoStatus::Ok;
}

IoStatus MemoryFileSystem::MakeDir(const std::string& path) {
  std::string abs = Absolute(path);
  if (live_.count(abs)) return IoStatus::Invalid;
  if (IoStatus st = CheckParent(abs); st != IoStatus::Ok) return st;
  live_[abs] = Entry{EntryKind::Directory, nullptr};
  return IoStatus::Ok;
}

void MemoryFileSystem::PutFile(const std::string& path, const std::string& bytes) {
  std::string abs = Absolute(path);
  // Parent directories are made as needed, durable too.
  for (size_t slash = abs.find('/', 1); slash != std::string::npos;
       slash = abs.find('/', slash + 1)) {
    std::string dir = abs.substr(0, slash);
    if (!live_.count(dir)) live_[dir] = Entry{EntryKind::Directory, nullptr};
    durable_[dir] = live_[dir];
  }
  // A fresh inode replaces any earlier one, so handles already open on this path keep the former
  // contents.
  auto inode = std::make_shared<Inode>();
  inode->live.assign(bytes.begin(), bytes.end());
  inode->durable = inode->live;
  live_[abs] = Entry{EntryKind::File, inode};
  durable_[abs] = live_[abs];
}

bool MemoryFileSystem::GetFile(const std::string& path, std::string& bytes) const {
  auto it = live_.find(Absolute(path));
  if (it == live_.end() || it->second.kind != EntryKind::File) return false;
  bytes.assign(it->second.inode->live.begin(), it->second.inode->live.end());
  return true;
}

IoStatus MemoryFileSystem::SetReadOnly(const std::string& path, bool readOnly) {
  auto it = live_.find(Absolute(path));
  if (it == live_.end()) return IoStatus::NotFound;
  if (it->second.kind != EntryKind::File) return IoStatus::Invalid;
  // Open checks this flag, so handles already open for writing are not affected.
  it->second.inode->readOnly = readOnly;
  return IoStatus::Ok;
}

void MemoryFileSystem::PowerCut() {
  // Raising the generation disables every open handle and voids its locks without having to track
  // either.
  ++generation_;
  live_.clear();
  // Keep only durable entries whose directories survived too.
  for (const auto& [key, entry] : durable_) {
    if (key != "/") {
      // A parent's key is a prefix of its children's and sorts before them, so it has already been
      // restored if it survives.
      auto parent = live_.find(ParentOf(key));
      if (parent == live_.end() || parent->second.kind != EntryKind::Directory) continue;
    }
    live_[key] = entry;
    // A file whose name was synced but whose bytes never were comes back empty.
    if (entry.inode) entry.inode->live = entry.inode->durable;
  }
  // Drops the entries left without a parent from the durable tree as well, so they cannot return
  // in a later cut.
  durable_ = live_;
  // A directory that was renamed away may not be the cwd any more.
  auto cwd = live_.find(cwd_);
  if (cwd == live_.end() || cwd->second.kind != EntryKind::Directory) cwd_ = "/";
}

void MemoryFileSystem::TornPowerCut(uint32_t seed) {
  // This must run first: it alters the durable bytes that PowerCut then makes live.
  KeepSomeUnsynced(seed);
  PowerCut();
}

void MemoryFileSystem::KeepSomeUnsynced(uint32_t seed) {
  std::mt19937 rnd(seed);
  std::set<const Inode*> done;
  for (auto& [key, entry] : durable_) {
    // After a rename with only one directory synced, two durable names can share an inode. The set
    // makes sure it is torn once.
    if (!entry.inode || !done.insert(entry.inode.get()).second) continue;
    Inode& n = *entry.inode;
    if (n.live == n.durable) continue;
    std::vector<uint8_t> kept = n.durable;
    // The size and the blocks are chosen separately. If 1000 durable bytes have grown to 1500 live
    // ones and the new size is picked, bytes 1000 to 1499 start as zeros and stay so in blocks not
    // copied.
    kept.resize(rnd() % 2 ? n.live.size() : n.durable.size(), 0);
    for (size_t at = 0; at < kept.size(); at += 512) {
      const size_t end = std::min(kept.size(), at + 512);
      // A block reaching past the live data keeps its old bytes and draws no random number; any
      // other is copied about half the time.
      if (end > n.live.size() || rnd() % 2 == 0) continue;
      std::copy(n.live.begin() + at, n.live.begin() + end, kept.begin() + at);
    }
    n.durable = std::move(kept);
  }
}

void MemoryFileSystem::SyncAll() {
  durable_ = live_;
  for (auto& [key, entry] : live_)
    if (entry.inode) entry.inode->durable = entry.inode->live;
}

}  // namespace cv
