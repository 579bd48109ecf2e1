// The contour offset and the title frame commands, driven as the drawing
// window routes their inputs.

#include "commands/DraftingFixture.h"
#include "commands/move/ContourOffset.h"
#include "core/Settings.h"
#include "core/input/InputLine.h"
#include "core/model/TitleFrame.h"
#include "platform/Sjis.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace korvo {
namespace {

using test::DraftingTest;

struct Box {
  // The bounds start past any real value, so the first line end sets all four; if no line is
  // added, the box stays inverted.
  double left = 1e300, bottom = 1e300, right = -1e300, top = -1e300;
};

class ContourOffsetTest : public DraftingTest {
 public:
  void SetUp() override {
    DraftingTest::SetUp();
    // Space later repeats the last distance, so the test starts it from 10.
    ContourOffsetDistance = 10;
  }
  // Lines and arcs from index on: their count by kind and their extent.
  Box Added(std::int32_t from, int& lines, int& arcs) const {
    Box b;
    lines = arcs = 0;
    for (std::int32_t i = from; i < window->ElementCount; ++i) {
      const ElementData& d = window->ElementRecords[i];
      const int kind = window->ElementHeaders[i].Kind();
      if (kind == ekLine) {
        ++lines;
        // k takes the values 0 and 2, which are the x of each line end, with its y at k + 1.
        for (int k = 0; k < 4; k += 2) {
          b.left = std::min(b.left, d.Double(k)), b.right = std::max(b.right, d.Double(k));
          b.bottom = std::min(b.bottom, d.Double(k + 1)), b.top = std::max(b.top, d.Double(k + 1));
        }
      } else if (kind == ekArc) {
        ++arcs;
        EXPECT_NEAR(d.Double(2), 5, 1e-9);
      }
    }
    return b;
  }
};

TEST_F(ContourOffsetTest, SquareInsideAndOutside) {
  const std::int32_t square = Square(0, 0, 20);
  Start(1803);
  // The square's indexes run from 0 to 3, and (10, 1) lies just inside its bottom edge.
  Pick(square, 10, 1);
  EXPECT_EQ(StatusPanelText(spPrompt), "オフセット量を入力して下さい");
  Value(5);
  int lines = 0, arcs = 0;
  // An inside offset of 5 on the 0–20 square gives a 5–15 square with sharp corners and no arcs.
  Box b = Added(4, lines, arcs);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(arcs, 0);
  EXPECT_NEAR(b.left, 5, 1e-6);
  EXPECT_NEAR(b.top, 15, 1e-6);

  // From outside, the sign typed does not matter; corners become quarter arcs.
  const std::int32_t from = window->ElementCount;
  const std::int32_t steps = UndoSteps;
  Start(1803);
  // Picking at (10, −1), just outside the bottom, offsets outward whatever sign is typed.
  Pick(square, 10, -1);
  Value(-5);
  b = Added(from, lines, arcs);
  EXPECT_EQ(lines, 4);
  EXPECT_EQ(arcs, 4);
  EXPECT_NEAR(b.left, -5, 1e-6);
  EXPECT_NEAR(b.right, 25, 1e-6);
  // The stored distance drops the sign, so −5 is kept as 5.
  EXPECT_EQ(ContourOffsetDistance, 5);
  EXPECT_EQ(UndoSteps, steps + 1);
  UndoStep(window);
  // All the lines and arcs added by the outside offset are removed by one undo step.
  for (std::int32_t i = from; i < window->ElementCount; ++i) EXPECT_TRUE(window->ElementStates[i] & esDeleted);
}

TEST_F(ContourOffsetTest, DistanceRangeAndRepeat) {
  const std::int32_t square = Square(0, 0, 40);
  Start(1803);
  Pick(square, 10, 1);
  Value(100.001);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("オフセット量が範囲外です")});
  // A distance past 100 is refused, and the command stays at step 5, still waiting for a distance.
  EXPECT_EQ(CommandStep, 5);
  // Space repeats the last distance: 10 at first.
  QTest::keyClick(window, Qt::Key_Space);
  int lines = 0, arcs = 0;
  const Box b = Added(4, lines, arcs);
  EXPECT_EQ(lines, 4);
  // With the repeated 10, the 0–40 square shrinks inward to 10–30, and the command returns to step
  // 1.
  EXPECT_NEAR(b.left, 10, 1e-6);
  EXPECT_NEAR(b.right, 30, 1e-6);
  EXPECT_EQ(CommandStep, 1);
}

