#pragma once
// What the drawing windows need of the script host: whether a script runs and
// how to ask it to stop. The script library installs its host at start; until
// then no script ever runs.

namespace korvo {

class TChildForm;

class ScriptLink {
 public:
  virtual ~ScriptLink() = default;
  // True from the start of a script run until it has ended.
  virtual bool IsRunning() const { return false; }
  // Asks the running script to stop; the request lands in the given window.
  virtual void StopScript(TChildForm* window) { (void)window; }
};

ScriptLink& ScriptHostLink();
// Installs the script host (nullptr restores the default); the caller keeps ownership.
void SetScriptLink(ScriptLink* link);

}  // namespace korvo
