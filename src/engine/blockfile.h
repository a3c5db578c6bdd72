// Block files: every file the program reads or writes. Database files are read and
// written in whole 512-byte blocks addressed by a 1-based block number (block n at byte
// (n-1)*512); text files as runs of bytes from a current position. Every outcome is a
// BlockStatus in the file record; nothing here shows a message.
// I/O failures that the user may retry go to the CriticalErrorHandler; a cancelled one
// ends the call with status 1 (Cancelled). criticalCancelled is the same after every call
// as before it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/critical.h"
#include "platform/filesystem.h"

namespace cv {

constexpr int kBlockSize = 512;
constexpr uint32_t kMaxBlocks = 65535;

enum BlockStatus : uint8_t {
  BlockOk = 0,
  BlockCancelled = 1,    // a critical error was cancelled; a text read that got no bytes
  BlockInvalidName = 2,  // wildcards, a drive letter, a blank name
  BlockRefused = 3,      // create failed, a block read past the end, a write failed (disk full)
  BlockNotFound = 4,     // open: no such file
};

struct BlockFile {
  uint8_t status = BlockOk;
  bool written = false;      // a block was written since the last commit
  std::string name;          // as passed to open or create, at most 80 characters
  std::string path;          // the path actually opened (after the case-insensitive lookup)
  bool readOnly = false;     // opened without write access
  uint64_t textPos = 0;      // position of the next text read or write
  IoStatus lastIo = IoStatus::Ok;  // the last file-system failure, for messages
  std::unique_ptr<FileHandle> handle;
  bool isOpen() const { return handle != nullptr; }
};

// The block layer over one file system. Holds no state of its own besides its references.
class BlockIo {
 public:
  BlockIo(FileSystem& fs, CriticalFlags& flags, CriticalErrorHandler& handler)
      : fs_(fs), flags_(flags), handler_(handler) {}

  bool OpenBlockFile(BlockFile& file, std::string_view name, bool writable = true);
  bool CreateBlockFile(BlockFile& file, std::string_view name);
  void CloseBlockFile(BlockFile& file);
  bool ReadBlock(BlockFile& file, uint32_t block, uint8_t* buffer512);
  bool WriteBlock(BlockFile& file, uint32_t block, const uint8_t* buffer512);
  // `buffer`'s size on entry is the number of bytes wanted (1..255); on success it holds the
  // bytes actually read.
  bool ReadTextChunk(BlockFile& file, std::string& buffer);
  bool WriteTextChunk(BlockFile& file, std::string_view bytes);
  // Makes the file's contents durable (the directory entry current).
  void CommitBlockFile(BlockFile& file);
  void ResetDisks() {}

  // Name rules shared with the callers: true when the name is a usable plain file name or
  // path ("/" and "\" both separate; no wildcards, no drive letter, not blank).
  static bool ValidName(std::string_view name);

  FileSystem& fs() { return fs_; }
  CriticalFlags& flags() { return flags_; }

 private:
  FileSystem& fs_;
  CriticalFlags& flags_;
  CriticalErrorHandler& handler_;
};

}  // namespace cv
