// The main window's construction and life cycle: creation, first showing,
// close query and destruction; what the core asks of it. Menus, tool bars,
// panels and the drawing windows are built and handled in the other Main*.cpp.

#include "shell/Main.h"
#include "shell/MainParts.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/ScriptLink.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "files/DrawingFile.h"
#include "files/viewer/CADDialog.h"
#include "files/viewer/CADPanel.h"
#include "output/PrintForm.h"
#include "output/plot/PlotSender.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"
#include "shell/Config.h"
#include "shell/Ribbon.h"
#include "shell/SettingsFile.h"
#include "shell/ShippedParts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QScreen>
#include <QTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolButton>

namespace korvo {

using mainform::U;
using mainform::Q;
using mainform::kDefaultToolPanelWidth;

std::int32_t PageLastCommand[9] = {0, 256, 512, 768, 1280, 1024, 1536, 1792, 2048};
TKorvoForm* KorvoForm = nullptr;

int PageSlotOf(int ribbonPage) {
  switch (ribbonPage) {
    case rpText: return psText;
    case rpDim: return psDim;
    default: return ribbonPage;
  }
}

namespace {

constexpr const char* kLayoutSection = "Layout";
constexpr const char* kLayoutKey = "MainWindow";

const char* const kDefaultScripts[6] = {"長穴.pas", "隅Ｒ四角.pas", "正多角.pas",
                                        "扇形.pas", "輪郭線種変更.pas", "属性変更.pas"};

}  // namespace

TKorvoForm::TKorvoForm(const QString& argument, QWidget* parent) : QMainWindow(parent), argument_(argument) {
  setObjectName(QStringLiteral("KorvoForm"));
  setWindowTitle(U(" ZentoＣＡＤ６"));
  FitFirstSize();
  FormCreate();
}

void TKorvoForm::RefuseArgument(const QString& why) { refusal_ = why; }

FirstPlacement FirstWindowPlacement(const QRect& available) {
  // Room a window manager's title bar and borders take around the window.
  constexpr int kFrameWidth = 16, kFrameHeight = 48;
  const QSize wanted(1200, 800);
  const QSize room = available.size() - QSize(kFrameWidth, kFrameHeight);
  if (wanted.width() <= room.width() && wanted.height() <= room.height())
    return {QRect(available.topLeft() + QPoint((available.width() - wanted.width()) / 2,
                                               (available.height() - wanted.height()) / 2),
                  wanted),
            false};
  // Too big for this screen: maximised, and within the free area where no
  // window manager maximises it.
  return {QRect(available.topLeft() + QPoint(kFrameWidth / 2, kFrameHeight - kFrameWidth / 2), room), true};
}

void TKorvoForm::FitFirstSize() {
  const QScreen* shown = screen();
  const FirstPlacement placed =
      FirstWindowPlacement(shown ? shown->availableGeometry() : QRect(0, 0, 1920, 1080));
  setGeometry(placed.geometry);
  if (placed.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

TKorvoForm::~TKorvoForm() {
  FormDestroy();
  // The drawing windows go with the frame; the core must not reach a half-destroyed shell.
  if (&Shell() == this) SetShellLink(nullptr);
  if (KorvoForm == this) KorvoForm = nullptr;
  InputShell.ClearToolSelection = nullptr;
  InputShell.ChooseSymbolFile = nullptr;
  qApp->removeEventFilter(this);
  MdiArea->disconnect(this);
  delete MdiArea;
  MdiArea = nullptr;
}

// ---- creation ----

void TKorvoForm::FormCreate() {
  ChildAllocFailed = false;
  MessageCaption = U("ZentoＣＡＤ システム メッセージ");
  ConfigDlg = new TConfigDlg(this);
  IniFileName = ProgramFolder + SettingsFile;

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(MdiArea);
  BuildMenus();
  BuildTopBand();
  BuildToolBars();
  BuildPopupMenu();
  BuildSidePanel();
  BuildStatusBar();
  ConnectScriptPage();
  // A drawing window's own activation comes before the area names it the current one,
  // so its page list is filled here, once the area has.
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    AcOverWriteUpdate();
    if (sub) RefreshPageView();
  });

  CADPanel = new TCADPanel(this);
  CADPanel->setObjectName(QStringLiteral("CADPanel"));
  CADPanel->resize(145, 137);
  CADPanel->hide();

  KorvoForm = this;
  SetShellLink(this);
  InputShell.ClearToolSelection = [] {};  // the strip keeps no selection to clear
  InputShell.ChooseSymbolFile = [](const QString& typed) -> std::optional<std::string> {
    FileDialogOptions o;
    o.fileName = typed;
    o.folder = KorvoForm ? KorvoForm->KVSOpenFolder : QString();
    o.filter = U("ZentoＣＡＤシンボル形式(*.KVS)|*.KVS");
    o.defaultExt = QStringLiteral("KVS");
    o.takesTyping = true;
    o.create = [](QWidget* parent) -> QFileDialog* {
      auto* d = new TCADOpenDialog(parent);
      d->Color = QColor(kCadPreviewBackground);
      return d;
    };
    std::optional<QString> path = OpenFileDialog(o);
    if (!path || path->isEmpty()) return std::nullopt;
    return path->toStdString();
  };
  qApp->installEventFilter(this);         // hints off (ShowHint) for every control

  IniFile ini(IniFileName);
  // Tool bar and panel positions as the last run left them.
  std::string layout = ini.ReadString(kLayoutSection, kLayoutKey, "");
  if (!layout.empty()) restoreState(QByteArray::fromBase64(QByteArray::fromStdString(layout)));
  RecentFiles.fill(std::string());
  for (int k = 0; k < 10; ++k)
    RecentFiles[std::size_t(k)] = SjisToU8(ini.ReadString("History", "File_" + std::to_string(k), ""));
  PenStyleToolBar->setVisible(ini.ReadBool("CONFIG", "PenStyleToolBar", true));
  LineWidthToolBar->setVisible(ini.ReadBool("CONFIG", "LineWidthToolBar", true));
  ColorToolBar->setVisible(ini.ReadBool("CONFIG", "ColorToolBar", true));
  QuickViewToolBar->setVisible(ini.ReadBool("CONFIG", "QuickViewToolBar", false));
  ShowToolBar->setVisible(ini.ReadBool("CONFIG", "ShowToolBar", false));
  UpdateRecentFiles(std::string());

  QDir program(Q(ProgramFolder));
  if (!program.exists(QStringLiteral("WORK")) && !program.mkpath(QStringLiteral("WORK")))
    MessageBox(QStringLiteral("Cannot create WORK directory..."), MessageCaption, MsgIcon::None, MsgButtons::Ok);
  // Compaction and the automatic backup write below DRAW.
  program.mkpath(QStringLiteral("DRAW/BACKUP"));
  OpenUndoJournals();
  UpdateFileMenu();
}


// ---- first showing ----

void TKorvoForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shown_) return;
  shown_ = true;
  FormShow();
}

