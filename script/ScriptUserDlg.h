#pragma once
// The script's own dialog: a fixed stock of 20 labels, 20 one-line edits, 10
// check boxes and 10 pictures that a script places, fills and shows, with OK
// and Cancel. One instance lives for the whole program.

#include <QDialog>
#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace korvo {

class TUserDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TUserDlg(QWidget* parent = nullptr);

  static constexpr int kLabels = 20;
  static constexpr int kEdits = 20;
  static constexpr int kCheckBoxes = 10;
  static constexpr int kImages = 10;

  std::array<QLabel*, kLabels> Labels{};
  std::array<QLineEdit*, kEdits> Edits{};
  std::array<QCheckBox*, kCheckBoxes> CheckBoxes{};
  std::array<QLabel*, kImages> Images{};
  QFrame* Bevel1 = nullptr;
  QPushButton* OkBtn = nullptr;
  QPushButton* CanBtn = nullptr;

  // Every label, edit, check box and picture hidden; contents kept (the start of a run).
  void HideAll();
  // The focus goes to the visible edit with the lowest number.
  void FormActivate();

 protected:
  bool event(QEvent* event) override;
};

// The program's one user dialog.
TUserDlg& UserDlg();

}  // namespace korvo
