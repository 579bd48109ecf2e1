/*
 * Runs the modal input line and turns what was typed into the shared input values. RunInputLine
 * builds a TInputDlg and lets FormShow set its place, quick texts and caption from the window's
 * InputFlags. It keeps inputLineOpen set while the dialog runs. Enter and Escape reach the dialog
 * through its event filter on the combo box and its entry. Enter calls Accept, which closes only
 * for a text or an accepted number or pair; an evaluated entry is written back and the dialog
 * stays open. TInputMinMaxDlg is a plain OK/Cancel value dialog that its caller fills.
 */
#include "core/input/InputLine.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/input/Expression.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvo {

namespace {

// Set only for the length of the modal run in RunInputLine, and read through InputLineOpen.
bool inputLineOpen = false;

// The entry of the input line. Opening the dialog focuses it the way a Tab
// would, which selects the whole entry: the character that opened the line
// would be replaced by the next key. The entry keeps it, caret at the end.
class EntryEdit final : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    end(false);
  }
};

}  // namespace

TInputDlg::TInputDlg(QWidget* parent) : QDialog(parent) {
  auto* row = new QHBoxLayout(this);
  ComboBox = new QComboBox(this);
  ComboBox->setEditable(true);
  ComboBox->setLineEdit(new EntryEdit(ComboBox));
  ComboBox->setInsertPolicy(QComboBox::NoInsert);
  ComboBox->setMaxVisibleItems(16);
  ComboBox->lineEdit()->setMaxLength(kInputEntryLength);
  ComboBox->setMinimumWidth(240);
  FileOpenButton = new QPushButton(QStringLiteral("..."), this);
  FileOpenButton->setAutoDefault(false);
  // The button never takes focus, so clicking it leaves typing in the entry.
  FileOpenButton->setFocusPolicy(Qt::NoFocus);
  row->addWidget(ComboBox, 1);
  row->addWidget(FileOpenButton);
  // Keys are filtered on both the combo box and its line edit, because either one can hold the
  // focus.
  ComboBox->installEventFilter(this);
  ComboBox->lineEdit()->installEventFilter(this);
  connect(FileOpenButton, &QPushButton::clicked, this, &TInputDlg::FileOpenButtonClick);
}

void TInputDlg::FormShow(TChildForm* window, const QString& text) {
  window_ = window;
  if (QWidget* main = window->window()) {
    QRect frame = main->frameGeometry();
    // Placed at a fixed offset from the bottom-left of the main window's frame.
    move(frame.left() + 50, frame.bottom() - 100);
  }
  const std::int32_t flags = window->InputFlags;
  // Cleared on each run, so quick texts appear only when ifQuickText is set.
  ComboBox->clear();
  if (flags & ifQuickText)
    for (const std::string& quick : QuickTextList) ComboBox->addItem(FromSjis(quick));
  // ShowError also writes into the caption below, so each run sets it afresh.
  ComboBox->setEditText(text);
  if (flags & ifText)
    setWindowTitle(QString::fromUtf8("文字列入力"));
  else if (flags & ifCoordinate)
    setWindowTitle(QString::fromUtf8("座標入力　（ Ｘ ，Ｙ ）"));
  else
    setWindowTitle(QString::fromUtf8("数値入力"));
}

void TInputDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The character that opened the line stays; typing goes on after it.
  ComboBox->setFocus();
  ComboBox->lineEdit()->end(false);
}

bool TInputDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true swallows the key, so the dialog's own Enter and Escape handling does not also
    // run. Accept alone decides whether the dialog closes.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      Accept();
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TInputDlg::ShowError(const std::string& message) {
  // An empty message, as when the flags set no mode, leaves the dialog open without a beep.
  if (message.empty()) return;
  Beep();
  setWindowTitle(QString::fromStdString(message));
}

void TInputDlg::Accept() {
  if (!window_) return;
  const std::int32_t flags = window_->InputFlags;
  // The entry is converted and cut to kInputTextCapacity before the mode is checked, so text mode
  // returns it without the half-width conversion.
  InputText = CutSjis(ToSjis(ComboBox->currentText()), kInputTextCapacity);
  if (flags & ifText) {
    done(mrOk);
    return;
  }
  ToHalfWidth(InputText);
  std::string message;
  double x = 0.0, y = 0.0;
  // ParseInput writes InputValue only for an accepted number, and for an evaluated entry it
  // replaces InputText.
  int result = ParseInput(InputText, flags, x, y, InputValue, message);
  switch (result) {
    case prAccepted:
      // A coordinate pair, since number mode is not set.
      if (!(flags & ifNumber)) {
        // Typed coordinates are relative to the local origin, quick texts excepted.
        const bool shift = !(flags & ifQuickText) && window_->LocalOriginSet;
        CursorX = x + (shift ? window_->LocalOriginX : 0.0);
        CursorY = y + (shift ? window_->LocalOriginY : 0.0);
      }
      done(mrOk);
      break;
    case prEvaluated:
      // The evaluated entry comes from FormatEvaluated as plain ASCII. The caret goes to its end
      // and the dialog waits for the next Enter.
      ComboBox->setEditText(QString::fromStdString(InputText));
      ComboBox->lineEdit()->end(false);
      break;
    default: ShowError(message); break;
  }
}

void TInputDlg::FileOpenButtonClick() {
  // Closes with mrRetry only when a symbol file is wanted or the save dialog is armed; otherwise
  // it beeps.
  if (window_ && ((window_->InputFlags & ifSymbolFile) || window_->SaveDialogArmed)) {
    done(mrRetry);
    return;
  }
  Beep();
}

TInputMinMaxDlg::TInputMinMaxDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("InputMinMax"));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(QStringLiteral("Min :"), this), 0, 0);
  Min = new QLabel(this);
  grid->addWidget(Min, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Max :"), this), 1, 0);
  Max = new QLabel(this);
  grid->addWidget(Max, 1, 1);
  ComboBox = new QComboBox(this);
  ComboBox->setEditable(true);
  ComboBox->setInsertPolicy(QComboBox::NoInsert);
  ComboBox->lineEdit()->setMaxLength(kInputEntryLength);
  grid->addWidget(ComboBox, 2, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  CancelBtn = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  // OK is the default button, so Enter closes this dialog with accept.
  OkBtn->setDefault(true);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TInputMinMaxDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ComboBox->setFocus();
}

int RunInputLine(TChildForm* window, const QString& text) {
  TInputDlg dialog(window);
  dialog.FormShow(window, text);
  inputLineOpen = true;
  int result = RunModalTakingKeys(dialog);
  inputLineOpen = false;
  // Rejected, from Escape or from closing the window, becomes mrCancel. The codes passed to done
  // (mrOk, mrRetry) pass through unchanged.
  return result == QDialog::Rejected ? mrCancel : result;
}

bool InputLineOpen() { return inputLineOpen; }

}  // namespace korvo
