// Stand-ins for the later units at the record screens' plug points: each call goes to the
// function a test gives, and without one behaves as the default does. Plug them in with
// RecordContext::plugs.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "screens/record_context.h"

namespace cv::test {

// Test doubles for the interfaces that the record screens call out to. A test makes one, assigns
// lambdas to its std::function members and hands its address to the record context, and the
// screens then reach the lambdas through the overrides. An override with a function behind it
// tests it before calling, because an empty std::function throws when called, and some pass on
// only part of their arguments. One class keeps a text log of calls instead. The context gets a
// plain address, so a fake has to live as long as calls can come through it.
class FakeValidation final : public Validation {
 public:
  // With no function set the left side of || is already true, so the answer is true and nothing is
  // called.
  bool MustEnterOnLayout(Store&, int, int) override {
    return !mustEnterOnLayout || mustEnterOnLayout();
  }
  // Only the field key is passed on. A function that judges the value has to read it from the
  // store itself, with a record key the test captured.
  RuleBroken CheckField(Store&, int, const RecordKey&, int, const FieldKey& field) override {
    return checkField ? checkField(field) : RuleBroken::None;
  }
  // The field key taken by reference is not written here, so a false answer leaves it holding
  // whatever the caller put there.
  bool CheckMustEnter(Store&, int, const RecordKey& record, int, FieldKey&) override {
    return !checkMustEnter || checkMustEnter(record);
  }
  bool CheckRecord(Store&, int, const RecordKey&, int) override { return true; }
  void ForgetRecord(Store&, int, const RecordKey&) override {}
  void RecheckUniqueAfterRemoval(Store&, int, const RecordKey&, int) override {}
  void KeepFailedCheck(Store&, int, const RecordKey&) override {}

  std::function<bool()> mustEnterOnLayout;
  std::function<RuleBroken(const FieldKey&)> checkField;
  std::function<bool(const RecordKey&)> checkMustEnter;
};

class FakeCalculations final : public Calculations {
 public:
  void CalculateRecord(Store&, int, const RecordKey&) override {}
  // The list goes through by reference, so the function can add fields to it; without a function
  // it stays as it came.
  void FieldChanged(Store&, int, const RecordKey& record, const FieldKey& field, int,
                    std::vector<FieldKey>& recalculated) override {
    if (fieldChanged) fieldChanged(record, field, recalculated);
  }
  void CalculateLayoutFields(Store&, int, const RecordKey&, int,
                             std::vector<FieldKey>&) override {}
  void RebuildDependents(Store&, int, bool, bool) override {}
  // With no function && stops at its first operand: the result is false, and value and computed
  // keep what the caller had in them.
  bool SummaryValue(Store&, int, const SummaryRequest& request, SummaryWalkWatch& watch,
                    std::string& value, bool& computed) override {
    return summaryValue && summaryValue(request, watch, value, computed);
  }

  std::function<void(const RecordKey&, const FieldKey&, std::vector<FieldKey>&)> fieldChanged;
  std::function<bool(const SummaryRequest&, SummaryWalkWatch&, std::string&, bool&)>
      summaryValue;
};

class FakeLinkedFiles final : public LinkedFiles {
 public:
  void PrepareLayout(RecordContext&) override {}
  bool LookupLines(RecordContext&, const LayoutItem& item,
                   std::vector<std::string>& lines) override {
    return lookupLines && lookupLines(item, lines);
  }
  void RefreshLookupItems(RecordContext&, const FieldKey&) override {}
  bool LeaveLinkedFile(RecordContext&) override { return false; }
  bool LinkedFileShown() const override { return false; }

  std::function<bool(const LayoutItem&, std::vector<std::string>&)> lookupLines;
};

// Counts the record commands run.
class CountingCommands final : public RecordCommands {
 public:
  // Each logged command adds its name and a semicolon, so one comparison checks order and repeats:
  // Ditto twice and then Undo gives "Ditto;Ditto;Undo;".
  void ShowIndex(RecordContext&) override { ran += "ShowIndex;"; }
  void Ditto(RecordContext&) override { ran += "Ditto;"; }
  void ValidationCommand(RecordContext&) override { ran += "Validation;"; }
  void Undo(RecordContext&) override { ran += "Undo;"; }
  void Override(RecordContext&) override { ran += "Override;"; }
  void Zoom(RecordContext&) override { ran += "Zoom;"; }
  void StartPreset(RecordContext&) override { ran += "Preset;"; }
  // This call and LeavePreset leave no trace in ran.
  void PresetMenu(RecordContext&) override {}
  void LeavePreset(RecordContext&) override {}

  std::string ran;
};

// The screens above the record key loop, for the tests of the loop itself: Find, the field
// editor and the Modify record step go to the test's functions; the rest does nothing.
class FakeScreens final : public RecordScreens {
 public:
  void MenuFind(RecordContext& rc) override {
    if (menuFind) menuFind(rc);
  }
  void MenuAdd(RecordContext&) override {}
  void MenuModify(RecordContext&) override {}
  void MenuRemove(RecordContext&) override {}
  void Leave(RecordContext&) override {}
  void Menu(RecordContext&) override {}
  void Accept(RecordContext&) override {}
  // True whenever a function is set, so the function cannot turn a key down by its result. It
  // answers through the state instead, for example by setting lastKey to key::UsedUp.
  bool EditField(RecordContext& rc) override {
    if (!editField) return false;
    editField(rc);
    return true;
  }
  void RewrapCurrentRecord(RecordContext&) override {}
  void RecordStepped(RecordContext& rc, const RecordKey& left) override {
    if (recordStepped) recordStepped(rc, left);
  }
  void FinishRecordLeftOpen(RecordContext&, const RecordKey&) override {}
  void FinishOpenRecord(RecordContext&) override {}

  std::function<void(RecordContext&)> menuFind;
  std::function<void(RecordContext&)> editField;
  std::function<void(RecordContext&, const RecordKey&)> recordStepped;
};

}  // namespace cv::test
