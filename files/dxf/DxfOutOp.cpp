/*
 * Builds the DXF export options dialog and reads it back. A framed column of six check boxes sits
 * above a second frame holding two radio buttons that choose the file's form, with OK and Cancel
 * wired to accept and reject. Options() copies the widgets' current states into a DxfOptions, and
 * DxfOutOpDlg() hands out one dialog made on the first call.
 */
#include "files/dxf/DxfOutOp.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korvo {

TDxfOutOpDlg::TDxfOutOpDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QString::fromUtf8("ＤＸＦ出力オプション"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::StyledPanel);
  auto* boxes = new QVBoxLayout(frame);
  // Each box is parented to the frame and added to its layout, so Qt deletes it along with the
  // dialog.
  auto box = [&](const char* caption, bool checked) {
    auto* b = new QCheckBox(QString::fromUtf8(caption), frame);
    b->setChecked(checked);
    boxes->addWidget(b);
    return b;
  };
  DrawCheck = box("図形要素を出力する", true);
  DimCheck = box("寸法線を出力する", true);
  TextCheck = box("注記を出力する", true);
  TitleCheck = box("図枠を出力する", true);
  AllPageCheck = box("全ページを出力する", false);
  PageNameOutCheck = box("ページ名を出力する", false);
  // The file's form: elements kept whole, as other programs write them, or
  // everything broken into lines, arcs and texts.
  auto* forms = new QFrame(this);
  forms->setFrameShape(QFrame::StyledPanel);
  auto* formBoxes = new QVBoxLayout(forms);
  // Both radio buttons share the forms frame as parent, so Qt makes them exclusive: checking one
  // clears the other.
  FormR2000Radio = new QRadioButton(QString::fromUtf8("AutoCAD 2000 (要素のまま)"), forms);
  FormR12Radio = new QRadioButton(QString::fromUtf8("R12 (分解)"), forms);
  FormR2000Radio->setChecked(true);
  formBoxes->addWidget(FormR2000Radio);
  formBoxes->addWidget(FormR12Radio);
  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  buttons->addButton(QString::fromUtf8("キャンセル"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(frame);
  layout->addWidget(forms);
  layout->addWidget(buttons);
  resize(202, 284);
}

DxfOptions TDxfOutOpDlg::Options() const {
  DxfOptions o;
  o.Draw = DrawCheck->isChecked();
  o.Dim = DimCheck->isChecked();
  o.Text = TextCheck->isChecked();
  o.Title = TitleCheck->isChecked();
  o.AllPages = AllPageCheck->isChecked();
  o.PageNameOut = PageNameOutCheck->isChecked();
  // Only the R12 button is read, so any state in which it is not checked gives R2000.
  o.Form = FormR12Radio->isChecked() ? DxfForm::R12 : DxfForm::R2000;
  return o;
}

TDxfOutOpDlg& DxfOutOpDlg() {
  // The dialog has no parent and is never deleted, so the boxes keep their states between exports
  // for the rest of the run.
  static TDxfOutOpDlg* dialog = new TDxfOutOpDlg;
  return *dialog;
}

}  // namespace korvo
