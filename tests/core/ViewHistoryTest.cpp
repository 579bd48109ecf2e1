// View history and view commands: the rings' bounds, stored views read from a
// file, the view-centre, zoom-window and local-origin sub-functions, and the
// fit to the paper.

#include "InputFixture.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/input/RubberBand.h"
#include "core/ShellLink.h"
#include "core/view/ViewFit.h"
#include "core/input/ViewHistory.h"
#include "core/view/ViewMapping.h"

#include <cmath>
#include <limits>

namespace korvo {
namespace {

class ViewHistoryTest : public test::InputFixture {};

TEST_F(ViewHistoryTest, RingsKeepThirtyTwoViews) {
  window->ViewOffsetX = 0;
  for (int i = 0; i < 33; ++i) QTest::keyClick(window.get(), Qt::Key_Left);
  EXPECT_EQ(window->ViewUndoCount, 32);
  EXPECT_EQ(window->ViewOffsetX, 33 * 200);
  for (int i = 0; i < 32; ++i) UndoView(window.get());
  EXPECT_EQ(window->ViewOffsetX, 200) << "back to the view after the first scroll";
  EXPECT_EQ(window->ViewRedoCount, 32);
  int beeps = dialog_seam::BeepCount();
  UndoView(window.get());
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(window->ViewOffsetX, 200);

  // A new scroll keeps the redo ring: redo still returns the undone view.
  RedoView(window.get());
  EXPECT_EQ(window->ViewOffsetX, 400);
  QTest::keyClick(window.get(), Qt::Key_Up);
  EXPECT_EQ(window->ViewRedoCount, 31);
  RedoView(window.get());
  EXPECT_EQ(window->ViewOffsetX, 600);
  EXPECT_EQ(window->ViewOffsetY, 0);
}

TEST_F(ViewHistoryTest, AViewBelowTheLegalScaleComesBackAsOne) {
  struct Case {
    bool undo;
    double scale;
    bool reported;
  };
  for (const Case& c : {Case{true, 0.000009, true}, Case{true, 0.00001, false}, Case{false, 0.000001, true},
                        Case{false, 0.00004, false}}) {
    window->ViewUndoCount = window->ViewRedoCount = 0;
    (c.undo ? window->ViewUndoRing : window->ViewRedoRing)[0] = ViewState{7, 8, c.scale};
    (c.undo ? window->ViewUndoCount : window->ViewRedoCount) = 1;
    dialog_seam::Clear();
    c.undo ? UndoView(window.get()) : RedoView(window.get());
    EXPECT_EQ(window->ViewOffsetX, 7);
    EXPECT_EQ(window->ViewScale, c.reported ? 1.0 : c.scale) << c.scale;
    ASSERT_EQ(dialog_seam::Shown().size(), c.reported ? 1u : 0u) << c.scale;
    EXPECT_EQ(dialog_seam::BeepCount(), c.reported ? 1 : 0);
    if (c.reported) {
      EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8(c.undo ? "Undo 何かへん？" : "Redo 何かへん？"));
      EXPECT_EQ(dialog_seam::Shown()[0].caption, c.undo ? "ViewUndo Worninng" : "ViewRedo Worninng");
    }
  }
}

TEST_F(ViewHistoryTest, StoredViewsAreCheckedBeforeUse) {
  window->ViewOffsetX = 12;
  window->ViewOffsetY = -34;
  window->ViewScale = 2.5;
  SaveOrRestoreView(window.get(), 2, true);
  EXPECT_EQ(window->StoredViews[2].OffsetX, 12.0);
  EXPECT_EQ(window->StoredViews[2].Scale, 2.5);
  window->ViewScale = 1.0;
  window->ViewUndoCount = 0;
  SaveOrRestoreView(window.get(), 2, false);
  EXPECT_EQ(window->ViewOffsetX, 12);
  EXPECT_EQ(window->ViewOffsetY, -34);
  EXPECT_EQ(window->ViewScale, 2.5);
  EXPECT_EQ(window->ViewUndoCount, 1);

  // Views as a damaged drawing file may hold them.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    StoredView view;
    bool used;
    std::int32_t x;
  };
  const Case cases[] = {
      {{0, 0, 0}, false, 0},       {{0, 0, -1}, false, 0},     {{0, 0, 20000}, false, 0},
      {{0, 0, nan}, false, 0},     {{nan, 0, 1}, false, 0},    {{inf, 0, 1}, false, 0},
      {{1e300, 0, 1}, true, std::int32_t(kMaxViewOffset)},     {{-7.9, 0, 0.00001}, true, -7},
  };
  for (const Case& c : cases) {
    window->ViewOffsetX = 5;
    window->ViewScale = 1.0;
    window->StoredViews[4] = c.view;
    int beeps = dialog_seam::BeepCount();
    SaveOrRestoreView(window.get(), 4, false);
    EXPECT_EQ(window->ViewOffsetX, c.used ? c.x : 5) << c.view.OffsetX << " " << c.view.Scale;
    EXPECT_EQ(window->ViewScale, c.used ? c.view.Scale : 1.0);
    EXPECT_EQ(dialog_seam::BeepCount(), beeps + (c.used ? 0 : 1));
  }
}

