// The drawing window's key, mouse and wheel handlers driven with real Qt
// events: which event each input gives the command, where it is routed
// (script, sub-function, command), the view keys, panning and the wheel.

#include "InputFixture.h"
#include "core/model/ElementStore.h"
#include "core/Helpers.h"
#include "core/ScriptLink.h"
#include "core/model/UndoJournal.h"
#include "core/input/ViewHistory.h"
#include "platform/Sjis.h"
#include "core/view/ViewMapping.h"

#include <QApplication>
#include <QPushButton>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWheelEvent>

namespace korvo {
namespace {

using test::EventsAfterStart;
using test::received;
using test::TypeIntoInputLine;

class RunningScript : public ScriptLink {
 public:
  bool IsRunning() const override { return true; }
};

std::vector<int> subEvents;
void RecordingCut(TChildForm*, int event) { subEvents.push_back(event); }

class ChildInputTest : public test::InputFixture {
 public:
  void Move(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButtons buttons = Qt::NoButton) {
    test::SendMouseMove(window.get(), p, mods, buttons);
  }
  void Click(Qt::MouseButton button, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::mouseClick(window.get(), button, mods, p);
  }
  // A key as the keyboard sends it, without the modifier key presses QTest adds.
  void RawKey(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(window.get(), &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(window.get(), &release);
  }
  void Wheel(int delta, QPoint p) {
    QWheelEvent e(QPointF(p), QPointF(window->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window.get(), &e);
  }
};

// Each input with the step's flags and filter, and the event the command gets.
TEST_F(ChildInputTest, InputsGiveTheirEvents) {
  AppendLine(window.get(), true, -100, 0, 100, 0);
  struct Case {
    const char* name;
    std::int32_t flags, filter;
    std::function<void(ChildInputTest*)> act;
    std::vector<int> events;
    int beeps;
  };
  const QPoint far(900, 700);  // nothing there
  const Case cases[] = {
      {"Backspace", ifBackspace, 0, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_Backspace); }, {ceBackspace}, 0},
      {"Backspace without its flag", ifNumber, 0, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_Backspace); }, {}, 0},
      {"End", ifEnd, 0, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_End); }, {ceEnd}, 0},
      {"End without its flag", ifNumber, 0, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_End); }, {}, 0},
      {"y", ifYesNo, 0, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_Y, Qt::NoModifier); }, {ceYes}, 0},
      {"N", ifYesNo, 0, [](ChildInputTest* t) { QTest::keyClicks(t->window.get(), "N"); }, {ceNo}, 0},
      {"other key in a yes/no step", ifYesNo, 0, [](ChildInputTest* t) { QTest::keyClicks(t->window.get(), "x"); }, {}, 0},
      {"left click answers yes", ifYesNo, pfLine, [far](ChildInputTest* t) { t->Click(Qt::LeftButton, far); }, {ceYes}, 0},
      {"right click answers no", ifYesNo | ifRightClick, 0, [far](ChildInputTest* t) { t->Click(Qt::RightButton, far); }, {ceNo}, 0},
      {"right click gives the point", ifRightClick, 0, [far](ChildInputTest* t) { t->Click(Qt::RightButton, far); }, {cePoint}, 0},
      {"right click refused", ifNumber, 0, [far](ChildInputTest* t) { t->Click(Qt::RightButton, far); }, {}, 1},
      {"left click with an empty filter", ifRightClick, 0, [far](ChildInputTest* t) { t->Click(Qt::LeftButton, far); }, {}, 1},
      {"free click", 0, pfFreePoint | pfLine, [far](ChildInputTest* t) { t->Click(Qt::LeftButton, far); }, {ceFreeClick}, 0},
      {"pick", 0, pfLine, [](ChildInputTest* t) { t->Click(Qt::LeftButton, t->Pixel(50, 1)); }, {ceElement}, 0},
      {"pick of nothing", 0, pfLine, [far](ChildInputTest* t) { t->Click(Qt::LeftButton, far); }, {}, 1},
      {"pick outside the filter", 0, pfCircle, [](ChildInputTest* t) { t->Click(Qt::LeftButton, t->Pixel(50, 1)); }, {}, 1},
      {"key with no input flags", 0, pfLine, [](ChildInputTest* t) { QTest::keyClicks(t->window.get(), "5"); }, {}, 0},
  };
  for (const Case& c : cases) {
    StartRecorder(c.flags, c.filter);
    int beeps = dialog_seam::BeepCount();
    c.act(this);
    EXPECT_EQ(EventsAfterStart(), c.events) << c.name;
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps) << c.name;
    EXPECT_TRUE(dialog_seam::Shown().empty()) << c.name;
  }
  EXPECT_EQ(window->PickedElement, 0);
}

