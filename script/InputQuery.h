#pragma once
// The one-line prompt of the script's input functions: a caption, a prompt
// text and an edit starting with the given value, OK and Cancel.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace korvo {

class TInputQueryDlg : public QDialog {
  Q_OBJECT

 public:
  TInputQueryDlg(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

  QLabel* Prompt;
  QLineEdit* Edit;
};

// Shows the prompt modally; true on OK, with the text typed in value.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

}  // namespace korvo
