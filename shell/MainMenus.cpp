// The main window's menu bar, its actions with their keys, and the one
// function that sets what is enabled whenever the program goes idle.
//
// Every item is made in one place with its handler. An item whose handler is
// nullptr belongs to a command that is not built yet: it is shown disabled,
// and naming its handler here is all it takes to bring it to life.

#include "annotation/TtText.h"
#include "core/Child.h"
#include "core/ScriptLink.h"
#include "core/input/Command.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "shell/Main.h"
#include "shell/MainParts.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace korvo {

using mainform::U;

namespace {

using Handler = void (TKorvoForm::*)();

// A menu item: caption, object name, key and handler (nullptr: not built yet, disabled).
QAction* Item(TKorvoForm* form, QMenu* menu, const char* name, const char* caption, Handler handler,
              const QKeySequence& key = {}) {
  // The action belongs to the menu that adds it. Its caption goes through U, while the object name
  // is read as Latin-1, so object names stay plain ASCII.
  QAction* a = menu->addAction(U(caption));
  a->setObjectName(QString::fromLatin1(name));
  if (!key.isEmpty()) a->setShortcut(key);
  // The handler is connected as a member of the form, so the connection lasts only as long as the
  // form. With no handler the item stays disabled until some other code enables it.
  if (handler)
    QObject::connect(a, &QAction::triggered, form, handler);
  else
    a->setEnabled(false);
  return a;
}

// An action with a key and no menu item.
QAction* KeyAction(TKorvoForm* form, const char* name, const QKeySequence& key, Handler handler) {
  // The action is parented to the form rather than to a menu, so it never shows in the menu bar.
  auto* a = new QAction(form);
  a->setObjectName(QString::fromLatin1(name));
  a->setShortcut(key);
  if (handler)
    QObject::connect(a, &QAction::triggered, form, handler);
  else
    a->setEnabled(false);
  // Adding the action to the form lets its key fire while the form's window is active, even though
  // no menu or toolbar shows the action.
  form->addAction(a);
  return a;
}

}  // namespace

