// The script's user dialog: labels given out in call order, edits and check
// boxes by number, the placement of its buttons, pictures from the Script
// folder, and what survives from one run to the next.

#include "ScriptRunFixture.h"

#include "script/ScriptUserDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvo::test {
namespace {

using UserDialogTest = ScriptRunTest;

TEST_F(UserDialogTest, ControlsAndTheirFailures) {
  TUserDlg& dlg = UserDlg();
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    EXPECT_EQ(&d, &dlg);
    EXPECT_EQ(dlg.OkBtn->pos(), QPoint(100, 168));
    EXPECT_EQ(dlg.CanBtn->pos(), QPoint(200, 168));
    EXPECT_EQ(dlg.Bevel1->size(), QSize(284, 150));
    EXPECT_EQ(dlg.CheckBoxes[0]->width(), 38);
    EXPECT_TRUE(dlg.windowTitle().endsWith(QString::fromUtf8("　寸法")));
    dlg.Edits[4]->setText(QStringLiteral("12"));
    dlg.FormActivate();
    return int(mrOk);
  }));
  const std::string text =
      "var i: Integer; begin InitDlg; for i := 1 to 21 do AddLabel(8, i * 10, 40, 10, 'L' + IntToStr(i));"
      " AddEdit(12, 8, 8, 50, 20, 'a'); AddEdit(5, 8, 30, 50, 20, ''); AddEdit(21, 0, 0, 1, 1, 'x');"
      " AddCheckBox(1, 8, 60, true, 'abc'); AddCheckBox(11, 0, 0, true, 'x');"
      " if ShowDlg(300, 200, '寸法') then Out(GetDlgText(5) + '|' + GetDlgText(12) + '|' + GetDlgText(21) + '|');"
      " if CheckBoxChecked(1) and not CheckBoxChecked(11) then Out('checked'); end.";
  ScriptOutcome r = Run(text);
  EXPECT_EQ(r.code, 0) << r.status.toStdString();
  EXPECT_EQ(out, "12|a|||checked");
  EXPECT_EQ(dialog_seam::BeepCount(), 2);  // the 21st label and edit 21
  EXPECT_EQ(dlg.Labels[19]->text(), QStringLiteral("L20"));
  // Closing the window is not OK; edits keep their text into the next run, hidden at its start.
  ASSERT_EQ(Run("begin if not ShowDlg(300, 200, 'x') then Out(GetDlgText(5)); end.").code, 0);
  EXPECT_EQ(out, "12");
  EXPECT_TRUE(dlg.Edits[4]->isHidden());
  ASSERT_EQ(Run("begin AddLabel(0, 0, 9, 9, 'again'); end.").code, 0);
  EXPECT_EQ(dlg.Labels[0]->text(), QStringLiteral("again"));
}

TEST_F(UserDialogTest, PicturesComeFromTheScriptFolderOnly) {
  QDir().mkpath(QString::fromStdString(Path("Script")));
  QImage picture(6, 4, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(Path("Script/p.bmp"))));
  WriteFile("Script/bad.bmp", "not a picture");
  WriteFile("outside.bmp", "x");
  ScriptOutcome r = Run("begin InitDlg; AddImage(5, 6, 'missing.bmp'); AddImage(5, 6, '..\\outside.bmp');"
                        " AddImage(5, 6, 'p.bmp'); end.");
  EXPECT_EQ(r.code, 0);
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith(QString::fromUtf8("missing.bmp が見つかりません。")));
  TUserDlg& dlg = UserDlg();
  EXPECT_FALSE(dlg.Images[0]->isHidden());
  EXPECT_EQ(dlg.Images[0]->geometry(), QRect(5, 6, 6, 4));
  r = Run("begin AddImage(0, 0, 'bad.bmp'); end.");
  EXPECT_EQ(r.code, kErrRunTime);
}

}  // namespace
}  // namespace korvo::test
