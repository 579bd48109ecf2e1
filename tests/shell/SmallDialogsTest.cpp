// The drawing information dialog on a real drawing, the list choice and the
// version box.

#include "ShellFixture.h"
#include "files/dxf/DxfOutOp.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "shell/About.h"
#include "shell/Program.h"
#include "shell/DrawingInfo.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QFileSystemModel>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <cstring>
#include <functional>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class SpecDialogTest : public ShellTest {
 protected:
  TChildForm* MakeDrawing() {
    Open();
    form_->FileNewItem->trigger();
    return form_->ActiveDrawing();
  }
  // Opens 図面情報 from tool strip item 4 with the dialog driven by act.
  void Edit(const std::function<int(TSpecDlg&)>& act) {
    // The handler is pushed before the click because the click opens the dialog modally; whatever
    // act returns becomes the dialog's result, and Flush then lets the drawing take the outcome
    // before the caller checks it.
    dialog_seam::Push(DialogHandler([act](QDialog& d) {
      auto& dlg = static_cast<TSpecDlg&>(d);
      dlg.show();
      return act(dlg);
    }));
    // Item 4 of the tool strip opens 図面情報; the click goes through the real button, so a missing
    // drawing is refused the same way as from the strip.
    QWidget* item = form_->ToolSelector->widgetForAction(form_->ToolItems[4]);
    QTest::mouseClick(item, Qt::LeftButton);
    Flush();
  }
  // Reads a fixed-size field up to its first NUL, or all size bytes when none is found, so a full
  // field never reads past its end.
  static std::string Field(const char* bytes, std::size_t size) { return std::string(bytes, strnlen(bytes, size)); }
};

TEST_F(SpecDialogTest, ANewDrawingShowsNothingAndTodayIsStored) {
  TChildForm* w = MakeDrawing();
  w->Modified = false;
  Edit([](TSpecDlg& dlg) {
    EXPECT_TRUE(dlg.Title->text().isEmpty());
    EXPECT_TRUE(dlg.Name->text().isEmpty());
    EXPECT_EQ(dlg.MakeDate->text(), "//");  // the empty mask
    EXPECT_TRUE(dlg.Memo->toPlainText().isEmpty());
    // MakeDateNow fills in today, and OK stores it; UpdateDate is left empty, so it stays 0.
    QTest::mouseClick(dlg.MakeDateNow, Qt::LeftButton);
    QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
    return dlg.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  });
  EXPECT_TRUE(w->Modified);
  // Dates are stored as days counted from 1899-12-30, so 1900/01/01 is 2.
  EXPECT_EQ(w->Info.CreateDate, double(QDate(1899, 12, 30).daysTo(QDate::currentDate())));
  EXPECT_EQ(w->Info.UpdateDate, 0.0);
  Edit([](TSpecDlg& dlg) {
    EXPECT_EQ(dlg.MakeDate->text(), QDate::currentDate().toString("yyyy/MM/dd"));
    EXPECT_EQ(dlg.UpDate->text(), "//");
    return int(mrCancel);
  });
}

TEST_F(SpecDialogTest, TextsAreCutOnACharacterBoundaryOfTheirFields) {
  const struct {
    const char* name;
    QString title, author, memo;
    std::string storedTitle, storedAuthor, storedMemo;
  } cases[] = {
      {"70 bytes", QString(70, 'a'), "ok", "m", std::string(63, 'a'), "ok", "m"},
      {"a kanji across byte 63", QString(62, 'a') + U("漢字"), QString(30, 'b') + U("字"), U("一行\n二行"),
       std::string(62, 'a'), std::string(30, 'b'), U8ToSjis("一行\r\n二行")},
      {"memo of 600 bytes", "t", "a", QString(600, 'm'), "t", "a", std::string(511, 'm')},
  };
  TChildForm* w = MakeDrawing();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Edit([&](TSpecDlg& dlg) {
      dlg.Title->setText(c.title);
      dlg.Name->setText(c.author);
      dlg.Memo->setPlainText(c.memo);
      QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
      return int(mrOk);
    });
    EXPECT_EQ(Field(w->Info.Title, 64), c.storedTitle);
    EXPECT_EQ(Field(w->Info.Author, 32), c.storedAuthor);
    EXPECT_EQ(Field(w->Info.Memo, 512), c.storedMemo);
    // The last byte of the title stays NUL even when 70 bytes were typed.
    EXPECT_EQ(w->Info.Title[63], '\0');
  }
  // The memo comes back with its lines.
  Edit([](TSpecDlg& dlg) {
    EXPECT_EQ(dlg.Memo->toPlainText(), QString(511, 'm'));
    return int(mrCancel);
  });
}

