// The drawing attributes of new elements and the display switches: the line
// type, line width, pen, stored-view and display tool bars, their twins in the
// context menu, and the attribute buttons of the Dim, Text and Move pages.

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/input/InputLine.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "shell/Main.h"
#include "shell/MainParts.h"
#include "shell/Ribbon.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolBar>
#include <QToolButton>
#include <optional>

namespace korvo {

using mainform::U;

namespace {

// The pen hints count pens from 1.
const char* const kPenHints[16] = {"1:黒",   "2:赤", "3:緑",   "4:青",     "5:黄色", "6:マジェンタ",
                                   "7:シアン", "8:白", "9:牡丹", "10:茶",    "11:橙",  "12:薄緑",
                                   "13:明青", "14:赤紫", "15:明灰", "16:暗灰"};
struct LineTypeButton {
  const char* Name;
  const char* Hint;
  int Value;
};
const LineTypeButton kLineTypes[6] = {{"Solid", "実線", ltSolid},        {"Dash", "破線", ltDashed},
                                      {"Dot", "点線", ltDotted},          {"DashDot", "一点鎖線", ltChain},
                                      {"DashDotDot", "二点鎖線", ltDoubleChain}, {"TempLine", "作図線", ltConstruction}};


QToolButton* ToolButton(QWidget* parent, const char* name, const QString& hint, const QIcon& icon) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(hint);
  b->setIcon(icon);
  b->setAutoRaise(true);
  return b;
}

}  // namespace

void TKorvoForm::BuildToolBars() {
  auto make = [this](const char* name, const char* title) {
    auto* bar = new QToolBar(QString::fromLatin1(title), this);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(20, 20));
    return bar;
  };
  PenStyleToolBar = make("PenStyleToolBar", "LineType");
  auto* lineTypes = new QButtonGroup(PenStyleToolBar);
  for (int i = 0; i < 6; ++i) {
    QToolButton* b = ToolButton(PenStyleToolBar, kLineTypes[i].Name, U(kLineTypes[i].Hint),
                                LineTypeIcon(kLineTypes[i].Value));
    b->setCheckable(true);
    lineTypes->addButton(b, i);
    PenStyleToolBar->addWidget(b);
    LineTypeButtons[std::size_t(i)] = b;
    const int value = kLineTypes[i].Value;
    connect(b, &QToolButton::clicked, this, [this, value] { SolidClick(value); });
  }
  LineTypeButtons[0]->setChecked(true);

  LineWidthToolBar = make("LineWidthToolBar", "LineWidth");
  auto* widths = new QButtonGroup(LineWidthToolBar);
  Dot1 = ToolButton(LineWidthToolBar, "Dot1", U("細線"), LineWidthIcon(0));
  Dot2 = ToolButton(LineWidthToolBar, "Dot2", U("太線"), LineWidthIcon(1));
  for (QToolButton* b : {Dot1, Dot2}) {
    b->setCheckable(true);
    widths->addButton(b);
    LineWidthToolBar->addWidget(b);
  }
  Dot1->setChecked(true);
  connect(Dot1, &QToolButton::clicked, this, [this] { Dot1Click(0); });
  connect(Dot2, &QToolButton::clicked, this, [this] { Dot1Click(1); });

  ColorToolBar = make("ColorToolBar", "Color");
  auto* pens = new QButtonGroup(ColorToolBar);
  for (int p = 0; p <= 16; ++p) {
    const int tag = p < 16 ? p : -1;
    QByteArray name = p < 16 ? "Pen" + QByteArray::number(p) : QByteArray("AutoPen");
    QToolButton* b = ToolButton(ColorToolBar, name.constData(), p < 16 ? U(kPenHints[p]) : QStringLiteral("AUTO"),
                                PenIcon(tag));
    b->setCheckable(true);
    pens->addButton(b);
    ColorToolBar->addWidget(b);
    PenButtons[std::size_t(p)] = b;
    connect(b, &QToolButton::clicked, this, [this, tag] { Pen0Click(tag); });
  }
  PenButtons[16]->setChecked(true);

  QuickViewToolBar = make("QuickViewToolBar", "QuickView");
  static const char* const viewHints[5] = {"視点１", "視点2", "視点3", "視点4", "視点5"};
  for (int v = 0; v < 5; ++v) {
    QByteArray name = "View" + QByteArray::number(v + 1);
    QToolButton* b = ToolButton(QuickViewToolBar, name.constData(), U(viewHints[v]), StoredViewIcon(v));
    // Pressed with either button: the right one (or Shift) stores, the left one restores.
    b->installEventFilter(this);
    QuickViewToolBar->addWidget(b);
    ViewButtons[std::size_t(v)] = b;
  }

  ShowToolBar = make("ShowToolBar", "Show");
  DimShowBtn = ToolButton(ShowToolBar, "DimShowBtn", U("寸法表示"), ShowSwitchIcon(0));
  TextShowBtn = ToolButton(ShowToolBar, "TextShowBtn", U("注記表示"), ShowSwitchIcon(2));
  for (QToolButton* b : {DimShowBtn, TextShowBtn}) {
    b->setCheckable(true);
    ShowToolBar->addWidget(b);
  }
  connect(DimShowBtn, &QToolButton::clicked, this, &TKorvoForm::DimShowBtnClick);
  connect(TextShowBtn, &QToolButton::clicked, this, &TKorvoForm::TextShowBtnClick);

  // All five start on the left, the seventeen pens in a column of their own so
  // that none is folded away; a saved layout places them later (restoreState).
  for (QToolBar* bar : {PenStyleToolBar, LineWidthToolBar, QuickViewToolBar, ShowToolBar})
    addToolBar(Qt::LeftToolBarArea, bar);
  addToolBarBreak(Qt::LeftToolBarArea);
  addToolBar(Qt::LeftToolBarArea, ColorToolBar);
}

