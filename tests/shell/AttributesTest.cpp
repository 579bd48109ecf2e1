// The drawing attributes of new elements and the display switches, set from
// the tool bars, the context menu and the attribute buttons of the ribbon.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/input/InputLine.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "core/model/UndoJournal.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "shell/Ribbon.h"

#include <QAction>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <set>
#include <vector>

namespace korvo::test {
namespace {

QString U(const char* s) { return QString::fromUtf8(s); }

class AttributesTest : public ShellTest {
 protected:
  QAction* Pop(const char* name) { return form_->PopupMenu1->findChild<QAction*>(QString::fromLatin1(name)); }
  // Answers the value dialog of the size buttons with a text.
  static void AnswerValue(const QString& text) {
    dialog_seam::Push(DialogHandler([text](QDialog& d) {
      static_cast<TInputMinMaxDlg&>(d).ComboBox->setCurrentText(text);
      return int(mrOk);
    }));
  }
};

TEST_F(AttributesTest, ToolBarsAndTheirContextMenuTwinsSetTheAttributes) {
  Open();
  EXPECT_EQ(CurrentLineType, 0);
  EXPECT_EQ(CurrentPen, -1);
  EXPECT_TRUE(form_->LineTypeButtons[0]->isChecked());
  EXPECT_TRUE(form_->PenButtons[16]->isChecked());
  QTest::mouseClick(form_->LineTypeButtons[3], Qt::LeftButton);  // 一点鎖線
  EXPECT_EQ(CurrentLineType, 3);
  QTest::mouseClick(form_->LineTypeButtons[5], Qt::LeftButton);  // 作図線
  EXPECT_EQ(CurrentLineType, 6);
  QTest::mouseClick(form_->Dot2, Qt::LeftButton);
  EXPECT_EQ(CurrentLineWidth, 1);
  QTest::mouseClick(form_->PenButtons[4], Qt::LeftButton);
  EXPECT_EQ(CurrentPen, 4);
  EXPECT_EQ(form_->PenButtons[4]->toolTip(), U("5:黄色"));

  const struct {
    const char* item;
    int lineType, pen, decimals;
  } cases[] = {
      {"PopDash", 1, 4, -1}, {"PopSolid", 0, 4, -1}, {"PopPen8", 0, 8, -1}, {"PopExp100", 0, 8, 2}, {"PopTempLine", 6, 8, 2},
  };
  for (const auto& c : cases) {
    Pop(c.item)->trigger();
    EXPECT_EQ(CurrentLineType, c.lineType) << c.item;
    EXPECT_EQ(CurrentPen, c.pen) << c.item;
    if (c.decimals >= 0) {
      EXPECT_EQ(DimDecimals, c.decimals) << c.item;
    }
  }
  EXPECT_TRUE(form_->PenButtons[8]->isChecked());
  EXPECT_EQ(form_->PenButtons[8]->toolTip(), U("9:牡丹"));
  EXPECT_TRUE(form_->LineTypeButtons[5]->isChecked());
  EXPECT_EQ(form_->ExpButton->text(), "&3 1/100");
  // 太線 sets the thick width, as the width tool bar's 太線 does.
  QTest::mouseClick(form_->Dot1, Qt::LeftButton);
  Pop("PopBold")->trigger();
  EXPECT_EQ(CurrentLineWidth, 1);
  EXPECT_TRUE(form_->Dot2->isChecked());
  EXPECT_EQ(CurrentLineType, 6);
}

// A right click reaches the program through the window system, which also asks
// for a context menu: in a drawing the click is a point, and a menu over it
// would swallow the next point.
TEST_F(AttributesTest, TheContextMenuOpensBesideTheDrawingsNotOverThem) {
  Open();
  form_->FileNewItem->trigger();
  TChildForm* w = form_->ActiveDrawing();
  QTest::mouseClick(form_->ToolPanel, Qt::LeftButton, {}, form_->ToolPanel->tabRect(rpLine).center());
  SetInputFlags(w, ifCoordinate | ifRightClick);
  w->setFocus();
  Idle();
  QWindow* frame = form_->windowHandle();
  auto rightClick = [&](QWidget* on, QPoint p) {
    QTest::mouseMove(frame, on->mapTo(form_.get(), p));
    QTest::mouseClick(frame, Qt::RightButton, {}, on->mapTo(form_.get(), p));
    Flush();
  };
  rightClick(w, {100, 100});
  EXPECT_FALSE(form_->PopupMenu1->isVisible());
  rightClick(w, {260, 180});
  EXPECT_FALSE(form_->PopupMenu1->isVisible());
  EXPECT_EQ(Log.events, (std::vector<int>{cePoint, cePoint}));
  // Beside the drawing windows it opens.
  w->parentWidget()->showNormal();
  w->parentWidget()->setGeometry(0, 0, 200, 150);
  rightClick(form_->MdiArea->viewport(), form_->MdiArea->viewport()->rect().bottomRight() - QPoint(20, 20));
  EXPECT_TRUE(form_->PopupMenu1->isVisible());
  form_->PopupMenu1->close();
}

TEST_F(AttributesTest, TextSizeAndFalseScaleFromTheValueDialog) {
  Open();
  const struct {
    const char* typed;
    bool accepted;
    const char* caption;
  } sizes[] = {{"2000", true, "2000.0"}, {"2000.5", false, nullptr}, {"0.09", false, nullptr},
               {"abc", false, nullptr},  {"4.85mm", true, "4.8"}};
  for (const auto& c : sizes) {
    dialog_seam::Clear();
    double before = CurrentTextSize;
    AnswerValue(c.typed);
    QTest::mouseClick(form_->SetTextSize, Qt::LeftButton);
    EXPECT_EQ(dialog_seam::BeepCount(), c.accepted ? 0 : 1) << c.typed;
    if (c.accepted) {
      EXPECT_EQ(form_->SetTextSize->text(), c.caption);
    } else {
      EXPECT_EQ(CurrentTextSize, before);
    }
  }
  EXPECT_EQ(CurrentTextSize, 4.85);

  AnswerValue("1.5");
  QTest::mouseClick(form_->SetOutScale, Qt::LeftButton);
  EXPECT_EQ(DimOutScale, 1.5);
  EXPECT_EQ(form_->SetOutScale->text(), "1.5/1");
  EXPECT_TRUE(form_->SetOutScale->styleSheet().contains("red"));
  AnswerValue("1");
  QTest::mouseClick(form_->SetOutScale, Qt::LeftButton);
  EXPECT_EQ(form_->SetOutScale->text(), "1/1");
  EXPECT_TRUE(form_->SetOutScale->styleSheet().contains("black"));
  dialog_seam::Push(int(mrCancel));
  QTest::mouseClick(form_->SetOutScale, Qt::LeftButton);
  EXPECT_EQ(DimOutScale, 1.0);
}

TEST_F(AttributesTest, DisplaySwitchesAreOneStateWithTwoViews) {
  Open();
  form_->ShowToolBar->show();  // hidden at first start: its buttons are clicked below
  form_->FileNewItem->trigger();
  ASSERT_TRUE(DimShowChecked);
  EXPECT_TRUE(form_->DimShowItem->isChecked());
  form_->DimShowItem->trigger();
  EXPECT_FALSE(DimShowChecked);
  EXPECT_FALSE(form_->DimShowItem->isChecked());
  EXPECT_TRUE(form_->DimShowBtn->isChecked());  // pressed while hidden
  QTest::mouseClick(form_->DimShowBtn, Qt::LeftButton);
  EXPECT_TRUE(DimShowChecked);
  EXPECT_TRUE(form_->DimShowItem->isChecked());
  EXPECT_FALSE(form_->DimShowBtn->isChecked());
  QTest::mouseClick(form_->TextShowBtn, Qt::LeftButton);
  EXPECT_FALSE(TextShowChecked);
  EXPECT_FALSE(form_->TextShowItem->isChecked());
  form_->TextShowItem->trigger();
  EXPECT_TRUE(TextShowChecked);
}

TEST_F(AttributesTest, ToolBarItemsShowAndHideTheirBars) {
  Open();
  QAction* item = form_->ToolBarActions[0];
  Idle();
  ASSERT_TRUE(item->isChecked());
  QTest::mouseClick(form_->LineTypeButtons[1], Qt::LeftButton);
  item->trigger();
  EXPECT_TRUE(form_->PenStyleToolBar->isHidden());
  item->trigger();
  EXPECT_FALSE(form_->PenStyleToolBar->isHidden());
  EXPECT_EQ(CurrentLineType, 1);
  // A bar closed by itself unticks its item when the program goes idle.
  form_->ColorToolBar->hide();
  Idle();
  EXPECT_FALSE(form_->ToolBarActions[2]->isChecked());
}

TEST_F(AttributesTest, RibbonSwitchesReachTheCommandsThatReadThem) {
  Open();
  QTest::mouseClick(form_->DimSetCenterBtn, Qt::LeftButton);
  EXPECT_EQ(DimSetCenterDown, form_->DimSetCenterBtn->isChecked());
  QTest::mouseClick(form_->DimSetCenterBtn, Qt::LeftButton);
  EXPECT_EQ(DimSetCenterDown, form_->DimSetCenterBtn->isChecked());
  QTest::mouseClick(form_->TextSlantBtn, Qt::LeftButton);
  EXPECT_EQ(TextSlantState, form_->TextSlantBtn->isChecked() ? 1 : 0);
  QTest::mouseClick(form_->CopyOn, Qt::LeftButton);
  EXPECT_TRUE(CopyOnMove);
  QTest::mouseClick(form_->CopyOff, Qt::LeftButton);
  EXPECT_FALSE(CopyOnMove);
}

TEST_F(AttributesTest, TrapButtonsChangeTheTrappedElementsOfTheCurrentPage) {
  Open();
  form_->FileNewItem->trigger();
  TChildForm* w = form_->ActiveDrawing();
  AppendLine(w, true, 0, 0, 10, 0);
  AppendLine(w, true, 0, 5, 10, 5);
  w->ElementStates[0] |= esTrapped;
  QTest::mouseClick(form_->LineTypeButtons[1], Qt::LeftButton);
  QTest::mouseClick(form_->Dot2, Qt::LeftButton);
  QTest::mouseClick(form_->TrapLineType, Qt::LeftButton);
  EXPECT_EQ(w->ElementHeaders[0].LineType(), 1);
  EXPECT_TRUE(w->ElementHeaders[0].Thick());
  EXPECT_EQ(w->ElementHeaders[1].LineType(), 0);
  EXPECT_EQ(UndoSteps, 1);
  QTest::mouseClick(form_->TrapLineColor, Qt::LeftButton);  // the automatic pen
  EXPECT_EQ(dialog_seam::Shown().back().text, U("ペン番号を設定してください。"));
  QTest::mouseClick(form_->PenButtons[2], Qt::LeftButton);
  QTest::mouseClick(form_->TrapLineColor, Qt::LeftButton);
  EXPECT_EQ(w->ElementHeaders[0].Pen(), 2);
  EXPECT_EQ(UndoSteps, 2);
}

TEST(PictogramTest, NoTwoButtonsOfAPageAlike) {
  for (int page = 0; page < 9; ++page) {
    std::vector<QImage> images;
    for (int i = 0;; ++i) {
      QString script = CommandPictogram(page, i);
      if (script.isEmpty()) break;
      QImage image = CommandIcon(page, i).pixmap(32, 32).toImage();
      for (std::size_t j = 0; j < images.size(); ++j) EXPECT_NE(image, images[j]) << page << ": " << i << " " << j;
      images.push_back(image);
    }
    EXPECT_EQ(images.size(), RibbonPages()[std::size_t(page)].Buttons.size()) << page;
  }
  std::set<QString> tools;
  for (int i = 0; i < kToolItemCount; ++i) EXPECT_TRUE(tools.insert(ToolPictogram(i)).second) << i;
}

}  // namespace
}  // namespace korvo::test
