// The main window's edit actions, window and help items, view commands,
// stored views and the information boxes of the Display and Tools menus.

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/input/ViewHistory.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "platform/Dialogs.h"
#include "platform/DesktopDialogs.h"
#include "platform/ProgramFolder.h"
#include "shell/About.h"
#include "shell/Config.h"
#include "shell/Main.h"
#include "shell/MainParts.h"
#include "shell/DrawingInfo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QRegularExpression>
#include <QSysInfo>
#include <QDockWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// A value of /proc/meminfo in bytes (its lines read "MemTotal:  2097152 kB").
std::uint64_t MemInfoBytes(const QString& meminfo, const QString& key) {
  // Matching key plus ':' keeps a key from matching a longer one. Example: "MemTotal:  2097152 kB"
  // gives "2097152 kB" after simplified(), then 2097152 * 1024 = 2147483648 bytes. A missing key
  // or a non-numeric value gives 0.
  for (const QString& line : meminfo.split('\n')) {
    if (!line.startsWith(key + ':')) continue;
    QStringList parts = line.mid(key.size() + 1).simplified().split(' ');
    std::uint64_t v = parts.value(0).toULongLong();
    return parts.value(1) == QStringLiteral("kB") ? v * 1024 : v;
  }
  return 0;
}

}  // namespace

// ---- edit actions ----

void TKorvoForm::AcUndoExecute() {
  // With no drawing both journals are empty: UndoStep only beeps.
  if (TChildForm* w = ActiveDrawing())
    UndoStep(w);
  else
    Beep();
}

void TKorvoForm::AcRedoExecute() {
  if (TChildForm* w = ActiveDrawing())
    RedoStep(w);
  else
    Beep();
}

// With no drawing the action beeps. While a sub-function is running it is dropped silently, unlike
// the view commands, which beep in that case.
void TKorvoForm::StartEditSubFunction(int code) {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  if (SubFunction != 0) return;
  StartSubFunction(w, code);
}

void TKorvoForm::AcCutExecute() { StartEditSubFunction(sfCut); }
void TKorvoForm::AcCopyExecute() { StartEditSubFunction(sfCopy); }
void TKorvoForm::AcPasteExecute() { StartEditSubFunction(sfPaste); }

// ---- file and window items ----

void TKorvoForm::FileCloseItemClick() {
  // currentSubWindow is null when no window is open, and then nothing happens.
  if (QMdiSubWindow* sub = MdiArea->currentSubWindow()) sub->close();
}

void TKorvoForm::FileExitItemClick() { close(); }

void TKorvoForm::WindowCascadeItemClick() {
  // Qt's own cascade sizes each window by its size hint, which leaves a drawing window
  // only its title bar; here each goes where and as large as a new window of its place in
  // the order is made, so that every one can be worked in.
  QMdiSubWindow* active = MdiArea->activeSubWindow();
  // Only the frames of drawing windows are collected; other MDI sub-windows keep their place.
  std::vector<QMdiSubWindow*> shown;
  for (TChildForm* w : DrawingWindows())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) shown.push_back(sub);
  // The maximised first: a window restored from an icon while another is maximised
  // would be maximised in its turn.
  for (QMdiSubWindow* sub : shown)
    if (sub->isMaximized()) sub->showNormal();
  for (QMdiSubWindow* sub : shown)
    if (sub->isMinimized()) sub->showNormal();
  const QSize area = MdiArea->viewport()->size();
  for (std::size_t k = 0; k < shown.size(); ++k) {
    // Each frame gets the place of index k in the order DrawingWindows returns.
    shown[k]->setGeometry(mainform::CascadePlace(area, int(k)));
    shown[k]->raise();
  }
  // The windows were raised one after another, so the last one would end on top; the window active
  // before the cascade is brought back to the front.
  if (active && !active->isHidden()) {
    active->raise();
    MdiArea->setActiveSubWindow(active);
  }
}

void TKorvoForm::WindowTileItemClick() { MdiArea->tileSubWindows(); }

void TKorvoForm::WindowArrangeItemClick() {
  // Minimised windows in a row along the bottom, left to right, wrapping upwards.
  int x = 0, y = MdiArea->viewport()->height();
  // Worked example with a 400x600 viewport and 160x30 icons: the first goes to (0,570), the second
  // to (160,570), and the third overflows (320+160 > 400) and wraps to (0,540).
  for (QMdiSubWindow* sub : MdiArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!sub->isMinimized() || sub->isHidden()) continue;
    QSize size = sub->size();
    if (x > 0 && x + size.width() > MdiArea->viewport()->width()) {
      x = 0;
      y -= size.height();
    }
    // True only for the first icon placed, whose top would otherwise sit at the viewport's bottom
    // edge.
    if (x == 0 && y == MdiArea->viewport()->height()) y -= size.height();
    sub->move(x, y);
    x += size.width();
  }
}

