#include "script/ScriptHost.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "script/ScriptUserDlg.h"
#include "script/functions/ScriptFunctions.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <exception>

namespace korvo {

namespace {

// Window events reach the program at most this often during a computing run.
constexpr qint64 kPumpMilliseconds = 15;
// A waiting function looks at the stop request at least this often.
constexpr int kWaitTickMilliseconds = 20;

}  // namespace

ScriptHost::ScriptHost() {
  Engine.OnRunLine = [this](void*, TIfPasScript&, int) { return ScriptRunLine(); };
  Engine.OnUses = [](void*, TIfPasScript& engine, const std::string& unitName) {
    return ScriptRegisterSystem(engine, unitName);
  };
  Engine.SetMaxBlockDepth(1000);
}

void ScriptHost::StopScript(TChildForm* window) {
  if (Running && runWindow_) window = runWindow_.data();
  if (window) window->ScriptEvent = 255;
}

ScriptOutcome ScriptHost::Run(TChildForm* window, const std::string& text) {
  ElementsAdded = false;
  DrawingChanged = false;
  RotationAngle = 0.0;
  LabelCount = 0;
  UserDlg().HideAll();
  ImageCount = 0;
  window->ScriptEvent = -1;
  Running = true;
  TrapCursor = -1;
  runWindow_ = window;
  runEpoch_ = UndoJournalEpoch;
  pumpClock_.start();
  lastPump_ = 0;

  QString crash;
  bool crashed = false;
  try {
    Engine.SetText(text);
    if (Engine.GetErrorCode() == 0) Engine.RunScript();
  } catch (const std::exception& e) {
    crashed = true;
    crash = QString::fromLocal8Bit(e.what());
  } catch (...) {
    crashed = true;
  }

  Running = false;
  if (TChildForm* w = runWindow_.data()) {
    if (ElementsAdded && UndoJournalEpoch == runEpoch_) CommitUndoStep(w);
    if (DrawingChanged) w->Modified = true;
    SetPrompt(w, "");
    SetPickFilter(w, 0);
    SetInputFlags(w, 0);
  }
  runWindow_ = nullptr;

  ScriptOutcome out;
  if (crashed) {
    MessageBox(QString::fromUtf8("異常終了"), QString::fromUtf8(kScriptCaption), MsgIcon::None, MsgButtons::Ok);
    Engine.Cleanup();
    Beep();
    out.ok = false;
    out.code = kErrRunTime;
    out.status = QString::fromUtf8(" 異常終了") + (crash.isEmpty() ? QString() : QStringLiteral(": ") + crash);
    return out;
  }
  out.code = Engine.GetErrorCode();
  switch (out.code) {
    case 0: out.status = QString::fromUtf8(" 正常終了"); break;
    case kErrStopped: out.status = QString::fromUtf8(" ユーザーによる停止"); break;
    default:
      out.ok = false;
      out.errorPos = Engine.GetErrorPos();
      out.status = QStringLiteral(" ") +
                   QString::fromStdString(ErrorToString(out.code, SjisToU8(Engine.GetErrorString())));
      Beep();
      break;
  }
  Engine.Cleanup();
  return out;
}

std::uint16_t ScriptHost::ScriptRunLine() {
  const qint64 now = pumpClock_.elapsed();
  if (now - lastPump_ >= kPumpMilliseconds) {
    lastPump_ = now;
    QCoreApplication::processEvents();
  }
  TChildForm* w = runWindow_.data();
  return !w || w->ScriptEvent == 255 ? kErrStopped : 0;
}

int ScriptHost::WaitForEvent(std::int32_t pickFilter, std::int32_t inputFlags, std::uint32_t accepted) {
  TChildForm* w = runWindow_.data();
  if (!w) return -1;
  if (w->ScriptEvent != 255) w->ScriptEvent = -1;
  SetPickFilter(w, pickFilter);
  SetInputFlags(w, inputFlags);
  QTimer tick;
  tick.start(kWaitTickMilliseconds);
  waiting_ = true;
  int code = -1;
  for (;;) {
    w = runWindow_.data();
    if (!w) break;
    const std::int32_t e = w->ScriptEvent;
    if (e == 255) break;
    if (e >= 0 && e < 32 && (accepted & (1u << e))) {
      code = e;
      break;
    }
    // An event the function does not take frees the cursor again.
    if (e != -1) w->ScriptEvent = -1;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  waiting_ = false;
  return code;
}

bool ScriptHost::Journal(std::uint8_t action, std::int32_t index) {
  TChildForm* w = runWindow_.data();
  if (!w || index < 0 || UndoJournalEpoch != runEpoch_) return false;
  if (!JournalElement(w, action, index)) return false;
  ElementsAdded = true;
  return true;
}

void ScriptHost::ResetRunUndo() {
  if (TChildForm* w = runWindow_.data()) ResetUndo(w);
  runEpoch_ = UndoJournalEpoch;
  ElementsAdded = false;
}

ScriptHost& TheScriptHost() {
  static ScriptHost host;
  return host;
}

void InstallScriptHost() { SetScriptLink(&TheScriptHost()); }

}  // namespace korvo
