// The real programs that read our export files (and write the files import reads): Debian's
// Python 3 with its modules (csv, dbfread, dbf) and gnumeric's ssconvert. .ci/run installs
// them; a test that finds one missing skips and names the package.
#pragma once
#include <string>
#include <vector>

#include "support/e2e_process.h"

namespace cv::test {

// The Debian interpreter: its modules (python3-dbf, python3-dbfread) are the ones installed
// by apt-get, whatever python3 comes first on the PATH.
inline constexpr char kPython[] = "/usr/bin/python3";
inline constexpr char kSsconvert[] = "/usr/bin/ssconvert";

// True when kPython runs and imports `module`.
bool PythonHasModule(const std::string& module);
// True when ssconvert is installed.
bool SsconvertPresent();

// Runs `script` with kPython in `dir`, `args` as sys.argv[1:].
ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args,
                        const std::string& dir);

}  // namespace cv::test
