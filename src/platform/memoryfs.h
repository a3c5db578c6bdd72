// MemoryFileSystem: a whole file system held in memory, for tests. Files and directories
// live in a tree of absolute paths; the file system keeps its own current directory.
// Two states are kept apart: the live state every call sees, and the durable state that a
// power cut leaves behind. A file's contents become durable when its handle is synced; a
// directory entry (create, remove, rename) becomes durable when its directory is synced
// with SyncDir. PowerCut() drops everything that was not made durable and invalidates
// every open handle (their calls then fail with IoError).
// Locks (TryLock) belong to a handle, as flock locks belong to an open file description:
// two handles of one file conflict. Closing the handle lets its lock go; a power cut lets
// every lock go (the programs holding them are gone).
// Paths: "/" separates directories, "." and ".." are resolved by name, relative paths
// start at the current directory. The root "/" always exists.
// REQUIRES: the file system outlives the handles it opened.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/filesystem.h"

namespace cv {

class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();

  IoStatus Open(const std::string& path, OpenMode mode,
                std::unique_ptr<FileHandle>& out) override;
  EntryKind Kind(const std::string& path) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus List(const std::string& dir, std::vector<DirEntry>& out) override;
  std::string CurrentDir() override { return cwd_; }
  IoStatus ChangeDir(const std::string& path) override;
  IoStatus SyncDir(const std::string& dir) override;
  // A file's id is its inode's address (a directory's is 0).
  IoStatus IdAt(const std::string& path, FileId& out) override;
  // There are no links: the absolute path of an existing entry.
  std::string RealPath(const std::string& path) override;

  // Test set-up helpers. They change the live state only (sync to make them durable),
  // except where stated.
  IoStatus MakeDir(const std::string& path);
  // Creates or replaces a file with the given contents, live and durable at once.
  void PutFile(const std::string& path, const std::string& bytes);
  // The live contents of a file; false when there is no such file.
  bool GetFile(const std::string& path, std::string& bytes) const;
  // A read-only file cannot be opened for writing (ReadOnly) nor removed.
  IoStatus SetReadOnly(const std::string& path, bool readOnly);

  // Drops every change not made durable; open handles stop working.
  void PowerCut();
  // A power cut after which unsynced data survives in part, as a disk that wrote back some
  // of its cache: each 512-byte block of a file changed since its last sync holds its new
  // or its old bytes, and the file its new or its old length, as the seed decides.
  // Directory entries not synced are still lost.
  void TornPowerCut(uint32_t seed);
  // Makes the whole live state durable (as if everything had been synced).
  void SyncAll();

  // The absolute, normalized form of a path ("/.." is "/").
  std::string Absolute(const std::string& path) const;

 private:
  struct Inode {
    std::vector<uint8_t> live;
    std::vector<uint8_t> durable;
    bool readOnly = false;
    // Locks held by live handles; counts from an older generation are void.
    int sharedLocks = 0;
    bool exclusiveLock = false;
    uint64_t lockGeneration = 0;
  };
  struct Entry {
    EntryKind kind = EntryKind::File;
    std::shared_ptr<Inode> inode;  // files only
  };
  using Tree = std::map<std::string, Entry>;
  class Handle;
  static FileId IdOf(const Inode* inode);

  // Parent directory status for a new or looked-up entry.
  IoStatus CheckParent(const std::string& abs) const;
  bool HasChildren(const Tree& tree, const std::string& dir) const;

  // Whatever part of each file's unsynced data the seed keeps becomes durable.
  void KeepSomeUnsynced(uint32_t seed);

  Tree live_;
  Tree durable_;
  std::string cwd_ = "/";
  uint64_t generation_ = 0;  // bumped by PowerCut; handles of older generations are dead
};

}  // namespace cv
