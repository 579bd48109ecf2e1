// The main window's drawing windows: making, opening and closing them, the
// print items, recent files, files handed over by a later start and dropped files.

#include "shell/Main.h"
#include "shell/MainParts.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/view/Repaint.h"
#include "files/DrawingFile.h"
#include "output/PrintForm.h"
#include "platform/Dialogs.h"
#include "shell/Application.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace korvo {

using mainform::U;
using mainform::Q;

// ---- drawing windows ----

std::vector<TChildForm*> TKorvoForm::DrawingWindows() const {
  std::vector<TChildForm*> list;
  if (!MdiArea) return list;
  for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
    // A window being closed is hidden before it goes.
    if (sub->isHidden()) continue;
    if (auto* w = qobject_cast<TChildForm*>(sub->widget())) list.push_back(w);
  }
  return list;
}

int TKorvoForm::DrawingCount() const { return int(DrawingWindows().size()); }

void TKorvoForm::PrintBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  ShowPrintForm(w, false);
}

void TKorvoForm::MultiPrintItemClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  ShowPrintForm(w, true);
}

TChildForm* TKorvoForm::ActiveDrawing() const {
  if (!MdiArea) return nullptr;
  QMdiSubWindow* sub = MdiArea->currentSubWindow();
  if (!sub || sub->isHidden()) return nullptr;
  return qobject_cast<TChildForm*>(sub->widget());
}

TChildForm* TKorvoForm::CreateDrawingWindow(const std::string& path) {
  ChildAllocFailed = false;
  auto* w = new TChildForm;
  if (ChildAllocFailed) return nullptr;  // it closes itself after its message
  QMdiSubWindow* sub = MdiArea->addSubWindow(w);
  w->setWindowTitle(Q(path));
  // Cascaded from the area's top left, and never beyond what can be seen of the area.
  sub->setGeometry(mainform::CascadePlace(MdiArea->viewport()->size(), DrawingCount()));
  sub->show();
  MdiArea->setActiveSubWindow(sub);
  if (DrawingCount() < 2) {
    ShowRibbonPage(0, false);
    CommandButtons[rpPoint][0]->setChecked(true);
    // The pressed button's command is the one restarted: the command left running when
    // the last drawing closed (a delete, say) would otherwise act under Point1's button.
    PageLastCommand[PageSlotOf(rpPoint)] = rpPoint * 256;
    CommandCode = rpPoint * 256;
    ResetCommand(w, -1);
  }
  return w;
}

void TKorvoForm::CloseDrawingWindow(TChildForm* window) {
  window->Modified = false;
  if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
    sub->close();
  else
    window->close();
}

std::string TKorvoForm::NewDrawingName() const {
  QString folder = Q(Dg4Folder);
  if (!folder.endsWith('/')) folder += '/';
  std::vector<TChildForm*> open = DrawingWindows();
  for (int n = 1;; ++n) {
    QString name = folder + QStringLiteral("UNTITLE%1.DG4").arg(n);
    bool used = QFileInfo::exists(name);
    for (TChildForm* w : open) used = used || w->windowTitle() == name;
    if (!used) return name.toStdString();
  }
}

bool TKorvoForm::LoadIntoNewWindow(TChildForm* window, const std::string& path) {
  // A window left by a read that failed, however it failed, would save what
  // it holds over the file.
  bool loaded = false;
  try {
    loaded = LoadDrawing(window, path, true);
  } catch (const std::exception& e) {
    CloseDrawingWindow(window);
    ShowExceptionBox(ExceptionMessage(e));
    return false;
  }
  if (!loaded) {
    CloseDrawingWindow(window);
    return false;
  }
  // A drawing cut short at the capacity must never be saved over its complete file.
  if (StoreFull(window)) window->setWindowTitle(Q(NewDrawingName()));
  // The window was painted empty when it was made; the fitted drawing is painted now.
  RepaintDrawing(window, false);
  return true;
}

bool TKorvoForm::OpenDrawingFile(const std::string& path) {
  if (!CreateDrawingWindow(path)) return false;
  TChildForm* w = ActiveDrawing();
  if (!w) return false;
  InitPage(w, 0);
  return LoadIntoNewWindow(w, path);
}

// ---- recent files ----

void TKorvoForm::UpdateRecentFiles(const std::string& path) {
  for (QAction* item : History) item->setVisible(false);
  if (!path.empty()) {
    std::string full = QFileInfo(Q(path)).absoluteFilePath().toStdString();
    auto found = std::find(RecentFiles.begin(), RecentFiles.end(), full);
    if (found != RecentFiles.begin()) {
      auto last = found == RecentFiles.end() ? RecentFiles.end() - 1 : found;
      std::move_backward(RecentFiles.begin(), last, last + 1);
      RecentFiles[0] = full;
    }
  }
  for (int k = 0; k < 10; ++k) {
    const std::string& entry = RecentFiles[std::size_t(k)];
    if (entry.empty()) continue;
    QString text = Q(entry);
    text.replace('&', QStringLiteral("&&"));
    History[std::size_t(k)]->setText(QStringLiteral("&%1 ").arg(k) + text);
    History[std::size_t(k)]->setVisible(true);
  }
}

void TKorvoForm::History0Click(int k) {
  if (k < 0 || k >= 10) return;
  std::string entry = RecentFiles[std::size_t(k)];
  if (entry.empty()) return;
  for (TChildForm* w : DrawingWindows()) {
    if (w->windowTitle() != Q(entry)) continue;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) MdiArea->setActiveSubWindow(sub);
    w->setFocus();
    return;
  }
  OpenRecentFile(entry);
}

void TKorvoForm::OpenRecentFile(const std::string& path) {
  if (!QFileInfo(Q(path)).isFile()) {
    MessageBox(U("ファイルが見つかりません。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  if (!CreateDrawingWindow(path)) return;
  if (TChildForm* w = ActiveDrawing()) LoadIntoNewWindow(w, path);
  UpdateRecentFiles(path);
  UpdateFileMenu();
}

// ---- hand-over and drop ----

void TKorvoForm::WMCopyData(const QString& path) {
  if (!path.isEmpty()) OpenDrawingFile(path.toStdString());
  UpdateFileMenu();
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
}

void TKorvoForm::WMDropFiles(const QStringList& paths) {
  for (const QString& p : paths) {
    std::string path = p.toStdString();
    if (OpenDrawingFile(path)) UpdateRecentFiles(path);
  }
  UpdateFileMenu();
}

void TKorvoForm::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TKorvoForm::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  WMDropFiles(paths);
}

}  // namespace korvo
