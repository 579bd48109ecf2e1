#pragma once
// A real drawing window in an MDI area, driven by real mouse and key events,
// with the input line answered through the dialog layer's queue; shared by
// the dimension and note command tests.

#include "annotation/AnnotationCommands.h"
#include "annotation/NoteCommands.h"
#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/Command.h"
#include "core/DimensionValues.h"
#include "core/ElementStore.h"
#include "core/InputLine.h"
#include "core/Picking.h"
#include "core/Settings.h"
#include "core/UndoJournal.h"
#include "core/ViewMapping.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvo::test {

class AnnotationCommandsTest : public ProgramFolderTest {
 public:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 1000;
    TextPoolCapacity = 100;
    Scale = 1.0;
    Grid = 1.0;
    ShowGrid = false;
    PaperSize = 3;
    ZoomFac = 2.0;
    ScrollFac = 200;
    AutoSave = 3200;
    MaxChildWindow = false;
    CommandRestart = nullptr;
    SubFunction = 0;
    SubFunctionStep = 0;
    AltPending = false;
    PickFlashMilliseconds = 0;
    CurrentLineType = 0;
    CurrentPen = -1;
    CurrentLineWidth = 0;
    AutoPenDim = 3;
    AutoPenText = 4;
    TextSlantState = 0;
    CurrentTextSize = 3.5;
    DimDecimals = 2;
    DimOutScale = 1.0;
    DimSetCenterDown = false;
    BalloonDiameter = 10.0;  // as at program start
    NoteAngle = 0.0;
    QuickTextList.clear();
    SetKeyModifiersForTest(std::nullopt);
    ASSERT_TRUE(OpenUndoJournals());
    RegisterAnnotationCommands();
    area = std::make_unique<QMdiArea>();
    area->resize(1100, 860);
    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(area.get()));
    NewWindow();
  }
  void TearDown() override {
    area.reset();
    CloseUndoJournals();
    SetKeyModifiersForTest(std::nullopt);
    PickFlashMilliseconds = 350;
    QuickTextList.clear();
    ProgramFolderTest::TearDown();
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

  QPoint Pixel(double x, double y) const {
    double sx = 0, sy = 0;
    WorldToScreen(window, x, y, sx, sy);
    return QPoint(int(sx), int(sy));
  }
  // The exact drawing point a left click at the pixel of (x, y) gives.
  void ClickPoint(double x, double y, double& cx, double& cy) const {
    const QPoint p = Pixel(x, y);
    ScreenToWorld(window, p.x(), p.y(), cx, cy);
  }
  void MoveTo(QPoint p) {
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(window->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(window, &e);
  }

  std::unique_ptr<QMdiArea> area;
  QMdiSubWindow* sub = nullptr;
  TChildForm* window = nullptr;
};

using Act = std::function<void(AnnotationCommandsTest&)>;

// Types an entry (UTF-8) into the input line the next key opens and presses Enter.
inline Act Typed(std::string entry) {
  return [entry](AnnotationCommandsTest& t) {
    dialog_seam::Push(DialogHandler([entry](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      dlg.ComboBox->setEditText(QString::fromStdString(entry));
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
    QTest::keyClicks(t.window, "1");
  };
}
// Chooses quick text n from the input line's drop-down and presses Enter.
inline Act QuickText(int n) {
  return [n](AnnotationCommandsTest& t) {
    dialog_seam::Push(DialogHandler([n](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      EXPECT_EQ(dlg.ComboBox->count(), int(QuickTextList.size()));
      dlg.ComboBox->setCurrentIndex(n);
      QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
    QTest::keyClicks(t.window, "1");
  };
}
// Moves to the grid point and right-clicks there.
inline Act RightAt(double x, double y) {
  return [x, y](AnnotationCommandsTest& t) {
    t.MoveTo(t.Pixel(x, y));
    QTest::mouseClick(t.window, Qt::RightButton, Qt::NoModifier, t.Pixel(x, y));
  };
}
// Left-clicks the pixel of (x, y), with Shift when asked.
inline Act PickAt(double x, double y, bool shift = false) {
  return [x, y, shift](AnnotationCommandsTest& t) {
    if (shift) SetKeyModifiersForTest(Qt::ShiftModifier);
    QTest::mouseClick(t.window, Qt::LeftButton, shift ? Qt::ShiftModifier : Qt::NoModifier, t.Pixel(x, y));
    SetKeyModifiersForTest(std::nullopt);
  };
}
// Ctrl + left click: the intersection snap.
inline Act SnapAt(double x, double y) {
  return [x, y](AnnotationCommandsTest& t) {
    QTest::mouseClick(t.window, Qt::LeftButton, Qt::ControlModifier, t.Pixel(x, y));
  };
}
inline Act SpaceKey() {
  return [](AnnotationCommandsTest& t) { QTest::keyClick(t.window, Qt::Key_Space); };
}

// The message boxes shown since the last Clear.
inline std::vector<QString> ShownMessages() {
  std::vector<QString> out;
  for (const ShownBox& b : dialog_seam::Shown())
    if (b.kind == "message") out.push_back(b.text);
  return out;
}
inline std::vector<QString> Utf8List(const std::vector<const char*>& texts) {
  std::vector<QString> out;
  for (const char* s : texts) out.push_back(QString::fromUtf8(s));
  return out;
}

}  // namespace korvo::test
