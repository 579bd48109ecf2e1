// The main window's construction and life cycle: creation, first showing,
// close query and destruction; drawing windows, recent files, dropped files
// and files handed over by a later start; what the core asks of it.

#include "shell/Main.h"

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
#include "output/PrintForm.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"
#include "shell/Ribbon.h"
#include "shell/SettingsFile.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableWidget>
#include <QThread>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace korvo {

std::int32_t PageLastCommand[9] = {0, 256, 512, 768, 1280, 1024, 1536, 1792, 2048};
std::atomic<int> PlotState{0};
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
constexpr int kDefaultToolPanelWidth = 330;

const char* const kDefaultScripts[6] = {"長穴.pas", "隅Ｒ四角.pas", "正多角.pas",
                                        "扇形.pas", "輪郭線種変更.pas", "属性変更.pas"};

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

QString Q(const std::string& utf8) { return QString::fromStdString(utf8); }

// An item of a later part of the program: shown, but disabled until its command exists.
QAction* Pending(QMenu* menu, const char* caption, const QKeySequence& key = {}) {
  QAction* a = menu->addAction(U(caption));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setEnabled(false);
  return a;
}

QToolButton* PendingButton(QWidget* parent, const char* name, const char* hint, const QString& text = {}) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(U(hint));
  b->setText(text);
  b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  b->setEnabled(false);
  return b;
}

}  // namespace

