// A DatabaseSession for a program without the keyed store: a name that can be opened is
// refused as "not a Corvanta file" (FileError 5), the others fail with the block layer's
// reason (invalid name, not found, cancelled). Nothing is ever left open.
#pragma once
#include "engine/blockfile.h"
#include "shell/session.h"

namespace cv {

class PlainFileSession : public DatabaseSession {
 public:
  explicit PlainFileSession(BlockIo& blocks) : blocks_(blocks) {}

  bool OpenDatabase(const std::string& fullName, uint8_t& fileError) override;
  bool HasFileMark() override { return false; }
  void PutFileMark() override {}
  void StampVersion() override {}
  void Browse() override {}
  void Close() override {}

 private:
  BlockIo& blocks_;
};

}  // namespace cv
