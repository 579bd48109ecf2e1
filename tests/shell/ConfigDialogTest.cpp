// The settings dialog on a real settings file: what it shows, what 更新
// writes and refuses, colours applied at once, scripts, and the registration
// of the drawing file type with the desktop.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"
#include "shell/Config.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace korvo::test {
namespace {

// Converts a UTF-8 literal to QString, so the Japanese captions and radio labels compare equal to
// the text the dialog shows.
QString U(const char* s) { return QString::fromUtf8(s); }

// Helpers drive the settings dialog through dialog_seam: an answer is pushed before the action
// that would show a dialog or message, and Shown() records, in order, what was displayed.
class ConfigDialogTest : public ShellTest {
 protected:
  // Opens the dialog with act driving it; act's result is the dialog's.
  void Configure(const std::function<int(TConfigDlg&)>& act) {
    // The handler is queued before AcConfigExecute, so the modal showing runs act instead of
    // waiting for a user; the cast holds only because the dialog shown is the TConfigDlg.
    dialog_seam::Push(DialogHandler([act](QDialog& d) {
      auto& dlg = static_cast<TConfigDlg&>(d);
      // Showing the dialog first lets act check isVisible and grab widgets as they appear on
      // screen.
      dlg.show();
      return act(dlg);
    }));
    // The dialog is shown from the same menu action a user triggers, so the test passes through
    // the program's own loading and saving.
    form_->AcConfigExecute();
    Flush();
  }
  static int Update(TConfigDlg& dlg) {
    // This answer must be queued before the click, because the notice appears during the click's
    // handling.
    dialog_seam::Push(int(mrOk));  // 一部の変更内容は次の起動から有効になります
    QTest::mouseClick(dlg.OkBtn, Qt::LeftButton);
    // Accepted means the values were written; a dialog left open by a refused value reports
    // mrCancel.
    return dlg.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  }
  // Returns false both for an unchecked button and for a label that no button has, so a missing
  // item also fails the test.
  static bool Checked(QWidget* group, const char* item) {
    for (auto* b : group->findChildren<QRadioButton*>())
      if (b->text() == U(item)) return b->isChecked();
    return false;
  }
  QString Ini() { return QString::fromStdString(ReadFile("Korvo6.ini")); }
  // Scans from the newest entry and skips colour and file dialogs, so it gives the latest message,
  // or an empty string if there was none.
  QString LastMessage() {
    for (auto it = dialog_seam::Shown().rbegin(); it != dialog_seam::Shown().rend(); ++it)
      if (it->kind == "message") return it->text;
    return {};
  }
};

TEST_F(ConfigDialogTest, ShowsTheFileWithItsFallbacksTheSameEachTime) {
  WriteFile("Korvo6.ini",
            "[CONFIG]\r\nMemory=1000\r\nScale=500\r\nZoomFac=1.5\r\n[PLOTTER]\r\nBaudRate=19200\r\n"
            "ByteSize=7\r\nCommPort=3\r\n[DIM]\r\nSpecialDimTextPenNo=5\r\n");
  Open();
  // The second pass proves that the Scale typed in the first and then cancelled is not shown when
  // the same dialog opens again.
  for (int pass = 0; pass < 2; ++pass) {
    Configure([](TConfigDlg& dlg) {
      EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
      EXPECT_EQ(dlg.Scale->text(), "0.5");  // out of range: the fallback
      EXPECT_EQ(dlg.ZoomFac->text(), "1.5");
      EXPECT_EQ(dlg.Limit->text(), "1000");
      EXPECT_TRUE(Checked(dlg.BaudRate, "9600"));
      EXPECT_TRUE(Checked(dlg.ByteSize, "7Bit"));
      // CommPort=3 is past the end of the list, so the dialog selects its last item.
      EXPECT_TRUE(Checked(dlg.CommPort, "COM2"));  // 3 is beyond the list: its last item
      EXPECT_EQ(dlg.SpecialDimTextPenNo->currentText(), "5");
      EXPECT_EQ(dlg.Colours[1]->Colour(), QColor(0xE6, 0xE6, 0xFA));
      dlg.Scale->setText("7");  // discarded by 閉じる
      QTest::mouseClick(dlg.CanBtn, Qt::LeftButton);
      return int(mrCancel);
    });
  }
}

TEST_F(ConfigDialogTest, UpdateWritesTheControlsAndReloads) {
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\n[PLOTTER]\r\nBaudRate=19200\r\nByteSize=7\r\n");
  Open();
  Configure([](TConfigDlg& dlg) {
    // Scale is written as 0 from "abc", and the reload then replaces it with 0.5 (checked below).
    dlg.Scale->setText("abc");       // lenient: no number is 0
    dlg.Grid->setText("2.5mm");      // lenient: the leading number
    // The trailing newline adds no empty item, hence QuickTextCount=2.
    dlg.QuickText->setPlainText(U("一\n二\n"));
    dlg.ScriptList->setPlainText("/a.pas\n/b.pas");
    return Update(dlg);
  });
  QString ini = Ini();
  EXPECT_TRUE(ini.contains("Scale=0\r\n"));
  EXPECT_TRUE(ini.contains("Grid=2.5\r\n"));
  // The file held 19200, but the radio group showed its 9600 fallback, and that is what Update
  // writes back.
  EXPECT_TRUE(ini.contains("BaudRate=9600\r\n"));
  EXPECT_TRUE(ini.contains("ByteSize=7\r\n"));
  EXPECT_TRUE(ini.contains("QuickTextCount=2\r\n"));
  EXPECT_TRUE(ini.contains("ScriptCount=2\r\n"));
  // Script names count from 0, so the second line, /b.pas, is Script1.
  EXPECT_TRUE(ini.contains("Script1=/b.pas\r\n"));
  EXPECT_EQ(korvo::Scale, 0.5);  // the reload applies the range
  EXPECT_EQ(korvo::Grid, 2.5);
}

TEST_F(ConfigDialogTest, ANumberThatMustBeExactStopsUpdateBeforeAnythingIsWritten) {
  // Each case makes one exact-number field invalid while Scale holds a valid new value, to show
  // that no value, not even a lenient one, reaches the file.
  const struct {
    const char* field;
    // A pointer to member lets one loop body fill a different edit per case through (dlg.*c.edit).
    QLineEdit* TConfigDlg::*edit;
    const char* caption;
  } cases[] = {{"ZoomFac", &TConfigDlg::ZoomFac, "ズーム係数"},     {"ScrollFac", &TConfigDlg::ScrollFac, "スクロール量"},
               {"Memory", &TConfigDlg::Limit, "総要素数"},         {"AutoSave", &TConfigDlg::AutoSave, "自動保存"},
               {"PrnMoveX", &TConfigDlg::PrnMoveX, "横方向出力補正量"}, {"PrnMoveY", &TConfigDlg::PrnMoveY, "縦方向出力補正量"}};
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\nScale=2\r\n");
  Open();
  const std::string before = ReadFile("Korvo6.ini");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Configure([&](TConfigDlg& dlg) {
      dlg.Scale->setText("3");
      (dlg.*c.edit)->setText("1.5x");
      int result = Update(dlg);
      EXPECT_TRUE(dlg.isVisible());  // the dialog stays open
      return result;
    });
    EXPECT_EQ(LastMessage(), U(c.caption) + U(" : '1.5x' は正しい数値ではありません。"));
    // The file is compared byte for byte with its state before any case ran.
    EXPECT_EQ(ReadFile("Korvo6.ini"), before);
  }
}