TKorvoForm::TKorvoForm(const QString& argument, QWidget* parent) : QMainWindow(parent), argument_(argument) {
  setObjectName(QStringLiteral("KorvoForm"));
  setWindowTitle(U(" ZentoＣＡＤ６"));
  resize(1200, 800);
  FormCreate();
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
  IniFileName = ProgramFolder + SettingsFile;

  MdiArea = new QMdiArea(this);
  MdiArea->setObjectName(QStringLiteral("MdiArea"));
  setCentralWidget(MdiArea);
  BuildMenus();
  BuildTopBand();
  BuildToolBars();
  BuildSidePanel();
  BuildStatusBar();
  connect(MdiArea, &QMdiArea::subWindowActivated, this, [this] { AcOverWriteUpdate(); });

  KorvoForm = this;
  SetShellLink(this);
  InputShell.ClearToolSelection = [] {};  // the strip keeps no selection to clear
  InputShell.ChooseSymbolFile = []() -> std::optional<std::string> {
    FileDialogOptions o;
    o.folder = KorvoForm ? KorvoForm->KVSOpenFolder : QString();
    o.filter = U("ZentoＣＡＤシンボル形式(*.KVS)|*.KVS");
    o.defaultExt = QStringLiteral("KVS");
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

void TKorvoForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  FileMenu = bar->addMenu(U("ファイル(&F)"));
  FileNewItem = FileMenu->addAction(U("新規作成(&N)"), this, &TKorvoForm::FileNewItemClick);
  FileOpenItem = FileMenu->addAction(U("開く(&O)"), this, &TKorvoForm::FileOpenItemClick);
  FileCloseItem = Pending(FileMenu, "閉じる(&C)");
  FileMenu->addSeparator();
  AcOverWrite = FileMenu->addAction(U("上書き保存(&Z)"), this, &TKorvoForm::AcOverWriteExecute);
  AcOverWrite->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  AcOverWrite->setToolTip(U("上書き保存"));
  AcOverWrite->setEnabled(false);
  AcSaveAs = FileMenu->addAction(U("名前を付けて保存(&A)..."), this, &TKorvoForm::AcSaveAsExecute);
  FileMenu->addSeparator();
  FileMenu->addAction(U("印刷(&P)"), this, &TKorvoForm::PrintBtnClick)->setShortcut(Qt::Key_F6);
  FileMenu->addAction(U("マルチ印刷(&M)"), this, &TKorvoForm::MultiPrintItemClick)->setShortcut(Qt::Key_F7);
  FileMenu->addSeparator();
  for (int k = 0; k < 10; ++k) {
    History[std::size_t(k)] = FileMenu->addAction(QString(), this, [this, k] { History0Click(k); });
    History[std::size_t(k)]->setObjectName(QStringLiteral("History%1").arg(k));
    History[std::size_t(k)]->setVisible(false);
  }
  FileMenu->addSeparator();
  Pending(FileMenu, "終了(&X)");

  QMenu* train = bar->addMenu(U("互換(&C)"));
  Pending(train, "DXF読込み(&R)");
  Pending(train, "DXF書き出し(&W)");
  Pending(train, "DWG読込み(&G)");
  QMenu* bmi = train->addMenu(U("ＢＭＩ(&B)"));
  Pending(bmi, "読込み(&R)");
  Pending(bmi, "書き出し(&W)");
  QMenu* bmiDbl = train->addMenu(U("ＢＭＩ倍精度(&D)"));
  Pending(bmiDbl, "読込み(&R)");
  Pending(bmiDbl, "書き出し(&W)");
  Pending(train, "ＨＰＧＬ出力(&H)");
  Pending(train, "ＮＣ図形変換(&N)");

  QMenu* edit = bar->addMenu(U("編集(&E)"));
  Pending(edit, "切り取り(&T)", QKeySequence(Qt::CTRL | Qt::Key_X));
  Pending(edit, "コピー(&C)", QKeySequence(Qt::CTRL | Qt::Key_C));
  Pending(edit, "貼り付け(&P)", QKeySequence(Qt::CTRL | Qt::Key_V));
  edit->addSeparator();
  Pending(edit, "元に戻す(&U)", QKeySequence(Qt::CTRL | Qt::Key_Z));
  Pending(edit, "やり直し(&R)", QKeySequence(Qt::CTRL | Qt::Key_A));

  QMenu* disp = bar->addMenu(U("表示"));
  Pending(disp, "寸法線(&D)");
  Pending(disp, "注記(&T)");
  disp->addSeparator();
  Pending(disp, "線種パレット(&L)");
  Pending(disp, "線幅パレット(&W)");
  Pending(disp, "色パレット(&C)");
  Pending(disp, "視点パレット(&V)");
  Pending(disp, "表示パレット(&H)");
  disp->addSeparator();
  Pending(disp, "ｼｽﾃﾑ情報(&S)");
  Pending(disp, "稼動状況(&R)");

  QMenu* tools = bar->addMenu(U("ﾂｰﾙ(&T)"));
  Pending(tools, "NC編集ツールの起動(&N)", QKeySequence(Qt::CTRL | Qt::Key_N));
  Pending(tools, "PDF作成(&F)", QKeySequence(Qt::CTRL | Qt::Key_F));
  Pending(tools, "袋文字作成(&F)");
  Pending(tools, "Zentoプリントの起動(&P)", QKeySequence(Qt::CTRL | Qt::Key_P));
  Pending(tools, "Zentoプリント即印刷(&D)", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  Pending(tools, "環境設定(&O)", QKeySequence(Qt::CTRL | Qt::Key_O));
  DataBasePack = tools->addAction(U("データベース圧縮(&P)"), this, &TKorvoForm::DataBasePackClick);
  Pending(tools, "バックアップ削除(&B)");

  QMenu* view = bar->addMenu(U("視点(&V)"));
  for (const char* c : {"視点１ (&1)", "視点２ (&2)", "視点３ (&3)", "視点４ (&4)", "視点５ (&5)"}) Pending(view, c);
  view->addSeparator();
  for (const char* c : {"記憶視点1", "記憶視点2", "記憶視点3", "記憶視点4", "記憶視点5"}) Pending(view, c);

  WindowMenu = bar->addMenu(U("ｳｨﾝﾄﾞｳ(&W)"));
  WindowCascadeItem = Pending(WindowMenu, "重ねて表示(&C)");
  WindowTileItem = Pending(WindowMenu, "並べて表示(&T)");
  WindowArrangeItem = Pending(WindowMenu, "ｱｲｺﾝの整列(&A)");
  WindowMinimizeItem = Pending(WindowMenu, "すべてをｱｲｺﾝ化(&M)");

  QMenu* help = bar->addMenu(U("ﾍﾙﾌﾟ(&H)"));
  Pending(help, "最新情報(&N)");
  Pending(help, "目次(&C)", Qt::Key_F1);
  Pending(help, "ﾊﾞｰｼﾞｮﾝ情報(&A)");

  // The command shortcuts: actions with a key and no menu item.
  const QList<QKeySequence> keys[kShortcutCount] = {
      {QKeySequence(Qt::Key_F11)},
      {QKeySequence(Qt::Key_F12)},
      {QKeySequence(Qt::Key_Delete)},
      {QKeySequence(Qt::Key_Insert)},
      {QKeySequence(Qt::KeypadModifier | Qt::Key_Slash)},
      // The key left of 1 ('`' on US keyboards, '@' on Japanese ones).
      {QKeySequence(Qt::Key_QuoteLeft), QKeySequence(Qt::Key_At)},
  };
  static const char* const names[kShortcutCount] = {"AcModyfy", "AcLineType", "AcDelete",
                                                     "AcOffset", "AcLine2P",   "AcSymbol"};
  for (int s = 0; s < kShortcutCount; ++s) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(names[s]));
    a->setShortcuts(keys[s]);
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, s] { ShortcutExecute(s); });
    addAction(a);
    ShortcutActions[std::size_t(s)] = a;
  }
}

