// The bytes of a file to import, read in chunks of 128 bytes, and two ways of looking at
// them: raw bytes (the dBASE tables) and text, in which the byte 26 or the end of the file
// ends the input (from then on the current character reads as 26).
//
// A source never fails loudly: a read that fails counts as the end of the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "store/block_file.h"

namespace cv {

constexpr size_t kImportChunk = 128;
constexpr int kTextEnd = 26;

// Where the bytes come from.
class ImportInput {
 public:
  virtual ~ImportInput() = default;
  // Up to kImportChunk bytes into `chunk`; empty at the end of the file (or a failed read).
  virtual void ReadChunk(std::string& chunk) = 0;
};

// Bytes held in memory (tests, fuzzing).
class StringInput final : public ImportInput {
 public:
  explicit StringInput(std::string_view bytes) : bytes_(bytes) {}
  void ReadChunk(std::string& chunk) override;

 private:
  std::string_view bytes_;
};

// An open text file of the block layer. REQUIRES: the file stays open while it is read.
class BlockFileInput final : public ImportInput {
 public:
  BlockFileInput(BlockIo& io, BlockFile& file) : io_(io), file_(file) {}
  void ReadChunk(std::string& chunk) override;

 private:
  BlockIo& io_;
  BlockFile& file_;
};

// The bytes one by one.
class ImportBytes {
 public:
  explicit ImportBytes(ImportInput& input) : input_(input) {}
  // The next byte (0..255), or -1 at the end of the file.
  int Get();
  // Reads `n` bytes into `out` (cleared first); false when the file ended before them.
  bool Read(size_t n, std::string& out);
  // Reads and drops `n` bytes; false when the file ended before them.
  bool Skip(size_t n);

 private:
  ImportInput& input_;
  std::string chunk_;
  size_t pos_ = 0;
  bool ended_ = false;
};

// Text: a current character and the one after it, each 26 once the input has ended.
class TextCursor {
 public:
  explicit TextCursor(ImportBytes& bytes);
  int current() const { return current_; }
  int next() const { return next_; }
  bool atEnd() const { return current_ == kTextEnd; }
  // Moves to the next character; at the end it stays there.
  void Advance();

 private:
  int Read();
  ImportBytes& bytes_;
  int current_;
  int next_;
};

// True for LF, FF and CR.
bool IsLineEnd(int c);

}  // namespace cv
