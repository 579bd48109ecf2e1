/*
 * Builds a modal prompt of a label, a line edit holding the starting value and OK and Cancel
 * buttons, and InputQuery runs it and copies the edited text back only when OK closed it.
 */
#include "script/InputQuery.h"

#include "platform/Dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace korvo {

TInputQueryDlg::TInputQueryDlg(const QString& caption, const QString& prompt, const QString& value,
                               QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(caption);
  auto* layout = new QVBoxLayout(this);
  Prompt = new QLabel(prompt, this);
  Edit = new QLineEdit(value, this);
  Edit->setMinimumWidth(260);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(Prompt);
  layout->addWidget(Edit);
  layout->addWidget(buttons);
}

bool InputQuery(const QString& caption, const QString& prompt, QString& value) {
  TInputQueryDlg dialog(caption, prompt, value);
  // Any other result, Cancel or the window closed, leaves value as it came in.
  if (RunModal(dialog) != mrOk) return false;
  value = dialog.Edit->text();
  return true;
}

}  // namespace korvo