void TKorvoForm::BuildTopBand() {
  TopBand = new QWidget(this);
  TopBand->setObjectName(QStringLiteral("TopBand"));
  TopBand->setFixedHeight(72);
  TopBand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(TopBand);
  layout->setContentsMargins(0, 0, 0, 0);
  TopSplitter = new QSplitter(Qt::Horizontal, TopBand);
  layout->addWidget(TopSplitter);

  AdvPanel5 = new QWidget(TopSplitter);
  AdvPanel5->setObjectName(QStringLiteral("AdvPanel5"));
  auto* toolLayout = new QVBoxLayout(AdvPanel5);
  // The strip fills the panel but for 5 pixels, at any width the panel gets.
  toolLayout->setContentsMargins(2, 2, 3, 2);
  ToolSelector = new QToolBar(AdvPanel5);
  ToolSelector->setObjectName(QStringLiteral("ToolSelector"));
  ToolSelector->setIconSize(QSize(24, 24));
  ToolSelector->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  toolLayout->addWidget(ToolSelector);
  for (int i = 0; i < kToolItemCount; ++i) {
    QAction* a = ToolSelector->addAction(ToolIcon(i), U(korvo::ToolItems()[i].Hint));
    a->setToolTip(U(korvo::ToolItems()[i].Hint));
    connect(a, &QAction::triggered, this, [this, i] { ToolSelectorSelect(i); });
    // Items whose commands come with later parts of the program stay disabled.
    a->setEnabled(i <= 3 || i == 5);
    ToolItems.push_back(a);
  }

  auto* ribbon = new QWidget(TopSplitter);
  auto* ribbonLayout = new QVBoxLayout(ribbon);
  ribbonLayout->setContentsMargins(0, 0, 0, 0);
  ribbonLayout->setSpacing(0);
  ToolPanel = new QTabBar(ribbon);
  ToolPanel->setObjectName(QStringLiteral("ToolPanel"));
  ToolPanel->setExpanding(false);
  ToolPages = new QStackedWidget(ribbon);
  // A page narrower than its buttons clips them rather than squeezing the tool strip.
  ToolPages->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  ToolPages->installEventFilter(this);
  ribbonLayout->addWidget(ToolPanel);
  ribbonLayout->addWidget(ToolPages, 1);
  for (int page = 0; page < int(RibbonPages().size()); ++page) BuildRibbonPage(page);
  BuildScriptPage();
  connect(ToolPanel, &QTabBar::currentChanged, this, [this](int index) {
    if (index == shownPage_ || index < 0) return;
    if (!ToolPanelChanging(index)) {
      QSignalBlocker block(ToolPanel);
      ToolPanel->setCurrentIndex(shownPage_);
      return;
    }
    shownPage_ = index;
    ToolPages->setCurrentIndex(index);
    ToolPanelChange(index);
  });
  TopSplitter->setStretchFactor(0, 0);
  TopSplitter->setStretchFactor(1, 1);
  TopSplitter->setSizes({kDefaultToolPanelWidth, 900});
  // The band sits under the menu bar, above the tool bars of the top dock.
  auto* bandBar = new QToolBar(this);
  bandBar->setObjectName(QStringLiteral("RibbonBand"));
  bandBar->setMovable(false);
  bandBar->setFloatable(false);
  bandBar->toggleViewAction()->setEnabled(false);
  bandBar->addWidget(TopBand);
  addToolBar(Qt::TopToolBarArea, bandBar);
  addToolBarBreak(Qt::TopToolBarArea);
}

