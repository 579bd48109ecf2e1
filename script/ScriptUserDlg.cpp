#include "script/ScriptUserDlg.h"

#include "platform/Fonts.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvo {

TUserDlg::TUserDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserDlg"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  QFont f(MapFontFamily(QString::fromUtf8("ＭＳ Ｐゴシック")));
  f.setPixelSize(13);
  setFont(f);
  resize(497, 275);
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameShape(QFrame::Box);
  Bevel1->setFrameShadow(QFrame::Sunken);
  Bevel1->setGeometry(8, 8, 481, 225);
  for (int i = 0; i < kLabels; ++i) {
    Labels[i] = new QLabel(QStringLiteral("Label%1").arg(i + 1), this);
    Labels[i]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
    Labels[i]->move(16, 16 + i * 10);
  }
  for (int i = 0; i < kEdits; ++i) {
    Edits[i] = new QLineEdit(QStringLiteral("0"), this);
    Edits[i]->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
    Edits[i]->setGeometry(200, 16 + i * 10, 120, 21);
  }
  for (int i = 0; i < kCheckBoxes; ++i) {
    CheckBoxes[i] = new QCheckBox(this);
    CheckBoxes[i]->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    CheckBoxes[i]->hide();
  }
  for (int i = 0; i < kImages; ++i) {
    Images[i] = new QLabel(this);
    Images[i]->setObjectName(QStringLiteral("Image%1").arg(i + 1));
    Images[i]->setEnabled(false);
  }
  OkBtn = new QPushButton(QStringLiteral("OK"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setFocusPolicy(Qt::ClickFocus);
  OkBtn->setGeometry(297, 243, 90, 25);
  CanBtn = new QPushButton(QString::fromUtf8("キャンセル"), this);
  CanBtn->setObjectName(QStringLiteral("CanBtn"));
  CanBtn->setFocusPolicy(Qt::ClickFocus);
  CanBtn->setGeometry(397, 243, 90, 25);
  connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TUserDlg::HideAll() {
  for (QLabel* l : Labels) l->hide();
  for (QLineEdit* e : Edits) e->hide();
  for (QCheckBox* c : CheckBoxes) c->hide();
  for (QLabel* i : Images) i->hide();
}

void TUserDlg::FormActivate() {
  for (QLineEdit* e : Edits) {
    if (!e->isHidden()) {
      e->setFocus(Qt::ActiveWindowFocusReason);
      return;
    }
  }
}

bool TUserDlg::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show) FormActivate();
  return QDialog::event(e);
}

TUserDlg& UserDlg() {
  // Lives until the program ends, as the forms created at start do.
  static TUserDlg* dialog = new TUserDlg;
  return *dialog;
}

}  // namespace korvo
