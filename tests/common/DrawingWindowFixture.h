#pragma once
// Drawing windows for tests: the settings they start from, windows hidden or
// in an MDI area driven by real mouse and key events (the input line answered
// through the dialog layer's queue), and the inputs of table cases.
// Header-only since it needs the core, which the platform tests do not link.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/input/InputLine.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/input/Picking.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewMapping.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <string>

namespace korvo::test {

// The settings every interactive drawing-window test starts from: a small
// store, scale 1, no grid shown, no command pending, no pick flash and the
// real keyboard state. Grid and autosave are left to each suite.
inline void SetInteractiveDefaults() {
  ElementCapacity = 1000;
  TextPoolCapacity = 100;
  Scale = 1.0;
  ShowGrid = false;
  PaperSize = 3;
  ZoomFac = 2.0;
  ScrollFac = 200;
  MaxChildWindow = false;
  CommandRestart = nullptr;
  SubFunction = 0;
  SubFunctionStep = 0;
  AltPending = false;
  PickFlashMilliseconds = 0;
  SetKeyModifiersForTest(std::nullopt);
}

// Solid lines in the automatic pen, as at program start.
inline void SetDefaultAttributes() {
  CurrentLineType = 0;
  CurrentPen = -1;
  CurrentLineWidth = 0;
}

// What the import tests start from: a store of the given capacity, solid
// lines in the automatic pen 1, colours kept as the file gives them, A3
// paper and no boxes queued.
inline void SetImportDefaults(std::int32_t elements) {
  ElementCapacity = elements;
  TextPoolCapacity = 2000;
  SetDefaultAttributes();
  AutoPenLine = 1;
  BlackConvert = false;
  WhiteConvert = false;
  PaperSize = 3;
  dialog_seam::Clear();
}

// Moves the element just appended at i to a page with a pen, line type and
// thickness; i again, for the caller to go on with.
inline std::int32_t Stamp(TDrawing& d, std::int32_t i, int page, int pen, int lt, bool thick = false) {
  EXPECT_GE(i, 0) << "appended";
  if (i < 0) return i;
  ElementHeader& h = d.ElementHeaders[i];
  h.SetPage(std::uint8_t(page));
  h.SetPen(pen);
  h.SetLineType(lt);
  h.SetThick(thick);
  return i;
}

// The indices of the drawing's elements of one kind, in store order.
inline std::vector<int> ElementsOfKind(const TDrawing& d, int kind) {
  std::vector<int> out;
  for (int i = 0; i < d.ElementCount; ++i)
    if (d.ElementHeaders[i].Kind() == kind) out.push_back(i);
  return out;
}

// A drawing of its own with its store made and empty, for a test to fill.
inline std::unique_ptr<TDrawing> EmptyDrawing() {
  auto d = std::make_unique<TDrawing>();
  EXPECT_TRUE(d->AllocateStore());
  d->ClearDocument();
  return d;
}

// Whether the drawing holds the line from (0, 0) to (5, 5) that the hostile
// files carry after what they try, so that it shows the rest still landed.
inline bool HasFiveByFiveLine(const TDrawing& d) {
  for (std::int32_t i = 0; i < d.ElementCount; ++i) {
    const ElementData& r = d.ElementRecords[i];
    if (d.ElementHeaders[i].Kind() == ekLine && r.Double(0) == 0 && r.Double(1) == 0 && r.Double(2) == 5 &&
        r.Double(3) == 5)
      return true;
  }
  return false;
}

// The dimension and note settings the annotation tests start from: upright
// 3.5 mm texts, two decimals at scale 1, automatic pens 3 for dimensions and
// 4 for texts.
inline void SetAnnotationDefaults() {
  AutoPenDim = 3;
  AutoPenText = 4;
  TextSlantState = 0;
  CurrentTextSize = 3.5;
  DimDecimals = 2;
  DimOutScale = 1.0;
  DimSetCenterDown = false;
}

// The pixel a drawing point is shown at.
inline QPoint PixelOf(const TChildForm* window, double x, double y) {
  double sx = 0, sy = 0;
  WorldToScreen(window, x, y, sx, sy);
  return QPoint(int(sx), int(sy));
}

// A mouse move as the pointer crossing the window sends it; QTest's own move
// carries no modifiers or held buttons.
inline void SendMouseMove(TChildForm* window, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier,
                          Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(window->mapToGlobal(p)), Qt::NoButton, buttons, mods);
  QApplication::sendEvent(window, &e);
}

// A drawing window of the given size with page 0 set up, never shown: enough
// for the store, the files and the commands driven by hand.
inline std::unique_ptr<TChildForm> NewPagedWindow(int width, int height) {
  auto w = std::make_unique<TChildForm>();
  w->resize(width, height);
  InitPage(w.get(), 0);
  return w;
}

// A drawing window of 400 x 300 pixels with its back buffer made; at view
// scale 1 the drawing origin is at pixel (200, 150).
inline std::unique_ptr<TChildForm> NewPaintWindow() {
  auto w = std::make_unique<TChildForm>();
  w->resize(400, 300);
  w->FormResize();
  return w;
}

