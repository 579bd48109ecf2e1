/*
 * Runs the page manager, a modal dialog over one drawing window with a row for each of its
 * kPageCount pages and eight columns, from the shown mark to the title frame name. RunPageManager
 * keeps a single dialog and reuses it. Run binds the window, FormShow fills the grid from the
 * window's page arrays, and FormClose refreshes the main window if anything changed. Only the
 * current page's row is editable; typed values stay in the cells until UpdateBtnClick writes them
 * to the page record and text pool. Clicks, buttons and drags switch, create, show, copy, move and
 * delete pages, each ending in PagesHaveChanged.
 */
#include "shell/PageGrid.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "core/view/ViewFit.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/Sjis.h"
#include "shell/ListInput.h"
#include "shell/Main.h"
#include "shell/PageOperations.h"
#include "shell/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The order matches the constructor's headers and widths arrays; colName and every column after it
// are the editable ones, as CanEditCell tests.
enum Column : int { colShown = 0, colNumber, colName, colDrawScale, colDimScale, colPaper, colOrientation, colTitle };
constexpr int kColumnCount = 8;
// Pictures of the first two columns.
enum Picture : int { piNone = -1, piCurrent = 0, piFree = 1, piHidden = 2, piShown = 3 };
// Each item keeps the number of its picture under this role, beside the icon itself.
constexpr int kPictureRole = Qt::UserRole;

// FillPageRow indexes this table by a page record's Paper value, for values up to paA4.
const char* const kPaperNames[5] = {"A0", "A1", "A2", "A3", "A4"};

// Lists the names of the *.wk4 files in TitleFolder, unsorted, for the title column's list. The
// list is read again each time an editor opens on that column.
QStringList TitleFrameFiles() {
  QDir dir(QString::fromStdString(TitleFolder));
  // The folder is searched whatever the case of the extension.
  return dir.entryList({QStringLiteral("*.wk4")}, QDir::Files, QDir::NoSort);
}

// The editors of the current page's row: a line for the name, editable lists for the rest.
class PageGridDelegate : public QStyledItemDelegate {
 public:
  PageGridDelegate(TPageGridDlg* dialog) : QStyledItemDelegate(dialog), dialog_(dialog) {}

  // Returning no editor keeps a cell read-only even when the grid's edit triggers fire on it. For
  // example, with page 3 current, only row 3 from colName onward gets an editor: the name gets a
  // line edit, and every other column gets an editable list.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    if (!dialog_->CanEditCell(index.row(), index.column())) return nullptr;
    if (index.column() == colName) {
      auto* edit = new QLineEdit(parent);
      connect(edit, &QLineEdit::textEdited, this, [this, edit] { Changed(edit); });
      return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    // Any text can be typed, but it is never added to the list itself.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Items(index.column()));
    // currentTextChanged fires both when an entry is picked and on each key typed.
    connect(combo, &QComboBox::currentTextChanged, this, [this, combo] { Changed(combo); });
    return combo;
  }
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    QString text = index.data(Qt::DisplayRole).toString();
    // Signals are blocked so that loading the cell's text into the editor is not taken for an
    // edit, which would enable UpdateBtn.
    QSignalBlocker block(editor);
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
      edit->setText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
      combo->setCurrentText(text);
  }
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
      model->setData(index, edit->text());
    else if (auto* combo = qobject_cast<QComboBox*>(editor))
      model->setData(index, combo->currentText());
  }

 private:
  static QStringList Items(int column) {
    switch (column) {
      case colDrawScale:
        return {"0.1", "0.2", "0.25", "0.33333", "0.5", "0.75", "1.0", "2.0", "3.0", "5.0"};
      case colDimScale:
        return {"10.0", "5.0", "4.0", "3.0", "2.0", "1.0", "0.66666", "0.5", "0.2", "0.1"};
      case colPaper: return {"A0", "A1", "A2", "A3", "A4"};
      case colOrientation: return {U("横"), U("縦")};
      case colTitle: return TitleFrameFiles();
      default: return {};
    }
  }
  // Every change goes into the cell at once, so that 更新 reads what is typed.
  void Changed(QWidget* editor) const {
    // commitData is a signal and not const, hence the cast.
    const_cast<PageGridDelegate*>(this)->commitData(editor);
    dialog_->PageGridEditChange();
  }
  TPageGridDlg* dialog_;
};

