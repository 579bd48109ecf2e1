// The drawing window: creation, pages, status panels, closing, activation in
// the MDI area, resizing, Tab reaching the key handler, a failed allocation,
// and the view fit to the current page.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewFit.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <vector>

namespace korvo {
namespace {

// Codes handed to the restart hook, in call order; SetUp clears the vector so each test sees only
// the restarts it caused.
std::vector<std::int32_t> restarts;
// Installed as CommandRestart in SetUp, so a test can see which command code a window restarts
// without any command running.
void RecordRestart(TChildForm*, std::int32_t code) { restarts.push_back(code); }

// Every test gets the program folder from ProgramFolderTest and the same global settings, so
// expected slot counts, scales and panel texts below follow from the values set here.
class ChildTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 50;
    TextPoolCapacity = 15;
    Scale = 1.5;
    Grid = 5.0;
    ShowGrid = true;
    PaperSize = 3;
    MaxChildWindow = false;
    // CommandCode 256 is the command already running when a window is built; the first test
    // expects the new window to restart it, giving restarts == {256}.
    CommandCode = 256;
    restarts.clear();
    CommandRestart = RecordRestart;
  }
  void TearDown() override {
    // The hook is removed before the base tear-down, so the global no longer points at this file's
    // recorder once the test ends.
    CommandRestart = nullptr;
    ProgramFolderTest::TearDown();
  }
  // A closed window is deleted through posted DeferredDelete events; dispatching them here lets a
  // QPointer turn null within the same test.
  static void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(ChildTest, NewWindowStartsInItsDefinedState) {
  // Set before construction so the check below proves the new window clears the undo history.
  UndoSteps = 3;
  auto w = std::make_unique<TChildForm>();
  EXPECT_EQ(w->windowTitle(), "UNTITLE1");
  EXPECT_EQ(w->ElementCount, 0);
  EXPECT_EQ(w->PoolTextCount, 0);
  // 60 and 25 are ElementCapacity 50 and TextPoolCapacity 15 from SetUp, each plus 10.
  EXPECT_EQ(w->ElementSlots, 60);
  EXPECT_EQ(w->PoolSlots, 25);
  EXPECT_EQ(w->ViewScale, 1.5);
  EXPECT_EQ(w->GridPitch, 5.0);
  EXPECT_TRUE(w->GridShown);
  EXPECT_EQ(w->ScriptEvent, -1);
  EXPECT_EQ(w->ExcludedElement, -1);
  EXPECT_FALSE(w->Modified);
  EXPECT_TRUE(w->ShowRefMarks);
  EXPECT_FALSE(w->LocalOriginSet);
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(w->Info.FormatRevision, 0);
  EXPECT_EQ(w->Info.Title[0], '\0');
  for (const StoredView& v : w->StoredViews) {
    EXPECT_EQ(v.OffsetX, 0.0);
    EXPECT_EQ(v.Scale, 1.0);
  }
  EXPECT_EQ(w->CurrentPage, 0);
  // Page 0 alone starts used and shown; every other page keeps A4 portrait, scale 1 and no title
  // or name index.
  EXPECT_TRUE(w->PageUsed[0] && w->PageShown[0]);
  for (int n = 1; n < kPageCount; ++n) {
    const PageRecord& p = w->Pages[n];
    ASSERT_FALSE(w->PageUsed[n] || w->PageShown[n]) << n;
    ASSERT_EQ(p.Paper, paA4) << n;
    ASSERT_EQ(p.Orientation, orPortrait) << n;
    ASSERT_EQ(p.DrawScale, 1.0) << n;
    ASSERT_EQ(p.TitleIndex, -1) << n;
    ASSERT_EQ(p.NameIndex, -1) << n;
  }
  // Both panels are written at construction from SetUp's values; trailing zeros are trimmed, so
  // grid 5.0 reads "G 5".
  EXPECT_EQ(StatusPanelText(spScale), "S 1.5");
  EXPECT_EQ(StatusPanelText(spGrid), "G 5");
  // The command of the previous window restarts in the new one.
  EXPECT_EQ(restarts, std::vector<std::int32_t>{256});
  ASSERT_NE(w->DrawCanvas, nullptr);
  // The canvas draws into the window's own BackBuffer.
  EXPECT_EQ(w->DrawCanvas->Target(), &w->BackBuffer);
}

TEST_F(ChildTest, InitPageTakesThePaperSetting) {
  struct Case {
    int setting;
    int paper;
    int orientation;
  };
  // Settings 0, 3 and 4 give the A size of that number in landscape, while 5 and 9 give A4
  // portrait.
  const Case cases[] = {{0, paA0, orLandscape}, {3, paA3, orLandscape}, {4, paA4, orLandscape},
                        {5, paA4, orPortrait},  {9, paA4, orPortrait}};
  auto w = std::make_unique<TChildForm>();
  for (const Case& c : cases) {
    PaperSize = std::int16_t(c.setting);
    // Page 12 is altered before each call, so the checks prove InitPage resets DrawScale and
    // TitleIndex instead of finding defaults.
    w->Pages[12].DrawScale = 3.0;
    w->Pages[12].TitleIndex = 4;
    InitPage(w.get(), 12);
    const PageRecord& p = w->Pages[12];
    EXPECT_EQ(p.Paper, c.paper) << c.setting;
    EXPECT_EQ(p.Orientation, c.orientation) << c.setting;
    EXPECT_EQ(p.DrawScale, 1.0);
    EXPECT_EQ(p.DimScale, 1.0);
    EXPECT_EQ(p.TitleIndex, -1);
    EXPECT_EQ(p.NameIndex, -1);
    EXPECT_TRUE(w->PageUsed[12] && w->PageShown[12]);
    EXPECT_EQ(w->CurrentPage, 12);
  }
}

TEST_F(ChildTest, StatusPanelWriters) {
  auto w = std::make_unique<TChildForm>();
  struct Case {
    const char* prompt;
    const char* shown;
  };
  // A leading space or '@' is dropped from the prompt before it reaches the panel; other text,
  // empty included, passes unchanged.
  for (const Case& c : {Case{" 始点を指示して下さい", "始点を指示して下さい"}, Case{"@選択", "選択"},
                        Case{"plain", "plain"}, Case{"", ""}}) {
    SetPrompt(w.get(), c.prompt);
    EXPECT_EQ(StatusPanelText(spPrompt), c.shown);
  }
  // 12.50 shows as "12.5"; passing false clears HasLastValue and blanks the panel, and the 99.0 is
  // not shown.
  ShowLastValue(w.get(), true, 12.50);
  EXPECT_TRUE(w->HasLastValue);
  EXPECT_EQ(w->LastValue, 12.5);
  EXPECT_EQ(StatusPanelText(spLastValue), "12.5");
  ShowLastValue(w.get(), false, 99.0);
  EXPECT_FALSE(w->HasLastValue);
  EXPECT_EQ(StatusPanelText(spLastValue), "");
  ShowScale(w.get(), 0.123456);
  // The scale panel rounds to five decimals: 0.123456 shows as 0.12346.
  EXPECT_EQ(StatusPanelText(spScale), "S 0.12346");
  ShowGridValue(w.get(), 2.5);
  EXPECT_EQ(StatusPanelText(spGrid), "G 2.5");
  w->CurrentPage = 17;
  ShowPageNo(w.get());
  EXPECT_EQ(StatusPanelText(spPage), "P 17");

  // A cursor panel is written only when its value changed.
  ShowCursorPos(w.get(), 1.25, -3.0);
  EXPECT_EQ(StatusPanelText(spCursorX), "X 1.25");
  EXPECT_EQ(StatusPanelText(spCursorY), "Y -3");
  // X is overwritten by hand and only Y then changes, which proves ShowCursorPos leaves an
  // unchanged X panel alone.
  WriteStatusPanel(spCursorX, "untouched");
  ShowCursorPos(w.get(), 1.25, 4.0);
  EXPECT_EQ(StatusPanelText(spCursorX), "untouched");
  EXPECT_EQ(StatusPanelText(spCursorY), "Y 4");
  // Values that round to zero from below show 0.
  ShowCursorPos(w.get(), -0.0004, -0.0);
  EXPECT_EQ(StatusPanelText(spCursorX), "X 0");
  EXPECT_EQ(StatusPanelText(spCursorY), "Y 0");
}

TEST_F(ChildTest, ClosingAsksOnlyAboutUnsavedChanges) {
  // clean closes with no question, edited has unsaved changes, and keep stays open until the end
  // to exercise the last-window cleanup.
  QPointer<TChildForm> clean = new TChildForm;
  QPointer<TChildForm> keep = new TChildForm;
  QPointer<TChildForm> edited = new TChildForm;
  // The title is the drawing's path, which begins the question text.
  edited->setWindowTitle("/tmp/PLATE.DG4");
  edited->Modified = true;
  dialog_seam::Clear();

  EXPECT_TRUE(clean->close());
  EXPECT_TRUE(dialog_seam::Shown().empty());

  // Each pushed answer is taken by the next dialog; Cancel vetoes the close, so close() returns
  // false and the window survives.
  dialog_seam::Push(mrCancel);
  EXPECT_FALSE(edited->close());
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("/tmp/PLATE.DG4\n編集されていますが、破棄しますか。"));
  EXPECT_EQ(dialog_seam::Shown()[0].caption, MessageCaption);
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Question);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  dialog_seam::Push(mrOk);
  EXPECT_TRUE(edited->close());
  FlushDeletes();
  EXPECT_TRUE(clean.isNull());
  EXPECT_TRUE(edited.isNull());

  // The history goes and a running sub-function is forgotten only with the last window.
  UndoSteps = 2;
  SubFunction = 16;
  SubFunctionStep = 1;
  QPointer<TChildForm> other = new TChildForm;
  // Set again after constructing other, because a new window clears the history.
  UndoSteps = 2;
  EXPECT_TRUE(other->close());
  FlushDeletes();
  EXPECT_EQ(UndoSteps, 2);
  EXPECT_EQ(SubFunction, 16);
  EXPECT_TRUE(keep->close());
  FlushDeletes();
  EXPECT_EQ(TChildForm::WindowCount(), 0);
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(SubFunction, 0);
  EXPECT_EQ(SubFunctionStep, 0);
}

