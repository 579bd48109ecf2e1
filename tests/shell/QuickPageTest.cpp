// The quick page panel: rows of the used pages, showing and hiding a page,
// switching the current page, and the buttons for all pages.

#include "ShellFixture.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Sjis.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QApplication>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace korvo::test {
namespace {

class QuickPageTest : public ShellTest {
 protected:
  // A drawing with the used pages 0, 3 and 7; page 3 has a name.
  TChildForm* MakeDrawing() {
    Open();
    form_->FileNewItem->trigger();
    TChildForm* w = form_->ActiveDrawing();
    InitPage(w, 7);
    InitPage(w, 3);
    w->Pages[3].NameIndex = AddPoolText(w, U8ToSjis("平面図"));
    w->CurrentPage = 0;
    w->PageShown[3] = 0;
    w->PageShown[7] = 0;
    form_->RefreshPageView();
    return w;
  }
  void Click(int row, int column) {
    QTableWidget* grid = form_->PageViewGrid;
    QRect r = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 4, r.center().y()));
  }
  // Commits one undo step, so that an emptied history shows.
  void MakeUndoStep(TChildForm* w) {
    JournalElement(w, uaAdded, AppendLine(w, false, 0, 0, 1, 1));
    CommitUndoStep(w);
    ASSERT_EQ(UndoSteps, 1);
  }
  QString Text(int row, int column) { return form_->PageViewGrid->item(row, column)->text(); }
  bool Shown(int row) { return form_->PageViewGrid->item(row, 0)->data(Qt::UserRole).toBool(); }
};

TEST_F(QuickPageTest, RowsOfTheUsedPages) {
  TChildForm* w = MakeDrawing();
  QTableWidget* grid = form_->PageViewGrid;
  ASSERT_EQ(grid->rowCount(), 3);
  EXPECT_EQ(Text(0, 0), "  0");
  EXPECT_EQ(Text(1, 0), "  3");
  EXPECT_EQ(Text(2, 0), "  7");
  EXPECT_EQ(Text(1, 1), QString::fromUtf8("平面図"));
  EXPECT_EQ(Text(2, 2), "7");
  EXPECT_TRUE(Shown(0));
  EXPECT_FALSE(Shown(1));
  EXPECT_EQ(grid->currentRow(), 0);
  EXPECT_TRUE(grid->isColumnHidden(2));

  // Closing the last drawing empties the list.
  w->close();
  Flush();
  EXPECT_EQ(grid->rowCount(), 0);
}

