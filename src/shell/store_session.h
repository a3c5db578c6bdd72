// The DatabaseSession of the keyed store: opens a database file on slot 1, checks and sets
// the file mark (2)(6), stamps the program version ((2)(5), (2)(9), (2)(10)(version)),
// runs the record screens and closes the file with its pages written.
#pragma once
#include <functional>

#include "shell/session.h"
#include "store/store.h"
#include "ui/dialog.h"

namespace cv {

class StoreSession : public DatabaseSession {
 public:
  StoreSession(Store& store, Dialog& dialog) : store_(store), d_(dialog) {}

  void InitSlots() override { store_.InitSlots(); }
  bool OpenDatabase(const std::string& fullName, FileError& fileError) override;
  bool HasFileMark() override;
  void PutFileMark() override;
  void StampVersion() override;
  void Browse() override;
  void Close() override;

  // The record screens run by Browse(). While it is empty, Browse() shows an empty record
  // screen frame until Esc.
  std::function<void()> browseFile;

 private:
  Store& store_;
  Dialog& d_;
};

}  // namespace cv
