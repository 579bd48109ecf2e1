// The page manager through its grid and buttons: new pages, row edits,
// copy, move, delete and drag of whole pages, and the page report.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"
#include "shell/ListInput.h"
#include "shell/PageGrid.h"
#include "shell/PageOperations.h"
#include "core/model/Drawing.h"

#include <QLineEdit>
#include <cstring>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <Qsci/qsciscintilla.h>
#include <QToolButton>
#include <functional>

namespace korvo::test {
namespace {

// Turns the UTF-8 literals of this file into QString, so they compare equal to the grid texts and
// the texts of the boxes recorded by dialog_seam.
QString U(const char* s) { return QString::fromUtf8(s); }

// Every test builds its drawing through the real main window (form_) and runs the page manager as
// a modal dialog answered by dialog_seam, so the grid, the buttons and the drawing behind are
// checked together.
class PageManagerTest : public ShellTest {
 protected:
  // A drawing with pages 0 and 2 used; page 0 has two lines, page 2 three
  // lines and a note, a name and a title frame name; page 2 is current.
  TChildForm* MakeDrawing() {
    Open();
    form_->FileNewItem->trigger();
    TChildForm* w = form_->ActiveDrawing();
    AppendLine(w, false, 0, 0, 10, 0);
    AppendLine(w, false, 0, 0, 0, 10);
    // The lines appended after this call land on page 2, so page 2 ends with elements 2, 3 and 4
    // (lines), 5 (the note) and 6 (the undo step's line), five live elements, while page 0 keeps
    // elements 0 and 1.
    InitPage(w, 2);
    for (int i = 0; i < 3; ++i) AppendLine(w, false, i, 0, i, 5);
    ElementData note{};
    note.SetFloat(0, 1.0f);
    note.SetFloat(1, 2.0f);
    // Slot 4 of a note record holds the pool index of its Shift-JIS text; the copy test compares
    // this slot between an original and its copy.
    note.SetInt(4, AddPoolText(w, U8ToSjis("注記")));
    AppendNote(w, false, ekNote, note);
    w->Pages[2].NameIndex = AddPoolText(w, U8ToSjis("断面図"));
    w->Pages[2].TitleIndex = AddPoolText(w, "A3.WK4");
    // Page 0 starts hidden, which the grid shows as mark 2 in its first column.
    w->PageShown[0] = 0;
    // One undo step, so that a dropped history shows.
    JournalElement(w, uaAdded, AppendLine(w, false, 5, 5, 6, 6));
    CommitUndoStep(w);
    return w;
  }

  // Runs the page manager (F5) with the grid driven by act, then closes it.
  void Manage(const std::function<void(TPageGridDlg&)>& act) {
    // The handler is pushed before AcPageExecute, so the seam has an answer ready when the modal
    // dialog opens. It shows the dialog and flushes events so cells have geometry for mouse
    // clicks, runs act, and always ends with reject.
    dialog_seam::Push(DialogHandler([act](QDialog& d) {
      auto& dlg = static_cast<TPageGridDlg&>(d);
      dlg.show();
      Flush();
      act(dlg);
      dlg.reject();
      return int(mrCancel);
    }));
    form_->AcPageExecute();
    Flush();
  }

