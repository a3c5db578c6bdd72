// A database file read into memory for a tool that must not change it: the export tool
// finds and sorts there, so the file on the disk stays as it was. An export that neither
// finds nor sorts, of a file without links, reads the file in place, read only.
//
// A copy lies at the file's absolute path (links followed) in the memory file system, so
// that lookup files named beside it are looked for at their own paths there, and copied in
// by LookupFileCopies when a link first needs one.
#pragma once
#include <string>
#include <vector>

#include "database/lookup_files.h"
#include "platform/memoryfs.h"

namespace cv::tools {

// True when `path` can be read as it is: it opens, no program holds its lock (one that
// may be changing it), and no journal of a change that did not finish lies beside it.
// False with `error` (one line, without the program's name) otherwise.
bool CheckReadable(const std::string& path, std::string& error);

// Copies `path` into `memory`, once CheckReadable passes; `copyPath` is where the copy lies
// there. False with `error` (one line, without the program's name) when the file cannot be
// read, is in use by a program that may be changing it, or has a journal of a change that
// did not finish.
bool CopyIntoMemory(const std::string& path, MemoryFileSystem& memory, std::string& copyPath,
                    std::string& error);

// The lookup files of a copy: one that is not in memory yet is copied in from the disk and
// tried again; one that cannot be copied or opened is given up (its lookup fields are
// empty) and told in `problems`, one line each, without the program's name. One found
// damaged is kept as `damaged` (its path), so that the store's report can name it.
class LookupFileCopies final : public LookupFileTrouble {
 public:
  explicit LookupFileCopies(MemoryFileSystem& memory) : memory_(memory) {}
  bool Retry(std::string& name, FileError error) override;
  void Damaged(const std::string& path) override { damaged_ = path; }
  const std::vector<std::string>& problems() const { return problems_; }
  const std::string& damaged() const { return damaged_; }

 private:
  MemoryFileSystem& memory_;
  std::vector<std::string> problems_;
  std::string damaged_;
};

}  // namespace cv::tools
