#include "ScriptTestSupport.h"

#include "script/ScriptForms.h"
#include "script/engine/Libraries.h"

namespace korvo::test {

ScriptRun RunScriptText(const std::string& text, const Registrar& extra, int maxDepth) {
  ScriptRun run;
  TIfPasScript engine;
  engine.SetMaxBlockDepth(maxDepth);
  engine.OnUses = [&](void*, TIfPasScript& e, const std::string& unit) -> std::uint16_t {
    if (unit != "SYSTEM") return 1;
    RegisterStdLib(e, false);
    RegisterStringList(e);
    RegisterFormsLibrary(e, QtScriptForms());
    RegisterStdControlsLibrary(e, QtScriptForms());
    RegisterDateTimeLib(e);
    e.AddFunction(
        [&run](TIfPasScript&, void*, const TIfProcRec&, TIfVariant*, TIfList& args) -> std::uint16_t {
          if (!run.out.empty()) run.out += "|";
          run.out += GetString(VM_Get(args, 0));
          return 0;
        },
        "procedure Out(s: string)");
    if (extra) extra(e);
    return 1;
  };
  engine.SetText(text);
  if (engine.GetErrorCode() == 0) engine.RunScript();
  run.code = engine.GetErrorCode();
  run.pos = engine.GetErrorPos();
  run.param = engine.GetErrorString();
  engine.Cleanup();
  return run;
}

int PosOf(const std::string& text, const std::string& marker) {
  std::size_t p = text.find(marker);
  return p == std::string::npos ? -1 : static_cast<int>(p);
}

}  // namespace korvo::test
