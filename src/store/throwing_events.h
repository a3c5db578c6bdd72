// StoreEvents for a store that works on a file in memory for a tool (a builder, a checker):
// nothing is drawn, and every report that would stop an operation throws StoreReportError
// naming what the store found, so that the tool can say it and stop.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>

#include "store/store_events.h"

namespace cv {

struct StoreReportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class ThrowingStoreEvents : public StoreEvents {
 public:
  void BusyMark(bool) override {}
  void ErrorInFile() override { throw StoreReportError("a key the file must hold is missing"); }
  [[noreturn]] void FileDamaged() override { throw StoreReportError("a page cannot be read"); }
  void DiskFull() override { throw StoreReportError("the store is full"); }
  [[noreturn]] void CompressFailed() override { throw StoreReportError("the store is full"); }
  [[noreturn]] void TooManyFiles() override { throw StoreReportError("too many slots in use"); }
  [[noreturn]] void InternalError(std::string_view what) override {
    throw StoreReportError("internal error: " + std::string(what));
  }
  bool KeyWaiting() override { return false; }
};

}  // namespace cv