// Every routed input goes to the script while one runs, else to a running
// sub-function, and reaches the command only when neither runs.
TEST_F(ChildInputTest, RoutingPrecedence) {
  RunningScript script;
  RegisterSubFunction(sfCut, RecordingCut);
  struct Input {
    const char* name;
    std::int32_t flags, filter;
    int event;
    std::function<void(ChildInputTest*)> act;
  };
  const QPoint far(900, 700);
  const Input inputs[] = {
      {"right click", ifRightClick, 0, cePoint, [far](ChildInputTest* t) { t->Click(Qt::RightButton, far); }},
      {"End", ifEnd, 0, ceEnd, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_End); }},
      {"Backspace", ifBackspace, 0, ceBackspace, [](ChildInputTest* t) { QTest::keyClick(t->window.get(), Qt::Key_Backspace); }},
      {"y", ifYesNo, 0, ceYes, [](ChildInputTest* t) { QTest::keyClicks(t->window.get(), "y"); }},
      {"right click no", ifYesNo, 0, ceNo, [far](ChildInputTest* t) { t->Click(Qt::RightButton, far); }},
      {"free click", 0, pfFreePoint, ceFreeClick, [far](ChildInputTest* t) { t->Click(Qt::LeftButton, far); }},
      {"Space repeat", ifNumber, 0, ceValue,
       [](ChildInputTest* t) {
         ShowLastValue(t->window.get(), true, 7.5);
         QTest::keyClick(t->window.get(), Qt::Key_Space);
       }},
      {"typed value", ifNumber, 0, ceValue,
       [](ChildInputTest* t) {
         dialog_seam::Push(TypeIntoInputLine({"12"}));
         QTest::keyClicks(t->window.get(), "1");
       }},
  };
  enum Route { toScript, toSubFunction, toCommand };
  for (Route route : {toScript, toSubFunction, toCommand}) {
    for (const Input& in : inputs) {
      StartRecorder(in.flags, in.filter);
      ShowLastValue(window.get(), false, 0);
      subEvents.clear();
      window->ScriptEvent = -1;
      if (route == toSubFunction) {
        StartSubFunction(window.get(), sfCut);
        subEvents.clear();
      }
      if (route == toScript) SetScriptLink(&script);
      in.act(this);
      SetScriptLink(nullptr);
      EndSubFunction(window.get());
      const std::vector<int> none, one{in.event};
      EXPECT_EQ(window->ScriptEvent, route == toScript ? in.event : -1) << in.name << " " << route;
      EXPECT_EQ(subEvents, route == toSubFunction ? one : none) << in.name << " " << route;
      EXPECT_EQ(EventsAfterStart(), route == toCommand ? one : none) << in.name << " " << route;
    }
  }
  // A stop request stays for the script to see.
  StartRecorder(ifRightClick, 0);
  SetScriptLink(&script);
  window->ScriptEvent = 255;
  Click(Qt::RightButton, far);
  EXPECT_EQ(window->ScriptEvent, 255);
  SetScriptLink(nullptr);
  RegisterSubFunction(sfCut, nullptr);
}

TEST_F(ChildInputTest, PointsOfClicksAndMoves) {
  window->GridPitch = 10.0;
  StartRecorder(ifRightClick, pfFreePoint);
  // A move near (12, 19) snaps to the grid; a right click takes that point.
  Move(Pixel(12, 19));
  Click(Qt::RightButton, Pixel(12, 19));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].X, 10.0);
  EXPECT_EQ(received[0].Y, 20.0);
  EXPECT_EQ(StatusPanelText(spCursorX), "X 10");
  // With Shift the move is exact.
  Move(Pixel(12, 19), Qt::ShiftModifier);
  double ex = 0, ey = 0;
  QPoint p = Pixel(12, 19);
  ScreenToWorld(window.get(), p.x(), p.y(), ex, ey);
  EXPECT_EQ(CursorX, ex);
  EXPECT_EQ(CursorY, ey);
  // A left click is converted exactly.
  Move(Pixel(12, 19));
  Click(Qt::LeftButton, p);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[1].Event, ceFreeClick);
  EXPECT_EQ(received[1].X, ex);
  EXPECT_EQ(received[1].Y, ey);

  // While a script waits with an event pending, moves leave the point alone.
  RunningScript script;
  SetScriptLink(&script);
  window->ScriptEvent = ceValue;
  Move(Pixel(50, 50));
  EXPECT_EQ(CursorX, ex);
  window->ScriptEvent = -1;
  Move(Pixel(50, 50));
  EXPECT_EQ(CursorX, 50.0);
  SetScriptLink(nullptr);
}