TEST_F(ChildTest, ReactivatingTheLastDeactivatedWindowChangesNothing) {
  QMdiArea area;
  area.resize(800, 600);
  auto* a = new TChildForm;
  auto* b = new TChildForm;
  QMdiSubWindow* subA = area.addSubWindow(a);
  QMdiSubWindow* subB = area.addSubWindow(b);
  area.show();
  subA->show();
  subB->show();
  area.setActiveSubWindow(subA);
  ASSERT_EQ(area.activeSubWindow(), subA);

  UndoSteps = 3;
  restarts.clear();
  // Deactivating and then reactivating the same window keeps the history and restarts nothing;
  // only moving to a different window clears UndoSteps and restarts the command.
  area.setActiveSubWindow(nullptr);  // as when a modal dialog takes the focus
  area.setActiveSubWindow(subA);
  EXPECT_EQ(UndoSteps, 3);
  EXPECT_TRUE(restarts.empty());

  // Each switch between a and b restarts with code -1, which is why two -1 entries are expected.
  area.setActiveSubWindow(subB);
  EXPECT_EQ(UndoSteps, 0);
  UndoSteps = 4;
  area.setActiveSubWindow(subA);
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(restarts, (std::vector<std::int32_t>{-1, -1}));
}

TEST_F(ChildTest, MdiFrameFollowsTheWindow) {
  // With MaxChildWindow set, the sub-window opens maximized and carries the form's title.
  MaxChildWindow = true;
  QMdiArea area;
  area.resize(800, 600);
  area.show();
  auto* w = new TChildForm;
  QPointer<QMdiSubWindow> sub = area.addSubWindow(w);
  sub->show();
  EXPECT_TRUE(sub->isMaximized());
  EXPECT_EQ(sub->windowTitle(), "UNTITLE1");

  // Closing the frame asks the drawing window first.
  w->Modified = true;
  dialog_seam::Clear();
  dialog_seam::Push(mrCancel);
  // Closing the QMdiSubWindow goes through the form's close handling, so the unsaved-changes
  // question appears and Cancel keeps the frame open.
  EXPECT_FALSE(sub->close());
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);
  dialog_seam::Push(mrOk);
  EXPECT_TRUE(sub->close());
  FlushDeletes();
  EXPECT_TRUE(sub.isNull());
  EXPECT_EQ(TChildForm::WindowCount(), 0);
}

