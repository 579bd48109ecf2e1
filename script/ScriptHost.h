#pragma once
// The engine host state of the script window: whether a script runs, and the
// stop request. The script window owns it; the drawing windows and the main
// window reach it through the core's ScriptLink, which InstallScriptHost fills.

#include "core/ScriptLink.h"

namespace korvo {

class ScriptHost : public ScriptLink {
 public:
  // True from the start of a run until it has ended.
  bool Running = false;

  bool IsRunning() const override { return Running; }
  // Writes the stop request (255) into the window's ScriptEvent; the engine's
  // per-statement callback sees it there and ends the run.
  void StopScript(TChildForm* window) override;
};

// The program's one script host.
ScriptHost& TheScriptHost();
// Registers the host with the core (at program start).
void InstallScriptHost();

}  // namespace korvo
