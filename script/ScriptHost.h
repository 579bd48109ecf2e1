#pragma once
// The host of the script engine: one run of a script against one drawing
// window, the per-statement callback, the stop request, the waits for the
// user's input and the state the program functions share during a run.
//
// A run belongs to the drawing window it started on: the functions, the stop
// request and the per-statement check use that window, whichever window is
// active meanwhile, and its undo step is closed only while the journal still
// holds that drawing's records. The script window owns the host; the drawing
// windows and the main window reach it through the core's ScriptLink.

#include "core/Child.h"
#include "core/ScriptLink.h"
#include "script/engine/IfPasScript.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <string>

namespace korvo {


// How a run ended.
struct ScriptOutcome {
  // True when it ended normally or was stopped by the user.
  bool ok = true;
  std::uint16_t code = 0;
  // Byte offset of the error in the script text (meaningful when !ok).
  int errorPos = 0;
  // The status line: " 正常終了", " ユーザーによる停止" or " " + the error text (UTF-8).
  QString status;
};

class ScriptHost : public ScriptLink {
 public:
  ScriptHost();

  // True from the start of a run until it has ended.
  bool Running = false;
  TIfPasScript Engine;
  // Labels and pictures of the user dialog given out so far.
  std::int32_t LabelCount = 0;
  std::int32_t ImageCount = 0;
  // Element index where the trap iteration stands, -1 none.
  std::int32_t TrapCursor = -1;
  // A record of the run went into its undo step.
  bool ElementsAdded = false;
  // The run changed its drawing (added, erased or changed an element).
  bool DrawingChanged = false;
  // Rotation of created elements, radians (0 none), about RotationX, RotationY.
  double RotationAngle = 0.0;
  double RotationX = 0.0, RotationY = 0.0;

  bool IsRunning() const override { return Running; }
  // During a run the request goes to the run's window; otherwise to the given one.
  void StopScript(TChildForm* window) override;

  // Compiles and runs a script (Shift-JIS text) against the window.
  ScriptOutcome Run(TChildForm* window, const std::string& text);
  // The drawing window of the running script; nullptr when none runs or it is gone.
  TChildForm* RunWindow() const { return runWindow_.data(); }

  // The engine's per-statement event: lets window events through at most
  // every 15 ms and gives 255 once a stop has been asked for.
  std::uint16_t ScriptRunLine();
  // Waits until the run's window stores one of the accepted event codes (bit
  // per code) with the pick filter and input flags set; -1 on a stop request.
  // The wait sleeps in the event loop.
  int WaitForEvent(std::int32_t pickFilter, std::int32_t inputFlags, std::uint32_t accepted);
  // True while a function waits for the user.
  bool Waiting() const { return waiting_; }
  // Journals an element of the run's drawing into the run's undo step; false
  // when nothing was written (index -1, or the journal now serves another drawing).
  bool Journal(std::uint8_t action, std::int32_t index);
  // The run's own ResetUndo (ActivePage): later records still belong to the run.
  void ResetRunUndo();

 private:
  QPointer<TChildForm> runWindow_;
  bool waiting_ = false;
  std::uint32_t runEpoch_ = 0;
  QElapsedTimer pumpClock_;
  qint64 lastPump_ = 0;
};

// The program's one script host.
ScriptHost& TheScriptHost();
// Registers the host with the core (at program start).
void InstallScriptHost();

}  // namespace korvo
