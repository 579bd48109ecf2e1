#include "platform/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace korvo {
namespace {

class DialogsTest : public ::testing::Test {
 protected:
  void SetUp() override { dialog_seam::Clear(); }
  void TearDown() override { dialog_seam::Clear(); }
};

TEST_F(DialogsTest, QueuedAnswersStandInForThePerson) {
  dialog_seam::Push(mrYes);
  dialog_seam::Push(QString("/tmp/a.DG4"));
  dialog_seam::Push(QString());
  EXPECT_EQ(QuestionBox("Save?", MsgButtons::YesNoCancel), mrYes);
  FileDialogOptions o;
  o.title = "Open";
  EXPECT_EQ(OpenFileDialog(o), QString("/tmp/a.DG4"));
  EXPECT_FALSE(SaveFileDialog(o).has_value());  // an empty answer cancels
  EXPECT_EQ(dialog_seam::Pending(), 0u);
  EXPECT_EQ(dialog_seam::Unanswered(), 0);

  // Boxes met without an answer take their default and are counted.
  EXPECT_EQ(QuestionBox("Again?"), mrNo);
  EXPECT_EQ(MessageBox("x", "c", MsgIcon::None, MsgButtons::OkCancel), mrCancel);
  EXPECT_EQ(dialog_seam::Unanswered(), 2);
  ASSERT_EQ(dialog_seam::Shown().size(), 5u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, "Save?");
  EXPECT_EQ(dialog_seam::Shown()[0].caption, MessageCaption);
  EXPECT_EQ(dialog_seam::Shown()[1].kind, "open");
}

TEST_F(DialogsTest, WarningBoxBeepsWithTheCommonCaption) {
  EXPECT_EQ(WarningBox(QString::fromUtf8("保存に失敗しました！")), mrOk);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].caption, QString::fromUtf8("ZentoＣＡＤ システム メッセージ"));
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Warning);
  Beep();
  EXPECT_EQ(dialog_seam::BeepCount(), 2);
}

TEST_F(DialogsTest, ModalDialogsAreFilledByAHandler) {
  QDialog dlg;
  auto* edit = new QLineEdit(&dlg);
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    d.findChild<QLineEdit*>()->setText("10.5");
    return int(mrOk);
  }));
  EXPECT_EQ(RunModal(dlg), mrOk);
  EXPECT_EQ(edit->text(), "10.5");
  EXPECT_EQ(RunModal(dlg), mrCancel);  // nothing queued: cancelled
}

// Without a window every box keeps its text and takes its default answer;
// warnings, errors and beeps count as faults, and no dialog opens.
TEST_F(DialogsTest, ConsoleModeKeepsTheTextsAndAnswersByDefault) {
  dialog_seam::SetTestMode(false);
  dialog_console::SetConsoleMode(true);
  const int note = MessageBox("note", "c", MsgIcon::Information, MsgButtons::Ok);
  const int question = QuestionBox("Replace?");
  const int warning = WarningBox("broken");
  FileDialogOptions o;
  const bool chosen = OpenFileDialog(o).has_value();
  QDialog dlg;
  const int modal = RunModal(dlg);
  const dialog_console::Told told = dialog_console::Take();
  dialog_console::SetConsoleMode(false);
  dialog_seam::SetTestMode(true);
  EXPECT_EQ(note, mrOk);
  EXPECT_EQ(question, mrNo);
  EXPECT_EQ(warning, mrOk);
  EXPECT_FALSE(chosen);
  EXPECT_EQ(modal, mrCancel);
  EXPECT_EQ(told.texts, QStringList({"note", "Replace?", "broken"}));
  EXPECT_EQ(told.faults, 2);  // the warning and its beep
  EXPECT_TRUE(dialog_console::Take().texts.isEmpty());
}

// A box stays on the screen with its OK button, as QMessageBox lays its text
// out: ten thousand lines, one of them of 300 characters, and sixty lines of
// ninety kana, which it wraps at about 500 px. Lines past the screen's height
// give way to one "…" and a line past its width ends in "…".
TEST_F(DialogsTest, ABoxOfALongTextStaysOnTheScreen) {
  QStringList many(10000, QStringLiteral("line"));
  many[1] = QString(300, 'W');
  const QStringList kana(60, QString(90, QChar(0x3042)));
  for (const QStringList& lines : {many, kana}) {
    SCOPED_TRACE(lines.size());
    dialog_seam::SetTestMode(false);
    QRect box, ok, screen;
    QString text;
    QTimer::singleShot(0, [&] {
      if (auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        box = shown->frameGeometry();
        const QAbstractButton* button = shown->button(QMessageBox::Ok);
        ok = QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        screen = shown->screen()->availableGeometry();
        text = shown->text();
        shown->accept();
      }
    });
    MessageBox(lines.join('\n'), "c", MsgIcon::Information, MsgButtons::Ok);
    dialog_seam::SetTestMode(true);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_LE(box.width(), screen.width());
    EXPECT_LE(box.height(), screen.height());
    EXPECT_TRUE(screen.contains(ok)) << ok.y() << "+" << ok.height() << " on " << screen.height();
    const QStringList shownLines = text.split('\n');
    EXPECT_LT(shownLines.size(), lines.size());
    EXPECT_EQ(shownLines.back(), QString::fromUtf8("…"));
    if (lines[1].startsWith('W')) {
      EXPECT_TRUE(shownLines[1].endsWith(QString::fromUtf8("…")));
    }
  }
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

TEST(DialogFilterTest, PatternsReachQtSeparatedByBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"Drawing (*.DG4)|*.DG4|All (*.*)|*.*", "Drawing (*.DG4);;All (*.*)"},
      {"テキスト|*.txt;*.nc", "テキスト (*.txt *.nc)"},
      {"ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|全てのファイル(*.*)|*.*",
       "ＮＣデータファイル(*.nc *.ncd);;全てのファイル(*.*)"},
      {"Plain (*.a)", "Plain (*.a)"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ToQtFilter(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

}  // namespace
}  // namespace korvo
