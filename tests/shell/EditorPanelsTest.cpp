// The information and editor pages of the side panel on a real main window:
// reports, the file buttons with real files, find and replace, printing.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "shell/SearchDialogs.h"
#include "shell/TextSearch.h"

#include <Qsci/qsciscintilla.h>
#include <QCheckBox>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolBox>
#include <QToolButton>
#include <QWheelEvent>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

TEST(TextSearchTest, OptionsAndDirections) {
  const QString text = U("Abc abcd ＡＢＣ abc");
  // In "Abc abcd ＡＢＣ abc" the hits can start at 0, 4 (inside "abcd"), 9 (full-width) and 13. A
  // search runs forward from the end of the selection and backward from its start. Whole words
  // skip 4 in both directions, so the backward search from 13 ends at 0. Folding full width finds
  // 9 from 5, while a plain search finds 9 only for the full-width letters.
  struct Case {
    const char* name;
    const char* what;
    int selStart, selLength;
    SearchOptionSet options;
    int at;  // -1: not found
  } cases[] = {
      {"forward without case", "abc", 0, 0, sfrDown, 0},
      {"forward after the selection", "abc", 0, 3, sfrDown, 4},
      {"with case", "Abc", 1, 0, sfrDown | sfrMatchCase, -1},
      {"whole words only", "abc", 1, 0, sfrDown | sfrWholeWord, 13},
      {"full-width folded", "abc", 5, 0, sfrDown | sfrNoMatchZenkaku, 9},
      {"full-width kept apart", "ＡＢＣ", 0, 0, sfrDown, 9},
      {"backwards before the selection", "abc", 13, 3, 0, 4},
      {"backwards, whole words", "abc", 13, 3, sfrWholeWord, 0},
      {"half-width kana folded", "ｱｲ", 0, 0, sfrDown | sfrNoMatchZenkaku, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int at = -1, length = 0;
    const bool found = SearchText(text, c.selStart, c.selLength, U(c.what), c.options, at, length);
    EXPECT_EQ(found ? at : -1, c.at);
  }
  int at = 0, length = 0;
  // Folding matches half-width kana against full-width kana, so "ｱｲ" is found at 1.
  ASSERT_TRUE(SearchText(U("xアイx"), 0, 0, U("ｱｲ"), sfrDown | sfrNoMatchZenkaku, at, length));
  EXPECT_EQ(at, 1);
}

class EditorPanelsTest : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    // Every test works on one opened main window held in f.
    f = Open();
  }
  QString Read(const QString& path) const {
    QFile file(path);
    // A marker instead of an empty string, so a file that was never written fails the comparison.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("<missing>");
    const QByteArray b = file.readAll();
    // The files are read as CP932.
    return FromSjis(std::string_view(b.constData(), std::size_t(b.size())));
  }
  // Hides the fixture's std::string Path with a QString one.
  QString Path(const char* name) const { return QString::fromStdString(ProgramFolderTest::Path(name)); }
  void Type(const QString& text) {
    f->Editor->setText(text);
    // Marks the text as changed, as typing would, so New, Open and the news item ask first.
    f->Editor->setModified(true);
  }
  TKorvoForm* f = nullptr;
};

TEST_F(EditorPanelsTest, ReportsStandNewestFirst) {
  auto* box = qobject_cast<QToolBox*>(f->SlidePanel->widget());
  ASSERT_NE(box, nullptr);
  box->setCurrentIndex(0);
  f->InsertInfoReport(U("距離 : 1.00000\r\n"));
  f->InsertInfoReport(U("面積 : 100.00000mm2\r\n"));
  EXPECT_EQ(f->InfoEditor->text(), U("面積 : 100.00000mm2\r\n距離 : 1.00000\r\n"));
  EXPECT_EQ(box->currentWidget(), f->InfoPanel) << "the panel rolls out";
  EXPECT_TRUE(f->InfoEditor->isReadOnly());
  QTest::mouseClick(f->InfoCleaner, Qt::LeftButton);
  EXPECT_TRUE(f->InfoEditor->text().isEmpty());
}