void TKorvoForm::BuildRibbonPage(int ribbonPage) {
  const RibbonPageInfo& info = RibbonPages()[std::size_t(ribbonPage)];
  ToolPanel->addTab(U(info.Caption));
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(info.Name));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  auto* group = new QButtonGroup(page);
  group->setExclusive(true);
  ButtonGroups[std::size_t(ribbonPage)] = group;
  auto& buttons = CommandButtons[std::size_t(ribbonPage)];
  buttons.assign(info.Buttons.size(), nullptr);
  for (std::size_t i = 0; i < info.Buttons.size(); ++i) {
    auto* b = new QToolButton(page);
    b->setObjectName(QString::fromLatin1(info.Buttons[i].Name));
    b->setToolTip(U(info.Buttons[i].Hint));
    b->setIcon(CommandIcon(ribbonPage, int(i)));
    b->setIconSize(QSize(32, 32));
    b->setCheckable(true);
    b->setAutoRaise(true);
    group->addButton(b, int(i));
    buttons[i] = b;
    connect(b, &QToolButton::clicked, this, [this, ribbonPage, i] { CommandButtonClick(ribbonPage, int(i)); });
  }
  buttons[0]->setChecked(true);
  for (int index : info.Order) {
    layout->addWidget(buttons[std::size_t(index)]);
    // Attribute buttons of the page stand where the page has them.
    if (ribbonPage == rpMove && index == 4) {
      layout->addWidget(PendingButton(page, "TrapLineType", "線種変更"));
      layout->addWidget(PendingButton(page, "TrapLineColor", "ペン番号変更"));
    }
  }
  if (ribbonPage == rpDim) {
    DimSetCenterBtn = PendingButton(page, "DimSetCenterBtn", "寸法センター配置", U("中"));
    DimSetCenterBtn->setCheckable(true);
    ExpButton = PendingButton(page, "ExpButton", "寸法桁数", U("1/100"));
    layout->addWidget(DimSetCenterBtn);
    layout->addWidget(ExpButton);
    layout->addWidget(PendingButton(page, "SetOutScale", "寸法値倍率", U("1.0")));
  } else if (ribbonPage == rpText) {
    TextSlantBtn = PendingButton(page, "TextSlantBtn", "スラント", U("/"));
    TextSlantBtn->setCheckable(true);
    SetTextSize = PendingButton(page, "SetTextSize", "文字サイズ", U("3.2"));
    layout->addWidget(TextSlantBtn);
    layout->addWidget(SetTextSize);
  } else if (ribbonPage == rpMove) {
    layout->addWidget(PendingButton(page, "CopyOn", "コピーモード", U("複写")));
    layout->addWidget(PendingButton(page, "CopyOff", "移動モード", U("移動")));
  }
  layout->addStretch(1);
  ToolPages->addWidget(page);
}

void TKorvoForm::BuildScriptPage() {
  ToolPanel->addTab(QStringLiteral("Script"));
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Script"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addWidget(PendingButton(page, "ScriptEditBtn", "スクリプト窓", U("スクリプト窓")));
  layout->addWidget(PendingButton(page, "ScriptLoadBtn", "スクリプト読込み", U("読込み")));
  layout->addWidget(PendingButton(page, "ScriptRunBtn", "実行", U("実行")));
  layout->addWidget(PendingButton(page, "ScriptStopBtn", "停止", U("停止")));
  ScriptSelector = new QToolBar(page);
  ScriptSelector->setObjectName(QStringLiteral("ScriptSelector"));
  ScriptSelector->setIconSize(QSize(24, 24));
  ScriptSelector->setMinimumWidth(300);
  layout->addWidget(ScriptSelector);
  layout->addStretch(1);
  ToolPages->addWidget(page);
}

