/*
 * Builds the list input dialog, an editable combo box above right-aligned OK and Cancel buttons
 * that accept or reject it, and hands out one shared instance of it.
 */
#include "shell/ListInput.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvo {

TListInputDlg::TListInputDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ListInputDlg"));
  setWindowTitle(QString::fromUtf8("ﾀﾞｲｱﾛｸﾞ"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  ComboBox = new QComboBox(this);
  ComboBox->setObjectName(QStringLiteral("ComboBox"));
  ComboBox->setEditable(true);
  // Editable but with NoInsert, so pressing Enter on typed text leaves the list as it was; the
  // typed text is read from the box instead.
  ComboBox->setInsertPolicy(QComboBox::NoInsert);
  ComboBox->setMinimumWidth(220);
  layout->addWidget(ComboBox);
  auto* buttons = new QHBoxLayout;
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  // As the default button, OK accepts the dialog when Enter is pressed.
  OkBtn->setDefault(true);
  CancelBtn = new QPushButton(QString::fromUtf8("ｷｬﾝｾﾙ"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  buttons->addStretch(1);
  buttons->addWidget(OkBtn);
  buttons->addWidget(CancelBtn);
  layout->addLayout(buttons);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TListInputDlg& ListInputDlg() {
  // Made without a parent on the first call and kept for the run, so every caller shares it and
  // finds what the previous caller left in it.
  static TListInputDlg* dialog = new TListInputDlg;
  return *dialog;
}

}  // namespace korvo