void TKorvoForm::BuildPopupMenu() {
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
  static const struct {
    const char* Name;
    const char* Caption;
  } items[7] = {{"PopSolid", "実線"},         {"PopDash", "破線"}, {"PopDot", "点線"},   {"PopDashDot", "一点鎖線"},
                {"PopDashDotDot", "二点鎖線"}, {"PopBold", "太線"}, {"PopTempLine", "作図線"}};
  for (int i = 0; i < 7; ++i) {
    QAction* a = PopupMenu1->addAction(U(items[i].Caption), this, [this, i] { PopSolidClick(i); });
    a->setObjectName(QString::fromLatin1(items[i].Name));
  }
  QMenu* decimals = PopupMenu1->addMenu(U("寸法桁数"));
  decimals->setObjectName(QStringLiteral("N12"));
  static const char* const exp[4] = {"1/1", "1/10", "1/100", "1/1000"};
  static const char* const expNames[4] = {"PopExp1", "PopExp10", "PopExp100", "PopExp1000"};
  for (int n = 0; n < 4; ++n)
    decimals->addAction(U(exp[n]), this, [this, n] { Exp1Click(n); })->setObjectName(expNames[n]);
  QMenu* penMenu = PopupMenu1->addMenu(U("ペン番号"));
  penMenu->setObjectName(QStringLiteral("N13"));
  for (int p = 0; p <= 8; ++p)
    penMenu->addAction(QStringLiteral("%1 (&%1)").arg(p), this, [this, p] { PopPen0Click(p); })
        ->setObjectName(QStringLiteral("PopPen%1").arg(p));
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(AcUndo);
  PopupMenu1->addAction(AcRedo);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(U("グリッド"), this, [this] { StatusBarPanelClick(spGrid); })
      ->setObjectName(QStringLiteral("N9"));
}

// ---- ribbon page extras ----

