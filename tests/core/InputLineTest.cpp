// The input line opened from the drawing window: captions by mode, refusals
// shown in the caption, evaluated entries confirmed by a second Enter, the
// local origin, quick texts, text entries and the plain value dialog.

#include "InputFixture.h"
#include "core/Settings.h"
#include "platform/Sjis.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <functional>

namespace korvo {
namespace {

using test::EventsAfterStart;
using test::TypeIntoInputLine;

class InputLineTest : public test::InputFixture {};

TEST_F(InputLineTest, EntriesThroughTheWindow) {
  struct Case {
    const char* name;
    std::int32_t flags;
    bool origin;  // a local origin at (100, 50)
    std::vector<QString> entries;  // typed, each followed by Enter
    bool accepted;
    const char* caption;  // after the last Enter
    int beeps;
    double value, x, y;
  };
  const Case cases[] = {
      {"number", ifNumber, false, {"12.5"}, true, "数値入力", 0, 12.5, 0, 0},
      {"full-width digits", ifNumber, false, {QString::fromUtf8("１２")}, true, "数値入力", 0, 12, 0, 0},
      {"evaluated, then confirmed", ifNumber, false, {"10/4", QString()}, true, "数値入力", 0, 2.5, 0, 0},
      {"refused, then corrected", ifNumber, false, {"1e5", "5"}, true, "不正な文字が混じっています", 1, 5, 0, 0},
      {"refused only", ifNumber, false, {"100001"}, false, "入力許容値オーバー", 1, 0, 0, 0},
      {"division by zero", ifNumber, false, {"1/0"}, false, "演算できません", 1, 0, 0, 0},
      {"coordinates", ifCoordinate, false, {"3,4"}, true, "座標入力　（ Ｘ ，Ｙ ）", 0, 0, 3, 4},
      {"coordinates from the local origin", ifCoordinate, true, {"3,4"}, true, "座標入力　（ Ｘ ，Ｙ ）", 0, 0, 103, 54},
      {"quick-text steps ignore the origin", ifCoordinate | ifQuickText, true, {"3,4"}, true,
       "座標入力　（ Ｘ ，Ｙ ）", 0, 0, 3, 4},
      {"evaluated coordinates", ifCoordinate, true, {"1+1,2", QString()}, true, "座標入力　（ Ｘ ，Ｙ ）", 0, 0, 102, 52},
      {"no separator", ifCoordinate, false, {"3"}, false, "２項入力なのに \",\" がありません", 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    StartRecorder(c.flags, 0);
    window->LocalOriginSet = c.origin;
    window->LocalOriginX = c.origin ? 100 : 0;
    window->LocalOriginY = c.origin ? 50 : 0;
    CursorX = CursorY = InputValue = 0;
    QString caption;
    dialog_seam::Push(DialogHandler([&](QDialog& d) {
      auto& dlg = dynamic_cast<TInputDlg&>(d);
      for (const QString& e : c.entries) {
        if (dlg.result() != 0) break;
        if (!e.isNull()) dlg.ComboBox->setEditText(e);  // a null entry: Enter on what is shown
        QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
      }
      caption = dlg.windowTitle();
      return dlg.result() == 0 ? int(mrCancel) : dlg.result();
    }));
    int beeps = dialog_seam::BeepCount();
    QTest::keyClicks(window.get(), "1");
    EXPECT_EQ(caption, QString::fromUtf8(c.caption)) << c.name;
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps) << c.name;
    EXPECT_EQ(EventsAfterStart(), c.accepted ? std::vector<int>{ceValue} : std::vector<int>{}) << c.name;
    if (c.accepted && (c.flags & ifNumber)) {
      EXPECT_EQ(InputValue, c.value) << c.name;
    }
    if (c.accepted && (c.flags & ifCoordinate)) {
      EXPECT_EQ(CursorX, c.x) << c.name;
      EXPECT_EQ(CursorY, c.y) << c.name;
    }
  }
}

TEST_F(InputLineTest, TextQuickTextsAndButtons) {
  QuickTextList = {U8ToSjis("φ10"), U8ToSjis("R5")};
  // A text step keeps the entry as typed, in Shift-JIS, and offers the quick texts.
  StartRecorder(ifText | ifQuickText, 0);
  QStringList items;
  QString caption;
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    caption = dlg.windowTitle();
    for (int i = 0; i < dlg.ComboBox->count(); ++i) items << dlg.ComboBox->itemText(i);
    EXPECT_EQ(dlg.ComboBox->lineEdit()->maxLength(), kInputEntryLength);
    dlg.ComboBox->setEditText(QString::fromUtf8("穴 2-φ10 (1/0)"));
    QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Return);
    return dlg.result();
  }));
  QTest::keyClicks(window.get(), "a");
  EXPECT_EQ(caption, QString::fromUtf8("文字列入力"));
  EXPECT_EQ(items, (QStringList{QString::fromUtf8("φ10"), "R5"}));
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(InputText, U8ToSjis("穴 2-φ10 (1/0)"));

  // Without the quick-text flag the list is empty; the "..." button only beeps
  // outside symbol-file steps; Esc cancels.
  StartRecorder(ifNumber, 0);
  int beeps = dialog_seam::BeepCount();
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    items.clear();
    for (int i = 0; i < dlg.ComboBox->count(); ++i) items << dlg.ComboBox->itemText(i);
    QTest::mouseClick(dlg.FileOpenButton, Qt::LeftButton);
    EXPECT_EQ(dlg.result(), 0);
    QTest::keyClick(dlg.ComboBox->lineEdit(), Qt::Key_Escape);
    return dlg.result() == 0 ? int(mrCancel) : dlg.result();
  }));
  QTest::keyClicks(window.get(), "9");
  EXPECT_TRUE(items.isEmpty());
  EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
  EXPECT_TRUE(EventsAfterStart().empty());
  QuickTextList.clear();
}

