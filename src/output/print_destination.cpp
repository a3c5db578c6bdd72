#include "output/print_destination.h"

#include <algorithm>
#include <cctype>

namespace cv {

namespace {

// The device a name part stands for, as DOS reads it: upper case, without a final colon
// and without an extension ("prn.prn" is PRN).
std::string DeviceWord(std::string_view s) {
  std::string out(s.substr(0, s.find('.')));
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (!out.empty() && out.back() == ':') out.pop_back();
  return out;
}

}  // namespace

DestinationKind KindOfDestination(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  const std::string part =
      DeviceWord(slash == std::string_view::npos ? name : name.substr(slash + 1));
  if (slash == std::string_view::npos && (part == "LPT1" || part == "LPT2" || part == "PRN"))
    return DestinationKind::Printer;
  if (part == "CON") return DestinationKind::Screen;
  return DestinationKind::File;
}

FileTarget::~FileTarget() {
  if (file_.isOpen()) io_.CloseBlockFile(file_);
}

bool FileTarget::Open() { return io_.CreateBlockFile(file_, name_); }

bool FileTarget::Send(std::string_view bytes) {
  ok_ = ok_ && file_.isOpen() && io_.WriteTextChunk(file_, bytes);
  return ok_;
}

bool FileTarget::Close() {
  if (!file_.isOpen()) return false;
  if (ok_) io_.CommitBlockFile(file_);
  const bool ok = ok_ && file_.status == BlockOk;
  io_.CloseBlockFile(file_);
  return ok;
}

}  // namespace cv