void TKorvoForm::WindowMinimizeItemClick() {
  QList<QMdiSubWindow*> subs = MdiArea->subWindowList(QMdiArea::CreationOrder);
  // Every sub-window is minimised, not only drawing windows, and then the icons are lined up along
  // the bottom.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) (*it)->showMinimized();
  WindowArrangeItemClick();
}

void TKorvoForm::WindowMenuShow() {
  // The window items built for the previous opening are dropped; their deletion is deferred to the
  // event loop rather than done at once.
  for (QAction* a : windowItems_) {
    WindowMenu->removeAction(a);
    a->deleteLater();
  }
  windowItems_.clear();
  std::vector<TChildForm*> windows = DrawingWindows();
  if (windows.empty()) return;
  windowItems_.push_back(WindowMenu->addSeparator());
  TChildForm* active = ActiveDrawing();
  int n = 0;
  for (TChildForm* w : windows) {
    QString caption = w->windowTitle();
    // A doubled '&' shows as a literal '&'. Example: "a&b" becomes "&1 a&&b", shown as "1 a&b"
    // with 1 as its accelerator.
    caption.replace('&', QStringLiteral("&&"));
    QAction* a = WindowMenu->addAction(QStringLiteral("&%1 ").arg(++n) + caption);
    a->setCheckable(true);
    a->setChecked(w == active);
    // The item holds a raw pointer, so the drawing is acted on only if it is still among the open
    // drawing windows when the item is chosen.
    connect(a, &QAction::triggered, this, [this, w] {
      for (TChildForm* open : DrawingWindows())
        if (open == w)
          if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) {
            if (sub->isMinimized()) sub->showNormal();
            MdiArea->setActiveSubWindow(sub);
          }
    });
    windowItems_.push_back(a);
  }
}

// ---- help ----

QString HelpFilePath() {
  QDir folder(QString::fromStdString(ProgramFolder));
  // The help file is found whatever the case of its name.
  QStringList found = folder.entryList({QStringLiteral("Korvo6.chm")}, QDir::Files);
  // An empty path means no matching file; if several match, the first listed is used.
  return found.isEmpty() ? QString() : folder.filePath(found.first());
}

void TKorvoForm::OpenHelpClick() {
  QString path = HelpFilePath();
  if (path.isEmpty()) {
    WarningBox(U("ヘルプファイルがありません。"));
    return;
  }
  OpenUrl(QUrl::fromLocalFile(path));
}

void TKorvoForm::HelpAboutItemClick() {
  TAboutBox box(this);
  RunModal(box);
}

// ---- view commands ----

void TKorvoForm::WinMoveBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  StartSubFunction(w, sfViewCenter);
}

void TKorvoForm::BoxZoomBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  StartSubFunction(w, sfZoomWindow);
}

void TKorvoForm::LocalPosBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    // On refusal the local origin tool is hidden as well.
    ShowLocalOriginTool(false);
    return;
  }
  // The button toggles. Without an origin it starts picking one; with one it calls the axis-mark
  // painter (when set) with true, then resets the origin to 0,0.
  if (!w->LocalOriginSet) {
    StartSubFunction(w, sfLocalOrigin);
    return;
  }
  if (RepaintLayer.PaintAxisMark) RepaintLayer.PaintAxisMark(w, true);
  w->LocalOriginX = 0.0;
  w->LocalOriginY = 0.0;
  w->LocalOriginSet = false;
  ShowLocalOriginTool(false);
}

void TKorvoForm::AllZoomExecute() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  FitPaperView(w);
  RepaintDrawing(w, true);
}

void TKorvoForm::ViewUndoExecute() {
  if (TChildForm* w = ActiveDrawing())
    UndoView(w);
  else
    Beep();
}

void TKorvoForm::ViewRedoExecute() {
  if (TChildForm* w = ActiveDrawing())
    RedoView(w);
  else
    Beep();
}

void TKorvoForm::View1MouseDown(int n, Qt::MouseButton button, Qt::KeyboardModifiers shift) {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  // A right click or Shift selects the save path, which is the true that ViewSave1Click passes;
  // otherwise the view is restored, as ViewMove1Click does.
  SaveOrRestoreView(w, n, button == Qt::RightButton || shift.testFlag(Qt::ShiftModifier));
}

