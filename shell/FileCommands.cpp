// The File and Tools menu commands on drawings: new, open, save, save as and
// compaction, and the menu's enabled state.

#include "core/Child.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewFit.h"
#include "files/DrawingFile.h"
#include "files/viewer/CADDialog.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/TemporaryNames.h"
#include "shell/Main.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

FileDialogOptions DrawingDialog(const QString& folder, bool save) {
  FileDialogOptions o;
  o.folder = folder;
  o.filter = U("KORVO V4 ﾌｧｲﾙ形式(*.DG4)|*.DG4");
  o.defaultExt = QStringLiteral("DG4");
  o.create = [save](QWidget* parent) -> QFileDialog* {
    TCADOpenDialog* d = save ? new TCADSaveDialog(parent) : new TCADOpenDialog(parent);
    d->Color = QColor(kCadPreviewBackground);
    return d;
  };
  return o;
}

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

void TKorvoForm::UpdateFileMenu() {
  bool open = DrawingCount() > 0;
  AcSaveAs->setEnabled(open);
  // Close and the window arrangement come with their own commands; until then they stay disabled.
  AcOverWriteUpdate();
}

void TKorvoForm::AcOverWriteUpdate() {
  AcOverWrite->setEnabled(ActiveDrawing() != nullptr);
  AcSaveAs->setEnabled(ActiveDrawing() != nullptr);
  ShortcutUpdate();
}

void TKorvoForm::FileNewItemClick() {
  std::string name = NewDrawingName();
  if (!CreateDrawingWindow(name)) return;
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  InitPage(w, 0);
  FitPaperView(w);
  RepaintDrawing(w, false);
  UpdateFileMenu();
  RefreshPageView();
}

void TKorvoForm::FileOpenItemClick() {
  FileDialogOptions options = DrawingDialog(DG4OpenFolder, false);
  std::optional<QString> chosen = OpenFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  if (!QFileInfo(*chosen).isFile()) {
    MessageBox(U("ファイルが見つかりません。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  std::string path = chosen->toStdString();
  if (!CreateDrawingWindow(path)) return;
  if (TChildForm* w = ActiveDrawing()) LoadIntoNewWindow(w, path);
  UpdateRecentFiles(path);
  UpdateFileMenu();
  DG4SaveFolder = FolderOf(*chosen);
}

void TKorvoForm::AcOverWriteExecute() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  if (SaveDrawing(w, w->windowTitle().toStdString())) w->Modified = false;
}

void TKorvoForm::AcSaveAsExecute() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  FileDialogOptions options = DrawingDialog(DG4SaveFolder, true);
  std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  QString path = *chosen;
  if (QFileInfo::exists(path) &&
      MessageBox(path + U("\n上書きしますか。"), MessageCaption, MsgIcon::Question, MsgButtons::YesNo) != mrYes)
    return;
  w->setWindowTitle(path);
  if (SaveDrawing(w, path.toStdString())) w->Modified = false;
  UpdateRecentFiles(path.toStdString());
  DG4OpenFolder = FolderOf(path);
}

void TKorvoForm::DataBasePackClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  if (MessageBox(U("データベース圧縮しますか。"), MessageCaption, MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
    return;
  // A file of its own for this run, so that nothing else's file is read back;
  // removed however the compaction ends, by a signal that ends the program too.
  const HeldTemporaryFile file(ProgramFolder + kBackupDir, ".DG4");
  if (file.Path().empty()) {
    WriteFailureBox(U("保存に失敗しました！"), ProgramFolder + kBackupDir, errno);
    return;
  }
  const std::string& path = file.Path();
  // What the user sees stays as it was: the current page, the shown pages and the view.
  std::int32_t currentPage = w->CurrentPage;
  std::uint8_t shown[kPageCount];
  std::memcpy(shown, w->PageShown, sizeof shown);
  std::int32_t offsetX = w->ViewOffsetX, offsetY = w->ViewOffsetY;
  double scale = w->ViewScale;
  if (!SaveDrawing(w, path)) return;
  FailedRead failed = FailedRead::Untouched;
  if (!LoadDrawing(w, path, false, &failed)) {
    // A reload that emptied the window would save that over the drawing's file.
    if (failed == FailedRead::Emptied) {
      CloseDrawingWindow(w);
      UpdateFileMenu();
    }
    return;
  }
  for (int n = 0; n < kPageCount; ++n) w->PageShown[n] = w->PageUsed[n] ? shown[n] : 0;
  if (currentPage >= 0 && currentPage < kPageCount && w->PageUsed[currentPage]) {
    w->CurrentPage = currentPage;
    w->PageShown[currentPage] = 1;
  } else {
    w->PageShown[w->CurrentPage] = 1;
  }
  w->ViewOffsetX = offsetX;
  w->ViewOffsetY = offsetY;
  w->ViewScale = scale;
  ShowScale(w, scale);
  ShowPageNo(w);
  // The drawing in memory has not been written to its own file: Modified stays as it was.
  ResetUndo(w);
  RepaintDrawing(w, true);
  RefreshPageView();
}

}  // namespace korvo
