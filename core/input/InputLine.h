#pragma once
// The input line: the small modal dialog in which the user types a number, a
// coordinate pair or a text for the step of the running command. An entry with
// arithmetic is evaluated and shown back; a second Enter accepts it. The
// results go to the shared input globals (InputValue, CursorX/CursorY,
// InputText). Also the plain value dialog that shows an allowed range.

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace korvo {

class TChildForm;

// The longest entry the input line takes.
inline constexpr int kInputEntryLength = 255;

class TInputDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TInputDlg(QWidget* parent = nullptr);

  // Prepares a run for the window's input flags with the entry text
  // (placement, quick texts, caption).
  void FormShow(TChildForm* window, const QString& text);
  // Enter in the combo box.
  void Accept();
  void FileOpenButtonClick();

  QComboBox* ComboBox;
  QPushButton* FileOpenButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void ShowError(const std::string& message);
  TChildForm* window_ = nullptr;
};

class TInputMinMaxDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TInputMinMaxDlg(QWidget* parent = nullptr);

  QLabel* Min;  // the caller fills the allowed range
  QLabel* Max;
  QComboBox* ComboBox;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Opens the input line over the window with the entry text and runs it
// modally: mrOk (accepted), mrRetry (a symbol file is wanted) or mrCancel.
int RunInputLine(TChildForm* window, const QString& text);
// True while the input line is open.
bool InputLineOpen();

}  // namespace korvo
