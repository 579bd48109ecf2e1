// The DXF import of the interchange menu.

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "files/DxfImport.h"
#include "files/cadkit/CadKit.h"
#include "files/viewer/CADDialog.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/DxfReader.h"
#include "platform/Dialogs.h"
#include "shell/Main.h"

#include <QFileInfo>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void TKorvoForm::DxfInClick() {
  if (SubFunction != 0) {
    Beep();
    return;
  }
  FileDialogOptions options;
  options.folder = DxfOpenFolder;
  options.filter = U("AutoCad DXF形式(*.DXF)|*.DXF");
  options.defaultExt = QStringLiteral("DXF");
  options.create = [](QWidget* parent) -> QFileDialog* { return new TCADOpenDialog(parent); };
  std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  const QString path = *chosen;
  const QFileInfo info(path);
  if (!info.isFile()) {
    WarningBox(path + QStringLiteral("Is Not Found..."));
    return;
  }
  if (info.size() == 0) {
    WarningBox(path + U("\nファイルが空です。"));
    return;
  }
  const int answer = QuestionBox(U("レイヤを展開しますか？"), MsgButtons::YesNoCancel);
  if (answer != mrYes && answer != mrNo) return;

  CADPanel->Clear();
  std::string error;
  CADPanel->ReadDXF(path.toStdString(), error, PanelRecordsForImport());
  if (CADPanel->isVisible()) CADPanel->AutoScaleToPaint();

  TChildForm* w = NewImportWindow(path.toStdString());
  if (!w) return;
  ImportLeftOut leftOut = CADPanel->LeftOut;
  const bool complete = ImportPanelRecords(w, *CADPanel, answer == mrYes, &leftOut);
  DxfOpenFolder = info.absolutePath();
  // A file that gave nothing leaves no empty window behind.
  if (w->ElementCount == 0) {
    CloseDrawingWindow(w);
    UpdateFileMenu();
    if (!error.empty() && error != kDxfTooMuch) WarningBox(QString::fromStdString(error));
    else SayNothingImported(path, leftOut);
    return;
  }
  UpdateFileMenu();
  // What was read stays in the window, but a damaged file is never taken for a
  // whole one; a file whose figures overflow the store is told as a full
  // drawing, whatever else stopped the read, one whose work passed what its
  // bytes pay for before the store filled as a read stopped short.
  const bool full = error == kDxfTooMuch || !complete;
  if (full) WarnCapacity(w);
  else if (error == kWorkBound) SayWorkBound();
  if (!error.empty() && error != kDxfTooMuch && error != kWorkBound) WarningBox(QString::fromStdString(error));
  SayLeftOut(leftOut, answer == mrYes ? CADPanel->LayerRenames : std::vector<cadkit::CadLayerRename>{});
}

}  // namespace korvo
