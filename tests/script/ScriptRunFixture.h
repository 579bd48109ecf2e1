#pragma once
// Runs scripts through the program's script host against a drawing window,
// with one extra procedure Out(s) that collects what the script reports.

#include "common/DrawingWindowFixture.h"
#include "platform/Sjis.h"
#include "script/ScriptHost.h"
#include "script/functions/ScriptFunctions.h"

#include <string>

namespace korvo::test {

// Adds Out to the host's registrations while it lives.
class OutCollector {
 public:
  OutCollector() {
    TheScriptHost().Engine.OnUses = [this](void*, TIfPasScript& e, const std::string& unit) {
      const std::uint16_t r = ScriptRegisterSystem(e, unit);
      e.AddFunction(
          [this](TIfPasScript&, void*, const TIfProcRec&, TIfVariant*, TIfList& args) -> std::uint16_t {
            if (!out.empty()) out += "|";
            out += GetString(VM_Get(args, 0));
            return 0;
          },
          "procedure Out(s: string)");
      return r;
    };
  }
  ~OutCollector() {
    TheScriptHost().Engine.OnUses = [](void*, TIfPasScript& e, const std::string& unit) {
      return ScriptRegisterSystem(e, unit);
    };
  }
  std::string out;
};

// A drawing window of 400 x 300 pixels, never shown, with page 0 set up and
// the undo journals open.
class ScriptRunTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetInteractiveDefaults();
    SetDefaultAttributes();
    ASSERT_TRUE(OpenUndoJournals());
    InstallScriptHost();
    w = NewPaintWindow();
    InitPage(w.get(), 0);
    dialog_seam::Clear();
  }
  void TearDown() override {
    w.reset();
    CloseUndoJournals();
    SetDefaultAttributes();
    ProgramFolderTest::TearDown();
  }

  // Runs a script (UTF-8); what it reported through Out lands in out.
  ScriptOutcome Run(const std::string& text) {
    OutCollector collector;
    ScriptOutcome r = TheScriptHost().Run(w.get(), U8ToSjis(text));
    out = collector.out;
    return r;
  }

  std::unique_ptr<TChildForm> w;
  std::string out;
};

}  // namespace korvo::test
