// The question asked when a lookup file cannot be opened: "Lookup file: " at row 17, column
// 27, the name tried in a field at column 40 (at most 50 characters), and the message "This
// lookup file was not found.  Correct and retry, or press Esc to ignore it." (or, for a file
// that is there but cannot be used, the open's own message). Enter tries the corrected name,
// Esc gives the file up. The rows it draws on are put back afterwards.
#pragma once
#include <string>

#include "database/lookup_files.h"
#include "ui/dialog.h"

namespace cv {

inline constexpr std::string_view kLookupFileNotFoundText =
    "This lookup file was not found.  Correct and retry, or press Esc to ignore it.";

class LookupFilePrompt final : public LookupFileTrouble {
 public:
  explicit LookupFilePrompt(Dialog& d) : d_(d) {}
  bool Retry(std::string& name, FileError error) override;

 private:
  Dialog& d_;
};

}  // namespace cv
