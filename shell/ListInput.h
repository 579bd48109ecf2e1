#pragma once
// A small dialog in which the user picks or types one entry of a list its
// caller fills; the caller sets the caption, the list and the text, runs it
// modally and reads the text after OK.

#include <QDialog>

class QComboBox;
class QPushButton;

namespace korvo {

class TListInputDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TListInputDlg(QWidget* parent = nullptr);

  QComboBox* ComboBox;
  QPushButton* OkBtn;
  QPushButton* CancelBtn;
};

// The dialog the program makes once.
TListInputDlg& ListInputDlg();

}  // namespace korvo