TEST_F(ViewHistoryTest, ViewCentreBringsThePointToTheMiddle) {
  window->ViewOffsetX = 100;
  window->ViewOffsetY = -50;
  window->ViewUndoCount = 0;
  StartSubFunction(window.get(), sfViewCenter);
  dialog_seam::Push(test::TypeIntoInputLine({"0,0"}));
  QTest::keyClicks(window.get(), "0");
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(window->ViewOffsetX, 0);
  EXPECT_EQ(window->ViewOffsetY, 0);
  EXPECT_EQ(window->ViewUndoCount, 1);

  // By a right click at the grid point of the last move.
  StartSubFunction(window.get(), sfViewCenter);
  QPoint p = Pixel(100, 50);
  QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(window->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(window.get(), &move);
  QTest::mouseClick(window.get(), Qt::RightButton, Qt::NoModifier, p);
  EXPECT_EQ(SubFunction, 0);
  double sx = 0, sy = 0;
  WorldToScreen(window.get(), 100, 50, sx, sy);
  EXPECT_NEAR(sx, window->ViewCentreX, 1.0);
  EXPECT_NEAR(sy, window->ViewCentreY, 1.0);
}

TEST_F(ViewHistoryTest, ZoomWindow) {
  window->ViewUndoCount = 0;
  StartSubFunction(window.get(), sfZoomWindow);
  EXPECT_EQ(StatusPanelText(spPrompt), "画面拡大対角１を指示して下さい");
  CursorX = -100;
  CursorY = -50;
  RunSubFunction(window.get(), cePoint);
  EXPECT_EQ(window->WindowBandMode, kWindowBand);
  EXPECT_EQ(StatusPanelText(spPrompt), "画面拡大対角２を指示して下さい");
  // Corners less than a pixel apart in y: a beep, the step stays.
  CursorX = 100;
  CursorY = -50.1;
  int beeps = dialog_seam::BeepCount();
  RunSubFunction(window.get(), cePoint);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(SubFunction, sfZoomWindow);
  EXPECT_EQ(SubFunctionStep, 2);
  // A window of 200 x 100 units around (0, 0).
  CursorX = 100;
  CursorY = 50;
  RunSubFunction(window.get(), cePoint);
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(window->WindowBandMode, 0);
  EXPECT_EQ(window->ViewUndoCount, 1);
  // 200 units are 714 pixels at scale 1; the width is the tighter direction.
  EXPECT_NEAR(window->ViewScale, 1024.0 / 714.0, 0.01);
  EXPECT_EQ(StatusPanelText(spScale), "S " + FormatTrimmed(window->ViewScale, 5));
  double sx = 0, sy = 0;
  WorldToScreen(window.get(), 0, 0, sx, sy);
  EXPECT_NEAR(sx, window->ViewCentreX, 2.0);
  EXPECT_NEAR(sy, window->ViewCentreY, 2.0);

  // A zoom the view cannot take beeps and leaves the view as it was.
  window->ViewScale = 9000;
  window->ViewOffsetX = 33;
  window->ViewOffsetY = 44;
  window->ViewUndoCount = 0;
  StartSubFunction(window.get(), sfZoomWindow);
  CursorX = 0;
  CursorY = 0;
  RunSubFunction(window.get(), cePoint);
  CursorX = 0.01;
  CursorY = 0.01;
  beeps = dialog_seam::BeepCount();
  RunSubFunction(window.get(), cePoint);
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(window->ViewScale, 9000);
  EXPECT_EQ(window->ViewOffsetX, 33);
  EXPECT_EQ(window->ViewOffsetY, 44);
  EXPECT_EQ(window->ViewUndoCount, 0);
}

class OriginShell : public ShellLink {
 public:
  void ShowLocalOriginTool(bool set) override { shown.push_back(set); }
  std::vector<bool> shown;
};

TEST_F(ViewHistoryTest, LocalOrigin) {
  OriginShell shell;
  SetShellLink(&shell);
  SetKeyModifiersForTest(Qt::NoModifier);
  std::int32_t line = AppendLine(window.get(), true, 10, 20, 60, 20);
  struct Case {
    const char* name;
    std::function<void(ViewHistoryTest*)> act;
    bool set;
    double x, y;
  };
  const Case cases[] = {
      {"typed", [](ViewHistoryTest*) { dialog_seam::Push(test::TypeIntoInputLine({"30,40"})); }, true, 30, 40},
      {"picked line end", [line](ViewHistoryTest* t) {
         t->window->PickedElement = line;
         CursorX = 58;
         CursorY = 21;
         RunSubFunction(t->window.get(), ceElement);
       }, true, 60, 20},
      {"the drawing origin", [](ViewHistoryTest* t) {
         CursorX = 0;
         CursorY = 0;
         RunSubFunction(t->window.get(), cePoint);
       }, false, 0, 0},
  };
  for (const Case& c : cases) {
    window->LocalOriginSet = false;
    window->LocalOriginX = window->LocalOriginY = 0;
    shell.shown.clear();
    StartSubFunction(window.get(), sfLocalOrigin);
    EXPECT_EQ(window->InputFlags, ifCoordinate | ifRightClick | ifIntersection);
    // Other events leave the step waiting.
    RunSubFunction(window.get(), ceFreeClick);
    EXPECT_EQ(SubFunction, sfLocalOrigin) << c.name;
    c.act(this);
    if (SubFunction != 0) QTest::keyClicks(window.get(), "3");  // the typed case opens the line
    EXPECT_EQ(SubFunction, 0) << c.name;
    EXPECT_EQ(window->LocalOriginSet, c.set) << c.name;
    EXPECT_EQ(window->LocalOriginX, c.x) << c.name;
    EXPECT_EQ(window->LocalOriginY, c.y) << c.name;
    EXPECT_EQ(shell.shown, std::vector<bool>{c.set}) << c.name;
  }
  SetShellLink(nullptr);
}

TEST_F(ViewHistoryTest, FitToThePaper) {
  // A3 landscape in a 1024 x 768 client.
  PaperSize = 3;
  InitPage(window.get(), 0);
  FitPaperView(window.get());
  EXPECT_EQ(StatusPanelText(spScale), "S 0.66505");
  EXPECT_EQ(window->ViewOffsetX, -501);
  EXPECT_EQ(window->ViewOffsetY, 353);
  EXPECT_EQ(window->ViewUndoCount, 0) << "the fit does not enter the history";

  // Each element widens the box by its own extent.
  struct Case {
    const char* name;
    std::function<void(TChildForm*)> add;
    double box[4];
  };
  const double s = std::sin(kPi / 6), c = std::cos(kPi / 6);
  const Case cases[] = {
      {"arc from 80 to 100 degrees: its circle's top",
       [](TChildForm* w) { AppendArc(w, false, 200, 400, 100, DegToRadian(80), DegToRadian(100)); },
       {0, 0, 422.5, 500}},
      {"arc from 10 to 20 degrees: its end points",
       [](TChildForm* w) { AppendArc(w, false, 500, 100, 100, DegToRadian(10), DegToRadian(20)); },
       {0, 0, 500 + 100 * std::cos(DegToRadian(10)), 299.5}},
      {"arc stored below zero through 0 degrees",
       [](TChildForm* w) { AppendArc(w, false, 500, 100, 50, DegToRadian(-10), DegToRadian(10)); },
       {0, 0, 550, 299.5}},
      {"arc stored with its end below its start runs on through 0 degrees",
       [](TChildForm* w) {
         std::int32_t i = AppendArc(w, false, 500, 100, 50, DegToRadian(10), DegToRadian(20));
         w->ElementRecords[i].SetDouble(3, DegToRadian(350));
         w->ElementRecords[i].SetDouble(4, DegToRadian(10));
       },
       {0, 0, 550, 299.5}},
      {"rotated ellipse by its true extent",
       [](TChildForm* w) { AppendEllipse(w, false, {-100, 100, kPi / 6, 100, 20, 0, kTwoPi}); },
       {-100 - std::sqrt(100 * 100 * c * c + 20 * 20 * s * s), 0, 422.5, 299.5}},
      {"half an ellipse",
       [](TChildForm* w) { AppendEllipse(w, false, {600, 100, 0, 100, 50, kPi / 2, 3 * kPi / 2}); },
       {0, 0, 600, 299.5}},
  };
  for (const Case& k : cases) {
    window->ElementCount = 0;
    k.add(window.get());
    FitPaperView(window.get());
    double dx = k.box[2] - k.box[0], dy = k.box[3] - k.box[1];
    double scale = 0.98 * std::min(1024 * 0.28 / dx, 768 * 0.28 / dy);
    EXPECT_NEAR(window->ViewScale, scale, 1e-9) << k.name;
    EXPECT_EQ(window->ViewOffsetX, std::int32_t(-(k.box[0] + k.box[2]) / 2 * scale * PixelsPerMm)) << k.name;
    EXPECT_EQ(window->ViewOffsetY, std::int32_t((k.box[1] + k.box[3]) / 2 * scale * PixelsPerMm - 2)) << k.name;
  }
}

}  // namespace
}  // namespace korvo
