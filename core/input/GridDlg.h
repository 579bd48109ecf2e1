#pragma once
// The grid dialog of sub-function 2: grid pitch and the grid display switch
// of the active drawing window.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace korvo {

class TChildForm;

// Range of the grid pitch (the range of the Grid setting).
inline constexpr double kMinGridPitch = 0.001;
inline constexpr double kMaxGridPitch = 100.0;

class TGridDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TGridDlg(QWidget* parent = nullptr);

  // Fills the controls from the window (its GridPitch and GridShown).
  void FormShow(TChildForm* window);
  // A valid pitch goes to the window and closes with OK; anything else beeps.
  void OkBtnClick();

  QComboBox* ComboBox1;
  QCheckBox* CheckBox1;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;

 private:
  TChildForm* window_ = nullptr;
};

// Runs the grid dialog for the window with the bottom-left corner of its frame
// at the given screen point; true when it closed with OK.
bool RunGridDialog(TChildForm* window, QPoint bottomLeft);

}  // namespace korvo