void TKorvoForm::FormShow() {
  LoadSettings();
  ApplySettings();
  // Said once here rather than by every command that meets the missing folder.
  std::vector<std::string> unmade = MakeSettingFolders();
  // No setting names the HP-GL export's folder, but its save dialog opens there.
  const std::string hpgl = ProgramFolder + "HPGL";
  if (!QDir().mkpath(Q(hpgl))) unmade.push_back(hpgl);
  if (!unmade.empty()) {
    QString text = U("フォルダを作成できません。");
    for (const std::string& folder : unmade) text += "\n" + Q(folder);
    WarningBox(text);
  }
  // The title frames and symbols that ship and are not in their folders yet.
  const std::vector<std::string> uncopied = InstallShippedParts();
  if (!uncopied.empty()) {
    QString text;
    for (const std::string& path : uncopied) text += Q(path) + U(" に書き込めません。\n");
    WarningBox(text.trimmed());
  }
  DG4OpenFolder = DG4SaveFolder = Q(Dg4Folder);
  KVSOpenFolder = Q(SymbolFolder);
  DxfOpenFolder = Q(DxfFolder);
  SetFixedPaletteColors();

  FixStartValues();
  DimSetCenterBtn->setChecked(DimSetCenter);
  DimSetCenterDown = DimSetCenter;
  SetTextSize->setText(Q(FormatFixed(CurrentTextSize, 1)));
  TextSlantBtn->setChecked(TextSlantState != 0);
  static const char* const decimals[4] = {"1/1", "1/10", "1/100", "1/1000"};
  ExpButton->setText(U(decimals[DimDecimals >= 0 && DimDecimals <= 3 ? DimDecimals : 2]));

  CommandCode = 0;
  const std::int32_t firsts[9] = {0, 256, 512, 768, 1280, 1024, 1536, 1792, 2048};
  std::copy(std::begin(firsts), std::end(firsts), PageLastCommand);
  DimOutScale = 1.0;
  PlotState = 0;
  CurrentPen = -1;
  CurrentLineType = 0;
  if (MaxMainWindow) setWindowState(windowState() | Qt::WindowMaximized);

  IniFile ini(IniFileName);
  LoadQuickTexts(ini);
  LoadScriptButtons();
  int width = ClampInt(ini.ReadInteger("CONFIG", "ToolPanelWidth", kDefaultToolPanelWidth), 10, 500,
                       kDefaultToolPanelWidth);
  // The band has its real width only once the window's layout has run.
  layout()->activate();
  QList<int> sizes = TopSplitter->sizes();
  int total = std::max(sizes.value(0) + sizes.value(1), width + 300);
  TopSplitter->setSizes({width, total - width});

  ShowRibbonPage(0, false);
  ToolPanelResize();
  ClearPageView();

  if (!refusal_.isEmpty()) {
    // Over the window, once it has been painted.
    QTimer::singleShot(0, this, [this] { WarningBox(refusal_); });
  } else if (!argument_.isEmpty()) {
    std::string path = argument_.toStdString();
    if (OpenDrawingFile(path)) UpdateRecentFiles(path);
    UpdateFileMenu();
  }
  setAcceptDrops(true);
  PageViewGrid->setColumnWidth(1, 500);
}

