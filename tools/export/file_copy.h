// A database file read into memory for a tool that must not change it: the export tool
// finds and sorts there, so the file on the disk stays as it was. An export that neither
// finds nor sorts reads the file in place, read only.
#pragma once
#include <string>

#include "platform/memoryfs.h"

namespace cv::tools {

// The path of the copy in the memory file system.
inline constexpr char kCopyPath[] = "/copy.db";

// True when `path` can be read as it is: it opens, no program holds its lock (one that
// may be changing it), and no journal of a change that did not finish lies beside it.
// False with `error` (one line, without the program's name) otherwise.
bool CheckReadable(const std::string& path, std::string& error);

// Copies `path` to kCopyPath in `memory`, once CheckReadable passes. False with `error` (one
// line, without the program's name) when the file cannot be read, is in use by a program that
// may be changing it, or has a journal of a change that did not finish.
bool CopyIntoMemory(const std::string& path, MemoryFileSystem& memory, std::string& error);

}  // namespace cv::tools
