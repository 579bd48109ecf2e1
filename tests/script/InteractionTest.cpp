// Scripts that wait for the user, driven by real mouse and key events in a
// drawing window: positions, picks, the stop request while waiting and while
// computing, and a run whose drawing loses the focus to another window.

#include "ScriptRunFixture.h"

#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"

#include <QTimer>
#include <deque>

namespace korvo::test {
namespace {

class ScriptInteractionTest : public DrawingWindowFixture {
 protected:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    InstallScriptHost();
    ShowArea();
  }

  // Runs a script (UTF-8); each act is played when the script waits for the user.
  ScriptOutcome Run(const std::string& text, std::deque<WindowAct> acts = {}) {
    ScriptHost& host = TheScriptHost();
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
      if (acts.empty() || !host.Waiting() || host.RunWindow()->ScriptEvent != -1) return;
      WindowAct act = std::move(acts.front());
      acts.pop_front();
      act(*this);
    });
    player.start(2);
    OutCollector collector;
    ScriptOutcome r = host.Run(window, U8ToSjis(text));
    out = collector.out;
    EXPECT_TRUE(acts.empty()) << "acts left over";
    return r;
  }

  std::string out;
};

WindowAct Stop() {
  return [](DrawingWindowFixture&) { TheScriptHost().StopScript(nullptr); };
}
WindowAct Escape() {
  return [](DrawingWindowFixture& t) { QTest::keyClick(t.window, Qt::Key_Escape); };
}

const char* kPos =
    "var x, y: Double; begin if GetPos(x, y) then Out(FloatToStr(x) + ',' + FloatToStr(y)) else Out('none'); end.";

TEST_F(ScriptInteractionTest, GetPosTypedPickedOrStopped) {
  ASSERT_EQ(AppendLine(window, true, 10, 10, 60, 10), 0);
  struct Case {
    WindowAct act;
    const char* out;
    std::uint16_t code;
  } cases[] = {
      {Typed("12.5,-3"), "12.5,-3", 0},
      {PickAt(52, 10), "60,10", 0},
      {PickAt(14, 10), "10,10", 0},
      {RightAt(7, 8), "7,8", 0},
      {Stop(), "", kErrStopped},
      {Escape(), "", kErrStopped},
  };
  for (Case& c : cases) {
    ScriptOutcome r = Run(kPos, {c.act});
    EXPECT_EQ(r.code, c.code) << c.out;
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(TheScriptHost().Run(window, "begin end.").status, QString::fromUtf8(" 正常終了"));
}

TEST_F(ScriptInteractionTest, PicksOfElements) {
  ASSERT_EQ(AppendCircle(window, true, 30, 30, 10), 0);
  ASSERT_EQ(AppendSymbol(window, true, "NONE.KVS", -30, -30, 0, 1), 1);
  window->ElementStates[1] |= esDisplayed;
  ASSERT_EQ(AppendArc(window, true, -40, 30, 10, 0, kPi / 2), 2);
  const char* text =
      "var t, i: Integer; a, b, c, d, e: Double;\n"
      "begin\n"
      "  t := 9; i := Hit(t, a, b, c, d, e); Out(IntToStr(i) + ' ' + IntToStr(t) + ' ' + FloatToStr(a + b + c + d + e));\n"
      "  i := GetArcInfo(a, b, c, d, e); Out(IntToStr(i) + ' ' + FloatToStr(c) + ' ' + FloatToStr(d) + ' ' + FloatToStr(e));\n"
      "  i := GetArcInfo(a, b, c, d, e); Out(IntToStr(i) + ' ' + FloatToStr(d) + ' ' + FloatToStr(e));\n"
      "  i := ContSeek(t); Out(IntToStr(i) + ' ' + IntToStr(t));\n"
      "  i := ContInfo(0, t, a, b, c, d, e); Out(IntToStr(i) + ' ' + IntToStr(t) + ' ' + FloatToStr(c) + ' ' + FloatToStr(e));\n"
      "  Out(IntToStr(ContInfo(1, t, a, b, c, d, e)));\n"
      "end.";
  ScriptOutcome r = Run(text, {PickAt(-30, -30), PickAt(40, 30), PickAt(-30, 30), PickAt(20, 30)});
  EXPECT_EQ(r.code, 0) << r.status.toStdString();
  EXPECT_EQ(out, "-1 9 0|0 10 0 360|2 0 90|3 1|0 4 10 360|-1");
}

TEST_F(ScriptInteractionTest, ContSeekTracesLinesAndArcs) {
  InstallContourTracer();
  ASSERT_EQ(AppendLine(window, true, 0, 0, 40, 0), 0);
  ASSERT_EQ(AppendLine(window, true, 40, 0, 40, 20), 1);
  ASSERT_EQ(AppendLine(window, true, 40, 20, 0, 20), 2);
  ASSERT_EQ(AppendLine(window, true, 0, 20, 0, 0), 3);
  ASSERT_EQ(AppendLine(window, true, 60, 0, 80, 0), 4);
  const char* text =
      "var n, t, i: Integer; a, b, c, d, e: Double;\n"
      "begin\n"
      "  n := 99; Out(IntToStr(ContSeek(n)) + ' ' + IntToStr(n));\n"
      "  i := ContInfo(n - 1, t, a, b, c, d, e); Out(IntToStr(t));\n"
      "  n := 99; Out(IntToStr(ContSeek(n)) + ' ' + IntToStr(n));\n"
      "end.";
  ScriptOutcome r = Run(text, {PickAt(20, 0), PickAt(70, 0)});
  EXPECT_EQ(r.code, 0) << r.status.toStdString();
  EXPECT_EQ(out, "2 4|1|1 1");
}

TEST_F(ScriptInteractionTest, StopWhileComputing) {
  QTimer::singleShot(30, [] { TheScriptHost().StopScript(nullptr); });
  ScriptOutcome r = Run("var i: Integer; begin i := 0; while true do i := i + 1; end.");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.code, kErrStopped);
  EXPECT_EQ(r.status, QString::fromUtf8(" ユーザーによる停止"));
}

// Another window becomes active while the script waits: the run stops, its
// elements stay on its own drawing, which is marked modified, and the undo
// journal, which now serves the other drawing, gets no step from it.
TEST_F(ScriptInteractionTest, AnotherWindowActivatedMidRun) {
  TChildForm* first = window;
  first->Modified = false;
  auto* second = new TChildForm;
  QMdiSubWindow* secondSub = area->addSubWindow(second);
  secondSub->resize(400, 300);
  secondSub->show();
  InitPage(second, 0);
  area->setActiveSubWindow(sub);
  first->activateWindow();
  first->setFocus();
  QApplication::processEvents();
  ScriptOutcome r = Run("var i: Integer; x, y: Double; begin i := Line(0, 0, 10, 0); if not GetPos(x, y) then"
                        " i := Line(0, 5, 10, 5); Out('after'); end.",
                        {[&](DrawingWindowFixture&) {
                          area->setActiveSubWindow(secondSub);
                          QApplication::processEvents();
                        }});
  EXPECT_EQ(r.code, kErrStopped);
  EXPECT_EQ(first->ElementCount, 1);
  EXPECT_EQ(out, "");
  EXPECT_EQ(second->ElementCount, 0);
  EXPECT_TRUE(first->Modified);
  EXPECT_FALSE(second->Modified);
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(second->ScriptEvent, -1);
}

}  // namespace
}  // namespace korvo::test
