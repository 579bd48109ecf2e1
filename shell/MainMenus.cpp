// The main window's menu bar and the command shortcuts that have no menu item.

#include "shell/Main.h"
#include "shell/MainParts.h"

#include "annotation/TtText.h"
#include "platform/Dialogs.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace korvo {

using mainform::U;

namespace {

// An item of a later part of the program: shown, but disabled until its command exists.
QAction* Pending(QMenu* menu, const char* caption, const QKeySequence& key = {}) {
  QAction* a = menu->addAction(U(caption));
  if (!key.isEmpty()) a->setShortcut(key);
  a->setEnabled(false);
  return a;
}

}  // namespace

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
  DxfIn = train->addAction(U("DXF読込み(&R)"), this, &TKorvoForm::DxfInClick);
  Pending(train, "DXF書き出し(&W)");
  Pending(train, "DWG読込み(&G)");
  QMenu* bmi = train->addMenu(U("ＢＭＩ(&B)"));
  bmi->addAction(U("読込み(&R)"), this, &TKorvoForm::BmiInClick);
  bmi->addAction(U("書き出し(&W)"), this, &TKorvoForm::BmiOutClick);
  QMenu* bmiDbl = train->addMenu(U("ＢＭＩ倍精度(&D)"));
  bmiDbl->addAction(U("読込み(&R)"), this, &TKorvoForm::BmiDblInClick);
  bmiDbl->addAction(U("書き出し(&W)"), this, &TKorvoForm::BmiDblOutClick);
  train->addAction(U("ＨＰＧＬ出力(&H)"), this, &TKorvoForm::HpglOutClick);
  train->addAction(U("ＮＣ図形変換(&N)"), this, &TKorvoForm::NcDataInItemClick);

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
  tools->addAction(U("袋文字作成(&F)"), this, &TKorvoForm::TtTextItemClick);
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

void TKorvoForm::TtTextItemClick() {
  if (!TtTextDlg) TtTextDlg = new TTtTextDlg(this);
  RunModal(*TtTextDlg);
}

}  // namespace korvo
