// A database file read into memory for a tool that must not change it: the export tool
// finds, sorts and exports there, so the file on the disk stays as it was.
#pragma once
#include <string>

#include "platform/memoryfs.h"

namespace cv::tools {

// The path of the copy in the memory file system.
inline constexpr char kCopyPath[] = "/copy.db";

// Copies `path` to kCopyPath in `memory`. False with `error` (one line, without the
// program's name) when the file cannot be read, is in use by a program that may be
// changing it, or has a journal of a change that did not finish.
bool CopyIntoMemory(const std::string& path, MemoryFileSystem& memory, std::string& error);

}  // namespace cv::tools