// Holds the one dialog. Being a QPointer, it turns null if the dialog is destroyed, and the next
// run then makes a new one.
QPointer<TPageGridDlg> theDialog;

// The int argument is not used; the dialog is parented to KorvoForm.
void RunPageManager(TChildForm* window, int) {
  if (!theDialog) theDialog = new TPageGridDlg(KorvoForm);
  theDialog->Run(window);
}

}  // namespace

// Null until the page manager has run once.
TPageGridDlg* PageGridDlg() { return theDialog; }

void RegisterPageManager() { RegisterSubFunction(sfPageManager, RunPageManager); }

// Builds a tool bar of page buttons, the grid and a row of push buttons. Every cell of every row
// gets an item here, which SetCell and CellText rely on.
TPageGridDlg::TPageGridDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PageGridDlg"));
  setWindowTitle(U("ページ管理"));
  setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
  auto* layout = new QVBoxLayout(this);

  auto* bar = new QToolBar(this);
  bar->setIconSize(QSize(24, 24));
  auto tool = [&](QToolButton*& b, const char* name, const char* hint, int picture, bool checkable) {
    b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(U(hint));
    b->setIcon(PageManagerIcon(picture));
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    bar->addWidget(b);
  };
  // These buttons belong to the dialog. FormShow copies only BackColorCheck and AutoScalePage from
  // the main form, so ViewCheck keeps its own state between runs.
  tool(ViewCheck, "ViewCheck", "変更後も表示", 0, true);
  tool(BackColorCheck, "BackColorCheck", "裏ページのカラー表示", 1, true);
  tool(SpecCopy, "SpecCopy", "ページ設定コピー", 2, true);
  tool(AllPageShow, "AllPageShow", "全て表示", 3, false);
  tool(AllPageNotShow, "AllPageNotShow", "全て非表示", 4, false);
  tool(AutoScalePage, "AutoScalePage", "自動全体表示", 5, true);
  tool(SpecAllCopy, "SpecAllCopy", "全ページ設定コピー", 6, false);
  layout->addWidget(bar);

  PageGrid = new QTableWidget(kPageCount, kColumnCount, this);
  PageGrid->setObjectName(QStringLiteral("PageGrid"));
  PageGrid->verticalHeader()->hide();
  PageGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PageGrid->setSelectionMode(QAbstractItemView::SingleSelection);
  // A click in the current page's row edits at once.
  PageGrid->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                            QAbstractItemView::SelectedClicked |
                            QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
  PageGrid->setItemDelegate(new PageGridDelegate(this));
  PageGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  PageGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
  static const char* const headers[kColumnCount] = {"",       "番号", "ページ名", "図面倍率",
                                                    "寸法倍率", "用紙", "向き",     "図枠名"};
  static const int widths[kColumnCount] = {25, 50, 205, 70, 70, 40, 40, 120};
  for (int c = 0; c < kColumnCount; ++c) {
    PageGrid->setHorizontalHeaderItem(c, new QTableWidgetItem(U(headers[c])));
    PageGrid->setColumnWidth(c, widths[c]);
  }
  for (int r = 0; r < kPageCount; ++r)
    for (int c = 0; c < kColumnCount; ++c) {
      auto* item = new QTableWidgetItem;
      // Scale columns are right-aligned and the rest left-aligned, all centred vertically.
      Qt::Alignment align = c == colDrawScale || c == colDimScale ? Qt::AlignRight : Qt::AlignLeft;
      item->setTextAlignment(align | Qt::AlignVCenter);
      PageGrid->setItem(r, c, item);
    }
  // Mouse events of an item view arrive at its viewport, so the drag handling in eventFilter
  // watches that widget.
  PageGrid->viewport()->installEventFilter(this);
  connect(PageGrid, &QTableWidget::cellClicked, this, &TPageGridDlg::PageGridClickCell);
  layout->addWidget(PageGrid, 1);

  auto* buttons = new QHBoxLayout;
  auto button = [&](QPushButton*& b, const char* name, const char* caption) {
    b = new QPushButton(U(caption), this);
    b->setObjectName(QString::fromLatin1(name));
    // With no auto-default button, pressing Enter while editing a cell clicks none of these
    // buttons.
    b->setAutoDefault(false);
    buttons->addWidget(b);
  };
  button(CloseBtn, "CloseBtn", "閉じる");
  button(UpdateBtn, "UpdateBtn", "更新");
  button(CopyBtn, "CopyBtn", "複写");
  button(MoveBtn, "MoveBtn", "移動");
  button(DelBtn, "DelBtn", "削除");
  button(PageListBtn, "PageListBtn", "レポート");
  button(DimScaleCalcBtn, "DimScaleCalcBtn", "寸法倍率計算");
  layout->addLayout(buttons);
  resize(680, 520);

  connect(CloseBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(UpdateBtn, &QPushButton::clicked, this, &TPageGridDlg::UpdateBtnClick);
  connect(CopyBtn, &QPushButton::clicked, this, &TPageGridDlg::CopyBtnClick);
  connect(MoveBtn, &QPushButton::clicked, this, &TPageGridDlg::MoveBtnClick);
  connect(DelBtn, &QPushButton::clicked, this, &TPageGridDlg::DelBtnClick);
  connect(PageListBtn, &QPushButton::clicked, this, &TPageGridDlg::PageListBtnClick);
  connect(DimScaleCalcBtn, &QPushButton::clicked, this, &TPageGridDlg::DimScaleCalcBtnClick);
  connect(BackColorCheck, &QToolButton::clicked, this, &TPageGridDlg::BackColorCheckClick);
  connect(AutoScalePage, &QToolButton::clicked, this, &TPageGridDlg::AutoScalePageClick);
  connect(SpecCopy, &QToolButton::clicked, this, &TPageGridDlg::SpecCopyClick);
  connect(SpecAllCopy, &QToolButton::clicked, this, &TPageGridDlg::SpecAllCopyClick);
  connect(AllPageShow, &QToolButton::clicked, this, &TPageGridDlg::AllPageShowClick);
  connect(AllPageNotShow, &QToolButton::clicked, this, &TPageGridDlg::AllPageNotShowClick);

  // F5 opens the page manager and closes it again.
  AcClose = new QAction(this);
  AcClose->setObjectName(QStringLiteral("AcClose"));
  // keyPressEvent also closes the dialog on F5 and on Escape.
  AcClose->setShortcut(Qt::Key_F5);
  connect(AcClose, &QAction::triggered, this, &QDialog::reject);
  addAction(AcClose);
}