TEST_F(ConfigDialogTest, ColoursTakeEffectAtOnceTheCapacityNextStart) {
  Open();
  form_->FileNewItem->trigger();
  TChildForm* w = form_->ActiveDrawing();
  // Saved so the test can show that a new Memory limit changes korvo::Memory but leaves the
  // allocated capacity alone.
  const std::int32_t capacity = ElementCapacity;
  Configure([](TConfigDlg& dlg) {
    // The colour dialog starts from the colour chosen in it last, from the
    // button's own before any was chosen.
    const QString screen = dlg.Colours[1]->Colour().name();
    // A pushed string answers the colour dialog with that colour, an empty one cancels it, and
    // Shown().back().text is the colour the dialog opened with.
    dialog_seam::Push(QStringLiteral("#203040"));
    QTest::mouseClick(dlg.Colours[1], Qt::LeftButton);  // 背景色
    EXPECT_EQ(dialog_seam::Shown().back().text, screen);
    QTest::mouseClick(dlg.DefaultColours[2], Qt::LeftButton);  // グリッド色 back to standard
    EXPECT_EQ(dlg.Colours[2]->Colour(), QColor(0xFF, 0xFF, 0xFF));
    dialog_seam::Push(QString());
    QTest::mouseClick(dlg.Colours[3], Qt::LeftButton);  // cancelled: the button keeps its colour
    EXPECT_EQ(dialog_seam::Shown().back().text, "#203040");
    EXPECT_NE(dlg.Colours[3]->Colour().name(), "#203040");
    dlg.Limit->setText("5000");
    return Update(dlg);
  });
  // The dialog lives as long as the program: the next showing starts there too.
  Configure([](TConfigDlg& dlg) {
    dialog_seam::Push(QString());
    QTest::mouseClick(dlg.Colours[6], Qt::LeftButton);
    EXPECT_EQ(dialog_seam::Shown().back().text, "#203040");
    return int(mrCancel);
  });
  // Palette keeps the bytes in reverse order: #203040 becomes 0x403020, which the file stores in
  // decimal as 4206624.
  EXPECT_EQ(Palette[pcScreen], 0x403020u);
  // The drawing opened before the dialog is repainted with the new background without being
  // reopened.
  EXPECT_EQ(w->BackBuffer.pixelColor(1, 1), QColor(0x20, 0x30, 0x40));
  EXPECT_EQ(korvo::Memory, 5000);
  EXPECT_EQ(ElementCapacity, capacity);
  EXPECT_TRUE(Ini().contains("ScreenColor=4206624\r\n"));
}

