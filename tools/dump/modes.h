// The modes of corvanta-dump. Each takes the file named on the command line, writes its
// report to stdout and its complaints to stderr (prefixed with the program and file
// name), and returns the exit status: 0 done, 1 the file is damaged, 2 it cannot be read.
#pragma once
#include <string>
#include <vector>

#include "store/store_dump.h"

namespace cv::tools {

// Reads the whole file; on failure prints why and returns false. When a journal lies
// beside the file, says so on stderr and reads the file as its next open will see it:
// rolled back to its last commit (in memory; nothing on the disk changes).
bool ReadStoreFile(const std::string& path, PageImage& image);

// The bytes of a file, read quietly (a lookup file that may not be there); false when it
// cannot be read.
bool ReadFileBytes(const std::string& path, std::string& bytes);

// Every problem of the file: those of its structure (`structural` set), or when there are
// none those of its data.
std::vector<std::string> FileProblems(const PageImage& image, bool& structural);

// Prints the key tree, one key per line.
int RunDump(const std::string& path);
// Prints every structural problem; 1 when there is any.
int RunCheck(const std::string& path);
// Prints the file as a definition that corvanta-make builds back into the same key tree;
// what cannot be written so is told on stderr. 1 when the file is damaged.
int RunDefinition(const std::string& path);

}  // namespace cv::tools