  static QPoint CellPoint(TPageGridDlg& dlg, int row, int column) {
    // Scrolling comes first because visualItemRect is in viewport coordinates; a row out of view,
    // such as page 9, would give a point outside the viewport.
    dlg.PageGrid->scrollToItem(dlg.PageGrid->item(row, column));
    return dlg.PageGrid->visualItemRect(dlg.PageGrid->item(row, column)).center();
  }
  static void ClickCell(TPageGridDlg& dlg, int row, int column, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(dlg.PageGrid->viewport(), Qt::LeftButton, mods, CellPoint(dlg, row, column));
  }
  // Drags the current page's number onto another row; the modifiers hold at the press and at the drop.
  static void Drag(TPageGridDlg& dlg, int to, Qt::KeyboardModifiers atPress, Qt::KeyboardModifiers atDrop) {
    QWidget* viewport = dlg.PageGrid->viewport();
    // The drag starts on the number cell (column 1) of the current page's row.
    int from = PageGridWindow(dlg)->CurrentPage;
    QPoint a = CellPoint(dlg, from, 1);
    QPoint b = CellPoint(dlg, to, 1);
    QTest::mousePress(viewport, Qt::LeftButton, atPress, a);
    // A short step of 3 pixels comes before the jump to the target row, then the button is
    // released there with atDrop.
    QTest::mouseMove(viewport, a + QPoint(0, 3));
    QTest::mouseMove(viewport, b);
    QTest::mouseRelease(viewport, Qt::LeftButton, atDrop, b);
  }
  // Ignores the dialog: the grid edits the main window's active drawing, and grid rows are page
  // numbers (row 2 is page 2).
  static TChildForm* PageGridWindow(TPageGridDlg&) { return KorvoForm->ActiveDrawing(); }
  // The next target page chosen in the list dialog.
  static void AnswerTarget(const QString& page) {
    // Must be pushed before Copy or Move is clicked, since those buttons ask for the target page
    // in a TListInputDlg.
    dialog_seam::Push(DialogHandler([page](QDialog& d) {
      static_cast<TListInputDlg&>(d).ComboBox->setCurrentText(page);
      return int(mrOk);
    }));
  }
  int Live(TChildForm* w, int page) { return LivePageElements(w, page); }
  QString LastMessage() {
    // Walks the recorded boxes from the newest back and skips entries of any other kind, so a beep
    // or a list dialog after a message does not hide it; gives an empty string when no message was
    // shown.
    for (auto it = dialog_seam::Shown().rbegin(); it != dialog_seam::Shown().rend(); ++it)
      if (it->kind == "message") return it->text;
    return {};
  }
};

TEST_F(PageManagerTest, OpensOnTheCurrentPageWhoseRowAloneIsEdited) {
  TChildForm* w = MakeDrawing();
  Manage([&](TPageGridDlg& dlg) {
    // Grid columns: 0 the show mark, 1 the page number, 2 the name, 3 the drawing scale, 4 the
    // dimension scale, 5 the paper, 6 the orientation, 7 the title frame.
    EXPECT_EQ(dlg.PageGrid->currentRow(), 2);
    EXPECT_EQ(dlg.PageGrid->item(2, 2)->text(), U("断面図"));
    EXPECT_EQ(dlg.PageGrid->item(2, 7)->text(), "A3.WK4");
    EXPECT_EQ(dlg.PageGrid->item(2, 1)->text(), "  2");
    EXPECT_EQ(dlg.PageGrid->item(2, 1)->data(Qt::UserRole).toInt(), 0);  // the current page's mark
    EXPECT_EQ(dlg.PageGrid->item(0, 0)->data(Qt::UserRole).toInt(), 2);  // hidden
    EXPECT_EQ(dlg.PageGrid->item(5, 0)->data(Qt::UserRole).toInt(), 1);  // free
    // Only the current row's cells from the name on are editable; the number column and rows of
    // other pages are not.
    EXPECT_TRUE(dlg.CanEditCell(2, 2));
    EXPECT_FALSE(dlg.CanEditCell(2, 1));
    EXPECT_FALSE(dlg.CanEditCell(0, 2));

    // An edit left without 更新 is dropped when another page becomes current
    // and the question to store it is answered No.
    ClickCell(dlg, 2, 2);
    auto* editor = dlg.PageGrid->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "X");
    EXPECT_TRUE(dlg.UpdateBtn->isEnabled());
    // Pushed before the click on page 0, so it answers the question whether to store the edit.
    dialog_seam::Push(int(mrNo));
    ClickCell(dlg, 0, 1);
    EXPECT_EQ(w->CurrentPage, 0);
    EXPECT_EQ(dlg.PageGrid->item(2, 2)->text(), U("断面図"));
    EXPECT_FALSE(dlg.UpdateBtn->isEnabled());
  });
  EXPECT_EQ(GetPoolText(w, w->Pages[2].NameIndex), U8ToSjis("断面図"));
  // The switch drops the undo history and, with ViewCheck up, hides the page left.
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_EQ(w->PageShown[2], 0);
  // Two rows in the quick page panel: the used pages 0 and 2.
  EXPECT_EQ(form_->PageViewGrid->rowCount(), 2);
}

// A page's show mark shows or hides it and leaves the highlight on the current
// page: the drawing behind keeps showing that page whole.
TEST_F(PageManagerTest, ShowMarkKeepsTheHighlightOnTheCurrentPage) {
  TChildForm* w = MakeDrawing();
  Manage([&](TPageGridDlg& dlg) {
    // Toggles page 0 from hidden to shown, while the current page and the single selected row stay
    // on page 2.
    ClickCell(dlg, 0, 0);
    EXPECT_EQ(w->PageShown[0], 1);
    EXPECT_EQ(w->CurrentPage, 2);
    EXPECT_EQ(dlg.PageGrid->currentRow(), 2);
    ASSERT_EQ(dlg.PageGrid->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(dlg.PageGrid->selectionModel()->selectedRows().front().row(), 2);
    const int beeps = dialog_seam::BeepCount();
    ClickCell(dlg, 5, 0);  // a free page: beep
    EXPECT_EQ(dialog_seam::BeepCount(), beeps + 1);
    EXPECT_EQ(dlg.PageGrid->currentRow(), 2);
  });
}

// A title frame chosen in the current row's cell and not yet stored: clicking
// another page asks; Yes stores it first, Cancel stays on the row with the edit.
TEST_F(PageManagerTest, AnUnstoredTitleFrameIsStoredOrKeptAfterAsking) {
  // An empty file is enough for FRAME2.WK4 to be offered in the title frame combo box.
  WriteFile("TITLE/FRAME2.WK4", "");
  const struct {
    int answer;
    int current;
    const char* stored;
  } cases[] = {{mrYes, 0, "FRAME2.WK4"}, {mrCancel, 2, "A3.WK4"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TChildForm* w = MakeDrawing();
    Manage([&](TPageGridDlg& dlg) {
      ClickCell(dlg, 2, 7);
      Flush();
      // The click on column 7 opens a combo box editor inside the viewport; Flush lets it appear
      // first.
      auto* combo = dlg.PageGrid->viewport()->findChild<QComboBox*>();
      ASSERT_NE(combo, nullptr);
      combo->setCurrentIndex(combo->findText("FRAME2.WK4"));
      EXPECT_TRUE(dlg.UpdateBtn->isEnabled());
      // Cleared before the answer is pushed, so LastMessage can only see the question raised by
      // the next click.
      dialog_seam::Clear();
      dialog_seam::Push(c.answer);
      ClickCell(dlg, 0, 2);
      EXPECT_EQ(LastMessage(), U("現ページの変更を更新しますか？"));
      EXPECT_EQ(w->CurrentPage, c.current);
      EXPECT_EQ(dlg.PageGrid->item(2, 7)->text(), "FRAME2.WK4");
      EXPECT_EQ(dlg.UpdateBtn->isEnabled(), c.answer == mrCancel);
    });
    EXPECT_EQ(GetPoolText(w, w->Pages[2].TitleIndex), c.stored);
    Destroy();
  }
}

// The quick page panel and the status bar's page number follow each change
// while the manager is still open, as after the same change made elsewhere.
TEST_F(PageManagerTest, QuickPagePanelAndPageNumberFollowWhileOpen) {
  const struct {
    const char* name;
    std::function<void(TPageGridDlg&)> act;
    const char* rows;  // the panel's rows: page, * when shown, the name
    int current;
  } cases[] = {
      {"new page",
       [](TPageGridDlg& dlg) {
         dialog_seam::Push(int(mrOk));
         ClickCell(dlg, 5, 2);
       },
       "0 | 2 断面図 | 5*", 5},
      {"show mark", [](TPageGridDlg& dlg) { ClickCell(dlg, 0, 0); }, "0* | 2* 断面図", 2},
      {"move",
       [](TPageGridDlg& dlg) {
         AnswerTarget("7");
         QTest::mouseClick(dlg.MoveBtn, Qt::LeftButton);
       },
       "0 | 7* 断面図", 7},
      {"name stored",
       [](TPageGridDlg& dlg) {
         // setText alone does not mark the row; PageGridEditChange is called after it so 更新 has an
         // edit to store.
         dlg.PageGrid->item(2, 2)->setText(U("正面図"));
         dlg.PageGridEditChange();
         QTest::mouseClick(dlg.UpdateBtn, Qt::LeftButton);
       },
       "0 | 2* 正面図", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeDrawing();
    QTableWidget* panel = form_->PageViewGrid;
    Manage([&](TPageGridDlg& dlg) {
      c.act(dlg);
      QStringList rows;
      // In the quick panel column 2 holds the page number, column 0's UserRole the shown flag and
      // column 1 the name: page 2, shown and named 断面図, reads "2* 断面図".
      for (int r = 0; r < panel->rowCount(); ++r) {
        QString row = panel->item(r, 2)->text();
        if (panel->item(r, 0)->data(Qt::UserRole).toBool()) row += '*';
        if (!panel->item(r, 1)->text().isEmpty()) row += ' ' + panel->item(r, 1)->text();
        rows << row;
      }
      EXPECT_EQ(rows.join(" | ").toStdString(), c.rows);
      ASSERT_FALSE(panel->selectedItems().empty());
      // The selected panel row must be the current page, and the status bar shows it as "P 5" for
      // page 5.
      EXPECT_EQ(panel->item(panel->selectedItems().front()->row(), 2)->text().toInt(), c.current);
      EXPECT_EQ(StatusPanelText(spPage), "P " + std::to_string(c.current));
    });
    Destroy();
  }
}

TEST_F(PageManagerTest, ClickOnAFreePageMakesItAfterAsking) {
  TChildForm* w = MakeDrawing();
  Manage([&](TPageGridDlg& dlg) {
    // Cancel leaves page 5 free; only the second click, answered OK, makes it.
    dialog_seam::Push(int(mrCancel));
    ClickCell(dlg, 5, 2);
    EXPECT_FALSE(w->PageUsed[5]);
    dialog_seam::Push(int(mrOk));
    ClickCell(dlg, 5, 2);
  });
  EXPECT_EQ(LastMessage(), U("新規ページを作成しますか？"));
  ASSERT_TRUE(w->PageUsed[5]);
  EXPECT_TRUE(w->PageShown[5]);
  EXPECT_EQ(w->CurrentPage, 5);
  // A new page gets A3 landscape, scales of 1 and no name (-1).
  EXPECT_EQ(w->Pages[5].Paper, paA3);
  EXPECT_EQ(w->Pages[5].Orientation, orLandscape);
  EXPECT_EQ(w->Pages[5].DrawScale, 1.0);
  EXPECT_EQ(w->Pages[5].DimScale, 1.0);
  EXPECT_EQ(w->Pages[5].NameIndex, -1);
  EXPECT_TRUE(w->Modified);
}

TEST_F(PageManagerTest, UpdateStoresTheRowWithNewPoolEntries) {
  TChildForm* w = MakeDrawing();
  const std::int32_t oldName = w->Pages[2].NameIndex;
  const std::int32_t texts = w->PoolTextCount;
  Manage([&](TPageGridDlg& dlg) {
    dlg.PageGrid->item(2, 2)->setText(U("正面図"));
    dlg.PageGrid->item(2, 3)->setText("abc");
    dlg.PageGrid->item(2, 4)->setText("20000");
    dlg.PageGrid->item(2, 5)->setText("A1");
    dlg.PageGrid->item(2, 6)->setText(U("縦"));
    dlg.PageGridEditChange();
    dialog_seam::Clear();
    QTest::mouseClick(dlg.UpdateBtn, Qt::LeftButton);
    // With 20000 as dimension scale and "abc" as drawing scale: the scale with no number is reset
    // to 1.0 in the grid, the out-of-range one stays in the cell with one beep, and neither
    // reaches the record, which keeps 1.0 for both.
    EXPECT_EQ(dlg.PageGrid->item(2, 3)->text(), "1.0");    // no number: reset
    EXPECT_EQ(dlg.PageGrid->item(2, 4)->text(), "20000");  // out of range: kept, with a beep
    EXPECT_EQ(dialog_seam::BeepCount(), 1);
    EXPECT_FALSE(dlg.UpdateBtn->isEnabled());
  });
  const PageRecord& r = w->Pages[2];
  EXPECT_EQ(GetPoolText(w, r.NameIndex), U8ToSjis("正面図"));
  EXPECT_NE(r.NameIndex, oldName);
  EXPECT_EQ(GetPoolText(w, oldName), U8ToSjis("断面図"));  // pool texts never change
  // Only the new name needs a pool entry, so the count grows by exactly one; the title frame is
  // unchanged and reuses its entry.
  EXPECT_EQ(w->PoolTextCount, texts + 1);
  EXPECT_EQ(r.DrawScale, 1.0);
  EXPECT_EQ(r.DimScale, 1.0);
  EXPECT_EQ(r.Paper, paA1);
  EXPECT_EQ(r.Orientation, orPortrait);
}

TEST_F(PageManagerTest, UpdateWithAFullPoolWarnsAndKeepsTheEdits) {
  TChildForm* w = MakeDrawing();
  while (PoolRoom(w) > 0) AddPoolText(w, "x");
  Manage([&](TPageGridDlg& dlg) {
    dlg.PageGrid->item(2, 2)->setText(U("正面図"));
    dlg.PageGridEditChange();
    QTest::mouseClick(dlg.UpdateBtn, Qt::LeftButton);
    EXPECT_TRUE(dlg.UpdateBtn->isEnabled());
    EXPECT_EQ(dlg.PageGrid->item(2, 2)->text(), U("正面図"));
  });
  EXPECT_EQ(GetPoolText(w, w->Pages[2].NameIndex), U8ToSjis("断面図"));
  EXPECT_EQ(LastMessage(), U("データ量が設定値を超えました"));
}

TEST_F(PageManagerTest, DimensionScaleFromTheDrawingScale) {
  const struct {
    const char* drawScale;
    const char* dimScale;  // empty: the out-of-range box
  } cases[] = {{"0.5", "2"}, {"0.33333", "3"}, {"0.7", "1.42857"}, {"4", "0.25"}, {"20000", ""}, {"x", "1"}};
  MakeDrawing();
  for (const auto& c : cases) {
    Manage([&](TPageGridDlg& dlg) {
      dlg.PageGrid->item(2, 3)->setText(c.drawScale);
      // "?" seeds the cell so an unchanged cell can be told from a computed one.
      dlg.PageGrid->item(2, 4)->setText("?");
      dialog_seam::Clear();
      QTest::mouseClick(dlg.DimScaleCalcBtn, Qt::LeftButton);
      if (*c.dimScale) {
        EXPECT_EQ(dlg.PageGrid->item(2, 4)->text(), c.dimScale) << c.drawScale;
        EXPECT_TRUE(dlg.UpdateBtn->isEnabled());
      } else {
        EXPECT_EQ(dlg.PageGrid->item(2, 4)->text(), "?");
        EXPECT_EQ(LastMessage(), U("入力されている図面倍率の値が範囲外です。"));
      }
    });
  }
}

TEST_F(PageManagerTest, CopyDoublesTheLiveElementsOntoTheTarget) {
  TChildForm* w = MakeDrawing();
  // Element 2 is the first line of page 2; with it deleted, page 2 has four live elements
  // (elements 3 to 6) to copy. Element 3 carries the trapped flag, which no element may keep after
  // the copy.
  w->ElementStates[2] |= esDeleted;  // a deleted element stays behind
  w->ElementStates[3] |= esTrapped;
  const std::int32_t before = w->ElementCount;
  Manage([&](TPageGridDlg& dlg) {
    AnswerTarget("7");
    QTest::mouseClick(dlg.CopyBtn, Qt::LeftButton);
  });
  EXPECT_EQ(Live(w, 7), 4);
  EXPECT_EQ(w->ElementCount, before + 4);
  EXPECT_EQ(w->CurrentPage, 7);
  for (int p = 0; p < kPageCount; ++p) EXPECT_EQ(w->PageShown[p] != 0, p == 7) << p;
  // Texts of their own: same words, other entries.
  const ElementData& copy = w->ElementRecords[before + 2];
  ASSERT_EQ(w->ElementHeaders[before + 2].Kind(), ekNote);
  EXPECT_NE(copy.Int(4), w->ElementRecords[5].Int(4));
  EXPECT_EQ(GetPoolText(w, copy.Int(4)), U8ToSjis("注記"));
  EXPECT_NE(w->Pages[7].NameIndex, w->Pages[2].NameIndex);
  EXPECT_EQ(GetPoolText(w, w->Pages[7].NameIndex), U8ToSjis("断面図"));
  EXPECT_EQ(GetPoolText(w, w->Pages[7].TitleIndex), "A3.WK4");
  for (std::int32_t i = 0; i < w->ElementCount; ++i) EXPECT_FALSE(w->ElementStates[i] & esTrapped) << i;
  EXPECT_EQ(UndoSteps, 0);
  EXPECT_TRUE(w->Modified);
  // The quick page list follows when the manager closes.
  EXPECT_EQ(form_->PageViewGrid->rowCount(), 3);
}

TEST_F(PageManagerTest, MoveOntoPageZeroReplacesItAfterAsking) {
  TChildForm* w = MakeDrawing();
  Manage([&](TPageGridDlg& dlg) {
    AnswerTarget("0");
    // Page 0 is already used, so moving onto it asks to replace it; OK deletes page 0's elements
    // and frees page 2.
    dialog_seam::Push(int(mrOk));
    QTest::mouseClick(dlg.MoveBtn, Qt::LeftButton);
  });
  EXPECT_EQ(w->CurrentPage, 0);
  EXPECT_EQ(Live(w, 0), 5);  // the three lines, the note and the undo step's line of page 2
  EXPECT_FALSE(w->PageUsed[2]);
  EXPECT_EQ(GetPoolText(w, w->Pages[0].NameIndex), U8ToSjis("断面図"));
  EXPECT_TRUE(w->ElementStates[0] & esDeleted);
  EXPECT_EQ(UndoSteps, 0);
}

TEST_F(PageManagerTest, DeleteMakesTheNextLowerUsedPageCurrent) {
  TChildForm* w = MakeDrawing();
  // Makes page 4 used and current, with one plain line and one line recorded as an undo step.
  InitPage(w, 4);
  AppendLine(w, false, 0, 0, 1, 1);
  JournalElement(w, uaAdded, AppendLine(w, false, 1, 1, 2, 2));
  CommitUndoStep(w);
  Manage([&](TPageGridDlg& dlg) {
    dialog_seam::Push(int(mrOk));
    QTest::mouseClick(dlg.DelBtn, Qt::LeftButton);
  });
  EXPECT_EQ(LastMessage(), U("ページ ［ 4 ］ 本当に削除しますか。"));
  // Pages 0, 2 and 4 were used; deleting 4 makes 2 current, the next lower used page.
  EXPECT_EQ(w->CurrentPage, 2);
  EXPECT_FALSE(w->PageUsed[4]);
  EXPECT_EQ(Live(w, 4), 0);
  EXPECT_EQ(UndoSteps, 0);  // undoing the line would bring it back on a freed page
}

TEST_F(PageManagerTest, RefusedPageOperations) {
  const struct {
    const char* name;
    int current;
    const char* target;  // nullptr: no target is asked
    int button;          // 0 copy, 1 move, 2 delete
    bool fillPool;
    const char* message;
  } cases[] = {
      {"page 0 onto itself", 0, "0", 0, false, "このページはすでに作成されているか範囲外です"},
      {"onto a used page", 2, "2", 0, false, "このページはすでに作成されているか範囲外です"},
      {"beyond the pages", 2, "256", 0, false, "このページはすでに作成されているか範囲外です"},
      {"moving page 0", 0, nullptr, 1, false, "ページ０（主図）は移動できません"},
      {"deleting page 0", 0, nullptr, 2, false, "ページ０（主図）は削除できません"},
      {"no pool room for the texts", 2, "9", 0, true, "総要素量を超過します"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChildForm* w = MakeDrawing();
    // The current page is set directly, without the grid, so page 0 can be the one copied, moved
    // or deleted.
    w->CurrentPage = c.current;
    if (c.fillPool)
      while (PoolRoom(w) > 0) AddPoolText(w, "x");
    const std::int32_t count = w->ElementCount;
    Manage([&](TPageGridDlg& dlg) {
      if (c.target) AnswerTarget(c.target);
      QPushButton* buttons[3] = {dlg.CopyBtn, dlg.MoveBtn, dlg.DelBtn};
      QTest::mouseClick(buttons[c.button], Qt::LeftButton);
    });
    EXPECT_EQ(LastMessage(), U(c.message));
    EXPECT_EQ(w->ElementCount, count);
    EXPECT_EQ(w->CurrentPage, c.current);
    // A refused operation keeps the single undo step made by MakeDrawing.
    EXPECT_EQ(UndoSteps, 1);
    Destroy();
  }
}

TEST_F(PageManagerTest, DragMovesOrCopiesAPageOntoAnotherNumber) {
  const struct {
    const char* name;
    int current;
    int to;
    Qt::KeyboardModifiers atPress, atDrop;
    bool beeps;
    int liveOnTarget;
  } cases[] = {
      {"move", 2, 9, {}, {}, false, 5},
      {"copy", 2, 9, Qt::ControlModifier, Qt::ControlModifier, false, 5},
      {"onto a used page", 2, 4, {}, {}, true, 0},
      {"page 0 is never moved", 0, 9, Qt::ControlModifier, {}, true, 0},
      {"page 0 is copied", 0, 9, Qt::ControlModifier, Qt::ControlModifier, false, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TChildForm* w = MakeDrawing();
    w->CurrentPage = c.current;
    // Page 4 is made used to be the occupied target; InitPage also changes the current page, so it
    // is set again after it.
    InitPage(w, 4);
    w->CurrentPage = c.current;
    Manage([&](TPageGridDlg& dlg) {
      dialog_seam::Clear();
      Drag(dlg, c.to, c.atPress, c.atDrop);
      EXPECT_EQ(dialog_seam::BeepCount(), c.beeps ? 1 : 0);
    });
    if (c.beeps) {
      EXPECT_EQ(w->CurrentPage, c.current);
      EXPECT_EQ(UndoSteps, 1);
    } else {
      EXPECT_EQ(w->CurrentPage, c.to);
      EXPECT_EQ(Live(w, c.to), c.liveOnTarget);
      // The source page stays used only when Ctrl is held at the drop; Ctrl held only at the press
      // still moves, and moving page 0 beeps.
      EXPECT_EQ(w->PageUsed[c.current] != 0, bool(c.atDrop & Qt::ControlModifier));
      EXPECT_EQ(UndoSteps, 0);
    }
    Destroy();
  }
}

TEST_F(PageManagerTest, ReportWithAJapaneseName) {
  TChildForm* w = MakeDrawing();
  // Page 3 is added so the report lists pages 0, 2 and 3 (eight header lines and three page lines,
  // eleven in all); page 2 is made current again after it.
  InitPage(w, 3);
  w->CurrentPage = 2;
  // The two kanji take four Shift-JIS bytes, two each.
  std::memcpy(w->Info.Title, U8ToSjis("軸受").c_str(), 4);
  w->Info.CreateDate = 45000.0;  // 2023/03/15
  Manage([&](TPageGridDlg& dlg) { QTest::mouseClick(dlg.PageListBtn, Qt::LeftButton); });
  QStringList lines = form_->Editor->text().split('\n');
  ASSERT_EQ(lines.size(), 11);
  EXPECT_EQ(lines[0], U("ZentoＣＡＤページレポート ") + w->windowTitle());
  EXPECT_EQ(lines[1], U("題名 : 軸受"));
  EXPECT_EQ(lines[3], U("作成日 : 2023/03/15"));
  EXPECT_EQ(lines[4], U("更新日 : "));
  EXPECT_EQ(lines[7], QString(96, '-'));
  // Names are padded to 55 bytes of Shift-JIS: a kanji counts two.
  std::string page2 = ToSjis(lines[9]);
  // Page 2's line: the number in three digits, the paper, both scales with three decimals, then
  // the name: 断面図 is six Shift-JIS bytes, so 49 spaces pad it to 55, and the title frame follows.
  std::string expected = "002  A3    1.000   1.000 " + U8ToSjis("断面図") + std::string(49, ' ') + " A3.WK4";
  EXPECT_EQ(page2, expected);
  EXPECT_EQ(ToSjis(lines[10]).substr(0, 10), "003  A3   ");
}

TEST(PageReportTest, ADashedLineFollowsEveryTenPages) {
  TDrawing d;
  for (int p = 0; p < 21; ++p) d.PageUsed[p] = 1;
  std::vector<std::string> lines = PageReport(&d, "X.DG4");
  // Eight header lines, 21 page lines and two dashed lines: pages 0 to 9 take indices 8 to 17, the
  // first dash 18, pages 10 to 19 take 19 to 28, the second dash 29, and page 20 comes last at 30.
  ASSERT_EQ(lines.size(), 8u + 21u + 2u);
  EXPECT_EQ(lines[8 + 10], std::string(96, '-'));
  EXPECT_EQ(lines[8 + 21], std::string(96, '-'));
  EXPECT_EQ(lines.back().substr(0, 3), "020");
}

TEST(PageTargetTest, TheFirstFreePageAfterTheCurrentElseTheFirstFreeOne) {
  TDrawing d;
  for (int p = 0; p < kPageCount; ++p) d.PageUsed[p] = 1;
  d.PageUsed[3] = d.PageUsed[200] = 0;
  // From page 100 the search finds 200, the first free page after it; from 220 none is free after
  // it, so it turns to the first free page, 3; with no free page at all it gives -1.
  EXPECT_EQ(ProposedTargetPage(&d, 100), 200);
  EXPECT_EQ(ProposedTargetPage(&d, 220), 3);
  d.PageUsed[3] = d.PageUsed[200] = 1;
  EXPECT_EQ(ProposedTargetPage(&d, 0), -1);
}

}  // namespace
}  // namespace korvo::test
