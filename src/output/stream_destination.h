// A RecordDestination that writes the bytes of an ExportWriter to an open stream (a file
// or standard output). The dBASE record count is written again at the end when the stream
// can seek and the count differs from the one the header was written with.
#pragma once
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "output/record_destination.h"

namespace cv {

using WriterMaker = std::function<std::unique_ptr<ExportWriter>(const ExportTable&)>;

class StreamDestination final : public RecordDestination {
 public:
  // REQUIRES: `out` stays open while the destination is used; the caller closes it.
  StreamDestination(std::FILE* out, WriterMaker maker) : out_(out), maker_(std::move(maker)) {}

  bool Begin(const ExportTable& table) override;
  bool Record(const std::vector<FieldText>& values) override;
  bool Finish(bool completed, uint32_t written) override;

 private:
  bool Drain(bool all);

  std::FILE* out_;
  WriterMaker maker_;
  std::unique_ptr<ExportWriter> writer_;
  uint32_t headerCount_ = 0;
  std::string buffer_;
};

}  // namespace cv
