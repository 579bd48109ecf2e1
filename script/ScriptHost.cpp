#include "script/ScriptHost.h"

#include "core/Child.h"

namespace korvo {

void ScriptHost::StopScript(TChildForm* window) {
  if (window) window->ScriptEvent = 255;
}

ScriptHost& TheScriptHost() {
  static ScriptHost host;
  return host;
}

void InstallScriptHost() { SetScriptLink(&TheScriptHost()); }

}  // namespace korvo