void TKorvoForm::ViewMove1Click(int n) {
  if (TChildForm* w = ActiveDrawing())
    SaveOrRestoreView(w, n, false);
  else
    Beep();
}

void TKorvoForm::ViewSave1Click(int n) {
  if (TChildForm* w = ActiveDrawing())
    SaveOrRestoreView(w, n, true);
  else
    Beep();
}

// ---- tools and information ----

void TKorvoForm::AcConfigExecute() { ConfigDlg->Run(); }

void TKorvoForm::BackUpDelClick() {
  if (MessageBox(U("バックアップファイル削除しますか。"), MessageCaption, MsgIcon::Question, MsgButtons::OkCancel) !=
      mrOk)
    return;
  // Only the regular files of the folder; no command line is ever built from its path.
  QDir folder(QString::fromStdString(ProgramFolder + kBackupDir));
  bool left = false;
  // Only files are listed, hidden and system ones included, so subfolders stay. A failed removal
  // does not stop the loop, and one warning covers every failure.
  for (const QFileInfo& file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
    if (!QFile::remove(file.absoluteFilePath())) left = true;
  if (left) WarningBox(U("削除できないファイルがあります。"));
}

QString SystemInfoText(const QString& meminfo) {
  // Example: a kernel version "6.5.0-14-generic" splits into 6, 5, 0, … for major, minor and
  // build. Missing parts show as empty.
  QStringList kernel = QSysInfo::kernelVersion().split(QRegularExpression(QStringLiteral("[.-]")));
  std::uint64_t total = MemInfoBytes(meminfo, QStringLiteral("MemTotal"));
  std::uint64_t available = MemInfoBytes(meminfo, QStringLiteral("MemAvailable"));
  // min keeps the unsigned subtraction from wrapping when available exceeds total. Example: total
  // 8000000000 and available 2000000000 give 6000000000 * 100 / 8000000000 = 75. A zero total
  // gives 0.
  std::uint64_t load = total > 0 ? (total - std::min(total, available)) * 100 / total : 0;
  QStringList lines;
  lines << U("システム情報") << QString();
  lines << U("コンピューター名 : ") + QSysInfo::machineHostName();
  lines << U("OS : ") + QSysInfo::prettyProductName();
  lines << U("メジャーバージョン : ") + kernel.value(0);
  lines << U("マイナーバージョン : ") + kernel.value(1);
  lines << U("ビルド : ") + kernel.value(2);
  // Decimal megabytes, truncated: 2147483648 bytes shows as 2147MByte.
  lines << U("物理メモリ(総) : ") + QString::number(total / 1000000) + QStringLiteral("MByte");
  lines << U("物理メモリ(残) : ") + QString::number(available / 1000000) + QStringLiteral("MByte");
  lines << U("メモリ使用度 : ") + QString::number(load) + QStringLiteral(" %");
  return lines.join('\n');
}

void TKorvoForm::SystemEnvClick() {
  QFile file(QStringLiteral("/proc/meminfo"));
  // An unreadable /proc/meminfo gives empty text, so all memory lines show 0.
  QString meminfo = file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
  MessageBox(SystemInfoText(meminfo), MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

QString TKorvoForm::RunStatusText() const {
  TChildForm* w = ActiveDrawing();
  QString text = U("稼動状況\n\n");
  // These lines end with CR LF, while SystemInfoText joins its lines with LF.
  auto line = [&](const char* name, const QString& value) { text += U(name) + value + QStringLiteral("\r\n"); };
  line("GetMemory : ", QString::number(ElementCapacity));
  line("GetString : ", QString::number(TextPoolCapacity));
  line("UseMemory : ", w ? QString::number(w->ElementCount) : QStringLiteral("Non Active Window"));
  line("UseStrings : ", w ? QString::number(w->PoolTextCount) : QStringLiteral("Non Active Window"));
  line("Undo : ", QString::number(UndoSteps));
  line("UndoMax : ", QString::number(UndoRecords));
  line("Redo : ", QString::number(RedoSteps));
  line("RedoMax : ", QString::number(RedoRecords));
  return text;
}

void TKorvoForm::RunEnvClick() {
  MessageBox(RunStatusText(), MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

// ---- tool strip items of this window ----

void TKorvoForm::SpecBtnClick() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  // The dialog lives on the stack for this call. Its result is not used, since Run itself writes
  // to the drawing only on update.
  TSpecDlg dialog(this);
  dialog.Run(w);
}

void TKorvoForm::AcPageExecute() {
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  StartSubFunction(w, sfPageManager);
}

}  // namespace korvo