TEST_F(ConfigDialogTest, StandardButtonRestoresTheScreenColourOnTheButtonOnly) {
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\nScreenColor=255\r\n");
  Open();
  Configure([](TConfigDlg& dlg) {
    // The standard button resets only the button; after cancelling, the stored ScreenColor is
    // still 255.
    QTest::mouseClick(dlg.DefaultColours[1], Qt::LeftButton);
    EXPECT_EQ(dlg.Colours[1]->Colour(), QColor(0xE6, 0xE6, 0xFA));
    return int(mrCancel);
  });
  EXPECT_EQ(korvo::ScreenColor, 255u);
}

TEST_F(ConfigDialogTest, ScriptsAreAddedOnlyWhenTheyExist) {
  Open();
  WriteFile("Script/mine.pas", "begin end.");
  Configure([&](TConfigDlg& dlg) {
    // The list is cleared first, so after a successful add its whole text is exactly the one path.
    dlg.ScriptList->clear();
    dialog_seam::Push(QString::fromStdString(Path("Script/gone.pas")));
    QTest::mouseClick(dlg.ScriptAddBtn, Qt::LeftButton);
    EXPECT_EQ(LastMessage(), U("ファイルが見つかりません。"));
    EXPECT_TRUE(dlg.ScriptList->toPlainText().isEmpty());
    dialog_seam::Push(QString::fromStdString(Path("Script/mine.pas")));
    QTest::mouseClick(dlg.ScriptAddBtn, Qt::LeftButton);
    EXPECT_EQ(dlg.ScriptList->toPlainText(), QString::fromStdString(Path("Script/mine.pas")));
    return int(mrCancel);
  });
}

// The Exec value read back as a desktop entry reader does: the string escapes
// first, then the quoting of the argument.
QStringList ParseExec(const QString& value) {
  // First pass undoes the string escapes: \s, \n and \t become space, newline and tab, and any
  // other escaped character stands for itself, so "a\sb" reads as "a b".
  QString s;
  for (int i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      QChar n = value[++i];
      s += n == 's' ? QChar(' ') : n == 'n' ? QChar('\n') : n == 't' ? QChar('\t') : n;
    } else {
      s += value[i];
    }
  }
  QStringList args;
  QString arg;
  bool quoted = false, any = false;
  // Second pass splits on spaces outside quotes. Inside quotes a backslash takes the next
  // character as is, and %% becomes %.
  for (int i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    if (quoted) {
      if (c == '\\' && i + 1 < s.size()) arg += s[++i];
      else if (c == '"') quoted = false;
      else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') arg += s[++i];
      else arg += c;
    } else if (c == '"') {
      // any marks that an argument has begun, so "" yields one empty argument while a run of
      // spaces yields none.
      quoted = any = true;
    } else if (c == ' ') {
      if (any) args << arg;
      arg.clear();
      any = false;
    } else if (c == '%' && i + 1 < s.size() && s[i + 1] == '%') {
      arg += '%';
      ++i;
      any = true;
    } else {
      arg += c;
      any = true;
    }
  }
  if (any) args << arg;
  return args;
}

TEST(DesktopEntryTest, TheExecLineParsesBackToTheProgram) {
  // The three paths cover a space, the characters that shell quoting treats specially, and a
  // literal percent; each must read back as the program and %f.
  for (QString program : {QString("/opt/my app/korvo"), QString("/tmp/a\"b$c`d\\e/korvo"), QString("/x/100%/k")}) {
    QStringList args = ParseExec(DesktopExecLine(program));
    ASSERT_EQ(args.size(), 2) << program.toStdString();
    EXPECT_EQ(args[0], program);
    EXPECT_EQ(args[1], "%f");
  }
}