void TKorvoForm::BuildToolBars() {
  auto make = [this](const char* name, const char* title, Qt::ToolBarArea area) {
    auto* bar = new QToolBar(U(title), this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(20, 20));
    addToolBar(area, bar);
    return bar;
  };
  PenStyleToolBar = make("PenStyleToolBar", "線種パレット", Qt::TopToolBarArea);
  for (auto [name, hint] : {std::pair{"Solid", "実線"}, {"Dash", "破線"}, {"Dot", "点線"}, {"DashDot", "一点鎖線"},
                            {"DashDotDot", "二点鎖線"}, {"TempLine", "作図線"}})
    PenStyleToolBar->addWidget(PendingButton(PenStyleToolBar, name, hint, U(hint)));
  LineWidthToolBar = make("LineWidthToolBar", "線幅パレット", Qt::TopToolBarArea);
  LineWidthToolBar->addWidget(PendingButton(LineWidthToolBar, "Dot1", "標準", U("標準")));
  LineWidthToolBar->addWidget(PendingButton(LineWidthToolBar, "Dot2", "太線", U("太線")));
  ColorToolBar = make("ColorToolBar", "色パレット", Qt::TopToolBarArea);
  ColorToolBar->addWidget(PendingButton(ColorToolBar, "AutoPen", "自動", U("A")));
  for (int p = 0; p < 16; ++p) {
    QByteArray name = "Pen" + QByteArray::number(p);
    ColorToolBar->addWidget(PendingButton(ColorToolBar, name.constData(), "ペン", QString::number(p)));
  }
  QuickViewToolBar = make("QuickViewToolBar", "視点パレット", Qt::RightToolBarArea);
  for (int v = 1; v <= 5; ++v) {
    QByteArray name = "QuickView" + QByteArray::number(v);
    QuickViewToolBar->addWidget(PendingButton(QuickViewToolBar, name.constData(), "視点", QString::number(v)));
  }
  ShowToolBar = make("ShowToolBar", "表示パレット", Qt::RightToolBarArea);
  ShowToolBar->addWidget(PendingButton(ShowToolBar, "DimShowBtn", "寸法線", U("寸法")));
  ShowToolBar->addWidget(PendingButton(ShowToolBar, "TextShowBtn", "注記", U("注記")));
}

