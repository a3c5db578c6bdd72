/*
 * Checks which outside programs are present and runs Python scripts given as text.
 */
#include "support/peers.h"

#include <unistd.h>

namespace cv::test {

bool PythonHasModule(const std::string& module) {
  if (access(kPython, X_OK) != 0) return false;
  // With -c Python also searches the working directory, so running in "/" keeps modules in a
  // test's directory out.
  return RunProcess(kPython, {"-c", "import " + module}, "/").status == 0;
}

bool SsconvertPresent() { return access(kSsconvert, X_OK) == 0; }

ProcessResult RunPython(const std::string& script, const std::vector<std::string>& args,
                        const std::string& dir) {
  std::vector<std::string> all = {"-c", script};
  all.insert(all.end(), args.begin(), args.end());
  return RunProcess(kPython, all, dir);
}

}  // namespace cv::test
