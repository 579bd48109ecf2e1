// The hollow-letter dialog from the Tools menu of the real main window: a
// text becomes lines in a new "TTFont" window; an empty text, a missing
// character or font and Cancel make none; the font button takes the chosen font.

#include "ShellFixture.h"

#include "annotation/TtText.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRawFont>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class TtTextTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    for (const char* file : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"}) {
      if (!QFile::exists(QString::fromLatin1(file))) KORVO_MISSING(std::string(file) + " is not installed");
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
  // Chooses the Tools menu item; the dialog meets the handler.
  void ChooseItem(TKorvoForm* f, std::function<int(TTtTextDlg&)> handler) {
    // The handler is queued before the item fires, so the seam hands it the dialog when it is
    // shown. The reference dynamic_cast throws std::bad_cast if that dialog is not a TTtTextDlg.
    dialog_seam::Push(DialogHandler([handler](QDialog& d) { return handler(dynamic_cast<TTtTextDlg&>(d)); }));
    QAction* item = nullptr;
    // Every action under the menu bar is searched, and the last one whose text matches is used.
    // The ASSERT returns only from this helper, so the calling test goes on.
    for (QAction* a : f->menuBar()->findChildren<QAction*>())
      if (a->text() == U("袋文字作成(&F)")) item = a;
    ASSERT_TRUE(item);
    item->trigger();
  }
};

// Enters the text and presses OK; the dialog's result afterwards (0 while it stays open).
std::function<int(TTtTextDlg&)> Convert(QString text, QString family = QString()) {
  // The text and family are captured by value, so the handler outlives the call that built it.
  // Without a family, the dialog keeps its own font.
  return [text, family](TTtTextDlg& d) {
    d.Edit1->setText(text);
    if (!family.isEmpty()) {
      QFont font(family);
      font.setPixelSize(96);
      d.Edit1->setFont(font);
    }
    d.OKBtn->click();
    // The result is read after OK, and mapped to the codes the seam takes back as the dialog's
    // return.
    return d.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  };
}

TEST_F(TtTextTest, TextBecomesLinesInANewWindow) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  int result = -1;
  // Result stays -1 if the handler never runs, so the check below also catches a dialog that never
  // opened.
  ChooseItem(f, [&](TTtTextDlg& d) {
    EXPECT_EQ(d.windowTitle(), U("袋文字作成"));
    EXPECT_EQ(d.Edit1->font().family(), QStringLiteral("IPAMincho")) << "the dialog's Windows mincho, mapped to IPA";
    EXPECT_EQ(d.Edit1->font().pixelSize(), 96);
    EXPECT_EQ(QRawFont::fromFont(d.Edit1->font()).familyName(), QStringLiteral("IPAMincho"));
    result = Convert(U("口"), QStringLiteral("IPAGothic"))(d);
    return result;
  });
  EXPECT_EQ(result, int(mrOk));
  ASSERT_EQ(f->DrawingCount(), 1);
  TChildForm* w = f->ActiveDrawing();
  EXPECT_EQ(w->windowTitle(), QStringLiteral("TTFont"));
  ASSERT_EQ(w->ElementCount, 12);
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    EXPECT_EQ(w->ElementHeaders[i].Kind(), ekLine);
    EXPECT_EQ(w->ElementHeaders[i].Page(), 0);
  }
  // The one entry expected here is the hollow-letter dialog itself. Any message box would raise
  // the count.
  EXPECT_TRUE(dialog_seam::Shown().size() == 1u) << "no message";
}

TEST_F(TtTextTest, NothingIsMadeWhenTheTextCannotBeConverted) {
  TKorvoForm* f = Open();
  struct Case {
    const char* name;
    std::function<int(TTtTextDlg&)> handler;
    int beeps;
    const char* message;  // a part of the warning, nullptr for none
  };
  // All cases share one main window. Cancel expects no beep and no message. The other three each
  // expect one beep, and the two that name a character or a font expect that name in the single
  // message.
  const Case cases[] = {
      {"an empty text beeps", Convert(QString(), QStringLiteral("IPAGothic")), 1, nullptr},
      {"a character the font lacks", Convert(U("口\U0001F600"), QStringLiteral("IPAGothic")), 1, "\U0001F600"},
      {"a font the machine lacks", Convert(U("口"), QStringLiteral("NoSuchFontOfKorvo")), 1, "NoSuchFontOfKorvo"},
      {"Cancel", [](TTtTextDlg& d) {
         d.Edit1->setText(QStringLiteral("A"));
         d.CancelBtn->click();
         return d.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
       },
       0, nullptr},
  };
  for (const Case& c : cases) {
    dialog_seam::Clear();
    ChooseItem(f, c.handler);
    EXPECT_EQ(f->DrawingCount(), 0) << c.name;
    EXPECT_EQ(dialog_seam::BeepCount(), c.beeps) << c.name;
    std::vector<QString> messages;
    for (const ShownBox& b : dialog_seam::Shown())
      if (b.kind == "message") messages.push_back(b.text);
    // Stopping here keeps messages[0] from being read out of an empty vector.
    ASSERT_EQ(messages.size(), c.message ? 1u : 0u) << c.name;
    if (c.message) {
      EXPECT_TRUE(messages[0].contains(U(c.message))) << c.name << ": " << messages[0].toStdString();
    }
  }
}

TEST_F(TtTextTest, FontButtonGivesTheEditBoxTheChosenFont) {
  TKorvoForm* f = Open();
  QString shown;
  ChooseItem(f, [&](TTtTextDlg& d) {
    // Queued before the font button is clicked, so the font dialog it opens is given IPAGothic and
    // answered OK.
    dialog_seam::Push(DialogHandler([](QDialog& fd) {
      QFont gothic(QStringLiteral("IPAGothic"));
      gothic.setPixelSize(96);
      dynamic_cast<QFontDialog&>(fd).setCurrentFont(gothic);
      return int(mrOk);
    }));
    d.Button1->click();
    shown = d.Edit1->font().family();
    // This answers the next font dialog with Cancel, which must leave the edit box's font as it
    // was.
    dialog_seam::Push(DialogHandler([](QDialog&) { return int(mrCancel); }));
    d.Button1->click();  // a cancelled font dialog keeps the font
    EXPECT_EQ(d.Edit1->font().family(), shown);
    // Cancel closes the hollow-letter dialog, so no drawing is made.
    return int(mrCancel);
  });
  EXPECT_EQ(shown, QStringLiteral("IPAGothic"));
}

}  // namespace
}  // namespace korvo::test
