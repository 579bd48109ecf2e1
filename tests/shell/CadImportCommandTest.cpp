// The imports through the CAD-import layer from the main window: the DWG item
// and the rescue read behind Ctrl+K ask the layer question and fill a new
// window named below DRAW; a file that cannot be read gives one message and
// no window; the DWG dialog's preview does not hold the dialog up.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "files/cadkit/CadKit.h"
#include "files/viewer/CADDialog.h"
#include "platform/Dialogs.h"
#include "shell/CadImportCommand.h"

#include <QAction>
#include <QTest>
#include <QTimer>
#include <memory>

namespace korvo::test {
namespace {

using CadImportCommandTest = ShellTest;

TEST_F(CadImportCommandTest, RescueReadAndDwgItemFillANewWindowOrSayWhyNot) {
  TKorvoForm* f = Open();
  const std::string dxf = DataPath("cadkit/colors.dxf");

  // Ctrl+K reaches the rescue read although no menu shows it.
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(dxf));
  dialog_seam::Push(mrNo);
  QAction* rescue = f->findChild<QAction*>(QStringLiteral("DxfIn2Key"));
  ASSERT_NE(rescue, nullptr);
  EXPECT_EQ(rescue->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
  f->UpdateActions();  // as when the program goes idle
  EXPECT_TRUE(rescue->isEnabled());
  rescue->trigger();
  TChildForm* w = f->ActiveDrawing();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->windowTitle().toStdString(), Path("DRAW/COLORS.DG4"));
  EXPECT_EQ(w->ElementCount, 7);
  ASSERT_GE(dialog_seam::Shown().size(), 2u);
  EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8("レイヤを展開しますか？"));

  // Cancel at the question: nothing happens.
  const std::size_t windows = f->DrawingWindows().size();
  dialog_seam::Push(QString::fromStdString(dxf));
  dialog_seam::Push(mrCancel);
  f->DxfIn2Click();
  EXPECT_EQ(f->DrawingWindows().size(), windows);

  // A DWG that is no drawing: one message naming the file, no window.
  WriteFile("IN/broken.dwg", "AC1015 and nothing else");
  cadkit::DwgHelperSettings().node = Path("no-node-here");
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("IN/broken.dwg")));
  dialog_seam::Push(mrNo);
  f->DwgInClick();
  cadkit::DwgHelperSettings() = cadkit::DwgHelper{};
  EXPECT_EQ(f->DrawingWindows().size(), windows);
  int messages = 0;
  for (const ShownBox& box : dialog_seam::Shown()) {
    if (box.kind != "message" || box.text.contains(QString::fromUtf8("レイヤ"))) continue;
    ++messages;
    EXPECT_TRUE(box.text.contains(QString::fromStdString(Path("IN/broken.dwg"))));
  }
  EXPECT_EQ(messages, 1);
}

// Selecting a DWG file in the import dialog leaves the dialog running while
// the helper reads it, and a quick second selection wins: the first file's
// drawing never shows in the preview.
TEST_F(CadImportCommandTest, DwgPreviewKeepsTheDialogRunningAndShowsTheNewestSelection) {
  if (const std::string why = DwgUnready(); !why.empty()) GTEST_SKIP() << why;
  Open();  // the settings give drawings their room
  const QString first = QString::fromStdString(DwgCorpus() + "/2000_entities-2d.dwg");
  const QString second = QString::fromStdString(DwgCorpus() + "/2000_Line.dwg");
  std::unique_ptr<TCADOpenDialog> dialog(NewDwgOpenDialog(nullptr));
  dialog->resize(600, 400);
  dialog->show();
  ASSERT_NE(dialog->Preview(), nullptr);
  const TCADPanel& preview = *dialog->Preview();

  // Event-loop turns while a preview is read, and whether the first file's drawing showed.
  int turns = 0, firstCount = -1;
  bool firstShown = false;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    turns += dialog->ReadingOther();
    firstShown |= preview.RecordLength() == firstCount;
  });
  timer.start(5);
  auto select = [&](std::initializer_list<QString> paths) {
    for (const QString& path : paths) emit dialog->currentChanged(path);
    EXPECT_EQ(preview.RecordLength(), 0);  // not yet: the helper runs
    turns = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->ReadingOther(); }, 60000));
    EXPECT_GT(turns, 0);
    return preview.RecordLength();
  };
  firstCount = select({first});
  const int secondCount = select({second});
  ASSERT_GT(secondCount, 0);
  ASSERT_NE(firstCount, secondCount);
  firstShown = false;
  EXPECT_EQ(select({first, second}), secondCount);
  EXPECT_FALSE(firstShown);
  dialog->reject();
}

}  // namespace
}  // namespace korvo::test