// Makes the folder and copies the test symbol BOLT.KVS into it.
inline void CopyTestSymbol(const std::string& folder) {
  QDir().mkpath(QString::fromStdString(folder));
  QFile::copy(QString::fromStdString(DataPath("BOLT.KVS")), QString::fromStdString(folder + "BOLT.KVS"));
}

// A drawing window, never shown, over a store of 20 elements and 30 texts:
// the ground of the painter tests that record shapes rather than pixels.
class RecordingWindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 30;
    Scale = 1.0;
    w = std::make_unique<TChildForm>();
  }
  void TearDown() override {
    w.reset();
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<TChildForm> w;
};

// Painting into a 400 x 300 window (made by the suite once its own settings
// are in) in pen 1 on a white screen, with the test symbol in the symbol
// folder.
class PaintWindowTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 100;
    TextPoolCapacity = 20;
    Scale = 1.0;
    CurrentPen = 1;
    Palette[pcScreen] = 0xFFFFFF;
    SymbolFolder = Path("SYMBOL/");
    CopyTestSymbol(SymbolFolder);
  }
  void TearDown() override {
    w.reset();
    CurrentPen = -1;
    Palette[pcScreen] = 0;
    SymbolFolder.clear();
    ProgramFolderTest::TearDown();
  }

  std::unique_ptr<TChildForm> w;
};

// The MDI area and its undo journals; a suite sets its own settings and
// registers its commands in SetUp, then calls ShowArea.
class DrawingWindowFixture : public ProgramFolderTest {
 public:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    SetInteractiveDefaults();
    SetDefaultAttributes();
    ASSERT_TRUE(OpenUndoJournals());
  }
  void TearDown() override {
    area.reset();
    CloseUndoJournals();
    SetKeyModifiersForTest(std::nullopt);
    PickFlashMilliseconds = 350;
    ProgramFolderTest::TearDown();
  }

  // Shows the MDI area with a first drawing window in it.
  void ShowArea() {
    area = std::make_unique<QMdiArea>();
    area->resize(1100, 860);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get(), kPatienceMs));
    NewWindow();
  }

  // A fresh, empty drawing window, active and focused, at scale 1 with a 1 mm grid.
  void NewWindow() {
    if (sub) delete sub;
    window = new TChildForm;
    sub = area->addSubWindow(window);
    sub->resize(1040, 800);
    sub->show();
    area->setActiveSubWindow(sub);
    window->activateWindow();
    window->setFocus();
    ASSERT_TRUE(window->hasFocus());
    InitPage(window, 0);
    window->ViewOffsetX = 0;
    window->ViewOffsetY = 0;
    window->ViewScale = 1.0;
    window->GridPitch = 1.0;
    dialog_seam::Clear();
  }

  QPoint Pixel(double x, double y) const { return PixelOf(window, x, y); }
  // The exact drawing point a left click at the pixel of (x, y) gives.
  void ClickPoint(double x, double y, double& cx, double& cy) const {
    const QPoint p = Pixel(x, y);
    ScreenToWorld(window, p.x(), p.y(), cx, cy);
  }
  void MoveTo(QPoint p) { SendMouseMove(window, p); }
  // The pixels of the back buffer that differ from what a full repaint (F2)
  // shows; the window shows the repaint afterwards.
  int PixelsUnlikeRepaint() {
    const QImage shown = window->BackBuffer.copy();
    RepaintDrawing(window, false);
    const QImage& repainted = window->BackBuffer;
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) differ += shown.pixel(x, y) != repainted.pixel(x, y) ? 1 : 0;
    return differ;
  }

  std::unique_ptr<QMdiArea> area;
  QMdiSubWindow* sub = nullptr;
  TChildForm* window = nullptr;
};

// One input of a table case; a suite's own Act of its fixture takes these too.
using WindowAct = std::function<void(DrawingWindowFixture&)>;

// Types an entry (UTF-8) into the input line the next key opens and presses Enter.
inline WindowAct Typed(std::string entry) {
  return [entry](DrawingWindowFixture& t) {
    dialog_seam::Push(DialogHandler([entry](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      dlg.ComboBox->setEditText(QString::fromStdString(entry));
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
    QTest::keyClicks(t.window, "1");
  };
}
// Moves to the grid point and right-clicks there.
inline WindowAct RightAt(double x, double y) {
  return [x, y](DrawingWindowFixture& t) {
    t.MoveTo(t.Pixel(x, y));
    QTest::mouseClick(t.window, Qt::RightButton, Qt::NoModifier, t.Pixel(x, y));
  };
}
// Left-clicks the pixel of (x, y), with Shift when asked.
inline WindowAct PickAt(double x, double y, bool shift = false) {
  return [x, y, shift](DrawingWindowFixture& t) {
    if (shift) SetKeyModifiersForTest(Qt::ShiftModifier);
    QTest::mouseClick(t.window, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, t.Pixel(x, y));
    SetKeyModifiersForTest(std::nullopt);
  };
}
// Ctrl + left click: the intersection snap.
inline WindowAct SnapAt(double x, double y) {
  return [x, y](DrawingWindowFixture& t) {
    QTest::mouseClick(t.window, Qt::LeftButton, Qt::ControlModifier, t.Pixel(x, y));
  };
}
inline WindowAct SpaceKey() {
  return [](DrawingWindowFixture& t) { QTest::keyClick(t.window, Qt::Key_Space); };
}

}  // namespace korvo::test
