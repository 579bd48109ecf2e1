// The script window: the error of a run shown at its character (a byte offset
// of the CP932 text mapped back), saving and loading in CP932 with CR LF, the
// first save of the untitled script, and the line deletes.

#include "ScriptRunFixture.h"

#include "script/InputQuery.h"
#include "script/Script.h"

#include <Qsci/qsciscintilla.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace korvo::test {
namespace {

class ScriptWindowTest : public ScriptRunTest {
 protected:
  void SetUp() override {
    ScriptRunTest::SetUp();
    dlg = &ScriptDlg();
    dlg->Edit->clear();
    dlg->Edit->setModified(false);
    dlg->setWindowTitle(QStringLiteral("noname.pas"));
  }
  TScriptDlg* dlg = nullptr;
};

TEST_F(ScriptWindowTest, SyntaxErrorAfterAKanjiCommentShowsAtItsToken) {
  dlg->Edit->setText(QString::fromUtf8("{ 漢字のコメント }\r\nbegin\r\n  { 円 } Foo;\r\nend."));
  EXPECT_FALSE(dlg->ExecuteScript(w.get()));
  EXPECT_EQ(dlg->StatusBar1->text(), QString::fromUtf8(" 未定義の識別子: Foo"));
  int line = 0, index = 0;
  dlg->Edit->getCursorPosition(&line, &index);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(index, 8);
  dlg->Edit->setText(QStringLiteral("begin end."));
  EXPECT_TRUE(dlg->ExecuteScript(w.get()));
  EXPECT_EQ(dlg->StatusBar1->text(), QString::fromUtf8(" 正常終了"));
}

TEST_F(ScriptWindowTest, FilesInCp932WithCrLf) {
  dlg->Edit->setText(QString::fromUtf8("{ 円 }\nbegin end."));
  // The untitled script is saved as: the dialog starts in the Script folder.
  const std::string path = Path("Script/a.pas");
  QDir().mkpath(QString::fromStdString(Path("Script")));
  dialog_seam::Push(QString::fromStdString(path));
  dlg->SaveItemClick();
  EXPECT_EQ(ReadFile("Script/a.pas"), U8ToSjis("{ 円 }\r\nbegin end."));
  EXPECT_EQ(dlg->windowTitle(), QString::fromStdString(path));
  EXPECT_FALSE(dlg->Edit->isModified());
  // Now Save writes to the file of the caption without asking.
  dlg->Edit->append(QStringLiteral("\n"));
  dlg->SaveItemClick();
  EXPECT_EQ(ReadFile("Script/a.pas"), U8ToSjis("{ 円 }\r\nbegin end.\r\n"));
  // Save as over an existing file asks; Cancel keeps it.
  dlg->Edit->setText(QStringLiteral("x"));
  dialog_seam::Push(QString::fromStdString(path));
  dialog_seam::Push(mrCancel);
  dlg->SaveAsItemClick();
  EXPECT_EQ(ReadFile("Script/a.pas"), U8ToSjis("{ 円 }\r\nbegin end.\r\n"));
  // Loading over modified text asks first; Cancel leaves the editor.
  dialog_seam::Clear();
  dialog_seam::Push(mrCancel);
  dlg->LoadScriptFile();
  EXPECT_EQ(dlg->Edit->text(), QStringLiteral("x"));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith(QString::fromUtf8(" 変更されていますが閉じますか？")));
  dialog_seam::Push(mrOk);
  dialog_seam::Push(QString::fromStdString(path));
  dlg->LoadScriptFile();
  EXPECT_EQ(dlg->Edit->text(), QString::fromUtf8("{ 円 }\r\nbegin end.\r\n"));
  EXPECT_FALSE(dlg->Edit->isModified());
}

TEST_F(ScriptWindowTest, LineDeletes) {
  dlg->Edit->setText(QStringLiteral("abcdef\r\nsecond"));
  dlg->Edit->setCursorPosition(0, 2);
  dlg->ShiftDelClick();
  EXPECT_EQ(dlg->Edit->text(0), QStringLiteral("ab\r\n"));
  dlg->ShiftDelClick();  // at the end of the line: nothing
  EXPECT_EQ(dlg->Edit->text(0), QStringLiteral("ab\r\n"));
  dlg->ShiftBSClick();
  EXPECT_EQ(dlg->Edit->text(0), QStringLiteral("\r\n"));
  dlg->DeleteLineItemClick();
  EXPECT_EQ(dlg->Edit->text(), QStringLiteral("second"));
}

DialogHandler Typing(const char* text) {
  return [text](QDialog& d) {
    dynamic_cast<TInputQueryDlg&>(d).Edit->setText(QString::fromUtf8(text));
    return int(mrOk);
  };
}

DialogHandler Answer(QMessageBox::StandardButton button) {
  return [button](QDialog& d) {
    auto& box = dynamic_cast<QMessageBox&>(d);
    box.button(button)->click();
    return int(mrOk);
  };
}

TEST_F(ScriptWindowTest, ReplaceGoesOnAfterEachReplacement) {
  struct Case {
    QMessageBox::StandardButton answer;
    const char* result;
  } cases[] = {
      {QMessageBox::No, "a a a"},
      {QMessageBox::Yes, "aa a a"},
      {QMessageBox::YesToAll, "aa aa aa"},
  };
  for (const Case& c : cases) {
    dlg->Edit->setText(QStringLiteral("a a a"));
    dlg->Edit->setCursorPosition(0, 0);
    dialog_seam::Push(Typing("a"));
    dialog_seam::Push(Typing("aa"));
    dialog_seam::Push(Answer(c.answer));
    dlg->ReplaceClick();
    EXPECT_EQ(dlg->Edit->text(), QString::fromUtf8(c.result));
  }
  // Find of a text that is not there: a beep, the selection kept.
  dlg->Edit->setSelection(0, 1, 0, 2);
  dialog_seam::Clear();
  dialog_seam::Push(Typing("zz"));
  dlg->FindClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_EQ(dlg->Edit->selectedText(), QStringLiteral("a"));
}

}  // namespace
}  // namespace korvo::test
