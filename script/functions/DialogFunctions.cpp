// The dialog group: the script places, fills and shows the controls of the
// user dialog and reads back what the user entered.

#include "script/ScriptUserDlg.h"
#include "script/functions/Args.h"
#include "script/functions/ScriptFunctions.h"

#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

namespace korvo {

using namespace script_args;

namespace {

// Dialog sizes beyond this (or not positive) have no sensible window.
constexpr std::int32_t kMaxDialogSide = 10000;

std::uint16_t AddImage(TIfPasScript& engine, ScriptHost& host, TUserDlg& dlg, TIfList& a) {
  const std::string name = Str(a, 2);
  // The name is looked up inside the Script folder only.
  const std::string shown = ProgramFolder + kScriptDir + SjisToU8(name);
  std::optional<std::string> path = ResolveStoredName(ProgramFolder + kScriptDir, name);
  if (!path) {
    MessageBox(QString::fromUtf8("ファイル ") + QString::fromStdString(shown) + QString::fromUtf8(" が見つかりません。"),
               QString::fromUtf8(" Quorin System Message"), MsgIcon::Error, MsgButtons::Ok);
    return 0;
  }
  host.ImageCount += 1;
  if (host.ImageCount > TUserDlg::kImages) {
    Beep();
    return 0;
  }
  QPixmap picture;
  if (!picture.load(QString::fromStdString(*path))) {
    engine.SetErrorString(U8ToSjis("画像を読み込めません: " + *path));
    return kErrRunTime;
  }
  QLabel* image = dlg.Images[std::size_t(host.ImageCount - 1)];
  image->setPixmap(picture);
  image->move(Int(a, 0), Int(a, 1));
  image->adjustSize();
  image->show();
  return 0;
}

}  // namespace

std::uint16_t ScriptDialogProc(TIfPasScript& engine, void*, const TIfProcRec& proc, TIfVariant* result, TIfList& a) {
  ScriptHost& host = TheScriptHost();
  TUserDlg& dlg = UserDlg();
  const std::string& n = proc.name;
  if (n == "INITDLG") {
    host.LabelCount = 0;
    for (QLabel* l : dlg.Labels) l->setText(QString());
    dlg.HideAll();
    host.ImageCount = 0;
  } else if (n == "SHOWDLG") {
    const std::int32_t width = Int(a, 0), height = Int(a, 1);
    if (width < 1 || height < 1 || width > kMaxDialogSide || height > kMaxDialogSide) return kErrOutOfRange;
    dlg.resize(width, height);
    dlg.setWindowTitle(QString::fromUtf8(kScriptCaption) + QString::fromUtf8("　") + FromSjis(Str(a, 2)));
    dlg.OkBtn->move(width - 200, height - 32);
    dlg.CanBtn->move(width - 100, height - 32);
    dlg.Bevel1->resize(width - 16, height - 50);
    SetBoolean(result, RunModal(dlg) == mrOk);
  } else if (n == "ADDLABEL") {
    host.LabelCount += 1;
    if (host.LabelCount < 1 || host.LabelCount > TUserDlg::kLabels) {
      Beep();
      return 0;
    }
    QLabel* l = dlg.Labels[std::size_t(host.LabelCount - 1)];
    l->setGeometry(Int(a, 0), Int(a, 1), Int(a, 2), Int(a, 3));
    l->setText(FromSjis(Str(a, 4)));
    l->show();
  } else if (n == "ADDEDIT") {
    const std::int32_t no = Int(a, 0);
    if (no < 1 || no > TUserDlg::kEdits) {
      Beep();
      return 0;
    }
    QLineEdit* e = dlg.Edits[std::size_t(no - 1)];
    e->setGeometry(Int(a, 1), Int(a, 2), Int(a, 3), Int(a, 4));
    const std::string ini = Str(a, 5);
    if (!ini.empty()) e->setText(FromSjis(ini));
    e->show();
  } else if (n == "GETDLGTEXT") {
    const std::int32_t no = Int(a, 0);
    SetString(result, no >= 1 && no <= TUserDlg::kEdits ? ToSjis(dlg.Edits[std::size_t(no - 1)]->text()) : "");
  } else if (n == "ADDCHECKBOX") {
    const std::int32_t no = Int(a, 0);
    if (no < 1 || no > TUserDlg::kCheckBoxes) return 0;
    QCheckBox* c = dlg.CheckBoxes[std::size_t(no - 1)];
    const std::string text = Str(a, 4);
    c->setChecked(Bool(a, 3));
    c->setText(FromSjis(text));
    c->setGeometry(Int(a, 1), Int(a, 2), 7 * static_cast<int>(text.size()) + 17, c->sizeHint().height());
    c->show();
  } else if (n == "CHECKBOXCHECKED") {
    const std::int32_t no = Int(a, 0);
    SetBoolean(result, no >= 1 && no <= TUserDlg::kCheckBoxes && dlg.CheckBoxes[std::size_t(no - 1)]->isChecked());
  } else if (n == "ADDIMAGE") {
    return AddImage(engine, host, dlg, a);
  }
  return 0;
}

}  // namespace korvo
