// The imports through the CAD-import layer from the main window: the DWG item
// and the rescue read behind Ctrl+K ask the layer question and fill a new
// window named below DRAW; a file that cannot be read gives one message and
// no window.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "files/cadkit/CadKit.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QTest>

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

}  // namespace
}  // namespace korvo::test