TEST_F(SpecDialogTest, DatesReadTheSameUnderAnEnglishLocale) {
  TChildForm* w = MakeDrawing();
  QLocale saved;
  // The default locale is set to English so that dates typed as yyyy/MM/dd must still parse
  // without relying on the Japanese locale.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  const struct {
    const char* typed;
    double stored;
  } cases[] = {{"2024/02/29", double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29)))},
               {"2023/02/30", 0.0},
               {"", 0.0},
               {"1900/01/01", 2.0}};
  for (const auto& c : cases) {
    Edit([&](TSpecDlg& dlg) {
      dlg.UpDate->setText(c.typed);
      QTest::mouseClick(dlg.BitBtn2, Qt::LeftButton);
      return int(mrOk);
    });
    EXPECT_EQ(w->Info.UpdateDate, c.stored) << c.typed;
  }
  // The locale is restored before the remaining checks so that later tests see the saved default.
  QLocale::setDefault(saved);
  EXPECT_EQ(FormatInfoDate(1.0), "");  // before 1900: no date
  // The fraction is the time of day and is ignored: 45000.75 still reads as 2023/03/15.
  EXPECT_EQ(FormatInfoDate(45000.75), "2023/03/15");
}

TEST_F(SpecDialogTest, EscLeavesTheDrawingAsItWas) {
  TChildForm* w = MakeDrawing();
  // Copies five bytes so that the NUL after KEEP is stored too.
  std::memcpy(w->Info.Title, "KEEP", 5);
  w->Modified = false;
  Edit([](TSpecDlg& dlg) {
    dlg.Title->setText("CHANGED");
    // Escape rejects the dialog; the drawing must keep its title and stay unmodified.
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_FALSE(dlg.isVisible());
    return int(mrCancel);
  });
  EXPECT_STREQ(w->Info.Title, "KEEP");
  EXPECT_FALSE(w->Modified);
}

TEST_F(SpecDialogTest, RefusedWithoutADrawing) {
  Open();
  QTest::mouseClick(form_->ToolSelector->widgetForAction(form_->ToolItems[4]), Qt::LeftButton);
  // Without an active drawing the click only beeps and opens no dialog.
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  EXPECT_TRUE(dialog_seam::Shown().empty());
}

TEST_F(SpecDialogTest, TheVersionBoxLinkOpensAndCloses) {
  Open();
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& box = static_cast<TAboutBox&>(d);
    box.show();
    EXPECT_EQ(box.windowTitle(), U(" ﾊﾞｰｼﾞｮﾝ情報"));
    EXPECT_EQ(box.Version->text(), "Ver6.20");
    EXPECT_EQ(box.size(), QSize(342, 213));
    // Clicking Label3 both accepts the box and opens the link, which is recorded as a second entry
    // after the box itself.
    QTest::mouseClick(box.Label3, Qt::LeftButton);
    EXPECT_EQ(box.result(), QDialog::Accepted);
    return int(mrOk);
  }));
  form_->HelpAboutItemClick();
  ASSERT_EQ(dialog_seam::Shown().size(), 2u);
  EXPECT_EQ(dialog_seam::Shown()[1].kind, "url");
  EXPECT_EQ(dialog_seam::Shown()[1].text, AboutLink());
}

// A dialog is at least as wide as its caption needs, as message boxes are.
TEST_F(ShellTest, DialogsShowTheirWholeCaption) {
  Open();
  const struct {
    const char* caption;
    std::function<void()> open;
  } cases[] = {
      {"注記文字サイズ設定", [this] { QTest::mouseClick(form_->SetTextSize, Qt::LeftButton); }},
      {"ＤＸＦ出力オプション", [] { RunModal(DxfOutOpDlg()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    int width = 0, needed = 0;
    QString caption;
    // The handler records the caption and width after show and Flush, so the values come from the
    // laid-out dialog rather than from before layout.
    dialog_seam::Push(DialogHandler([&](QDialog& d) {
      d.show();
      Flush();
      caption = d.windowTitle();
      width = d.width();
      needed = CaptionWidth(d);
      return int(mrCancel);
    }));
    c.open();
    EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    EXPECT_GE(width, needed);
  }
}

TEST(TranslationTest, StandardButtonsSpeakJapanese) {
  ASSERT_TRUE(InstallJapaneseTranslations());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("キャンセル"));
}

// The type column of the open and save dialogs names folders in Japanese too.
using FileDialogTypeTest = ProgramFolderTest;

TEST_F(FileDialogTypeTest, FoldersAreNamedInJapanese) {
  ASSERT_TRUE(InstallJapaneseTranslations());
  WriteFile("DRAW/BACKUP/A.DG4", "KORVO");
  QFileSystemModel model;
  QModelIndex root = model.setRootPath(QString::fromStdString(Path("DRAW")));
  // QFileSystemModel fills its rows in the background, so the test waits for them. BACKUP, which
  // holds A.DG4, is then the only entry in DRAW.
  ASSERT_TRUE(QTest::qWaitFor([&] { return model.rowCount(root) >= 1; }, kPatienceMs));
  ASSERT_EQ(model.rowCount(root), 1);
  EXPECT_EQ(model.type(model.index(0, 0, root)), QString::fromUtf8("フォルダー"));
}

}  // namespace
}  // namespace korvo::test