void TKorvoForm::AddRibbonExtras(int ribbonPage, QWidget* page, QHBoxLayout* layout) {
  auto check = [&](QToolButton*& b, const char* name, const char* hint) {
    b = ToolButton(page, name, U(hint), AttributeIcon(QString::fromLatin1(name)));
    b->setCheckable(true);
    b->setIconSize(QSize(32, 32));
    layout->addWidget(b);
  };
  auto text = [&](QToolButton*& b, const char* name, const char* hint, const QString& caption) {
    b = ToolButton(page, name, U(hint), QIcon());
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumWidth(56);
    layout->addWidget(b);
  };
  if (ribbonPage == rpDim) {
    check(DimSetCenterBtn, "DimSetCenterBtn", "寸法センター配置");
    connect(DimSetCenterBtn, &QToolButton::clicked, this, &TKorvoForm::DimSetCenterBtnClick);
    text(ExpButton, "ExpButton", "小数点以下桁数", QStringLiteral("1/100"));
    auto* menu = new QMenu(ExpButton);
    static const char* const names[4] = {"Exp1", "Exp10", "Exp100", "Exp1000"};
    static const char* const captions[4] = {"&1 1/1", "&2 1/10", "&3 1/100", "&4 1/1000"};
    for (int n = 0; n < 4; ++n)
      menu->addAction(QString::fromLatin1(captions[n]), this, [this, n] { Exp1Click(n); })
          ->setObjectName(QString::fromLatin1(names[n]));
    ExpButton->setMenu(menu);
    ExpButton->setPopupMode(QToolButton::InstantPopup);
    text(SetOutScale, "SetOutScale", "偽尺", QStringLiteral("S=1/1"));
    connect(SetOutScale, &QToolButton::clicked, this, &TKorvoForm::SetOutScaleClick);
  } else if (ribbonPage == rpText) {
    check(TextSlantBtn, "TextSlantBtn", "文字スラント");
    connect(TextSlantBtn, &QToolButton::clicked, this, &TKorvoForm::TextSlantBtnClick);
    text(SetTextSize, "SetTextSize", "文字サイズ", QStringLiteral("3.2"));
    connect(SetTextSize, &QToolButton::clicked, this, &TKorvoForm::SetTextSizeClick);
  } else if (ribbonPage == rpMove) {
    auto* copies = new QButtonGroup(page);
    check(CopyOn, "CopyOn", "コピー有り");
    check(CopyOff, "CopyOff", "コピー無し");
    copies->addButton(CopyOn);
    copies->addButton(CopyOff);
    CopyOff->setChecked(true);
    connect(CopyOn, &QToolButton::clicked, this, &TKorvoForm::CopyOnClick);
    connect(CopyOff, &QToolButton::clicked, this, &TKorvoForm::CopyOffClick);
  }
}

void TKorvoForm::AddTrapButtons(QWidget* page, QHBoxLayout* layout) {
  TrapLineType = ToolButton(page, "TrapLineType", U("一括線種変更"), AttributeIcon(QStringLiteral("TrapLineType")));
  TrapLineColor = ToolButton(page, "TrapLineColor", U("一括色変更"), AttributeIcon(QStringLiteral("TrapLineColor")));
  for (QToolButton* b : {TrapLineType, TrapLineColor}) {
    b->setIconSize(QSize(32, 32));
    layout->addWidget(b);
  }
  connect(TrapLineType, &QToolButton::clicked, this, &TKorvoForm::TrapLineTypeClick);
  connect(TrapLineColor, &QToolButton::clicked, this, &TKorvoForm::TrapLineColorClick);
}

// ---- attribute handlers ----

void TKorvoForm::SolidClick(int lineType) { CurrentLineType = lineType; }

void TKorvoForm::PopSolidClick(int item) {
  // Items in menu order: solid, dashed, dotted, chain, double chain, thick, construction.
  static const int buttons[7] = {0, 1, 2, 3, 4, -1, 5};
  if (item == 5) {
    // 太線 stands where the thick line type would: it sets the thick width.
    Dot2->setChecked(true);
    Dot1Click(1);
    return;
  }
  if (item < 0 || item > 6) return;
  int b = buttons[item];
  LineTypeButtons[std::size_t(b)]->setChecked(true);
  SolidClick(kLineTypes[b].Value);
}

void TKorvoForm::Dot1Click(int width) { CurrentLineWidth = width; }

void TKorvoForm::ShowDrawingAttributes() {
  for (int i = 0; i < 6; ++i)
    if (kLineTypes[i].Value == CurrentLineType) LineTypeButtons[std::size_t(i)]->setChecked(true);
  (CurrentLineWidth & 1 ? Dot2 : Dot1)->setChecked(true);
  PenButtons[std::size_t(CurrentPen >= 0 && CurrentPen < 16 ? CurrentPen : 16)]->setChecked(true);
}

void TKorvoForm::Pen0Click(int pen) { CurrentPen = pen; }

void TKorvoForm::PopPen0Click(int pen) {
  if (pen < 0 || pen > 8) return;
  CurrentPen = pen;
  PenButtons[std::size_t(pen)]->setChecked(true);
}

