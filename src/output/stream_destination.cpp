/*
 * Gathers the writer's output in a buffer and passes it to the stream in large chunks. Begin must
 * succeed first, since it creates the writer that Record and Finish use; Finish adds the trailer
 * and empties the buffer.
 */
#include "output/stream_destination.h"

namespace cv {

namespace {

constexpr size_t kWriteChunk = 64 * 1024;

}  // namespace

bool StreamDestination::Begin(const ExportTable& table) {
  writer_ = maker_(table);
  if (!writer_) return false;
  headerCount_ = table.recordCount;
  writer_->Header(buffer_);
  return Drain(false);
}

bool StreamDestination::Record(const std::vector<FieldText>& values) {
  writer_->Record(values, buffer_);
  return Drain(false);
}

bool StreamDestination::Finish(bool completed, uint32_t written) {
  if (completed) writer_->Trailer(buffer_);
  // Everything must reach the stream before the patch, so that the header is there to overwrite
  // and ftell gives the true end.
  if (!Drain(true)) return false;
  if (completed && written != headerCount_) {
    const HeaderPatch patch = writer_->RecordCountPatch(written);
    if (!patch.bytes.empty()) {
      // A pipe cannot be patched: its header keeps the count of the set.
      const long end = std::ftell(out_);
      if (end >= 0 && std::fseek(out_, static_cast<long>(patch.offset), SEEK_SET) == 0) {
        if (std::fwrite(patch.bytes.data(), 1, patch.bytes.size(), out_) != patch.bytes.size())
          return false;
        std::fseek(out_, end, SEEK_SET);
      }
    }
  }
  return std::fflush(out_) == 0 && !std::ferror(out_);
}

bool StreamDestination::Drain(bool all) {
  // Below 65536 bytes nothing is written, so a write error may surface only at a later record or
  // in Finish.
  if (buffer_.size() < kWriteChunk && !all) return true;
  const bool ok =
      buffer_.empty() || std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
  buffer_.clear();
  return ok;
}

}  // namespace cv