// Builds the menus in menu-bar order and stores the actions that UpdateActions and other methods
// read later. The five bars ToolBarOf returns must exist before the event loop first blocks,
// because UpdateActions reads each bar's visibility and is connected at the end here.
void TKorvoForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  FileMenu = bar->addMenu(U("ファイル(&F)"));
  FileMenu->setObjectName(QStringLiteral("FileMenu"));
  FileNewItem = Item(this, FileMenu, "FileNewItem", "新規作成(&N)", &TKorvoForm::FileNewItemClick);
  FileOpenItem = Item(this, FileMenu, "FileOpenItem", "開く(&O)", &TKorvoForm::FileOpenItemClick);
  FileCloseItem = Item(this, FileMenu, "FileCloseItem", "閉じる(&C)", &TKorvoForm::FileCloseItemClick);
  FileMenu->addSeparator();
  // Ctrl+S reaches this item's handler only while UpdateActions has it enabled, which is while a
  // drawing window is active.
  AcOverWrite = Item(this, FileMenu, "AcOverWrite", "上書き保存(&Z)", &TKorvoForm::AcOverWriteExecute,
                     QKeySequence(Qt::CTRL | Qt::Key_S));
  AcOverWrite->setToolTip(U("上書き保存"));
  AcSaveAs = Item(this, FileMenu, "AcSaveAs", "名前を付けて保存(&A)...", &TKorvoForm::AcSaveAsExecute);
  FileMenu->addSeparator();
  Item(this, FileMenu, "PrintItem", "印刷(&P)", &TKorvoForm::PrintBtnClick, Qt::Key_F6);
  Item(this, FileMenu, "MultiPrintItem", "マルチ印刷(&M)", &TKorvoForm::MultiPrintItemClick, Qt::Key_F7);
  FileMenu->addSeparator();
  // There are ten recent-file slots, hidden until UpdateRecentFiles gives them text. Each lambda
  // captures its own k, so the fourth slot always calls History0Click(3).
  for (int k = 0; k < 10; ++k) {
    History[std::size_t(k)] = FileMenu->addAction(QString(), this, [this, k] { History0Click(k); });
    History[std::size_t(k)]->setObjectName(QStringLiteral("History%1").arg(k));
    History[std::size_t(k)]->setVisible(false);
  }
  FileMenu->addSeparator();
  FileExitItem = Item(this, FileMenu, "FileExitItem", "終了(&X)", &TKorvoForm::FileExitItemClick);

  TrainMenu = bar->addMenu(U("互換(&C)"));
  TrainMenu->setObjectName(QStringLiteral("TrainMenu"));
  DxfIn = Item(this, TrainMenu, "DxfIn", "DXF読込み(&R)", &TKorvoForm::DxfInClick);
  DxfIn2 = Item(this, TrainMenu, "DxfIn2", "DXF救済読込み(&K)", &TKorvoForm::DxfIn2Click);
  // The item stays in the menu but hidden; its command is reached through the separate DxfIn2Key
  // action made next.
  DxfIn2->setVisible(false);
  // A hidden item takes no key: the window's own action gives it Ctrl+K.
  DxfIn2Key = KeyAction(this, "DxfIn2Key", QKeySequence(Qt::CTRL | Qt::Key_K), &TKorvoForm::DxfIn2Click);
  Item(this, TrainMenu, "DxfOut", "DXF書き出し(&W)", &TKorvoForm::DxfOutClick);
  Item(this, TrainMenu, "DwgIn", "DWG読込み(&G)", &TKorvoForm::DwgInClick);
  Item(this, TrainMenu, "JwwIn", "JWW読込み(&J)", &TKorvoForm::JwwInClick);
  QMenu* bmi = TrainMenu->addMenu(U("ＢＭＩ(&B)"));
  Item(this, bmi, "BmiIn", "読込み(&R)", &TKorvoForm::BmiInClick);
  Item(this, bmi, "BmiOut", "書き出し(&W)", &TKorvoForm::BmiOutClick);
  QMenu* bmiDbl = TrainMenu->addMenu(U("ＢＭＩ倍精度(&D)"));
  Item(this, bmiDbl, "BmiDblIn", "読込み(&R)", &TKorvoForm::BmiDblInClick);
  Item(this, bmiDbl, "BmiDblOut", "書き出し(&W)", &TKorvoForm::BmiDblOutClick);
  Item(this, TrainMenu, "HpglOut", "ＨＰＧＬ出力(&H)", &TKorvoForm::HpglOutClick);
  Item(this, TrainMenu, "NcDataInItem", "ＮＣ図形変換(&N)", &TKorvoForm::NcDataInItemClick);

  EditMenu = bar->addMenu(U("編集(&E)"));
  EditMenu->setObjectName(QStringLiteral("EditMenu"));
  AcCut = Item(this, EditMenu, "AcCut", "切り取り(&T)", &TKorvoForm::AcCutExecute, QKeySequence(Qt::CTRL | Qt::Key_X));
  AcCopy = Item(this, EditMenu, "AcCopy", "コピー(&C)", &TKorvoForm::AcCopyExecute, QKeySequence(Qt::CTRL | Qt::Key_C));
  AcPaste =
      Item(this, EditMenu, "AcPaste", "貼り付け(&P)", &TKorvoForm::AcPasteExecute, QKeySequence(Qt::CTRL | Qt::Key_V));
  EditMenu->addSeparator();
  AcUndo = Item(this, EditMenu, "AcUndo", "元に戻す(&U)", &TKorvoForm::AcUndoExecute, QKeySequence(Qt::CTRL | Qt::Key_Z));
  AcRedo = Item(this, EditMenu, "AcRedo", "やり直し(&R)", &TKorvoForm::AcRedoExecute, QKeySequence(Qt::CTRL | Qt::Key_A));

  DispMenu = bar->addMenu(U("表示"));
  DispMenu->setObjectName(QStringLiteral("DispMenu"));
  DimShowItem = Item(this, DispMenu, "DimShowItem", "寸法線(&D)", &TKorvoForm::DimShowBtnClick);
  TextShowItem = Item(this, DispMenu, "TextShowItem", "注記(&T)", &TKorvoForm::TextShowBtnClick);
  // Both display items start ticked; their handlers are the same ones the display buttons use.
  for (QAction* a : {DimShowItem, TextShowItem}) {
    a->setCheckable(true);
    a->setChecked(true);
  }
  DispMenu->addSeparator();
  // The order of this table must match ToolBarOf's array and ToolBarActions. For example, i = 2
  // ties "AcColorToolBar" to ColorToolBar, both when ticking and when showing the bar.
  const struct {
    const char* Name;
    const char* Caption;
  } bars[5] = {{"AcPenStyleToolBar", "線種パレット(&L)"},
               {"AcLineWidthToolBar", "線幅パレット(&W)"},
               {"AcColorToolBar", "色パレット(&C)"},
               {"AcQuickViewToolVer", "視点パレット(&V)"},
               {"AcShowToolBar", "表示パレット(&H)"}};
  for (int i = 0; i < 5; ++i) {
    QAction* a = DispMenu->addAction(U(bars[i].Caption));
    a->setObjectName(QString::fromLatin1(bars[i].Name));
    a->setCheckable(true);
    // Qt ticks the item before it reports the choice: the new tick is the bar's new visibility.
    connect(a, &QAction::triggered, this, [this, i](bool ticked) { ToolBarOf(i)->setVisible(ticked); });
    // UpdateActions reads these five stored actions to copy each bar's visibility back into its
    // tick.
    ToolBarActions[std::size_t(i)] = a;
  }
  DispMenu->addSeparator();
  Item(this, DispMenu, "SystemEnv", "ｼｽﾃﾑ情報(&S)", &TKorvoForm::SystemEnvClick);
  Item(this, DispMenu, "RunEnv", "稼動状況(&R)", &TKorvoForm::RunEnvClick);

  ToolMenu = bar->addMenu(U("ﾂｰﾙ(&T)"));
  ToolMenu->setObjectName(QStringLiteral("ToolMenu"));
  Item(this, ToolMenu, "KvViewItem", "NC編集ツールの起動(&N)", &TKorvoForm::KvViewItemClick,
       QKeySequence(Qt::CTRL | Qt::Key_N));
  PdfItem = Item(this, ToolMenu, "PdfItem", "PDF作成(&F)", &TKorvoForm::PdfItemClick,
                 QKeySequence(Qt::CTRL | Qt::Key_F));
  Item(this, ToolMenu, "TtTextItem", "袋文字作成(&F)", &TKorvoForm::TtTextItemClick);
  Item(this, ToolMenu, "KvPrintItem", "Zentoプリントの起動(&P)", &TKorvoForm::KvPrintItemClick,
       QKeySequence(Qt::CTRL | Qt::Key_P));
  Item(this, ToolMenu, "KvPrintDItem", "Zentoプリント即印刷(&D)",
       &TKorvoForm::KvPrintDItemClick, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  AcConfig = Item(this, ToolMenu, "AcConfig", "環境設定(&O)", &TKorvoForm::AcConfigExecute,
                  QKeySequence(Qt::CTRL | Qt::Key_O));
  DataBasePack = Item(this, ToolMenu, "DataBasePack", "データベース圧縮(&P)", &TKorvoForm::DataBasePackClick);
  Item(this, ToolMenu, "BackUpDel", "バックアップ削除(&B)", &TKorvoForm::BackUpDelClick);

  ViewMenu = bar->addMenu(U("視点(&V)"));
  ViewMenu->setObjectName(QStringLiteral("ViewMenu"));
  // Each lambda passes a zero-based n, so the item captioned with 1 calls ViewMove1Click(0), while
  // the object name uses n + 1.
  static const char* const moves[5] = {"視点１ (&1)", "視点２ (&2)", "視点３ (&3)", "視点４ (&4)", "視点５ (&5)"};
  for (int n = 0; n < 5; ++n)
    ViewMenu->addAction(U(moves[n]), this, [this, n] { ViewMove1Click(n); })
        ->setObjectName(QStringLiteral("ViewMove%1").arg(n + 1));
  ViewMenu->addSeparator();
  // The save items follow the same rule: the third item calls ViewSave1Click(2) and is named
  // ViewSave3.
  for (int n = 0; n < 5; ++n)
    ViewMenu->addAction(U("記憶視点") + QString::number(n + 1), this, [this, n] { ViewSave1Click(n); })
        ->setObjectName(QStringLiteral("ViewSave%1").arg(n + 1));

  WindowMenu = bar->addMenu(U("ｳｨﾝﾄﾞｳ(&W)"));
  WindowMenu->setObjectName(QStringLiteral("WindowMenu"));
  WindowCascadeItem = Item(this, WindowMenu, "WindowCascadeItem", "重ねて表示(&C)", &TKorvoForm::WindowCascadeItemClick);
  WindowTileItem = Item(this, WindowMenu, "WindowTileItem", "並べて表示(&T)", &TKorvoForm::WindowTileItemClick);
  WindowArrangeItem =
      Item(this, WindowMenu, "WindowArrangeItem", "ｱｲｺﾝの整列(&A)", &TKorvoForm::WindowArrangeItemClick);
  WindowMinimizeItem =
      Item(this, WindowMenu, "WindowMinimizeItem", "すべてをｱｲｺﾝ化(&M)", &TKorvoForm::WindowMinimizeItemClick);
  // WindowMenuShow runs each time the menu is about to open, before the user sees its items.
  connect(WindowMenu, &QMenu::aboutToShow, this, &TKorvoForm::WindowMenuShow);

  HelpMenu = bar->addMenu(U("ﾍﾙﾌﾟ(&H)"));
  HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
  Item(this, HelpMenu, "WhatsNewItem", "最新情報(&N)", &TKorvoForm::WhatsNewItemClick);
  Item(this, HelpMenu, "OpenHelp", "目次(&C)", &TKorvoForm::OpenHelpClick, Qt::Key_F1);
  Item(this, HelpMenu, "HelpAboutItem", "ﾊﾞｰｼﾞｮﾝ情報(&A)", &TKorvoForm::HelpAboutItemClick);

  // Keys of the window's own actions.
  AllZoom = KeyAction(this, "AllZoom", Qt::Key_F2, &TKorvoForm::AllZoomExecute);
  ViewUndo = KeyAction(this, "ViewUndo", Qt::Key_F3, &TKorvoForm::ViewUndoExecute);
  ViewRedo = KeyAction(this, "ViewRedo", Qt::Key_F4, &TKorvoForm::ViewRedoExecute);
  AcPage = KeyAction(this, "AcPage", Qt::Key_F5, &TKorvoForm::AcPageExecute);
  // With nullptr as the handler, F8 and F9 belong to disabled actions, and UpdateActions never
  // enables either one.
  AcScriptWindow = KeyAction(this, "AcScriptWindow", Qt::Key_F8, nullptr);
  AcScriptRun = KeyAction(this, "AcScriptRun", Qt::Key_F9, nullptr);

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
  // Names pair with keys by index. For example, s = 5 gives "AcSymbol" both the key left of 1 and
  // '@'.
  static const char* const names[kShortcutCount] = {"AcModyfy", "AcLineType", "AcDelete",
                                                     "AcOffset", "AcLine2P",   "AcSymbol"};
  for (int s = 0; s < kShortcutCount; ++s) {
    auto* a = new QAction(this);
    a->setObjectName(QString::fromLatin1(names[s]));
    a->setShortcuts(keys[s]);
    // Every shortcut action starts disabled, and ShortcutExecute receives s as its index into
    // these two tables.
    a->setEnabled(false);
    connect(a, &QAction::triggered, this, [this, s] { ShortcutExecute(s); });
    addAction(a);
    ShortcutActions[std::size_t(s)] = a;
  }

  // F1 in a drawing window opens the help as the menu's key does.
  InputShell.OpenHelp = [] {
    // The lambda reaches the form through the KorvoForm pointer and tests it first, so a key
    // pressed while that pointer is null does nothing.
    if (KorvoForm) KorvoForm->OpenHelpClick();
  };
  // Enabled states and ticks are brought up to date whenever the program goes idle.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          &TKorvoForm::UpdateActions);
}