// Records each key code that FormKeyDown receives, so the test sees which keys reach the handler.
class KeyRecordingForm : public TChildForm {
 public:
  std::vector<int> keys;
  void FormKeyDown(int key, Qt::KeyboardModifiers) override { keys.push_back(key); }
};

TEST_F(ChildTest, TabReachesTheKeyHandler) {
  KeyRecordingForm w;
  w.show();
  // Qt normally spends Tab and Shift+Tab on moving focus; here they must reach FormKeyDown like an
  // ordinary key such as PageUp.
  QTest::keyClick(&w, Qt::Key_Tab);
  QTest::keyClick(&w, Qt::Key_Backtab);  // Shift+Tab
  QTest::keyClick(&w, Qt::Key_PageUp);
  EXPECT_EQ(w.keys, (std::vector<int>{Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_PageUp}));
}

TEST_F(ChildTest, ResizeSetsTheClipWindowAndCentre) {
  // Palette colours are laid out 0x00BBGGRR, so this value is red 0x10, green 0x20, blue 0x30, the
  // QColor expected at the buffer's corner.
  Palette[pcScreen] = 0x00302010;  // BB GG RR
  auto w = std::make_unique<TChildForm>();
  w->resize(401, 300);
  QCoreApplication::sendPostedEvents();
  w->show();
  w->resize(401, 300);
  // The clip window spans the whole client area, and the centre is the integer half: 401 / 2 = 200
  // and 300 / 2 = 150.
  EXPECT_EQ(w->ViewWindow.Right, 401.0);
  EXPECT_EQ(w->ViewWindow.Bottom, 300.0);
  EXPECT_EQ(w->ViewCentreX, 200);
  EXPECT_EQ(w->ViewCentreY, 150);
  EXPECT_EQ(w->BackBuffer.size(), QSize(401, 300));
  // The back buffer matches the client size and is filled with the screen colour out to its last
  // pixel (400, 299).
  EXPECT_EQ(w->BackBuffer.pixelColor(400, 299), QColor(0x10, 0x20, 0x30));
  // The pan offset must survive a resize, while the centre moves to 200 / 2 = 100.
  w->ViewOffsetX = 7;
  w->resize(200, 100);
  EXPECT_EQ(w->ViewCentreX, 100);
  EXPECT_EQ(w->ViewOffsetX, 7);  // the pan stays
  Palette[pcScreen] = 0;
}