void TKorvoForm::ShowSwitches() {
  DimShowItem->setChecked(DimShowChecked);
  DimShowBtn->setChecked(!DimShowChecked);
  DimShowBtn->setIcon(ShowSwitchIcon(DimShowChecked ? 0 : 1));
  TextShowItem->setChecked(TextShowChecked);
  TextShowBtn->setChecked(!TextShowChecked);
  TextShowBtn->setIcon(ShowSwitchIcon(TextShowChecked ? 2 : 3));
}

void TKorvoForm::DimShowBtnClick() {
  DimShowChecked = !DimShowChecked;
  ShowSwitches();
  if (TChildForm* w = ActiveDrawing()) RepaintDrawing(w, true);
}

void TKorvoForm::TextShowBtnClick() {
  TextShowChecked = !TextShowChecked;
  ShowSwitches();
  if (TChildForm* w = ActiveDrawing()) RepaintDrawing(w, true);
}

void TKorvoForm::DimSetCenterBtnClick() { DimSetCenterDown = DimSetCenterBtn->isChecked(); }

void TKorvoForm::Exp1Click(int n) {
  static const char* const captions[4] = {"&1 1/1", "&2 1/10", "&3 1/100", "&4 1/1000"};
  if (n < 0 || n > 3) return;
  ExpButton->setText(QString::fromLatin1(captions[n]));
  DimDecimals = n;
}

void TKorvoForm::TextSlantBtnClick() { TextSlantState = TextSlantBtn->isChecked() ? 1 : 0; }

void TKorvoForm::CopyOnClick() { CopyOnMove = true; }

void TKorvoForm::CopyOffClick() { CopyOnMove = false; }

void TKorvoForm::TrapLineTypeClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  SetTrapLineType(w);
  ResetCommand(w, -1);
}

void TKorvoForm::TrapLineColorClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  SetTrapPen(w);
  ResetCommand(w, -1);
}

namespace {

// The value dialog of the two size buttons; the value typed, or nothing when
// the dialog was not confirmed.
std::optional<double> AskValue(QWidget* parent, const char* caption, const char* min, const char* max,
                               const std::string& text, const QStringList& items) {
  TInputMinMaxDlg dlg(parent);
  dlg.setWindowTitle(U(caption));
  dlg.Min->setText(QString::fromLatin1(min));
  dlg.Max->setText(QString::fromLatin1(max));
  dlg.ComboBox->clear();
  dlg.ComboBox->addItems(items);
  dlg.ComboBox->setCurrentText(QString::fromStdString(text));
  if (RunModal(dlg) != mrOk) return std::nullopt;
  return LeadingFiniteNumber(dlg.ComboBox->currentText().trimmed().toStdString());
}

}  // namespace

void TKorvoForm::SetTextSizeClick() {
  std::optional<double> v = AskValue(this, "注記文字サイズ設定", "0.1", "2000", FormatTrimmed(CurrentTextSize, 2),
                                     {"1.6", "3.2", "4.8", "6.4", "8.0", "9.6", "11.2", "12.8"});
  if (!v) return;
  if (*v < 0.1 || *v > 2000) {
    Beep();
    return;
  }
  CurrentTextSize = *v;
  SetTextSize->setText(QString::fromStdString(FormatFixed(*v, 1)));
}

void TKorvoForm::SetOutScaleClick() {
  std::optional<double> v = AskValue(this, "偽尺値設定", "0.01", "100.0", FormatTrimmed(DimOutScale, 2),
                                     {"1.0", "1.5", "2.0", "3.0", "5.0"});
  if (!v) return;
  if (*v < 0.01 || *v > 100) {
    Beep();
    return;
  }
  DimOutScale = *v;
  SetOutScale->setText(QString::fromStdString(FormatTrimmed(*v, 2)) + QStringLiteral("/1"));
  SetOutScale->setStyleSheet(*v != 1.0 ? QStringLiteral("color: red") : QStringLiteral("color: black"));
}

// ---- the context menu and the stored-view buttons ----

void TKorvoForm::contextMenuEvent(QContextMenuEvent* event) { PopupMenu1->popup(event->globalPos()); }

bool TKorvoForm::ViewButtonPressed(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  for (int n = 0; n < 5; ++n) {
    if (watched != ViewButtons[std::size_t(n)]) continue;
    auto* e = static_cast<QMouseEvent*>(event);
    View1MouseDown(n, e->button(), EventModifiers(e->modifiers()));
    return true;
  }
  return false;
}

}  // namespace korvo
