// Where a printed list goes (Ctrl-PrtSc in a scrolling list). The ui layer writes the file
// destinations through the block layer; the devices and the files that must not be replaced
// are the program's to say: it fills one ListPrinting in the dialogue, which every list
// starts with.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

namespace cv {

class BlockIo;

// Where a printed list goes, line by line.
class ListDestination {
 public:
  virtual ~ListDestination() = default;
  virtual bool Write(std::string_view bytes) = 0;
  // False when what was written may not have arrived.
  virtual bool Close() = 0;
};

// Opens a print device ("LPT1:", "LPT2:", "PRN:", "CON:"); null when it cannot be used.
using DeviceOpener = std::function<std::unique_ptr<ListDestination>(std::string_view device)>;

struct ListPrinting {
  // Files named as print destinations; printing to a file fails while it is null.
  BlockIo* files = nullptr;
  // The print devices; printing to a device fails while it is empty.
  DeviceOpener openDevice;
  // True for a file that printing must not replace (a database the program has open).
  std::function<bool(std::string_view name)> fileInUse;
};

}  // namespace cv