TEST_F(ChildTest, FailedAllocationReportsAndClosesTheWindow) {
  int mode = -1;
  // With overcommit mode 1 the kernel grants any allocation, so the failure cannot be provoked and
  // the test is skipped.
  std::ifstream("/proc/sys/vm/overcommit_memory") >> mode;
  if (mode == 1) GTEST_SKIP() << "the system grants any allocation";
  ElementCapacity = 0x7FFFFFFF - 20;  // about 137 GB of element records
  // Cleared first so the check below can only see this window's failure.
  ChildAllocFailed = false;
  QPointer<TChildForm> w = new TChildForm;
  EXPECT_TRUE(ChildAllocFailed);
  ASSERT_GE(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("メモリーの確保ができませんでした。"));
  // After the failure the window holds no slots, and appends return -1 instead of writing.
  EXPECT_EQ(w->ElementSlots, 0);
  EXPECT_EQ(AppendPoint(w, false, 0, 0), -1);  // consistent until it closes
  EXPECT_EQ(AddPoolText(w, "x"), -1);
  // The window closes itself: the pending events run its close, and the deferred delete then
  // removes it.
  QCoreApplication::processEvents();
  FlushDeletes();
  EXPECT_TRUE(w.isNull());
  ChildAllocFailed = false;
}

// The scale and offsets FitPaperView must give for a box in a 1000 x 800 window.
void ExpectFit(const TChildForm* w, double minX, double minY, double maxX, double maxY, const char* name) {
  // 280 and 224 are the extent the 1000 x 800 window spans at scale 1; the smaller ratio picks the
  // tighter axis and 0.98 leaves a 2% margin.
  double scale = 0.98 * std::min(280.0 / (maxX - minX), 224.0 / (maxY - minY));
  EXPECT_DOUBLE_EQ(w->ViewScale, scale) << name;
  // The offsets centre the box: X is minus the box centre in pixels and Y is that centre less 2,
  // both truncated by the int32 cast.
  EXPECT_EQ(w->ViewOffsetX, std::int32_t(-(minX + maxX) / 2 * scale * PixelsPerMm)) << name;
  EXPECT_EQ(w->ViewOffsetY, std::int32_t((minY + maxY) / 2 * scale * PixelsPerMm - 2)) << name;
}

// A shown 1000 x 800 window whose page 0 is a fresh A3 sheet.
std::unique_ptr<TChildForm> A3Window() {
  auto w = std::make_unique<TChildForm>();
  w->resize(1000, 800);
  w->show();
  PaperSize = 3;
  // PaperSize 3 gives A3 landscape, whose box the fits below take as 422.5 x 299.5.
  InitPage(w.get(), 0);
  return w;
}