// window_ is set before FormShow, which reads it, and cleared after FormClose. While it is null,
// CanEditCell refuses every cell and eventFilter passes events on.
int TPageGridDlg::Run(TChildForm* window) {
  window_ = window;
  FormShow();
  int result = RunModal(*this);
  FormClose();
  window_ = nullptr;
  return result;
}

// For example, with page 3 current, row 3 column colName is editable, while row 3 column colNumber
// and any cell of row 4 are not.
bool TPageGridDlg::CanEditCell(int row, int column) const {
  return window_ && row == window_->CurrentPage && column >= colName;
}

// Copies two button states from the main form, leaves spec copy mode, clears the change flag and
// disables UpdateBtn, then fills the grid and brings the current page's row into view.
void TPageGridDlg::FormShow() {
  if (KorvoForm) {
    BackColorCheck->setChecked(KorvoForm->BackColorCheck->isChecked());
    AutoScalePage->setChecked(KorvoForm->AutoScalePage->isChecked());
  }
  SpecCopy->setChecked(false);
  SpecCopyMode = false;
  PageGrid->viewport()->unsetCursor();
  PagesChanged = false;
  UpdateBtn->setEnabled(false);
  FillPageGrid();
  PageGrid->selectRow(window_->CurrentPage);
  PageGrid->scrollToItem(PageGrid->item(window_->CurrentPage, 0));
}

void TPageGridDlg::PagesHaveChanged() {
  // PagesChanged tells FormClose to refresh once more when the dialog closes.
  PagesChanged = true;
  // The quick page panel and the status bar follow at once, as they do after
  // the same change made elsewhere, not only when the dialog closes.
  ShowPageNo(window_);
  if (KorvoForm) KorvoForm->RefreshPageView();
}

void TPageGridDlg::FormClose() {
  // Nothing is refreshed if no page change was made during this run.
  if (!window_ || !PagesChanged) return;
  ShowPageNo(window_);
  if (KorvoForm) KorvoForm->RefreshPageView();
}