TEST_F(EditorPanelsTest, NewOpenAndTheUntitledSave) {
  EXPECT_EQ(f->EditorFileName(), U("noname.txt"));
  f->Editor->setText(U("untouched"));
  f->Editor->setModified(false);
  // An unchanged text is cleared without a question.
  f->EditFileNewClick();
  EXPECT_TRUE(dialog_seam::Shown().empty());
  EXPECT_TRUE(f->Editor->text().isEmpty());

  // Open reads CP932 with CR LF.
  WriteFile("G1.nc", ToSjis(U("G00 X0\r\n原点\r\n")));
  dialog_seam::Push(Path("G1.nc"));
  f->EditFileOpenClick();
  // The file's CR LF become LF in the editor.
  EXPECT_EQ(f->Editor->text(), U("G00 X0\n原点\n"));
  EXPECT_EQ(f->EditorFileName(), Path("G1.nc"));
  EXPECT_FALSE(f->Editor->isModified());

  // A changed text: No keeps it and the file line.
  Type(U("changed"));
  dialog_seam::Push(int(mrNo));
  f->EditFileNewClick();
  EXPECT_EQ(f->Editor->text(), U("changed"));
  EXPECT_EQ(f->EditorFileName(), Path("G1.nc"));
  EXPECT_EQ(dialog_seam::Shown().back().text, Path("G1.nc") + U(" 初期化しますか？"));

  // Save writes CP932 with CR LF in place.
  f->EditFileSaveClick();
  // The No above kept the file name, so Save writes "changed" into G1.nc.
  EXPECT_EQ(Read(Path("G1.nc")), U("changed"));
  Type(U("a\nb"));
  f->EditFileSaveClick();
  QFile raw(Path("G1.nc"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // Each LF goes back to disk as CR LF.
  EXPECT_EQ(raw.readAll(), QByteArray("a\r\nb"));

  // The untitled text asks for a name instead of writing "noname.txt".
  dialog_seam::Push(int(mrYes));
  f->EditFileNewClick();
  Type(U("fresh"));
  dialog_seam::Clear();
  // Filter 1 adds .txt to the typed name.
  dialog_seam::Push(FileAnswer{Path("fresh"), 1});
  f->EditFileSaveClick();
  EXPECT_EQ(dialog_seam::Shown().front().kind, QStringLiteral("save"));
  EXPECT_EQ(Read(Path("fresh.txt")), U("fresh"));
  EXPECT_EQ(f->EditorFileName(), Path("fresh.txt"));
  EXPECT_FALSE(QFileInfo::exists(Path("noname.txt")));
}

TEST_F(EditorPanelsTest, SaveAsFiltersOverwriteAndFailures) {
  Type(U("G01"));
  // Filter 2 replaces the .txt the user typed with .nc.
  dialog_seam::Push(FileAnswer{Path("part.txt"), 2});
  f->EditFileSaveAsClick();
  EXPECT_EQ(Read(Path("part.nc")), U("G01"));
  EXPECT_FALSE(QFileInfo::exists(Path("part.txt")));
  EXPECT_EQ(f->EditorFileName(), Path("part.nc"));

  // Filter 3 keeps the name exactly as typed.
  dialog_seam::Push(FileAnswer{Path("as.typed"), 3});
  f->EditFileSaveAsClick();
  EXPECT_EQ(Read(Path("as.typed")), U("G01"));

  // Onto an existing file: No writes nothing.
  Type(U("other"));
  dialog_seam::Clear();
  dialog_seam::Push(FileAnswer{Path("part.nc"), 2});
  dialog_seam::Push(int(mrNo));
  f->EditFileSaveAsClick();
  EXPECT_EQ(dialog_seam::Shown().back().text, Path("part.nc") + U("\n上書きしますか"));
  EXPECT_EQ(Read(Path("part.nc")), U("G01"));
  EXPECT_TRUE(f->Editor->isModified());

  // A folder that does not exist: a warning with the path, nothing changes.
  dialog_seam::Clear();
  dialog_seam::Push(FileAnswer{Path("no/such/x.txt"), 1});
  f->EditFileSaveAsClick();
  // Two boxes: the save dialog and the warning.
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_TRUE(dialog_seam::Shown().back().text.startsWith(Path("no/such/x.txt")));
  // The file name and the modified flag stay as they were before the failed save.
  EXPECT_EQ(f->EditorFileName(), Path("as.typed"));
  EXPECT_TRUE(f->Editor->isModified());
}

TEST_F(EditorPanelsTest, FindAndReplace) {
  f->EditFindNextClick();  // no find text yet: nothing happens
  EXPECT_EQ(dialog_seam::BeepCount(), 0);
  Type(U("one two one two one"));
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& dlg = dynamic_cast<TFindDlg&>(d);
    dlg.FindEdit->setText(QStringLiteral("two"));
    return int(mrOk);
  }));
  f->EditFindClick();
  EXPECT_EQ(f->Editor->selectedText(), QStringLiteral("two"));
  f->EditFindNextClick();
  int l1 = 0, i1 = 0, l2 = 0, i2 = 0;
  f->Editor->getSelection(&l1, &i1, &l2, &i2);
  // The second "two" starts at index 12.
  EXPECT_EQ(i1, 12);
  f->EditFindNextClick();
  // After 12 only "one" follows, so the third search beeps.
  EXPECT_EQ(dialog_seam::BeepCount(), 1) << "no further hit";

  // Replace with a question: All replaces the rest without asking.
  f->Editor->setCursorPosition(0, 0);
  const auto replaceAsking = [](QDialog& d) {
    auto& dlg = dynamic_cast<TReplaceDlg&>(d);
    dlg.FindEdit->setText(QStringLiteral("one"));
    dlg.ReplaceEdit->setText(QStringLiteral("one one"));
    dlg.Confirm->setChecked(true);
    dlg.ReplaceAllBtn->click();
    return dlg.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
  dialog_seam::Clear();
  dialog_seam::Push(DialogHandler(replaceAsking));
  // The first "one" gets Yes and the second gets All. The third is replaced without a question, so
  // each of the three "one" becomes "one one".
  dialog_seam::Push(int(mrYes));
  dialog_seam::Push(int(mrAll));
  f->EditReplaceClick();
  EXPECT_EQ(f->Editor->text(), QStringLiteral("one one two one one two one one"));
  ASSERT_EQ(dialog_seam::Shown().size(), 3u) << "the dialog, then asked twice; the third went without asking";
  EXPECT_EQ(dialog_seam::Shown()[1].text, U("one  を\none one に 置き換えますか？"));
  // All stays set in the options and turns confirmation off.
  EXPECT_TRUE(f->SearchOptions & sfrReplaceAll);
  EXPECT_FALSE(f->SearchOptions & sfrReplaceConfirm);

  // No ends the replace at once.
  Type(U("one one"));
  f->Editor->setCursorPosition(0, 0);
  dialog_seam::Clear();
  dialog_seam::Push(DialogHandler(replaceAsking));
  dialog_seam::Push(int(mrNo));
  f->EditReplaceClick();
  EXPECT_EQ(f->Editor->text(), QStringLiteral("one one"));
  // The dialog and the No were both used, and nothing else was asked.
  EXPECT_EQ(dialog_seam::Pending(), 0u);
}

