/*
 * Turns chunks from a source into single bytes, and those into text with one character of
 * lookahead. ImportBytes asks for a new chunk only when the last is used up; TextCursor draws from
 * it as soon as it is constructed.
 */
#include "output/import_input.h"

#include <algorithm>

namespace cv {

void StringInput::ReadChunk(std::string& chunk) {
  const size_t n = std::min(kImportChunk, bytes_.size());
  chunk.assign(bytes_.substr(0, n));
  bytes_.remove_prefix(n);
}

void BlockFileInput::ReadChunk(std::string& chunk) {
  chunk.assign(kImportChunk, '\0');
  if (!file_.isOpen() || !io_.ReadTextChunk(file_, chunk)) chunk.clear();
}

int ImportBytes::Get() {
  if (pos_ == chunk_.size()) {
    // After one empty chunk the input is not asked again, so further calls keep returning -1.
    if (ended_) return -1;
    input_.ReadChunk(chunk_);
    pos_ = 0;
    if (chunk_.empty()) {
      ended_ = true;
      return -1;
    }
  }
  // Without the cast, byte 255 could come out as -1 and pass for the end.
  return static_cast<unsigned char>(chunk_[pos_++]);
}

bool ImportBytes::Read(size_t n, std::string& out) {
  out.clear();
  while (out.size() < n) {
    const int c = Get();
    if (c < 0) return false;
    out.push_back(static_cast<char>(c));
  }
  return true;
}

bool ImportBytes::Skip(size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Get() < 0) return false;
  return true;
}

TextCursor::TextCursor(ImportBytes& bytes) : bytes_(bytes) {
  current_ = Read();
  // Nothing is read past a 26.
  next_ = current_ == kTextEnd ? kTextEnd : Read();
}

int TextCursor::Read() {
  const int c = bytes_.Get();
  return c < 0 ? kTextEnd : c;
}

void TextCursor::Advance() {
  if (current_ == kTextEnd) return;
  current_ = next_;
  if (next_ != kTextEnd) next_ = Read();
}

bool IsLineEnd(int c) { return c == '\n' || c == '\f' || c == '\r'; }

}  // namespace cv