void TKorvoForm::ApplySettings() {
  // Hints are filtered in eventFilter while ShowHint is off.
  ApplyPaletteSettings();
}

void TKorvoForm::LoadScriptButtons() {
  ScriptSelector->clear();
  IniFile ini(IniFileName);
  int n = std::min(ini.ReadInteger("SCRIPT", "ScriptCount", 6), 1000);
  for (int j = 0; j < n; ++j) {
    std::string path = SjisToU8(ini.ReadString("SCRIPT", "Script" + std::to_string(j), ""));
    if (path.empty() && j < 6) path = ProgramFolder + kScriptDir + kDefaultScripts[j];
    ConfigDlg->ScriptList->appendPlainText(Q(path));
    if (path.empty() || !QFileInfo(Q(path)).isFile()) continue;
    QFileInfo info(Q(path));
    QString picture = info.path() + "/" + info.completeBaseName() + ".bmp";
    QIcon icon = QFileInfo(picture).isFile() ? QIcon(picture) : ToolIcon(-1);
    QAction* a = ScriptSelector->addAction(icon, QString());
    a->setToolTip(info.fileName());
    a->setData(Q(path));
    connect(a, &QAction::triggered, this, [this, a] { ScriptSelectorSelect(a); });
  }
}

// ---- close query and destruction ----