TEST_F(QuickPageTest, ShowingHidingAndSwitchingPages) {
  TChildForm* w = MakeDrawing();
  // The current page's mark does nothing.
  MakeUndoStep(w);
  Click(0, 0);
  EXPECT_TRUE(w->PageShown[0]);
  EXPECT_EQ(UndoSteps, 1);
  // Another page's mark shows it, and the undo history goes.
  Click(1, 0);
  EXPECT_TRUE(w->PageShown[3]);
  EXPECT_TRUE(Shown(1));
  EXPECT_EQ(UndoSteps, 0);
  Click(1, 0);
  EXPECT_FALSE(w->PageShown[3]);

  struct Case {
    const char* name;
    bool keepShown;  // ViewCheck down
    bool autoFit;    // AutoScalePage down
    int row;
    int page;
  };
  const Case cases[] = {
      {"left page hidden, view fitted", false, true, 2, 7},
      {"left page stays shown, view kept", true, false, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    form_->ViewCheck->setChecked(c.keepShown);
    form_->AutoScalePage->setChecked(c.autoFit);
    int old = w->CurrentPage;
    w->ViewScale = 123.0;
    MakeUndoStep(w);
    Click(c.row, 1);
    EXPECT_EQ(w->CurrentPage, c.page);
    EXPECT_TRUE(w->PageShown[c.page]);
    EXPECT_EQ(w->PageShown[old] != 0, c.keepShown);
    EXPECT_EQ(w->ViewScale != 123.0, c.autoFit);
    EXPECT_EQ(UndoSteps, 0);
    EXPECT_EQ(StatusPanelText(spPage), "P " + std::to_string(c.page));
  }

  // Enter on the selected row makes its page current.
  form_->PageViewGrid->setCurrentCell(0, 1);
  QTest::keyClick(form_->PageViewGrid, Qt::Key_Return);
  EXPECT_EQ(w->CurrentPage, 0);
}

// Whatever is clicked, the highlight stays on the current page's row.
TEST_F(QuickPageTest, TheHighlightFollowsTheCurrentPage) {
  TChildForm* w = MakeDrawing();
  QTableWidget* grid = form_->PageViewGrid;
  auto highlighted = [grid] {
    QList<QTableWidgetItem*> items = grid->selectedItems();
    return items.isEmpty() ? -1 : items.front()->row();
  };
  Click(0, 1);  // page 0's name: already current
  Click(2, 0);  // page 7's mark: shown, not current
  EXPECT_TRUE(w->PageShown[7]);
  EXPECT_EQ(w->CurrentPage, 0);
  EXPECT_EQ(highlighted(), 0);
  EXPECT_EQ(grid->currentRow(), 0);
  Click(1, 1);  // page 3's name: now current
  EXPECT_EQ(highlighted(), 1);
}

// After a click the list stays at its left edge, where the page marks are, and
// the keys go to the drawing again: PgDn zooms it rather than moving the list.
TEST_F(QuickPageTest, AClickLeavesTheListAtItsLeftEdgeAndTheKeysWithTheDrawing) {
  TChildForm* w = MakeDrawing();
  form_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get(), kPatienceMs));
  QTableWidget* grid = form_->PageViewGrid;
  ASSERT_GT(grid->horizontalScrollBar()->maximum(), 0) << "the name column is wider than the panel";
  for (int column : {1, 0}) {
    SCOPED_TRACE(column);
    grid->setFocus();
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    Click(column == 1 ? 2 : 1, column);
    Flush();
    EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w);
  }
  const double scale = w->ViewScale;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
  EXPECT_LT(w->ViewScale, scale);

  // Nor does showing a name cell, by the pointer or the arrow keys, scroll it.
  grid->setFocus();
  grid->setCurrentCell(0, 1);
  QTest::keyClick(grid, Qt::Key_Down);
  EXPECT_EQ(grid->currentRow(), 1);
  grid->scrollTo(grid->model()->index(2, 1));
  EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
}

TEST_F(QuickPageTest, AllPagesShownOrHidden) {
  TChildForm* w = MakeDrawing();
  w->CurrentPage = 3;
  MakeUndoStep(w);
  QTest::mouseClick(form_->AllPageShow, Qt::LeftButton);
  for (int p = 0; p < kPageCount; ++p) ASSERT_TRUE(w->PageShown[p]) << p;
  EXPECT_TRUE(Shown(0) && Shown(1) && Shown(2));
  QTest::mouseClick(form_->AllPageNotShow, Qt::LeftButton);
  for (int p = 0; p < kPageCount; ++p) ASSERT_EQ(w->PageShown[p] != 0, p == 3) << p;
  EXPECT_EQ(form_->PageViewGrid->currentRow(), 1);
  // These two keep the undo history.
  EXPECT_EQ(UndoSteps, 1);
}

TEST_F(QuickPageTest, SwitchingDrawingsShowsTheNewOnesPages) {
  TChildForm* first = MakeDrawing();
  QMdiSubWindow* firstSub = form_->MdiArea->currentSubWindow();
  form_->FileNewItem->trigger();
  Flush();
  ASSERT_NE(form_->ActiveDrawing(), first);
  EXPECT_EQ(form_->PageViewGrid->rowCount(), 1);
  // Activated as a click on its frame does, not through a command that refreshes the list itself.
  form_->MdiArea->setActiveSubWindow(firstSub);
  Flush();
  ASSERT_EQ(form_->ActiveDrawing(), first);
  ASSERT_EQ(form_->PageViewGrid->rowCount(), 3);
  EXPECT_EQ(Text(1, 1), QString::fromUtf8("平面図"));
}

}  // namespace
}  // namespace korvo::test
