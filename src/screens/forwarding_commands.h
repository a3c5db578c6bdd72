// A base for a unit that builds some of the record commands: every command goes to `others`
// unless the unit overrides it, so units chain, the last one the not-built default.
//
// REQUIRES: `others` outlives the object.
#pragma once
#include "screens/record_context.h"

namespace cv {

class ForwardingCommands : public RecordCommands {
 public:
  explicit ForwardingCommands(RecordCommands& others) : others_(others) {}

  void ShowIndex(RecordContext& rc) override { others_.ShowIndex(rc); }
  void Ditto(RecordContext& rc) override { others_.Ditto(rc); }
  void ValidationCommand(RecordContext& rc) override { others_.ValidationCommand(rc); }
  void Undo(RecordContext& rc) override { others_.Undo(rc); }
  void Override(RecordContext& rc) override { others_.Override(rc); }
  void Zoom(RecordContext& rc) override { others_.Zoom(rc); }
  void StartPreset(RecordContext& rc) override { others_.StartPreset(rc); }
  void PresetMenu(RecordContext& rc) override { others_.PresetMenu(rc); }
  void LeavePreset(RecordContext& rc) override { others_.LeavePreset(rc); }

 private:
  RecordCommands& others_;
};

}  // namespace cv