// The line opened by a key or by an input method's commit, shown for real:
// what opened it stays, the caret after it, and typing goes on behind it.
TEST_F(InputLineTest, TheOpeningCharacterStaysAndTypingContinues) {
  auto typeOn = [](QDialog& d, QString* opened, bool* selected, int* caret,
                   const std::function<void(QLineEdit*)>& type) {
    auto& dlg = dynamic_cast<TInputDlg&>(d);
    dlg.show();
    dlg.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&dlg, test::kPatienceMs));
    QLineEdit* entry = dlg.ComboBox->lineEdit();
    *opened = entry->text();
    *selected = entry->hasSelectedText();
    *caret = entry->cursorPosition();
    type(entry);
    QTest::keyClick(entry, Qt::Key_Return);
    return dlg.result() == 0 ? int(mrCancel) : dlg.result();
  };
  QString opened;
  bool selected = true;
  int caret = -1;

  StartRecorder(ifCoordinate, 0);
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    return typeOn(d, &opened, &selected, &caret, [](QLineEdit* e) { QTest::keyClicks(e, "0,50"); });
  }));
  QTest::keyClicks(window.get(), "5");
  EXPECT_EQ(opened, "5");
  EXPECT_FALSE(selected);
  EXPECT_EQ(caret, 1);
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(CursorX, 50);
  EXPECT_EQ(CursorY, 50);

  // A note typed through an input method: its first commit opens the line.
  StartRecorder(ifText, 0);
  auto commit = [](QWidget* target, const QString& text) {
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(target, &event);
  };
  dialog_seam::Push(DialogHandler([&](QDialog& d) {
    return typeOn(d, &opened, &selected, &caret,
                  [&](QLineEdit* e) { commit(e, QString::fromUtf8("品図テスト")); });
  }));
  commit(window.get(), QString::fromUtf8("部"));
  EXPECT_EQ(opened, QString::fromUtf8("部"));
  EXPECT_FALSE(selected);
  EXPECT_EQ(caret, 1);
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(InputText, U8ToSjis("部品図テスト"));
}

// The line run for real, as a person types fast: the window system still sends
// the keys after the opening one to the drawing window until the line has the
// keyboard. They reach the line (not a shortcut of the window), clicks on the
// drawing do nothing while it is open, a box over it gets its own keys, and
// when it closes the drawing window has the keyboard again, so the next click
// is a pick.
TEST_F(InputLineTest, KeysTypedBeforeTheLineHasTheKeyboardReachIt) {
  struct RealDialogs {
    RealDialogs() { dialog_seam::SetTestMode(false); }
    ~RealDialogs() { dialog_seam::SetTestMode(true); }
  } real;
  StartRecorder(ifNumber, pfFreePoint);
  QWindow* drawing = window->windowHandle();
  int shortcuts = 0;
  QShortcut zero(QKeySequence(Qt::Key_0), window.get());
  QObject::connect(&zero, &QShortcut::activated, [&] { ++shortcuts; });
  auto openLine = [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* line = qobject_cast<TInputDlg*>(w); line && line->isVisible()) return line;
    return static_cast<TInputDlg*>(nullptr);
  };
  // A line that never gets its Enter is closed here, so a fault fails the test.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    if (TInputDlg* line = openLine()) line->reject();
  });
  watchdog.start(test::kPatienceMs);

  QString entry;
  int boxAnswer = -1;
  QTimer::singleShot(0, [&] {
    // The drawing window still has the keyboard, as before the line is mapped.
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->hasFocus(); }, test::kPatienceMs));
    QTest::keyClick(drawing, '0');
    QTest::mouseClick(drawing, Qt::LeftButton, {}, Pixel(10, 10));
    QTimer::singleShot(0, [] {
      if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box->windowHandle(), Qt::Key_Return);
    });
    boxAnswer = MessageBox("?", "?", MsgIcon::Information, MsgButtons::Ok);
    if (TInputDlg* line = openLine()) entry = line->ComboBox->currentText();
    QTest::keyClick(drawing, Qt::Key_Return);
  });
  QTest::keyClick(drawing, '3');
  watchdog.stop();

  EXPECT_EQ(entry, "30");
  EXPECT_EQ(shortcuts, 0);
  EXPECT_EQ(boxAnswer, mrOk);
  EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceValue});
  EXPECT_EQ(InputValue, 30);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->hasFocus(); }, test::kPatienceMs));
  QTest::mouseClick(drawing, Qt::LeftButton, {}, Pixel(10, 10));
  EXPECT_EQ(EventsAfterStart(), (std::vector<int>{ceValue, ceFreeClick}));
}