TEST_F(EditorPanelsTest, HitInTheLastRowScrollsItToATenthOfThirty) {
  f->SlidePanel->show();
  qobject_cast<QToolBox*>(f->SlidePanel->widget())->setCurrentWidget(f->EditPanel);
  QString text;
  for (int k = 0; k < 200; ++k) text += QStringLiteral("line %1\n").arg(k);
  f->Editor->setText(text);
  // Size the view to thirty rows.
  const int rowHeight = int(f->Editor->SendScintilla(QsciScintilla::SCI_TEXTHEIGHT, 0));
  int h = 30 * rowHeight + 8;
  for (int tries = 0; tries < 20; ++tries) {
    f->Editor->setFixedHeight(h);
    QApplication::processEvents();
    const int rows = int(f->Editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN));
    if (rows == 30) break;
    h += rows < 30 ? 1 : -1;
  }
  ASSERT_EQ(f->Editor->SendScintilla(QsciScintilla::SCI_LINESONSCREEN), 30);
  f->Editor->setFirstVisibleLine(0);
  f->Editor->setCursorPosition(0, 0);
  f->FindText = QStringLiteral("line 29");
  f->EditFindNextClick();
  EXPECT_EQ(f->Editor->firstVisibleLine(), 19);
}

TEST_F(EditorPanelsTest, NewsFileAndPrinting) {
  WriteFile("Korvo6.txt", ToSjis(U("最新情報\r\n")));
  Type(U("keep"));
  // Cancel on the question about the changed text leaves the editor alone.
  dialog_seam::Push(int(mrCancel));
  f->WhatsNewItemClick();
  EXPECT_EQ(f->Editor->text(), U("keep")) << "the changed text is asked for first";
  dialog_seam::Push(int(mrYes));
  f->WhatsNewItemClick();
  EXPECT_EQ(f->Editor->text(), U("最新情報\n"));
  EXPECT_EQ(f->EditorFileName(), Path("Korvo6.txt"));

  // A program-made text leaves the editor untitled.
  EXPECT_TRUE(f->PutEditorText(U("page report")));
  EXPECT_EQ(f->EditorFileName(), U("noname.txt"));

  const QString pdf = Path("print.pdf");
  dialog_seam::Push(DialogHandler([pdf](QDialog& d) {
    auto& dlg = dynamic_cast<QPrintDialog&>(d);
    dlg.printer()->setOutputFormat(QPrinter::PdfFormat);
    dlg.printer()->setOutputFileName(pdf);
    return int(mrOk);
  }));
  f->EditPrintClick();
  QProcess text;
  // The PDF is read back with pdftotext. If that program cannot run, the wait fails the assertion.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(kPatienceMs));
  EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("page report")));
}

}  // namespace
TEST_F(EditorPanelsTest, WheelOverTheFocusedEditorScrollsOneLineMore) {
  QStringList lines;
  for (int n = 0; n < 300; ++n) lines << QString::number(n);
  f->Editor->setText(lines.join('\n'));
  f->Editor->resize(300, 200);
  auto scrolled = [&](bool focus) {
    f->Editor->setFirstVisibleLine(100);
    if (focus) {
      f->Editor->setFocus();
      QApplication::processEvents();
    } else {
      f->Editor->clearFocus();
    }
    const QPoint at = f->Editor->viewport()->rect().center();
    // One notch down (-120) sent straight to the viewport.
    QWheelEvent wheel(at, f->Editor->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f->Editor->viewport(), &wheel);
    return f->Editor->firstVisibleLine() - 100;
  };
  const int own = scrolled(false);
  f->activateWindow();
  // Without an active window the focused case cannot be built.
  if (!QTest::qWaitForWindowActive(f, kPatienceMs)) GTEST_SKIP() << "no active window here";
  // With focus the wheel scrolls one line more than without it.
  EXPECT_EQ(scrolled(true), own + 1);
}

TEST_F(EditorPanelsTest, DoubleClickSelectsAWordOfTheReadOnlyReport) {
  f->InsertInfoReport(U("要素 : 直線\r\nlength : 10\r\n"));
  f->InfoEditor->setCursorPosition(1, 2);
  f->EditorDblClick(f->InfoEditor);
  EXPECT_EQ(f->InfoEditor->selectedText(), QStringLiteral("length"));
  EXPECT_TRUE(f->InfoEditor->isReadOnly());
}

TEST_F(EditorPanelsTest, ToolBarsFollowAnAttributeACommandChanged) {
  CurrentLineType = ltDotted;
  CurrentLineWidth = 1;
  CurrentPen = 4;
  // ShowDrawingAttributes reads the current line type, width and pen into the checked tool
  // buttons.
  f->ShowDrawingAttributes();
  EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("Dot"))->isChecked());
  EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("Dot2"))->isChecked());
  EXPECT_TRUE(f->findChild<QToolButton*>(QStringLiteral("Pen4"))->isChecked());
  // The attributes are global and are reset to solid, width 0 and pen -1 for later tests.
  CurrentLineType = ltSolid;
  CurrentLineWidth = 0;
  CurrentPen = -1;
}

}  // namespace korvo::test