TEST_F(ChildInputTest, ViewKeys) {
  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers mods;
    int dx, dy;
    double scale;
    int pushes;
  };
  const Case cases[] = {
      {"Left", Qt::Key_Left, Qt::NoModifier, 200, 0, 1, 1},
      {"Shift+Left", Qt::Key_Left, Qt::ShiftModifier, 400, 0, 1, 1},
      {"Up", Qt::Key_Up, Qt::NoModifier, 0, 200, 1, 1},
      {"Right", Qt::Key_Right, Qt::NoModifier, -200, 0, 1, 1},
      {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, 0, -400, 1, 1},
      {"Home", Qt::Key_Home, Qt::NoModifier, 0, 0, 1, 1},
      {"PgUp", Qt::Key_PageUp, Qt::NoModifier, 0, 0, 2, 0},
      {"PgDn", Qt::Key_PageDown, Qt::NoModifier, 0, 0, 0.5, 0},
  };
  for (const Case& c : cases) {
    window->ViewOffsetX = 30;
    window->ViewOffsetY = 40;
    window->ViewScale = 1.0;
    window->ViewUndoCount = 0;
    QTest::keyClick(window.get(), Qt::Key(c.key), c.mods);
    EXPECT_EQ(window->ViewScale, c.scale) << c.name;
    if (c.scale == 1.0) {
      EXPECT_EQ(window->ViewOffsetX, 30 + c.dx) << c.name;
      EXPECT_EQ(window->ViewOffsetY, 40 + c.dy) << c.name;
    } else {
      EXPECT_EQ(StatusPanelText(spScale), "S " + FormatTrimmed(c.scale, 5)) << c.name;
    }
    EXPECT_EQ(window->ViewUndoCount, c.pushes) << c.name;
  }
  // Shift+Home brings the drawing origin back to the window centre.
  QTest::keyClick(window.get(), Qt::Key_Home, Qt::ShiftModifier);
  EXPECT_EQ(window->ViewOffsetX, 0);
  EXPECT_EQ(window->ViewOffsetY, 0);
  // PgUp at the largest scale is refused with a beep.
  window->ViewScale = 10000;
  int beeps = dialog_seam::BeepCount();
  QTest::keyClick(window.get(), Qt::Key_PageUp);
  EXPECT_EQ(window->ViewScale, 10000);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
}

TEST_F(ChildInputTest, AltThenLeftUndoesOnceAndTabStartsTheViewSubFunctions) {
  ASSERT_TRUE(OpenUndoJournals());
  StartRecorder(ifRightClick, 0);
  std::int32_t line = AppendLine(window.get(), true, 0, 0, 10, 10);
  JournalElement(window.get(), uaAdded, line);
  CommitUndoStep(window.get());
  window->ViewOffsetX = 0;
  RawKey(Qt::Key_Alt, Qt::AltModifier);
  RawKey(Qt::Key_Left, Qt::AltModifier);
  EXPECT_TRUE(window->ElementStates[line] & esDeleted);
  EXPECT_EQ(window->ViewOffsetX, 0);
  // Left again, Alt still held but no new Alt key-down: the view scrolls.
  RawKey(Qt::Key_Left, Qt::AltModifier);
  EXPECT_EQ(window->ViewOffsetX, 200);
  // Alt, Right redoes.
  RawKey(Qt::Key_Alt, Qt::AltModifier);
  RawKey(Qt::Key_Right, Qt::AltModifier);
  EXPECT_FALSE(window->ElementStates[line] & esDeleted);
  CloseUndoJournals();

  QTest::keyClick(window.get(), Qt::Key_Tab);
  EXPECT_EQ(SubFunction, sfViewCenter);
  int beeps = dialog_seam::BeepCount();
  QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(SubFunction, sfViewCenter) << "one sub-function at a time";
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(SubFunction, 0);
  QTest::keyClick(window.get(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(SubFunction, sfZoomWindow);
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(SubFunction, 0);
}

int traceState = 0;
std::vector<std::string> traceCalls;

TEST_F(ChildInputTest, ContourTraceTakesLeftClicksAndEsc) {
  traceCalls.clear();
  traceState = 0;
  ContourTrace.State = [] { return traceState; };
  ContourTrace.Abandon = [](TChildForm*) {
    traceCalls.push_back("abandon");
    traceState = 0;
  };
  ContourTrace.Trace = [](TChildForm*) {
    traceCalls.push_back("trace");
    return traceState == 2;  // the trace ends on the click in state 2
  };
  StartRecorder(ifYesNo, pfLine);
  traceState = 1;
  Click(Qt::LeftButton, QPoint(500, 400));
  EXPECT_EQ(traceCalls, std::vector<std::string>{"trace"});
  EXPECT_TRUE(EventsAfterStart().empty()) << "the trace comes before the yes of the step";
  traceState = 2;
  Click(Qt::LeftButton, QPoint(500, 400));
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceContourDone});

  // Esc at a branch abandons the trace and tells the command.
  traceState = 3;
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(traceState, 0);
  EXPECT_EQ(EventsAfterStart(), (std::vector<int>{ceContourDone, ceContourCancel}));
  // A restart abandons a trace in progress.
  traceState = 1;
  traceCalls.clear();
  ResetCommand(window.get(), test::kRecorderCode);
  EXPECT_EQ(traceCalls, std::vector<std::string>{"abandon"});
  ContourTrace = ContourTraceHooks{};
}

