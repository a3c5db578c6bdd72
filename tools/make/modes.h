// The modes of corvanta-make. Each returns the exit status: 0 done, 1 the input is
// wrong or the output could not be written (the partial output is removed), 2 usage.
#pragma once

namespace cv::tools {

// corvanta-make --from-dump DUMP OUT.db: builds OUT.db holding exactly the key tree of
// the dump text DUMP ("-" reads standard input). `args` are the words after the option.
int RunFromDump(int argc, char** args);

// corvanta-make DEFINITION OUT.db: builds OUT.db from a readable definition
// (docs/definition-format.md). `args` are the two file names.
int RunDefinition(int argc, char** args);

}  // namespace cv::tools
