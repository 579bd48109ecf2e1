// The main window's side panel with the page list, and its status bar.

#include "shell/Main.h"
#include "shell/MainParts.h"

#include "core/Child.h"
#include "shell/Ribbon.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace korvo {

using mainform::U;

namespace {

// The page list never scrolls sideways to show a cell: the name column is far
// wider than the panel, and scrolling to a name (as following the pointer or
// the arrow keys does) would push the page marks out of sight.
class PageListGrid final : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  void scrollTo(const QModelIndex& index, ScrollHint hint) override {
    const int sideways = horizontalScrollBar()->value();
    QTableWidget::scrollTo(index, hint);
    horizontalScrollBar()->setValue(sideways);
  }
};

}  // namespace

// Builds the right-hand dock: a tool box whose first page holds the page list and its row of
// buttons, followed by the pages that BuildInfoPanel and BuildEditPanel return. Clicks on list
// cells go to PageViewGridClickCell, and the form itself filters the list's events.
void TKorvoForm::BuildSidePanel() {
  SlidePanel = new QDockWidget(this);
  SlidePanel->setObjectName(QStringLiteral("SlidePanel"));
  SlidePanel->setWindowTitle(QStringLiteral("Panel"));
  auto* box = new QToolBox(SlidePanel);

  auto* pagePanel = new QWidget;
  pagePanel->setObjectName(QStringLiteral("PagePanel"));
  auto* layout = new QVBoxLayout(pagePanel);
  layout->setContentsMargins(0, 0, 0, 0);
  // The grid starts with no rows and three columns.
  PageViewGrid = new PageListGrid(0, 3, pagePanel);
  PageViewGrid->setObjectName(QStringLiteral("PageViewGrid"));
  PageViewGrid->horizontalHeader()->hide();
  PageViewGrid->verticalHeader()->hide();
  PageViewGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PageViewGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  PageViewGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The first column is held at 60 pixels and the last is not stretched to the panel, so the
  // columns keep their set widths rather than being fitted to it.
  PageViewGrid->setColumnWidth(0, 60);
  PageViewGrid->horizontalHeader()->setStretchLastSection(false);
  PageViewGrid->setColumnHidden(2, true);  // the page number: the key of a row
  PageViewGrid->installEventFilter(this);
  connect(PageViewGrid, &QTableWidget::cellClicked, this, &TKorvoForm::PageViewGridClickCell);
  layout->addWidget(PageViewGrid, 1);

  auto* buttons = new QHBoxLayout;
  // Makes one tool button, named so that it can be found by object name, and appends it to the
  // row; the hint and text are UTF-8 and pass through U.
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
  // Auto scaling starts on; the page manager copies this state, and BackColorCheck's, into its own
  // buttons each time it opens.
  AutoScalePage->setChecked(true);
  // Only the three buttons below get click handlers in this method; ViewCheck and AutoScalePage
  // are connected to nothing here.
  connect(AllPageShow, &QToolButton::clicked, this, &TKorvoForm::AllPageShowClick);
  connect(AllPageNotShow, &QToolButton::clicked, this, &TKorvoForm::AllPageNotShowClick);
  connect(BackColorCheck, &QToolButton::clicked, this, &TKorvoForm::BackColorCheckClick);
  layout->addLayout(buttons);
  box->addItem(pagePanel, QStringLiteral(" Quick Page"));

  box->addItem(BuildInfoPanel(), QStringLiteral(" Info  "));
  box->addItem(BuildEditPanel(), QStringLiteral(" Edit  "));
  SlidePanel->setWidget(box);
  addDockWidget(Qt::RightDockWidgetArea, SlidePanel);
}

// Builds eight status panels, each fixed to the width at its index in widths, and records each one
// in StatusPanels. The spLastValue and spGrid panels are flat buttons that report their index to
// StatusBarPanelClick; spPrompt and spPage pair a picture with a text label; the rest are bare
// labels. StatusTexts gets the text label of each label panel, so the button panels get no entry
// there.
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
      // i is captured by value, so each button reports its own panel index.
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
      // The page panel starts with the shown-page mark at 16 by 16 pixels; the prompt's picture
      // starts empty and is kept in promptPicture_ so it can be set later.
      picture->setPixmap(i == spPage ? PageShownIcon(true).pixmap(16, 16) : QPixmap());
      auto* label = new QLabel(panel);
      row->addWidget(picture);
      row->addWidget(label, 1);
      // The inner label is stored, not the row widget, so text set through StatusTexts lands in
      // the label beside the picture.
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
  // Plain text format shows the prompt exactly as given, with no rich-text markup interpreted in
  // it.
  StatusTexts[spPrompt]->setTextFormat(Qt::PlainText);
}

}  // namespace korvo
