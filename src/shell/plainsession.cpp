/*
 * Refuses each name: one that opens read-only is closed again and reported as NotCorvanta, the
 * others keep the block layer's status.
 */
#include "shell/plainsession.h"

namespace cv {

bool PlainFileSession::OpenDatabase(const std::string& fullName, uint8_t& fileError) {
  BlockFile file;
  if (blocks_.OpenBlockFile(file, fullName, /*writable=*/false)) {
    blocks_.CloseBlockFile(file);
    fileError = file_error::NotCorvanta;
  } else {
    fileError = file.status;
  }
  return false;
}

}  // namespace cv