TEST_F(ChildInputTest, AClickOnAWindowWithoutFocusOnlyFocusesIt) {
  StartRecorder(ifRightClick, pfFreePoint);
  QWidget other;
  other.setFocusPolicy(Qt::StrongFocus);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, test::kPatienceMs));
  ASSERT_FALSE(window->hasFocus());
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), test::kPatienceMs));
  window->clearFocus();
  window->FormMouseDown(Qt::RightButton, Qt::NoModifier, 500, 400);
  EXPECT_TRUE(window->hasFocus());
  EXPECT_TRUE(EventsAfterStart().empty());
  window->FormMouseDown(Qt::RightButton, Qt::NoModifier, 500, 400);
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{cePoint});
}

std::vector<std::string> helpCalls;
TEST_F(ChildInputTest, InputLineKeysAndSymbolFiles) {
  // Space without a last value opens the input line empty; with one it repeats it.
  StartRecorder(ifNumber, 0);
  QString opened = "unset";
  dialog_seam::Push(TypeIntoInputLine({"4.5"}, &opened));
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(opened, "");
  ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(InputValue, 4.5);
  ShowLastValue(window.get(), true, 9.0);
  QTest::keyClick(window.get(), Qt::Key_Space);
  EXPECT_EQ(received.back().Value, 9.0);
  EXPECT_EQ(dialog_seam::Pending(), 0u);

  // A printable key opens the line with its character; Cancel gives nothing.
  StartRecorder(ifNumber, 0);
  dialog_seam::Push(TypeIntoInputLine({}, &opened));
  QTest::keyClicks(window.get(), "7");
  EXPECT_EQ(opened, "7");
  EXPECT_TRUE(EventsAfterStart().empty());
  // A kanji typed as a key, or handed over whole by an input method, is the
  // line's first character too.
  StartRecorder(ifText, 0);
  dialog_seam::Push(TypeIntoInputLine({QString::fromUtf8("材質 SS400")}, &opened));
  // As the X server delivers it: a key unknown to Qt carrying its text.
  QKeyEvent kanji(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8("材"));
  QApplication::sendEvent(window.get(), &kanji);
  EXPECT_EQ(opened, QString::fromUtf8("材"));
  ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(InputText, ToSjis(QString::fromUtf8("材質 SS400")));
  StartRecorder(ifText, 0);
  dialog_seam::Push(TypeIntoInputLine({}, &opened));
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8("材質"));
  QApplication::sendEvent(window.get(), &commit);
  EXPECT_EQ(opened, QString::fromUtf8("材質"));

  // The Kanji key, and a starting composition, open the line empty.
  for (int round = 0; round < 2; ++round) {
    StartRecorder(ifCoordinate, 0);
    dialog_seam::Push(TypeIntoInputLine({"3,4"}, &opened));
    if (round == 0) {
      RawKey(Qt::Key_Zenkaku_Hankaku);
    } else {
      QInputMethodEvent start(QString::fromUtf8("か"), {});
      QApplication::sendEvent(window.get(), &start);
      QInputMethodEvent end;
      QApplication::sendEvent(window.get(), &end);
    }
    EXPECT_EQ(opened, "") << round;
    ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceValue}) << round;
    EXPECT_EQ(received.back().X, 3.0);
    EXPECT_EQ(received.back().Y, 4.0);
  }
  // ... but not without input flags or in a symbol-file step.
  for (std::int32_t flags : {0, ifSymbolFile | ifText}) {
    StartRecorder(flags, pfLine);
    dialog_seam::Clear();
    RawKey(Qt::Key_Zenkaku_Hankaku);
    EXPECT_TRUE(dialog_seam::Shown().empty());
  }

  // A symbol-file step: a key opens the file dialog, whose name starts with
  // it; the chosen file is ceFile.
  StartRecorder(ifSymbolFile, 0);
  dialog_seam::Clear();
  dialog_seam::Push(QString("/symbols/VALVE.KVS"));
  QTest::keyClicks(window.get(), "a");
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, "a");
  ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceFile});
  EXPECT_EQ(InputText, "/symbols/VALVE.KVS");
  // With NonSymbolDialog the input line opens; its "..." button asks for the file.
  NonSymbolDialog = true;
  StartRecorder(ifSymbolFile | ifText, 0);
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    QTest::mouseClick(dlg.FileOpenButton, Qt::LeftButton);
    return dlg.result();
  }));
  dialog_seam::Push(QString("/symbols/PUMP.KVS"));
  QTest::keyClicks(window.get(), "b");
  ASSERT_EQ(EventsAfterStart(), std::vector<int>{ceFile});
  EXPECT_EQ(InputText, "/symbols/PUMP.KVS");
  NonSymbolDialog = false;

  // F1 opens the help.
  helpCalls.clear();
  InputShell.OpenHelp = [] { helpCalls.push_back("help"); };
  QTest::keyClick(window.get(), Qt::Key_F1);
  EXPECT_EQ(helpCalls.size(), 1u);
  InputShell.OpenHelp = nullptr;
}

