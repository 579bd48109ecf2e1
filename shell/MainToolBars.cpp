// The main window's top band (tool strip and ribbon pages with the script page)
// and its tool bars.

#include "shell/Main.h"
#include "shell/MainParts.h"

#include "core/input/Command.h"
#include "shell/Ribbon.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QSplitter>
#include <QTabBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvo {

using mainform::U;
using mainform::kDefaultToolPanelWidth;

namespace {

// An item of a later part of the program: shown, but disabled until its command exists.
QToolButton* PendingButton(QWidget* parent, const char* name, const char* hint, const QString& text = {}) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setToolTip(U(hint));
  b->setText(text);
  // With no text the button shows only its icon; with text it shows only the text.
  b->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextOnly);
  b->setEnabled(false);
  return b;
}

}  // namespace

// Builds the 72-pixel band at the top: a splitter with the tool strip on the left, one action per
// tool item, and the ribbon on the right, a tab bar over a stack of pages. Each ribbon page adds a
// tab and a stacked page in the same order, and the script page comes last, so a tab index is also
// a page index in ToolPages.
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
  // Ignored width lets the strip take whatever width the splitter gives its panel, rather than
  // holding out for its preferred width.
  ToolSelector->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  toolLayout->addWidget(ToolSelector);
  for (int i = 0; i < kToolItemCount; ++i) {
    QAction* a = ToolSelector->addAction(ToolIcon(i), U(korvo::ToolItems()[i].Hint));
    a->setToolTip(U(korvo::ToolItems()[i].Hint));
    // i is captured by value, so each action reports its own tool index; ToolItems keeps the
    // actions in that same index order.
    connect(a, &QAction::triggered, this, [this, i] { ToolSelectorSelect(i); });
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
  // The handler is connected only after every tab exists, so the change of current tab that adding
  // the first tab causes never reaches it.
  connect(ToolPanel, &QTabBar::currentChanged, this, [this](int index) {
    // A repeat of the shown page, or -1 when the bar has no current tab, changes nothing.
    if (index == shownPage_ || index < 0) return;
    // ToolPanelChanging may refuse the switch. The tab is then set back to shownPage_ with the
    // bar's signals blocked, so the reset does not run this handler again, and ToolPages keeps its
    // page.
    if (!ToolPanelChanging(index)) {
      QSignalBlocker block(ToolPanel);
      ToolPanel->setCurrentIndex(shownPage_);
      return;
    }
    // shownPage_ is updated before the page switches, so later changes are compared with the page
    // now shown.
    shownPage_ = index;
    ToolPages->setCurrentIndex(index);
    ToolPanelChange(index);
  });
  // Only the ribbon grows or shrinks when the window is resized; the tool strip keeps its width.
  TopSplitter->setStretchFactor(0, 0);
  TopSplitter->setStretchFactor(1, 1);
  // The starting sizes act as weights: when the splitter is not 1230 pixels wide, the difference
  // is shared in the ratio 330 to 900.
  TopSplitter->setSizes({kDefaultToolPanelWidth, 900});
  // The band sits under the menu bar, above the tool bars of the top dock.
  auto* bandBar = new QToolBar(this);
  bandBar->setObjectName(QStringLiteral("RibbonBand"));
  bandBar->setMovable(false);
  bandBar->setFloatable(false);
  // Disabling the view action keeps the band from being hidden through the tool bar context menu.
  bandBar->toggleViewAction()->setEnabled(false);
  bandBar->addWidget(TopBand);
  addToolBar(Qt::TopToolBarArea, bandBar);
  // Tool bars added to the top area after this start on a new row below the band.
  addToolBarBreak(Qt::TopToolBarArea);
}

// Adds one ribbon tab and its page of command buttons. Every button is checkable and joins the
// page's exclusive group with its index as id, so only one command per page stays checked, and
// CommandButtons[ribbonPage] holds the button at that same index. The layout follows info.Order,
// not the order of info.Buttons.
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
  // The vector is filled with nulls first, so each button can be stored at its index in
  // info.Buttons.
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
    // ribbonPage and i are captured by value, so each button reports its own page and index.
    connect(b, &QToolButton::clicked, this, [this, ribbonPage, i] { CommandButtonClick(ribbonPage, int(i)); });
  }
  // The first button starts checked, so a page needs at least one button.
  buttons[0]->setChecked(true);
  for (int index : info.Order) {
    layout->addWidget(buttons[std::size_t(index)]);
    // The Move page's trap buttons stand after its fifth button.
    if (ribbonPage == rpMove && index == 4) AddTrapButtons(page, layout);
  }
  AddRibbonExtras(ribbonPage, page, layout);
  // The stretch keeps the buttons packed at the left of the page.
  layout->addStretch(1);
  ToolPages->addWidget(page);
}

// Adds the script tab after all ribbon pages, so its index equals the number of ribbon pages. Its
// four buttons come from PendingButton disabled and, since all have text, show text only. The
// selector tool bar is kept at least 300 pixels wide.
void TKorvoForm::BuildScriptPage() {
  ToolPanel->addTab(QStringLiteral("Script"));
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("Script"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(4, 2, 4, 2);
  ScriptEditBtn = PendingButton(page, "ScriptEditBtn", "スクリプト窓", U("スクリプト窓"));
  ScriptLoadBtn = PendingButton(page, "ScriptLoadBtn", "スクリプト読込み", U("読込み"));
  ScriptRunBtn = PendingButton(page, "ScriptRunBtn", "実行", U("実行"));
  ScriptStopBtn = PendingButton(page, "ScriptStopBtn", "停止", U("停止"));
  for (QToolButton* b : {ScriptEditBtn, ScriptLoadBtn, ScriptRunBtn, ScriptStopBtn}) layout->addWidget(b);
  ScriptSelector = new QToolBar(page);
  ScriptSelector->setObjectName(QStringLiteral("ScriptSelector"));
  ScriptSelector->setIconSize(QSize(24, 24));
  ScriptSelector->setMinimumWidth(300);
  layout->addWidget(ScriptSelector);
  layout->addStretch(1);
  ToolPages->addWidget(page);
}

}  // namespace korvo