TEST_F(ContourOffsetTest, OpenAndCrossingContoursAreRefused) {
  const std::int32_t open = Line(0, 0, 10, 0);
  Line(10, 0, 10, 10);
  Start(1803);
  Pick(open, 5, 1);
  // The two lines do not close into a contour, so the pick is refused before any distance is
  // asked.
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("輪郭が切れています")});

  dialog_seam::Clear();
  const std::int32_t eight = Line(30, 0, 40, 10);
  Line(40, 10, 40, 0);
  Line(40, 0, 30, 10);
  Line(30, 10, 30, 0);
  const std::int32_t count = window->ElementCount;
  Start(1803);
  // The four lines cross at (35, 5), and (35, 4) picks the first of them.
  Pick(eight, 35, 4);
  Value(1);
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("輪郭が交差しています")});
  // The crossing is found only after the distance is given, and nothing is added.
  EXPECT_EQ(window->ElementCount, count);
}

class TitleFrameCommandsTest : public DraftingTest {
 public:
  void SetUp() override {
    DraftingTest::SetUp();
    // Saves go into a folder inside the fixture's directory. TearDown clears this setting so it
    // does not carry into other tests.
    TitleFolder = Path("TITLE");
    QDir().mkpath(QString::fromStdString(TitleFolder));
  }
  void TearDown() override {
    TitleFolder.clear();
    DraftingTest::TearDown();
  }
  QByteArray Bytes(const QString& path) const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void TypeName(const char* name) {
    // The name is converted to Shift-JIS before it is routed, so the file name below must come
    // back as 図枠A.WK4.
    InputText = ToSjis(QString::fromUtf8(name));
    RouteEvent(window, ceValue);
  }
};

TEST_F(TitleFrameCommandsTest, SaveAsksBeforeReplacing) {
  Line(0, 0, 100, 0);
  const QString path = QString::fromStdString(TitleFolder) + QStringLiteral("/図枠A.WK4");
  Start(1551);
  TypeName("図枠A");
  const QByteArray first = Bytes(path);
  EXPECT_EQ(first.toStdString(), EncodeTitleFrame(window));
  EXPECT_TRUE(Messages().empty());

  // Cancel keeps the file as it was, bytes and time.
  Line(0, 10, 100, 10);
  const QDateTime time = QFileInfo(path).lastModified();
  // The pause lets a rewrite show up as a later modified time.
  QThread::msleep(20);
  dialog_seam::Push(int(mrCancel));
  TypeName("図枠A");
  // The box shows the file's full path as its text, and its caption asks whether to update the
  // frame.
  EXPECT_EQ(Messages(), std::vector<QString>{path});
  EXPECT_EQ(dialog_seam::Shown().back().caption, QString::fromUtf8("図枠更新しますか！"));
  EXPECT_EQ(Bytes(path), first);
  EXPECT_EQ(QFileInfo(path).lastModified(), time);
  // After a cancel the command goes back to step 1, waiting for a name again.
  EXPECT_EQ(CommandStep, 1);

  dialog_seam::Push(int(mrOk));
  TypeName("図枠A");
  EXPECT_EQ(Bytes(path).toStdString(), EncodeTitleFrame(window));

  // A folder that cannot be written: the message, nothing else.
  dialog_seam::Clear();
  TitleFolder = Path("NONE/THERE");
  TypeName("B");
  // The missing folder fails with ENOENT, and the message ends with the system's text for it.
  EXPECT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("保存失敗\n(%1)").arg(
                            QString::fromLocal8Bit(std::strerror(ENOENT)))});
}

TEST_F(TitleFrameCommandsTest, TheInputLineFileButtonOpensTheSaveDialog) {
  Line(0, 0, 100, 0);
  const QString path = QString::fromStdString(Path("chosen.WK4"));
  Start(1551);
  // The first queued handler clicks the input dialog's file button, and the queued path then
  // answers the save dialog that opens.
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    dlg.FileOpenButton->click();
    return dlg.result();
  }));
  dialog_seam::Push(path);
  QTest::keyClicks(window, "a");
  ASSERT_GE(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown().back().kind, QStringLiteral("save"));
  EXPECT_EQ(window->SaveDialog.defaultExt, QStringLiteral("WK4"));
  EXPECT_EQ(Bytes(path).toStdString(), EncodeTitleFrame(window));

  // Another command disarms the button again.
  Start(1550);
  // Starting the frame move command turns the file button off again.
  EXPECT_FALSE(window->SaveDialogArmed);
}

TEST_F(TitleFrameCommandsTest, MovingTheFrameMovesTheOriginOutsideUndo) {
  window->Pages[0].OriginX = 0;
  window->Pages[0].OriginY = 0;
  window->Modified = false;
  const std::int32_t steps = UndoSteps;
  Start(1550);
  CursorX = 30;
  CursorY = -20;
  RouteEvent(window, ceValue);
  // The origin follows the value point exactly, from (0, 0) to (30, −20).
  EXPECT_EQ(window->Pages[0].OriginX, 30);
  EXPECT_EQ(window->Pages[0].OriginY, -20);
  EXPECT_TRUE(window->Modified);
  // The origin change marks the drawing modified but adds no undo step.
  EXPECT_EQ(UndoSteps, steps);
  EXPECT_EQ(CommandStep, 1);
}

}  // namespace
}  // namespace korvo
