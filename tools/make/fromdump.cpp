/*
 * Builds a database file from a dump in one stream: ParseDump feeds the loader, whose sink writes
 * to the replacement's temporary file, and the replacement is finished last. Begin has to succeed
 * before the sink is made on that file.
 */
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "modes.h"
#include "platform/posixfs.h"
#include "store/bulk_load.h"
#include "store/file_replacement.h"

namespace cv::tools {

namespace {

int Complain(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "corvanta-make: %s: %s\n", where.c_str(), what.c_str());
  return 1;
}

}  // namespace

int RunFromDump(int argc, char** args) {
  if (argc != 2) {
    std::fputs("usage: corvanta-make --from-dump DUMP OUT.db\n", stderr);
    return 2;
  }
  const std::string dumpPath = args[0];
  const std::string outPath = args[1];
  std::ifstream dumpFile;
  std::istream* in = &std::cin;
  if (dumpPath != "-") {
    dumpFile.open(dumpPath, std::ios::binary);
    if (!dumpFile) return Complain(dumpPath, "cannot open the dump");
    in = &dumpFile;
  }

  PosixFileSystem fs;
  DatabaseReplacement out(fs, outPath);
  std::string error;
  if (!out.Begin(error)) {
    std::fprintf(stderr, "corvanta-make: %s\n", error.c_str());
    return 1;
  }
  FilePageSink sink(out.temp());
  BulkLoader loader(sink);
  bool ok = ParseDump(*in, loader, error);
  // The loader is finished only after a full parse, and its error is moved into `error` so that
  // one report serves both. Either failure returns before `out.Finish`, so a half-built tree is
  // not put in place.
  if (ok && !loader.Finish()) {
    ok = false;
    error = loader.error();
  }
  if (!ok) return Complain(dumpPath, error);
  if (!out.Finish(error)) {
    std::fprintf(stderr, "corvanta-make: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace cv::tools
