// The imports through the CAD-import layer: the DXF rescue read (hidden, Ctrl+K)
// and the DWG and JWW imports of the interchange menu.

#include "shell/CadImportCommand.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadJww.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/PanelSink.h"
#include "files/viewer/CADDialog.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "shell/Main.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The file read as the CAD-import layer reads it (on the dialog's worker
// thread, being the slow part: the viewer reads neither DWG nor JWW, and for
// DWG the helper process reads it), then the walk brings the drawing into the
// preview panel as the import would make it.
TCADOpenDialog::PreviewFill PreviewCad(cadkit::CadLoad (*loadFile)(const std::string&), const std::string& path) {
  auto load = std::make_shared<const cadkit::CadLoad>(loadFile(path));
  return [load](TCADPanel& panel) {
    if (load->ok) WalkIntoPanel(load->doc, panel, ElementCapacity);
  };
}

}  // namespace

TCADOpenDialog* NewDwgOpenDialog(QWidget* parent) {
  auto* dialog = new TCADOpenDialog(parent);
  dialog->ReadOther = [](const std::string& path) { return PreviewCad(cadkit::LoadDwg, path); };
  return dialog;
}

TCADOpenDialog* NewJwwOpenDialog(QWidget* parent) {
  auto* dialog = new TCADOpenDialog(parent);
  // Its references copied up to the store the import would fill.
  constexpr auto load = [](const std::string& path) {
    return cadkit::LoadJww(path, std::uint64_t(std::max(ElementCapacity, 0)));
  };
  dialog->ReadOther = [load](const std::string& path) { return PreviewCad(load, path); };
  return dialog;
}

TCADOpenDialog* NewDxfRescueOpenDialog(QWidget* parent) {
  auto* dialog = new TCADOpenDialog(parent);
  dialog->ReadOther = [](const std::string& path) { return PreviewCad(cadkit::LoadDxf, path); };
  dialog->OtherReadsDxf = true;
  return dialog;
}

void TKorvoForm::ImportCad(const QString& path) {
  const int answer = QuestionBox(U("レイヤを展開しますか？"), MsgButtons::YesNoCancel);
  if (answer != mrYes && answer != mrNo) return;
  ImportCadFile(path, answer == mrYes);
}

void TKorvoForm::ImportCadFile(const QString& path, bool layersToPages) {
  cadkit::CadLoad load;
  {
    BusyCursor busy;
    load = cadkit::LoadCadFile(path.toStdString(), std::uint64_t(std::max(ElementCapacity, 0)));
  }
  // A file that cannot be read makes no window.
  if (!load.ok) {
    WarningBox(path + U("\n読み込めません: ") + QString::fromStdString(load.reason));
    return;
  }
  TChildForm* w = NewImportWindow(path.toStdString());
  if (!w) return;
  const CadImportResult result = ImportCadPicture(w, load.doc, layersToPages);
  // A file that gave nothing leaves no empty window behind.
  if (w->ElementCount == 0) {
    CloseDrawingWindow(w);
    UpdateFileMenu();
    SayNothingImported(path, result.leftOut);
    return;
  }
  UpdateFileMenu();
  SayImported(path, load.doc.partial, result.leftOut,
              layersToPages ? load.doc.layerRenames : std::vector<cadkit::CadLayerRename>{});
}

void TKorvoForm::DxfIn2Click() {
  if (SubFunction != 0) {
    Beep();
    return;
  }
  FileDialogOptions options;
  options.folder = DxfOpenFolder;
  options.filter = U("AutoCad DXF形式(*.DXF)|*.DXF");
  options.defaultExt = QStringLiteral("DXF");
  options.create = [](QWidget* parent) -> QFileDialog* { return NewDxfRescueOpenDialog(parent); };
  const std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  DxfOpenFolder = QFileInfo(*chosen).absolutePath();
  ImportCad(*chosen);
}

void TKorvoForm::DwgInClick() {
  // Each time with no file name and the system's own starting folder.
  FileDialogOptions options;
  options.filter = U("AutoCad DWG形式(*.DWG)|*.DWG");
  options.defaultExt = QStringLiteral("DWG");
  options.create = [](QWidget* parent) -> QFileDialog* { return NewDwgOpenDialog(parent); };
  const std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  ImportCad(*chosen);
}

void TKorvoForm::JwwInClick() {
  // A Jw_cad drawing's layers always keep their own pages, so no question.
  FileDialogOptions options;
  options.filter = U("Jw_cad JWW形式(*.JWW)|*.JWW");
  options.defaultExt = QStringLiteral("JWW");
  options.create = [](QWidget* parent) -> QFileDialog* { return NewJwwOpenDialog(parent); };
  const std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  ImportCadFile(*chosen, true);
}

}  // namespace korvo