bool TKorvoForm::FormCloseQuery() {
  if (PlotState == 1 || (PlotSender && !PlotSender->isFinished())) {
    Beep();
    MessageBox(U("プロッター出力中です。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (ScriptHostLink().IsRunning()) {
    Beep();
    MessageBox(U("スクリプト実行中です。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return false;
  }
  if (DrawingCount() > 0 &&
      MessageBox(U("ZentoＣＡＤ 終了しますか。"), MessageCaption, MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
    return false;
  return true;
}

void TKorvoForm::closeEvent(QCloseEvent* event) {
  // Each drawing window is asked first, in the order they were made.
  for (TChildForm* w : DrawingWindows()) {
    if (!w->FormCloseQuery()) {
      event->ignore();
      return;
    }
  }
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
}

void TKorvoForm::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // A sender still running is stopped and waited for: it ends within a step.
  if (PlotSender) {
    PlotState = 2;
    PlotSender->wait();
  }
  IniFile ini(IniFileName);
  for (int k = 0; k < 10; ++k)
    ini.WriteString("History", "File_" + std::to_string(k), U8ToSjis(RecentFiles[std::size_t(k)]));
  ini.WriteBool("CONFIG", "PenStyleToolBar", !PenStyleToolBar->isHidden());
  ini.WriteBool("CONFIG", "LineWidthToolBar", !LineWidthToolBar->isHidden());
  ini.WriteBool("CONFIG", "ColorToolBar", !ColorToolBar->isHidden());
  ini.WriteBool("CONFIG", "QuickViewToolBar", !QuickViewToolBar->isHidden());
  ini.WriteBool("CONFIG", "ShowToolBar", !ShowToolBar->isHidden());
  int width = shown_ ? TopSplitter->sizes().value(0) : 0;
  if (width <= 0) width = ClampInt(ini.ReadInteger("CONFIG", "ToolPanelWidth", kDefaultToolPanelWidth), 10, 500,
                                   kDefaultToolPanelWidth);
  ini.WriteInteger("CONFIG", "ToolPanelWidth", width);
  ini.WriteString(kLayoutSection, kLayoutKey, saveState().toBase64().toStdString());
  CloseUndoJournals();
}


// ---- what the core asks of the main window ----

void TKorvoForm::ShowStatusPanel(int panel, const QString& text, int image) {
  if (panel < 0 || panel >= 8) return;
  if (QLabel* label = StatusTexts[std::size_t(panel)]) {
    label->setText(text);
    if (panel == spPrompt) label->setToolTip(text);
  } else if (auto* button = qobject_cast<QToolButton*>(StatusPanels[std::size_t(panel)])) {
    button->setText(text);
  }
  if (panel == spPrompt) promptPicture_->setPixmap(PromptIcon(image).pixmap(16, 16));
}

void TKorvoForm::DisableDrawingItems() {
  for (QAction* a : {FileCloseItem, AcOverWrite, AcSaveAs, WindowCascadeItem, WindowTileItem, WindowArrangeItem,
                     WindowMinimizeItem})
    a->setEnabled(false);
  for (QAction* a : ShortcutActions) a->setEnabled(false);
}

void TKorvoForm::ShowLocalOriginTool(bool originSet) { ToolItems[9]->setIcon(ToolIcon(originSet ? 31 : 9)); }

void TKorvoForm::SetTempImageBrush(std::uint32_t) {
  // The repaint draws into each window's own back buffer; there is no shared scratch image.
}

// X11 hands the shortcut map no keypad key: the keypad divide key arrives as
// a plain key press, which would open a drawing's input line with "/".
bool TKorvoForm::KeypadDivide(QObject* watched, const QKeyEvent* key) {
  QAction* line = ShortcutActions[scLine2P];
  if (key->key() != Qt::Key_Slash || key->modifiers() != Qt::KeypadModifier) return false;
  if (!line || !line->isEnabled() || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
    return false;
  line->trigger();
  return true;
}

bool TKorvoForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && !ShowHint && shown_) return true;
  if (ViewButtonPressed(watched, event)) return true;
  if (watched == PageViewGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (PageViewGrid->currentRow() >= 0) PageViewGridClickCell(PageViewGrid->currentRow(), 1);
      return true;
    }
  }
  if (event->type() == QEvent::KeyPress && KeypadDivide(watched, static_cast<QKeyEvent*>(event))) return true;
  if (event->type() == QEvent::Resize) {
    if (watched == ToolPages) ToolPanelResize();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace korvo
