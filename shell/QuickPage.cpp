// The quick page panel: the active drawing's used pages with their names; a
// click shows or hides a page or makes it the current one.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/Repaint.h"
#include "core/model/UndoJournal.h"
#include "core/view/ViewFit.h"
#include "platform/Sjis.h"
#include "shell/Main.h"
#include "shell/Ribbon.h"

#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace korvo {

namespace {

QTableWidgetItem* Cell(QTableWidget* grid, int row, int column) {
  QTableWidgetItem* item = grid->item(row, column);
  if (!item) {
    item = new QTableWidgetItem;
    grid->setItem(row, column, item);
  }
  return item;
}

// Highlights the row of the page; the highlight always marks the current page.
void SelectPageRow(QTableWidget* grid, int page) {
  for (int r = 0; r < grid->rowCount(); ++r) {
    if (Cell(grid, r, 2)->text().toInt() == page) {
      grid->selectRow(r);
      break;
    }
  }
}

}  // namespace

void TKorvoForm::ClearPageView() {
  PageViewGrid->clearContents();
  PageViewGrid->setRowCount(0);
}

void TKorvoForm::SetPageRow(int row, int page, bool shown) {
  QTableWidgetItem* mark = Cell(PageViewGrid, row, 0);
  mark->setIcon(PageShownIcon(shown));
  mark->setText(QString::asprintf("%3d", page));
  mark->setData(Qt::UserRole, shown);
}

void TKorvoForm::RefreshPageView() {
  TChildForm* w = ActiveDrawing();
  ClearPageView();
  if (!w) return;
  int n = 0;
  for (int p = 0; p < kPageCount; ++p) n += w->PageUsed[p] ? 1 : 0;
  PageViewGrid->setRowCount(n);
  int row = 0;
  for (int p = 0; p < kPageCount; ++p) {
    if (!w->PageUsed[p]) continue;
    SetPageRow(row, p, w->PageShown[p] != 0);
    Cell(PageViewGrid, row, 1)->setText(FromSjis(GetPoolText(w, w->Pages[p].NameIndex)));
    Cell(PageViewGrid, row, 2)->setText(QString::number(p));
    ++row;
  }
  SelectPageRow(PageViewGrid, w->CurrentPage);
}

void TKorvoForm::PageViewGridClickCell(int row, int column) {
  TChildForm* w = ActiveDrawing();
  if (!w || row < 0 || row >= PageViewGrid->rowCount()) return;
  bool ok = false;
  int p = Cell(PageViewGrid, row, 2)->text().toInt(&ok);
  // The click's own selection moved the highlight to the clicked row.
  struct KeepHighlight {
    QTableWidget* grid;
    TChildForm* w;
    ~KeepHighlight() { SelectPageRow(grid, w->CurrentPage); }
  } keep{PageViewGrid, w};
  if (!ok || p < 0 || p >= kPageCount || p == w->CurrentPage) return;
  if (column == 0) {
    w->PageShown[p] = w->PageShown[p] ? 0 : 1;
    SetPageRow(row, p, w->PageShown[p] != 0);
  } else if (column == 1) {
    int currentRow = 0;
    QString current = QString::number(w->CurrentPage);
    for (int r = 0; r < PageViewGrid->rowCount(); ++r) {
      if (Cell(PageViewGrid, r, 2)->text() == current) {
        currentRow = r;
        break;
      }
    }
    if (!ViewCheck->isChecked()) {
      SetPageRow(currentRow, w->CurrentPage, false);
      w->PageShown[w->CurrentPage] = 0;
    }
    SetPageRow(row, p, true);
    w->CurrentPage = p;
    w->PageShown[p] = 1;
    if (AutoScalePage->isChecked()) FitPaperView(w);
  } else {
    return;
  }
  // The list stays at its left edge, where the page marks are (following the
  // pointer scrolls the wide name column in), and the keys go to the drawing.
  KeepPageListAtLeftEdge();
  w->setFocus(Qt::OtherFocusReason);
  ShowPageNo(w);
  ResetUndo(w);
  RepaintDrawing(w, false);
}

void TKorvoForm::KeepPageListAtLeftEdge() {
  PageViewGrid->horizontalScrollBar()->setValue(0);
  // Once more after the click's own handling has finished.
  QTimer::singleShot(0, PageViewGrid, [grid = PageViewGrid] { grid->horizontalScrollBar()->setValue(0); });
}

void TKorvoForm::AllPageShowClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = 1;
  RefreshPageView();
  RepaintDrawing(w, false);
}

void TKorvoForm::AllPageNotShowClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) return;
  for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = p == w->CurrentPage ? 1 : 0;
  RefreshPageView();
  RepaintDrawing(w, false);
}

void TKorvoForm::BackColorCheckClick() {
  BackColorDown = BackColorCheck->isChecked();
  if (TChildForm* w = ActiveDrawing()) RepaintDrawing(w, false);
}

}  // namespace korvo
