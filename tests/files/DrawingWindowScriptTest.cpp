// The drawing window and the script host: a window refuses to close while a
// script runs, and activating another window asks the script to stop there.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "script/ScriptHost.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace korvo {
namespace {

class DrawingWindowScriptTest : public test::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ElementCapacity = 20;
    TextPoolCapacity = 10;
    Scale = 1.0;
    InstallScriptHost();
  }
  void TearDown() override {
    TheScriptHost().Running = false;
    SetScriptLink(nullptr);
    ProgramFolderTest::TearDown();
  }
};

TEST_F(DrawingWindowScriptTest, ClosingIsRefusedWhileAScriptRuns) {
  QPointer<TChildForm> w = new TChildForm;
  w->Modified = true;
  TheScriptHost().Running = true;
  dialog_seam::Clear();
  EXPECT_FALSE(w->close());
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);  // no question about the changes
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("スクリプト実行中です。"));
  EXPECT_EQ(dialog_seam::Shown()[0].caption, MessageCaption);
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  TheScriptHost().Running = false;
  w->Modified = false;
  EXPECT_TRUE(w->close());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}

TEST_F(DrawingWindowScriptTest, ActivatingAnotherWindowStopsTheScriptThere) {
  QMdiArea area;
  auto* a = new TChildForm;
  auto* b = new TChildForm;
  QMdiSubWindow* subA = area.addSubWindow(a);
  QMdiSubWindow* subB = area.addSubWindow(b);
  area.show();
  area.setActiveSubWindow(subA);

  TheScriptHost().Running = true;
  a->ScriptEvent = -1;
  b->ScriptEvent = -1;
  area.setActiveSubWindow(nullptr);
  area.setActiveSubWindow(subA);  // the same window again: the run goes on
  EXPECT_EQ(a->ScriptEvent, -1);
  area.setActiveSubWindow(subB);
  EXPECT_EQ(b->ScriptEvent, 255);
  EXPECT_EQ(a->ScriptEvent, -1);

  TheScriptHost().Running = false;
  b->ScriptEvent = -1;
  area.setActiveSubWindow(subA);
  area.setActiveSubWindow(subB);
  EXPECT_EQ(b->ScriptEvent, -1);
}

}  // namespace
}  // namespace korvo
