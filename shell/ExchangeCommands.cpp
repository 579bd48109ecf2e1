// The interchange menu's BMI commands, in both precisions, and the NC program
// import: each import fills a new drawing window named after the file below
// DRAW, never the chosen file itself.

#include "core/Child.h"
#include "core/Settings.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "files/ImportName.h"
#include "files/viewer/KvDialog.h"
#include "files/dxf/DxfOutOp.h"
#include "files/dxf/DxfWriter.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/NcProgram.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "shell/Main.h"

#include <QFileInfo>
#include <QPointer>
#include <QRadioButton>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The form of the last DXF export in the settings file: the release it follows.
constexpr const char* kDxfFormSection = "CONFIG";
constexpr const char* kDxfFormKey = "DxfOutForm";
constexpr int kDxfFormR2000 = 2000;
constexpr int kDxfFormR12 = 12;

FileDialogOptions BmiDialog(bool doublePrecision, const QString& folder) {
  FileDialogOptions o;
  o.folder = folder.isEmpty() ? QString::fromStdString(BmiFolder) : folder;
  o.filter = doublePrecision ? U("MicroCADAM BMI倍精度形式(*.BMW)|*.BMW") : U("MicroCADAM BMI形式(*.BMI)|*.BMI");
  o.defaultExt = doublePrecision ? QStringLiteral("BMW") : QStringLiteral("BMI");
  return o;
}

}  // namespace

TChildForm* TKorvoForm::NewImportWindow(const std::string& path) {
  std::vector<std::string> taken;
  for (TChildForm* w : DrawingWindows()) taken.push_back(w->windowTitle().toStdString());
  const std::string caption = ImportDrawingName(path, taken);
  if (!CreateDrawingWindow(caption)) return nullptr;
  TChildForm* w = ActiveDrawing();
  if (w) InitPage(w, 0);
  return w;
}

void TKorvoForm::ImportBmi(bool doublePrecision) {
  if (ExchangeBusy()) {
    Beep();
    return;
  }
  FileDialogOptions options = BmiDialog(doublePrecision, BmiOpenFolder);
  const std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  const std::string path = chosen->toStdString();
  // A file that gives no drawing gets no window.
  if (!BmiImportable(path, doublePrecision)) return;
  QPointer<TChildForm> w = NewImportWindow(path);
  if (!w) return;
  if (doublePrecision)
    ReadBmiDouble(w, path);
  else
    ReadBmi(w, path);
  if (w) RepaintDrawing(w, true);
  BmiOpenFolder = BmiSaveFolder = QFileInfo(*chosen).absolutePath();
  UpdateFileMenu();
}

void TKorvoForm::ExportBmi(bool doublePrecision) {
  TChildForm* w = ActiveDrawing();
  if (!w || ExchangeBusy()) {
    Beep();
    return;
  }
  FileDialogOptions options = BmiDialog(doublePrecision, doublePrecision ? QString::fromStdString(BmiFolder)
                                                                         : BmiSaveFolder);
  const std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  if (doublePrecision)
    WriteBmiDouble(w, chosen->toStdString());
  else
    WriteBmi(w, chosen->toStdString());
  BmiOpenFolder = BmiSaveFolder = QFileInfo(*chosen).absolutePath();
}

void TKorvoForm::BmiInClick() { ImportBmi(false); }
void TKorvoForm::BmiDblInClick() { ImportBmi(true); }
void TKorvoForm::BmiOutClick() { ExportBmi(false); }
void TKorvoForm::BmiDblOutClick() { ExportBmi(true); }

void TKorvoForm::DxfOutClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || ExchangeBusy()) {
    Beep();
    return;
  }
  // Offered beside the drawing, under its name, as a print to a file is:
  // the folder of the last import may be one nobody can write to.
  const QFileInfo drawing(w->windowTitle());
  FileDialogOptions options;
  options.folder = drawing.absolutePath();
  options.fileName = drawing.completeBaseName() + QStringLiteral(".DXF");
  options.filter = U("AutoCad DXF形式(*.DXF)|*.DXF");
  options.defaultExt = QStringLiteral("DXF");
  const std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  TDxfOutOpDlg& dialog = DxfOutOpDlg();
  // The form goes on from run to run; the boxes keep their states within one.
  IniFile ini(IniFileName);
  const bool r12 = ini.ReadInteger(kDxfFormSection, kDxfFormKey, kDxfFormR2000) == kDxfFormR12;
  (r12 ? dialog.FormR12Radio : dialog.FormR2000Radio)->setChecked(true);
  if (RunModal(dialog) == mrOk) {
    const DxfOptions o = dialog.Options();
    ini.WriteInteger(kDxfFormSection, kDxfFormKey, o.Form == DxfForm::R12 ? kDxfFormR12 : kDxfFormR2000);
    if (!o.Draw && !o.Dim && !o.Text && !o.Title)
      MessageBox(U("どれかは必ずチェックして下さい。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    else
      WriteDxfFile(w, chosen->toStdString(), o);
  }
  DxfOpenFolder = QFileInfo(*chosen).absolutePath();
}

void TKorvoForm::NcDataInItemClick() {
  if (ExchangeBusy()) {
    Beep();
    return;
  }
  FileDialogOptions options;
  options.title = U("図形変換するＮＣファイルを入力して下さい。");
  options.folder = QString::fromStdString(NcFolder);
  options.filter = U("ＮＣデータファイル(*.nc;*.ncd)|*.nc;*.ncd|全てのファイル(*.*)|*.*");
  options.defaultExt = QStringLiteral("NC");
  options.create = [](QWidget* parent) -> QFileDialog* { return new TKvOpenDialog(parent); };
  const std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  const std::string path = chosen->toStdString();
  // The import lets events through: it holds on to its own window, which a
  // queued open or close may no longer leave the active one.
  QPointer<TChildForm> w = NewImportWindow(path);
  if (!w) return;
  ReadNcProgram(w, path);
  if (!w) return;
  FitPaperView(w);
  RepaintDrawing(w, true);
  RefreshPageView();
  UpdateFileMenu();
}

}  // namespace korvo