void TPageGridDlg::SetCell(int row, int column, const QString& text, int picture) {
  QTableWidgetItem* item = PageGrid->item(row, column);
  item->setText(text);
  // A picture of -2 sets only the text and leaves the item's picture and role as they are. piNone
  // (-1) clears the icon; any other value shows that picture.
  if (picture != -2) {
    item->setData(kPictureRole, picture);
    item->setIcon(picture >= 0 ? PageManagerPicture(picture) : QIcon());
  }
}

QString TPageGridDlg::CellText(int row, int column) const { return PageGrid->item(row, column)->text(); }

void TPageGridDlg::FillPageRow(int page) {
  // A free page shows empty cells from the name on; its shown and number columns are set by the
  // caller.
  if (!window_->PageUsed[page]) {
    for (int c = colName; c < kColumnCount; ++c) SetCell(page, c, QString());
    return;
  }
  const PageRecord& r = window_->Pages[page];
  SetCell(page, colName, FromSjis(GetPoolText(window_, r.NameIndex)));
  SetCell(page, colDrawScale, QString::fromStdString(IniFile::FormatFloat(r.DrawScale)));
  SetCell(page, colDimScale, QString::fromStdString(IniFile::FormatFloat(r.DimScale)));
  // A Paper value past paA4 leaves the cell's earlier text in place.
  if (r.Paper <= paA4) SetCell(page, colPaper, QString::fromLatin1(kPaperNames[r.Paper]));
  SetCell(page, colOrientation, r.Orientation == orLandscape ? U("横") : U("縦"));
  SetCell(page, colTitle, FromSjis(GetPoolText(window_, r.TitleIndex)));
}

void TPageGridDlg::FillPageGrid() {
  // An open editor is closed first: it would write itself back over the refilled cells.
  PageGrid->setCurrentItem(nullptr);
  for (int p = 0; p < kPageCount; ++p) {
    bool used = window_->PageUsed[p] != 0;
    // Free pages show piFree whatever their shown flag; used pages show piShown or piHidden.
    SetCell(p, colShown, QString(), used ? (window_->PageShown[p] ? piShown : piHidden) : piFree);
    // The number is padded to three characters, so page 7 gives two spaces and a 7. Only a used
    // current page gets the piCurrent mark.
    SetCell(p, colNumber, QString::asprintf("%3d", p), used && p == window_->CurrentPage ? piCurrent : piNone);
    FillPageRow(p);
  }
  PageGrid->selectRow(window_->CurrentPage);
}

// The enabled state of UpdateBtn doubles as the flag for edits not yet stored, which
// PageGridClickCell tests before leaving the row.
void TPageGridDlg::PageGridEditChange() { UpdateBtn->setEnabled(true); }

void TPageGridDlg::Repaint(bool direct) { RepaintDrawing(window_, direct); }