// Runs each time the event dispatcher is about to wait, so it has to stay cheap. Each state here
// is derived again from the active drawing, the script link and the step counts, not remembered.
void TKorvoForm::UpdateActions() {
  // aboutToBlock can still fire while the form is being torn down; once destroyed_ is set, no
  // action or toolbar is touched.
  if (destroyed_) return;
  TChildForm* w = ActiveDrawing();
  const bool open = w != nullptr;
  const bool script = ScriptHostLink().IsRunning();
  // Undo needs no running script, an active drawing and at least one step. With a drawing open and
  // UndoSteps at 0, the item is disabled.
  AcUndo->setEnabled(!script && open && UndoSteps > 0);
  AcRedo->setEnabled(!script && open && RedoSteps > 0);
  for (QAction* a : {AcCut, AcCopy, AcPaste}) a->setEnabled(!script && open);
  // The save items test only for an open drawing; the script test for them comes later, when the
  // whole File menu is disabled.
  AcSaveAs->setEnabled(open);
  AcOverWrite->setEnabled(open);
  // Closing and arranging windows need at least one drawing window, with ActiveDrawing ignoring a
  // hidden sub-window that is being closed.
  for (QAction* a : {FileCloseItem, WindowCascadeItem, WindowTileItem, WindowArrangeItem, WindowMinimizeItem})
    a->setEnabled(open);
  ShortcutUpdate();
  // Not the hidden item's state: Qt disables an action that is not visible.
  DxfIn2Key->setEnabled(!script);
  // While a script runs it owns the drawing: no file, interchange, edit, tool or view command.
  for (QMenu* m : {FileMenu, TrainMenu, EditMenu, ToolMenu, ViewMenu}) m->setEnabled(!script);
  // isHidden is true only for a bar that was explicitly hidden. So a bar closed elsewhere is
  // unticked at the next idle, while a bar inside a minimized window keeps its tick.
  for (int i = 0; i < 5; ++i) ToolBarActions[std::size_t(i)]->setChecked(!ToolBarOf(i)->isHidden());
}

// The dialog is made on the first click, parented to the form, and the same object is shown
// modally on every later click.
void TKorvoForm::TtTextItemClick() {
  if (!TtTextDlg) TtTextDlg = new TTtTextDlg(this);
  RunModal(*TtTextDlg);
}

// i must lie from 0 to 4, since it indexes a five-entry array directly. The order matches the bars
// table in BuildMenus and ToolBarActions.
QToolBar* TKorvoForm::ToolBarOf(int i) const {
  QToolBar* bars[5] = {PenStyleToolBar, LineWidthToolBar, ColorToolBar, QuickViewToolBar, ShowToolBar};
  return bars[i];
}

}  // namespace korvo
