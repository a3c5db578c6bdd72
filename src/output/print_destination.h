// Where a print destination's name sends the output, and the two byte targets:
//
//   "LPT1:", "LPT2:", "PRN:"                  the printer command
//   a name whose name part is "CON:" or "CON"  the screen (screens/)
//   anything else                              a file of that name
//
// Device names are read as DOS reads them: in any case, the colon optional, an extension
// ignored ("prn.prn", which the name field makes of "prn", is the printer).
//
// The printer command is an argument list (CORVANTA_PRINTER split at blanks, `lp` by
// default) that gets the bytes on its standard input; the name typed is never part of it.
// A file gets exactly the bytes the printer command would.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "output/print_run.h"
#include "platform/command_pipe.h"
#include "store/block_file.h"

namespace cv {

enum class DestinationKind : uint8_t { File, Printer, Screen };

DestinationKind KindOfDestination(std::string_view name);

// A target that sends bytes and is closed at the end of the run.
class ByteTarget : public PrintTarget {
 public:
  bool IsScreen() const final { return false; }
  bool ShowLine(std::string_view, std::string_view) final { return false; }
  bool ShowPageEnd() final { return false; }
  // False when the destination could not be made.
  virtual bool Open() = 0;
  // False when what was sent did not all arrive (a failed write, a failing command).
  virtual bool Close() = 0;
};

// A new file, created relative to the current directory.
class FileTarget final : public ByteTarget {
 public:
  FileTarget(BlockIo& io, std::string name) : io_(io), name_(std::move(name)) {}
  ~FileTarget() override;
  bool Open() override;
  bool Send(std::string_view bytes) override;
  bool Close() override;

 private:
  BlockIo& io_;
  std::string name_;
  BlockFile file_;
  bool ok_ = true;
};

// The printer command's standard input.
class CommandTarget final : public ByteTarget {
 public:
  explicit CommandTarget(std::vector<std::string> argv) : argv_(std::move(argv)) {}
  bool Open() override { return pipe_.Start(argv_); }
  bool Send(std::string_view bytes) override { return ok_ = ok_ && pipe_.Write(bytes); }
  bool Close() override { return pipe_.Finish() && ok_; }

 private:
  std::vector<std::string> argv_;
  CommandPipe pipe_;
  bool ok_ = true;
};

}  // namespace cv