TEST_F(ChildTest, FitPaperViewFramesThePaperAndTheShownElements) {
  auto w = A3Window();
  FitPaperView(w.get());
  // Paper alone: scale = 0.98 * min(280 / 422.5, 224 / 299.5) = 0.98 * 0.6627 ≈ 0.6495, so width
  // is the tighter axis.
  ExpectFit(w.get(), 0, 0, 422.5, 299.5, "empty A3 landscape");
  EXPECT_EQ(StatusPanelText(spScale), "S " + FormatTrimmed(w->ViewScale, 5));

  // Portrait swaps the sides, DrawScale 2 halves them, and OriginX -10 moves the left edge, giving
  // width 299.5 / 2 from -10 and height 422.5 / 2.
  w->Pages[0].Orientation = orPortrait;
  w->Pages[0].DrawScale = 2.0;
  w->Pages[0].OriginX = -10.0;
  FitPaperView(w.get());
  ExpectFit(w.get(), -10, 0, -10 + 299.5 / 2, 422.5 / 2, "A3 portrait at scale 2");

  struct Case {
    const char* name;
    std::int32_t (*add)(TChildForm*);
    double box[4];
  };
  // Each element widens the paper's box: the arc passing 90 degrees reaches y 250 + 100 = 350; the
  // 10 to 20 degree arc is bounded by its end points; the arc through 0 degrees reaches x 400 + 50
  // = 450; the ellipse spans y from -150 to 350; the circle reaches -50 and -20.
  const Case cases[] = {
      {"arc over its top", [](TChildForm* t) { return AppendArc(t, false, 300, 250, 100, DegToRadian(80), DegToRadian(100)); },
       {0, 0, 422.5, 350}},
      {"arc between end points",
       [](TChildForm* t) { return AppendArc(t, false, 300, 280, 100, DegToRadian(10), DegToRadian(20)); },
       {0, 0, 422.5, 280 + 100 * std::sin(DegToRadian(20))}},
      {"arc through 0 degrees past a turn",
       [](TChildForm* t) { return AppendArc(t, false, 400, 100, 50, DegToRadian(350), DegToRadian(370)); },
       {0, 0, 450, 299.5}},
      {"ellipse by its true extent",
       [](TChildForm* t) { return AppendEllipse(t, false, {100, 100, 0, 10, 250, 0, kTwoPi}); },
       {0, -150, 422.5, 350}},
      {"circle", [](TChildForm* t) { return AppendCircle(t, false, -20, 10, 30); }, {-50, -20, 422.5, 299.5}},
  };
  for (const Case& c : cases) {
    // A fresh window for each case keeps earlier elements out of the box.
    auto fresh = A3Window();
    ASSERT_GE(c.add(fresh.get()), 0) << c.name;
    // Deleted elements and elements of hidden pages do not count.
    std::int32_t gone = AppendLine(fresh.get(), false, -5000, -5000, 5000, 5000);
    fresh->ElementStates[gone] |= esDeleted;
    fresh->CurrentPage = 9;
    AppendPoint(fresh.get(), false, 9000, 9000);
    fresh->CurrentPage = 0;
    FitPaperView(fresh.get());
    ExpectFit(fresh.get(), c.box[0], c.box[1], c.box[2], c.box[3], c.name);
  }
}

// A drawing 45 km from its paper (a survey read without its extents) is
// more than the least scale frames with the paper: the view shows the
// drawing, at that scale, instead of the empty middle between the two.
TEST_F(ChildTest, FitPaperViewShowsADrawingTooFarFromItsPaperToFrameBoth) {
  auto w = A3Window();
  // The line's centre (45e6 + 1e5, 12e6 + 5e4) is where the offsets aim, at scale 0.00001, where
  // the line spans only 2e5 * 0.00001 = 2 units.
  AppendLine(w.get(), false, 45e6, 12e6, 45e6 + 2e5, 12e6 + 1e5);
  FitPaperView(w.get());
  EXPECT_DOUBLE_EQ(w->ViewScale, 0.00001);
  EXPECT_EQ(w->ViewOffsetX, std::int32_t(-(45e6 + 1e5) * 0.00001 * PixelsPerMm));
  EXPECT_EQ(w->ViewOffsetY, std::int32_t((12e6 + 5e4) * 0.00001 * PixelsPerMm - 2));
}

}  // namespace
}  // namespace korvo