// A click does one of four things. In spec copy mode it copies the clicked page's settings onto
// the current page. In the shown column it toggles that page's shown flag. In the current row it
// opens an editor. On any other row it makes that page current, creating the page first if it is
// free.
void TPageGridDlg::PageGridClickCell(int row, int column) {
  if (!window_ || row < 0 || row >= kPageCount) return;
  const int s = row;
  if (SpecCopyMode) {
    if (!window_->PageUsed[s]) {
      Beep();
      return;
    }
    // The clicked page is the source and the current page the target; SpecAllCopyClick uses the
    // same argument order to copy the current page onto the others.
    CopyPageSettings(window_, s, window_->CurrentPage);
    SpecCopy->setChecked(false);
    SpecCopyMode = false;
    PageGrid->viewport()->unsetCursor();
    FillPageGrid();
    Repaint(true);
    window_->Modified = true;
    PagesHaveChanged();
    return;
  }
  if (column == colShown) {
    // The click selected the row; the highlight stays on the current page,
    // which the drawing behind shows whole.
    PageGrid->selectRow(window_->CurrentPage);
    if (!window_->PageUsed[s]) {
      Beep();
      return;
    }
    // Toggling changes only what is drawn; the current page stays as it is.
    window_->PageShown[s] = window_->PageShown[s] ? 0 : 1;
    SetCell(s, colShown, QString(), window_->PageShown[s] ? piShown : piHidden);
    Repaint(true);
    PagesHaveChanged();
    return;
  }
  const int old = window_->CurrentPage;
  if (s == old) {
    // The current row: its cells are edited at once.
    // Once the click has ended, unless the change of the current cell has opened the editor already.
    if (column >= colName)
      QMetaObject::invokeMethod(
          this,
          [this, row, column] {
            // The cell is edited only if it is still in the current row and still the current
            // item, and no line edit or list editor is open in the grid.
            QTableWidgetItem* item = PageGrid->item(row, column);
            if (window_ && row == window_->CurrentPage && !PageGrid->isPersistentEditorOpen(item) &&
                PageGrid->currentItem() == item && !PageGrid->findChild<QLineEdit*>() &&
                !PageGrid->viewport()->findChild<QComboBox*>())
              PageGrid->editItem(item);
          },
          Qt::QueuedConnection);
    return;
  }
  // Edits of the current row not yet stored are not dropped without a word.
  if (UpdateBtn->isEnabled()) {
    // Yes stores the edits. No goes on, and the old row is refilled from its record below, which
    // drops them. Cancel, or a Yes whose update failed and left UpdateBtn enabled, keeps the old
    // row selected and stops.
    const int answer = QuestionBox(U("現ページの変更を更新しますか？"), MsgButtons::YesNoCancel);
    if (answer == mrYes) UpdateBtnClick();
    if (answer != mrNo && UpdateBtn->isEnabled()) {
      PageGrid->selectRow(old);
      return;
    }
  }
  // Declining to create the page refills the grid, which puts the selection back on the current
  // page.
  if (!window_->PageUsed[s]) {
    if (MessageBox(U("新規ページを作成しますか？"), MessageCaption, MsgIcon::Question, MsgButtons::OkCancel) !=
        mrOk) {
      FillPageGrid();
      return;
    }
    CreatePage(window_, s);
    FillPageRow(s);
    window_->Modified = true;
  }
  // UpdateBtn is still enabled here only after a No, so the old row's cells are reset to what its
  // record holds.
  if (UpdateBtn->isEnabled()) FillPageRow(old);
  PageGrid->selectRow(s);
  // Without ViewCheck the page being left is hidden; with it, that page stays shown.
  if (!ViewCheck->isChecked()) {
    SetCell(old, colShown, QString(), piHidden);
    window_->PageShown[old] = 0;
  }
  SetCell(old, colNumber, QString::asprintf("%3d", old), piNone);
  SetCell(s, colNumber, QString::asprintf("%3d", s), piCurrent);
  SetCell(s, colShown, QString(), piShown);
  window_->CurrentPage = s;
  window_->PageShown[s] = 1;
  if (AutoScalePage->isChecked()) FitPaperView(window_);
  // The undo journal is cleared on every page switch.
  ResetUndo(window_);
  Repaint(true);
  UpdateBtn->setEnabled(false);
  PagesHaveChanged();
}

// Stores the current row's cells in its page record. The name and title are compared with the pool
// in Shift JIS. Each one that changed and is not empty needs a new pool entry, and the room is
// checked before anything is written. For example, a new name with the title unchanged needs 1
// entry; with no room left a warning shows, nothing changes and UpdateBtn stays enabled.
void TPageGridDlg::UpdateBtnClick() {
  const int c = window_->CurrentPage;
  PageRecord& r = window_->Pages[c];
  std::string name = ToSjis(CellText(c, colName));
  std::string title = ToSjis(CellText(c, colTitle));
  bool nameChanged = name != GetPoolText(window_, r.NameIndex);
  bool titleChanged = title != GetPoolText(window_, r.TitleIndex);
  // A changed name is a new pool entry: pool texts never change under their index.
  std::int32_t needed = (nameChanged && !name.empty() ? 1 : 0) + (titleChanged && !title.empty() ? 1 : 0);
  if (needed > PoolRoom(window_)) {
    WarnCapacity(window_);
    return;
  }
  if (nameChanged) r.NameIndex = AddPoolText(window_, name);
  // A cell that is not a number is reset to 1.0, and 1.0 is stored. A number outside 0.00001 to
  // 10000, such as 20000, beeps and stores 1.0, while the cell keeps the typed text.
  auto scale = [&](int column) {
    std::optional<double> v = StrictDouble(CellText(c, column).toStdString());
    if (!v) {
      SetCell(c, column, QStringLiteral("1.0"));
      return 1.0;
    }
    if (*v < 0.00001 || *v > 10000) {
      Beep();
      return 1.0;
    }
    return *v;
  };
  r.DrawScale = scale(colDrawScale);
  r.DimScale = scale(colDimScale);
  QString paper = CellText(c, colPaper);
  // A0, A1, A2 and A4 are matched exactly; any other text, typed text included, gives paA3.
  r.Paper = paper == "A0" ? paA0 : paper == "A1" ? paA1 : paper == "A2" ? paA2 : paper == "A4" ? paA4 : paA3;
  // Any text but the landscape entry gives portrait.
  r.Orientation = CellText(c, colOrientation) == U("横") ? orLandscape : orPortrait;
  if (titleChanged) r.TitleIndex = AddPoolText(window_, title);
  UpdateBtn->setEnabled(false);
  PagesHaveChanged();
  Repaint(true);
  window_->Modified = true;
}