void TKorvoForm::BuildSidePanel() {
  SlidePanel = new QDockWidget(this);
  SlidePanel->setObjectName(QStringLiteral("SlidePanel"));
  SlidePanel->setWindowTitle(QStringLiteral("Panel"));
  auto* box = new QToolBox(SlidePanel);

  auto* pagePanel = new QWidget;
  pagePanel->setObjectName(QStringLiteral("PagePanel"));
  auto* layout = new QVBoxLayout(pagePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  PageViewGrid = new QTableWidget(0, 3, pagePanel);
  PageViewGrid->setObjectName(QStringLiteral("PageViewGrid"));
  PageViewGrid->horizontalHeader()->hide();
  PageViewGrid->verticalHeader()->hide();
  PageViewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PageViewGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PageViewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PageViewGrid->setColumnWidth(0, 60);
  PageViewGrid->horizontalHeader()->setStretchLastSection(false);
  PageViewGrid->setColumnHidden(2, true);  // the page number: the key of a row
  PageViewGrid->installEventFilter(this);
  connect(PageViewGrid, &QTableWidget::cellClicked, this, &TKorvoForm::PageViewGridClickCell);
  layout->addWidget(PageViewGrid, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](QToolButton*& b, const char* name, const char* hint, const char* text, bool checkable) {
    b = new QToolButton(pagePanel);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(U(hint));
    b->setText(U(text));
    b->setCheckable(checkable);
    buttons->addWidget(b);
  };
  button(ViewCheck, "ViewCheck", "変更後も表示", "残", true);
  button(BackColorCheck, "BackColorCheck", "裏ページのカラー表示", "色", true);
  button(AllPageShow, "AllPageShow", "全て表示", "全", false);
  button(AllPageNotShow, "AllPageNotShow", "全て非表示", "無", false);
  button(AutoScalePage, "AutoScalePage", "自動全体表示", "自", true);
  AutoScalePage->setChecked(true);
  connect(AllPageShow, &QToolButton::clicked, this, &TKorvoForm::AllPageShowClick);
  connect(AllPageNotShow, &QToolButton::clicked, this, &TKorvoForm::AllPageNotShowClick);
  connect(BackColorCheck, &QToolButton::clicked, this, &TKorvoForm::BackColorCheckClick);
  layout->addLayout(buttons);
  box->addItem(pagePanel, QStringLiteral(" Quick Page"));

  auto* info = new QWidget;
  info->setObjectName(QStringLiteral("InfoPanel"));
  box->addItem(info, QStringLiteral(" Info  "));
  box->setItemEnabled(1, false);
  auto* edit = new QWidget;
  edit->setObjectName(QStringLiteral("EditPanel"));
  box->addItem(edit, QStringLiteral(" Edit  "));
  box->setItemEnabled(2, false);
  SlidePanel->setWidget(box);
  addDockWidget(Qt::RightDockWidgetArea, SlidePanel);
}

void TKorvoForm::BuildStatusBar() {
  static const int widths[8] = {320, 80, 80, 80, 80, 80, 60, 50};
  QStatusBar* bar = statusBar();
  for (int i = 0; i < 8; ++i) {
    QWidget* panel;
    if (i == spLastValue || i == spGrid) {
      auto* b = new QToolButton(bar);
      b->setAutoRaise(true);
      b->setIcon(PromptIcon(i == spLastValue ? 1 : 2));
      b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
      connect(b, &QToolButton::clicked, this, [this, i] { StatusBarPanelClick(i); });
      panel = b;
    } else if (i == spPrompt || i == spPage) {
      // A picture before the text: the prompt's kind, or the page mark.
      panel = new QWidget(bar);
      auto* row = new QHBoxLayout(panel);
      row->setContentsMargins(0, 0, 0, 0);
      row->setSpacing(4);
      auto* picture = new QLabel(panel);
      picture->setObjectName(QStringLiteral("StatusPicture%1").arg(i));
      picture->setPixmap(i == spPage ? PageShownIcon(true).pixmap(16, 16) : QPixmap());
      auto* label = new QLabel(panel);
      row->addWidget(picture);
      row->addWidget(label, 1);
      StatusTexts[std::size_t(i)] = label;
      if (i == spPrompt) promptPicture_ = picture;
    } else {
      auto* label = new QLabel(bar);
      StatusTexts[std::size_t(i)] = label;
      panel = label;
    }
    panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    panel->setFixedWidth(widths[i]);
    bar->addWidget(panel);
    StatusPanels[std::size_t(i)] = panel;
  }
  StatusTexts[spPrompt]->setTextFormat(Qt::PlainText);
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
  DG4OpenFolder = DG4SaveFolder = Q(Dg4Folder);
  KVSOpenFolder = Q(SymbolFolder);
  SetFixedPaletteColors();

  FixStartValues();
  DimSetCenterBtn->setChecked(DimSetCenter);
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

  if (!argument_.isEmpty()) {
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
  // The buttons run scripts once the script commands exist; until then they
  // show which scripts are installed.
  ScriptSelector->clear();
  IniFile ini(IniFileName);
  int n = std::min(ini.ReadInteger("SCRIPT", "ScriptCount", 6), 1000);
  for (int j = 0; j < n; ++j) {
    std::string path = SjisToU8(ini.ReadString("SCRIPT", "Script" + std::to_string(j), ""));
    if (path.empty() && j < 6) path = ProgramFolder + kScriptDir + kDefaultScripts[j];
    if (path.empty() || !QFileInfo(Q(path)).isFile()) continue;
    QFileInfo info(Q(path));
    QString picture = info.path() + "/" + info.completeBaseName() + ".bmp";
    QIcon icon = QFileInfo(picture).isFile() ? QIcon(picture) : ToolIcon(-1);
    QAction* a = ScriptSelector->addAction(icon, QString());
    a->setToolTip(info.fileName());
    a->setData(Q(path));
    a->setEnabled(false);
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

bool TKorvoForm::CreateDrawingWindow(const std::string& path) {
  ChildAllocFailed = false;
  auto* w = new TChildForm;
  if (ChildAllocFailed) return false;  // it closes itself after its message
  QMdiSubWindow* sub = MdiArea->addSubWindow(w);
  w->setWindowTitle(Q(path));
  sub->resize(std::max(400, MdiArea->width() * 3 / 4), std::max(300, MdiArea->height() * 3 / 4));
  sub->show();
  MdiArea->setActiveSubWindow(sub);
  if (DrawingCount() < 2) {
    ShowRibbonPage(0, false);
    CommandButtons[rpPoint][0]->setChecked(true);
    ResetCommand(w, -1);
  }
  return true;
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
  if (!LoadDrawing(window, path, true)) {
    CloseDrawingWindow(window);
    return false;
  }
  // A drawing cut short at the capacity must never be saved over its complete file.
  if (StoreFull(window)) window->setWindowTitle(Q(NewDrawingName()));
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

bool TKorvoForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip && !ShowHint && shown_) return true;
  if (watched == PageViewGrid && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (PageViewGrid->currentRow() >= 0) PageViewGridClickCell(PageViewGrid->currentRow(), 1);
      return true;
    }
  }
  if (event->type() == QEvent::Resize) {
    if (watched == ToolPages) ToolPanelResize();
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace korvo