// The picture beside the six sizes is drawn, ink and marks, and the dialog with it
// still fits a screen of 1024 x 600 with a window manager's title bar above it.
TEST_F(ConfigDialogTest, DimensionSizesHaveTheirPictureAndTheDialogFitsASmallScreen) {
  Open();
  Configure([](TConfigDlg& dlg) {
    QWidget* page = dlg.PageControl->findChild<QWidget*>(QStringLiteral("DimTab"));
    dlg.PageControl->setCurrentWidget(page);
    auto* picture = page->findChild<QWidget*>(QStringLiteral("DimPicture"));
    if (!picture) {
      ADD_FAILURE() << "no picture on the page";
      return int(mrCancel);
    }
    EXPECT_TRUE(picture->isVisible());
    // Both rectangles are mapped into page coordinates so the fields can be compared with the
    // picture.
    const QRect drawn(picture->mapTo(page, QPoint()), picture->size());
    for (QLineEdit* field : {dlg.ArrowWidth, dlg.ArrowHeight, dlg.DimOutLen, dlg.DimOverLen, dlg.DimSpace,
                             dlg.DimTextShift}) {
      const QRect f(field->mapTo(page, QPoint()), field->size());
      EXPECT_LT(f.right(), drawn.left()) << field->objectName().toStdString();
      // Each field must lie left of the picture and overlap its height, that is, stand beside it.
      EXPECT_TRUE(f.top() < drawn.bottom() && f.bottom() > drawn.top()) << field->objectName().toStdString();
    }
    const QImage image = picture->grab().toImage();
    int ink = 0, marks = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // Dark pixels count as ink and strongly blue, weakly red pixels as marks; the thresholds
        // only require that both were drawn.
        ink += c.lightness() < 60 ? 1 : 0;
        marks += c.blue() > 150 && c.red() < 100 ? 1 : 0;
      }
    EXPECT_GT(ink, 400);
    EXPECT_GT(marks, 100);
    // 30 pixels are allowed for the title bar, and the minimum size must fit as well as the
    // current one, so the dialog cannot grow past 600.
    const int titleBar = 30;
    EXPECT_LE(dlg.frameGeometry().width(), 1024);
    EXPECT_LE(dlg.frameGeometry().height() + titleBar, 600);
    EXPECT_LE(dlg.minimumSizeHint().height() + titleBar, 600);
    return int(mrCancel);
  });
}

// XDG folders are redirected into a temporary home and restored afterwards; each test sets
// XDG_DATA_HOME itself before Open.
class DesktopRegistrationTest : public ConfigDialogTest {
 protected:
  void SetUp() override {
    ConfigDialogTest::SetUp();
    savedData_ = qgetenv("XDG_DATA_HOME");
    savedConfig_ = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", home_.filePath("config").toUtf8());
  }
  void TearDown() override {
    qputenv("XDG_DATA_HOME", savedData_);
    qputenv("XDG_CONFIG_HOME", savedConfig_);
    ConfigDialogTest::TearDown();
  }
  void ClickSetDG4() {
    Configure([](TConfigDlg& dlg) {
      QTest::mouseClick(dlg.SetDG4, Qt::LeftButton);
      return int(mrCancel);
    });
  }
  QTemporaryDir home_;
  QByteArray savedData_, savedConfig_;
};

TEST_F(DesktopRegistrationTest, RegistersTheTypeInTheUsersDataFolder) {
  qputenv("XDG_DATA_HOME", home_.filePath("data").toUtf8());
  Open();
  ClickSetDG4();
  // Success is signalled by one beep and no message.
  EXPECT_TRUE(LastMessage().isEmpty());
  EXPECT_EQ(dialog_seam::BeepCount(), 1);
  QFile globs(home_.filePath("data/mime/globs2"));
  ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
  EXPECT_TRUE(globs.readAll().contains("application/x-korvo-drawing:*.dg4"));
  EXPECT_TRUE(QFile::exists(home_.filePath("data/applications/korvo.desktop")));
}

TEST_F(DesktopRegistrationTest, AFolderThatCannotBeWrittenGivesTheMessage) {
  // blocker is an ordinary file, so no data folder can be created beneath it and the registration
  // has to fail.
  QFile blocker(home_.filePath("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("XDG_DATA_HOME", home_.filePath("blocker/data").toUtf8());
  Open();
  ClickSetDG4();
  EXPECT_EQ(LastMessage(), U("関連付けできませんでした。"));
}

}  // namespace
}  // namespace korvo::test