// Keys typed at a text step faster than the line opens: all of them are
// already waiting, as the window system queued them for the drawing window,
// when the first one opens the line. Each reaches the line once and in order,
// the kanji (keys unknown to Qt that carry their text) among them.
TEST_F(InputLineTest, KeysQueuedBeforeTheLineOpensArriveOnceAndInOrder) {
  struct RealDialogs {
    RealDialogs() { dialog_seam::SetTestMode(false); }
    ~RealDialogs() { dialog_seam::SetTestMode(true); }
  } real;
  QTimer watchdog;  // a dialog that never closes is closed here, failing the test
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
  });
  auto queueKeys = [&](const QString& typed) {
    for (const QChar c : typed) {
      const int key = c.unicode() < 0x80 ? QKeySequence(QString(c))[0].key() : int(Qt::Key_unknown);
      QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
      QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, QString(c)));
    }
  };
  const QString typings[] = {QString::fromUtf8("材質 SS400"), QString::fromUtf8("表面性状_除去加工"),
                             QString::fromUtf8("a材b")};
  for (const QString& typed : typings) {
    StartRecorder(ifText | ifQuickText, 0);
    InputText.clear();
    queueKeys(typed);
    QCoreApplication::postEvent(window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    watchdog.start(test::kPatienceMs);
    QTest::qWait(0);
    EXPECT_TRUE(QTest::qWaitFor([] { return !InputLineOpen(); }, test::kPatienceMs)) << typed.toStdString();
    watchdog.stop();
    EXPECT_EQ(EventsAfterStart(), std::vector<int>{ceValue}) << typed.toStdString();
    EXPECT_EQ(FromSjis(InputText), typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->hasFocus(); }, test::kPatienceMs));
  }

  // A symbol step: the first key opens the file dialog, whose name field
  // then holds every key, once and in order.
  SymbolFolder = Path("SYMBOL/");
  QDir().mkpath(QString::fromStdString(SymbolFolder));
  StartRecorder(ifText | ifSymbolFile, 0);
  const QString name = QString::fromUtf8("表面性状_除去加工");
  queueKeys(name);
  QString field = QStringLiteral("unread");
  QTimer::singleShot(0, [&] {
    QTest::qWait(300);  // the folder's listing comes in meanwhile
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* files = qobject_cast<QFileDialog*>(w); files && files->isVisible()) {
        if (auto* edit = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field = edit->text();
        files->reject();
      }
  });
  watchdog.start(test::kPatienceMs);
  QTest::qWait(0);
  watchdog.stop();
  EXPECT_EQ(field, name);
  EXPECT_TRUE(EventsAfterStart().empty()) << "cancelled";
  SymbolFolder.clear();
}

TEST_F(InputLineTest, MinMaxDialog) {
  TInputMinMaxDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), "InputMinMax");
  QStringList labels;
  for (QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.contains("Min :"));
  EXPECT_TRUE(labels.contains("Max :"));
  EXPECT_EQ(dlg.CancelBtn->text(), QString::fromUtf8("ｷｬﾝｾﾙ"));
  dlg.Min->setText("1");
  dlg.Max->setText("99");
  dialog_seam::Push(DialogHandler([](QDialog& d) {
    auto& m = dynamic_cast<TInputMinMaxDlg&>(d);
    m.ComboBox->setEditText("42");
    QTest::mouseClick(m.OkBtn, Qt::LeftButton);
    return m.result() == QDialog::Accepted ? int(mrOk) : int(mrCancel);
  }));
  EXPECT_EQ(RunModal(dlg), mrOk);
  EXPECT_EQ(dlg.ComboBox->currentText(), "42");
}

}  // namespace
}  // namespace korvo