TEST_F(ChildInputTest, MiddleButtonPansAndTheWheelZoomsAboutTheMouse) {
  window->ViewUndoCount = 0;
  QPoint from(300, 300), to(350, 280);
  QTest::mousePress(window.get(), Qt::MiddleButton, Qt::NoModifier, from);
  EXPECT_EQ(window->cursor().shape(), Qt::SizeAllCursor);
  EXPECT_EQ(window->ViewUndoCount, 1);
  Move(to, Qt::NoModifier, Qt::MiddleButton);
  EXPECT_EQ(window->ViewOffsetX, 50);
  EXPECT_EQ(window->ViewOffsetY, -20);
  QTest::mouseRelease(window.get(), Qt::MiddleButton, Qt::NoModifier, to);
  EXPECT_NE(window->cursor().shape(), Qt::SizeAllCursor);

  // The drawing point under the mouse stays there.
  QPoint mouse(800, 200);
  double wx = 0, wy = 0;
  ScreenToWorld(window.get(), mouse.x(), mouse.y(), wx, wy);
  Wheel(120, mouse);
  EXPECT_EQ(window->ViewScale, 2.0);
  EXPECT_EQ(window->ViewUndoCount, 2);
  double sx = 0, sy = 0;
  WorldToScreenExact(window.get(), wx, wy, sx, sy);
  EXPECT_NEAR(sx, mouse.x(), 1.0);
  EXPECT_NEAR(sy, mouse.y(), 1.0);
  Wheel(-120, mouse);
  EXPECT_EQ(window->ViewScale, 1.0);

  // At 10000 exactly the wheel still tries (and the zoom refuses with a beep).
  window->ViewScale = 10000;
  int beeps = dialog_seam::BeepCount();
  Wheel(120, mouse);
  EXPECT_EQ(window->ViewScale, 10000);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  window->ViewScale = 20000;  // beyond the limit: a beep and nothing else
  int pushes = window->ViewUndoCount;
  Wheel(120, mouse);
  EXPECT_EQ(window->ViewUndoCount, pushes);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 2);
  window->ViewScale = 1.0;

  // A window that is not the active one only beeps.
  TChildForm other;
  other.resize(200, 200);
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other, test::kPatienceMs));
  beeps = dialog_seam::BeepCount();
  Wheel(120, mouse);
  EXPECT_EQ(window->ViewScale, 1.0);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
}

}  // namespace
}  // namespace korvo