// Fills the dimension scale cell from the draw scale cell, taking 1.0 when that is not a number.
// DimScaleFor gives an empty string for a scale out of its range, and that case is reported
// instead. The record itself is written only by UpdateBtnClick.
void TPageGridDlg::DimScaleCalcBtnClick() {
  const int c = window_->CurrentPage;
  double v = StrictDouble(CellText(c, colDrawScale).toStdString()).value_or(1.0);
  std::string text = DimScaleFor(v);
  if (text.empty()) {
    Beep();
    MessageBox(U("入力されている図面倍率の値が範囲外です。"), MessageCaption, MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  SetCell(c, colDimScale, QString::fromStdString(text));
  UpdateBtn->setEnabled(true);
}

void TPageGridDlg::AllPageShowClick() {
  // Free pages get the flag too; the grid still shows them as free.
  for (int p = 0; p < kPageCount; ++p) window_->PageShown[p] = 1;
  FillPageGrid();
  Repaint(false);
  PagesHaveChanged();
}

void TPageGridDlg::AllPageNotShowClick() {
  // The current page always stays shown.
  for (int p = 0; p < kPageCount; ++p) window_->PageShown[p] = p == window_->CurrentPage ? 1 : 0;
  FillPageGrid();
  Repaint(false);
  PagesHaveChanged();
}

void TPageGridDlg::BackColorCheckClick() {
  if (KorvoForm) KorvoForm->BackColorCheck->setChecked(BackColorCheck->isChecked());
  // BackColorDown is set from the button before the drawing is repainted.
  BackColorDown = BackColorCheck->isChecked();
  Repaint(false);
}

void TPageGridDlg::AutoScalePageClick() {
  // Only the main form's button is set. This dialog reads its own AutoScalePage when it switches
  // pages.
  if (KorvoForm) KorvoForm->AutoScalePage->setChecked(AutoScalePage->isChecked());
}

void TPageGridDlg::SpecCopyClick() {
  // While the mode is on, a pointing-hand cursor marks the grid, and the next click on a used row
  // copies from that page.
  SpecCopyMode = !SpecCopyMode;
  SpecCopy->setChecked(SpecCopyMode);
  if (SpecCopyMode)
    PageGrid->viewport()->setCursor(Qt::PointingHandCursor);
  else
    PageGrid->viewport()->unsetCursor();
}

// Copies the current page's settings onto every other page after a Yes.
void TPageGridDlg::SpecAllCopyClick() {
  if (MessageBox(U("現ページの設定を他のページ全てに反映させますか？"), MessageCaption, MsgIcon::Question,
                 MsgButtons::YesNo) != mrYes)
    return;
  const int c = window_->CurrentPage;
  // One new title frame name per page: all of them must fit, or none is written.
  if (!GetPoolText(window_, window_->Pages[c].TitleIndex).empty() && PoolRoom(window_) < kPageCount - 1) {
    WarnCapacity(window_);
    return;
  }
  for (int p = 0; p < kPageCount; ++p)
    if (p != c) CopyPageSettings(window_, c, p);
  FillPageGrid();
  Repaint(false);
  window_->Modified = true;
}

// Offers page 0 and each free page as targets, with ProposedTargetPage's choice preset, or empty
// text when it gives a negative number. Cancel gives nullopt; otherwise the trimmed text is
// parsed, and callers check its range themselves.
std::optional<int> TPageGridDlg::ChooseTarget(const QString& caption) {
  TListInputDlg& dlg = ListInputDlg();
  dlg.setWindowTitle(caption);
  dlg.ComboBox->clear();
  dlg.ComboBox->addItem(QStringLiteral("0"));
  for (int p : FreePages(window_)) dlg.ComboBox->addItem(QString::number(p));
  int proposed = ProposedTargetPage(window_, window_->CurrentPage);
  dlg.ComboBox->setCurrentText(proposed < 0 ? QString() : QString::number(proposed));
  if (RunModal(dlg) != mrOk) return std::nullopt;
  return ParseLong(dlg.ComboBox->currentText().trimmed().toStdString());
}

// After confirmation, deletes only the elements of page 0. On Cancel the grid is refilled and
// false is returned, so callers stop.
bool TPageGridDlg::ClearPageZero() {
  if (MessageBox(U("ページ０のデータは消去されますが良いですか？"), MessageCaption, MsgIcon::Information,
                 MsgButtons::OkCancel) != mrOk) {
    FillPageGrid();
    return false;
  }
  DeletePageElements(window_, 0);
  return true;
}

// Makes page d used, shown and current. With hideOthers, as used by the copy and move buttons,
// every other page is hidden and the trap cleared; drags keep the other pages' shown flags.
void TPageGridDlg::EndPageChange(int d, bool hideOthers) {
  if (hideOthers)
    for (int p = 0; p < kPageCount; ++p) window_->PageShown[p] = 0;
  window_->PageUsed[d] = 1;
  window_->PageShown[d] = 1;
  window_->CurrentPage = d;
  if (hideOthers) ClearTrap(window_);
  window_->Modified = true;
  // The journal names elements on pages that have changed under it: its steps would undo the wrong things.
  ResetUndo(window_);
  Repaint(true);
  FillPageGrid();
  PagesHaveChanged();
}

void TPageGridDlg::CopyBtnClick() {
  const int c = window_->CurrentPage;
  std::optional<int> target = ChooseTarget(U("ページ複写先は？"));
  if (!target) return;
  const int d = *target;
  // Capacity is checked after the target is chosen but before page 0 is cleared, so a refused copy
  // deletes nothing.
  if (!PageCopyFits(window_, c)) {
    WarningBox(U("総要素量を超過します"));
    return;
  }
  if (d == 0) {
    // Page 0 onto itself would delete what it is about to copy.
    if (c == 0) {
      WarningBox(U("このページはすでに作成されているか範囲外です"));
      return;
    }
    if (!ClearPageZero()) return;
  } else if (d < 1 || d >= kPageCount || window_->PageUsed[d]) {
    WarningBox(U("このページはすでに作成されているか範囲外です"));
    return;
  }
  // Elements are copied before the record; then d becomes current with every other page hidden.
  CopyPageElements(window_, c, d);
  CopyPageRecord(window_, c, d);
  EndPageChange(d, true);
}

// Page 0 never moves. A target of 0 is cleared after confirmation and then receives the page; the
// record moves by assignment and the source page is freed.
void TPageGridDlg::MoveBtnClick() {
  const int c = window_->CurrentPage;
  if (c == 0) {
    WarningBox(U("ページ０（主図）は移動できません"));
    return;
  }
  std::optional<int> target = ChooseTarget(U("ページ移動先は？"));
  if (!target) return;
  const int d = *target;
  if (d == 0) {
    if (!ClearPageZero()) return;
  } else if (d < 0 || d >= kPageCount || window_->PageUsed[d]) {
    WarningBox(U("このページはすでに作成されているか範囲外です"));
    return;
  }
  MovePageElements(window_, c, d, false);
  window_->Pages[d] = window_->Pages[c];
  window_->PageUsed[c] = 0;
  window_->PageShown[c] = 0;
  EndPageChange(d, true);
}

void TPageGridDlg::DelBtnClick() {
  const int c = window_->CurrentPage;
  if (c == 0) {
    WarningBox(U("ページ０（主図）は削除できません"));
    return;
  }
  if (MessageBox(U("ページ ［ ") + QString::number(c) + U(" ］ 本当に削除しますか。"), MessageCaption,
                 MsgIcon::Information, MsgButtons::OkCancel) != mrOk)
    return;
  // The new current page is the nearest used page below the deleted one. For example, with pages
  // 0, 2 and 5 used, deleting 5 makes 2 current; if none below is used, c - 1 is taken.
  int next = c - 1;
  for (int p = c - 1; p >= 0; --p)
    if (window_->PageUsed[p]) {
      next = p;
      break;
    }
  DeletePageElements(window_, c);
  window_->PageUsed[c] = 0;
  window_->PageShown[c] = 0;
  window_->PageShown[next] = 1;
  window_->CurrentPage = next;
  window_->Modified = true;
  ResetUndo(window_);
  Repaint(true);
  FillPageGrid();
  PagesHaveChanged();
}

void TPageGridDlg::PageListBtnClick() {
  std::vector<std::string> lines = PageReport(window_, window_->windowTitle().toStdString());
  QStringList text;
  for (const std::string& line : lines) text << FromSjis(line);
  if (KorvoForm) KorvoForm->ShowPageReport(text.join('\n'));
}

// Arms a drag only from the current page's number cell and returns whether a drag may start.
// DragSourcePage is set before the checks, but a false return keeps eventFilter from dropping.
bool TPageGridDlg::PageGridMouseDown(int row, int column, Qt::KeyboardModifiers modifiers) {
  if (row != window_->CurrentPage || column != colNumber) return false;
  DragSourcePage = window_->CurrentPage;
  // Page 0 is dragged only with Ctrl: it can be copied, never moved.
  if (DragSourcePage == 0 && !(modifiers & Qt::ControlModifier)) return false;
  if (!window_->PageUsed[DragSourcePage]) {
    Beep();
    return false;
  }
  return true;
}

// Drops the dragged page on row t, copying it with Ctrl and moving it otherwise. The target must
// be free, except page 0, whose elements are cleared after confirmation. For example, page 3
// dragged onto free page 7 moves there, and 7 becomes current while the other pages keep their
// shown flags.
void TPageGridDlg::PageGridDragDrop(int row, Qt::KeyboardModifiers modifiers) {
  const int t = row;
  const int s = DragSourcePage;
  if (t < 0 || t >= kPageCount || t == s || s < 0) return;
  const bool copy = (modifiers & Qt::ControlModifier) != 0;
  if ((window_->PageUsed[t] && t != 0) || (s == 0 && !copy)) {
    Beep();
    return;
  }
  if (copy && !PageCopyFits(window_, s)) {
    WarningBox(U("総要素量を超過します"));
    return;
  }
  if (t == 0 && !ClearPageZero()) return;
  if (copy) {
    CopyPageRecord(window_, s, t);
    CopyPageElements(window_, s, t);
  } else {
    window_->Pages[t] = window_->Pages[s];
    window_->PageUsed[s] = 0;
    window_->PageShown[s] = 0;
    MovePageElements(window_, s, t, true);
  }
  EndPageChange(t, false);
}

// A press asks PageGridMouseDown whether to arm a drag, and the first move away from the press
// point starts it. The release restores the cursor for the current mode and drops on the row under
// the pointer, or passes -1 when it is off the rows.
bool TPageGridDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == PageGrid->viewport() && window_) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        dragArmed_ = dragging_ = false;
        if (e->button() != Qt::LeftButton) break;
        QModelIndex index = PageGrid->indexAt(e->position().toPoint());
        if (!index.isValid()) break;
        dragArmed_ = PageGridMouseDown(index.row(), index.column(), EventModifiers(e->modifiers()));
        pressPos_ = e->position().toPoint();
        break;
      }
      case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Any move of one pixel or more starts the drag.
        if (dragArmed_ && !dragging_ && (e->position().toPoint() - pressPos_).manhattanLength() >= 1) {
          dragging_ = true;
          PageGrid->viewport()->setCursor(Qt::DragMoveCursor);
        }
        // The rows under a drag are not selected as it passes.
        if (dragging_) return true;
        break;
      }
      case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        bool dropped = dragging_;
        dragArmed_ = dragging_ = false;
        if (!dropped) break;
        if (SpecCopyMode)
          PageGrid->viewport()->setCursor(Qt::PointingHandCursor);
        else
          PageGrid->viewport()->unsetCursor();
        QModelIndex index = PageGrid->indexAt(e->position().toPoint());
        PageGridDragDrop(index.isValid() ? index.row() : -1, EventModifiers(e->modifiers()));
        // The release is swallowed, so the table does not also report a click on the drop row.
        return true;
      }
      default: break;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TPageGridDlg::keyPressEvent(QKeyEvent* event) {
  // Escape and F5 close the dialog as the Close button does; other keys go to QDialog.
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F5) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace korvo
