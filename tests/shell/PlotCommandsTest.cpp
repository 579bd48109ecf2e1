// The HP-GL and PDF exports and plotting through the main window: a beep
// without a drawing, the save dialog, the shipped definition, the overwrite
// question, the path as chosen; the tool strip's plot item over a real
// pseudo-terminal.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"

#include "output/plot/PlotSender.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QToolBar>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace korvo::test {
namespace {

class PlotCommandsTest : public ShellTest {
 protected:
  // The plotter definition that ships with the program, chosen in the settings.
  void ShippedPlotter() {
    QDir().mkpath(QString::fromStdString(Path("PLOTTER")));
    ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(KORVO_TEST_DATA) +
                                                   "/../../output/plot/PLOTTER/HPDJ430.PLT"),
                            QString::fromStdString(Path("PLOTTER/HPDJ430.PLT"))));
    PlotterFile = "HPDJ430.PLT";
  }
};

TEST_F(PlotCommandsTest, HpglExportWritesThePathAsChosen) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->HpglOutClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  ShippedPlotter();
  f->FileNewItemClick();
  AppendLine(f->ActiveDrawing(), false, 10, 10, 100, 10);
  QDir().mkpath(QString::fromStdString(Path("OUT")));
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("OUT/plan.gl")));
  f->HpglOutClick();
  ASSERT_FALSE(dialog_seam::Shown().empty());
  EXPECT_EQ(dialog_seam::Shown()[0].kind, "save");
  const std::string gl = ReadFile("OUT/plan.gl");
  EXPECT_EQ(gl.rfind("IN;\r\n", 0), 0u) << gl;
  EXPECT_NE(gl.find("PD"), std::string::npos);
  EXPECT_EQ(gl.substr(gl.size() - 9), "PU;SP0;\r\n");
}

TEST_F(PlotCommandsTest, ToolStripItemPlotsTheDrawingToThePort) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  PlotPortOverride = QString::fromLocal8Bit(ttyname(slave));
  Parity = 0, ByteSize = 8, StopBits = 2, XFlow = 1, BaudRate = 9600;
  ShippedPlotter();
  TKorvoForm* f = Open();
  f->FileNewItemClick();
  AppendLine(f->ActiveDrawing(), false, 10, 10, 100, 10);
  QWidget* item = f->ToolSelector->widgetForAction(f->ToolItems[6]);

  // Not ready: nothing is sent.
  dialog_seam::Clear();
  dialog_seam::Push(int(mrCancel));
  QTest::mouseClick(item, Qt::LeftButton);
  Flush();
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].text, QString::fromUtf8("プロッターの準備は良いですか"));
  EXPECT_TRUE(f->PlotSender.isNull());
  EXPECT_EQ(PlotState, 0);

  dialog_seam::Push(int(mrOk));
  QTest::mouseClick(item, Qt::LeftButton);
  ASSERT_FALSE(f->PlotSender.isNull());
  ASSERT_TRUE(f->PlotSender->wait(10000));
  Flush();
  EXPECT_EQ(PlotState, 0);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = ::read(master, buf, sizeof buf)) > 0;) got.append(buf, std::size_t(n));
  EXPECT_EQ(got.rfind("IN;", 0), 0u) << got;
  EXPECT_NE(got.find("PD"), std::string::npos) << got;
  PlotPortOverride.clear();
  ::close(master);
  ::close(slave);
}

TEST_F(PlotCommandsTest, PdfExportAsksBeforeOverwriting) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->PdfItemClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  f->FileNewItemClick();
  AppendLine(f->ActiveDrawing(), false, 10, 10, 100, 10);
  struct Case {
    int answer;
    bool replaced;
  } cases[] = {{mrNo, false}, {mrYes, true}};
  for (const Case& c : cases) {
    WriteFile("plan.pdf", "old");
    dialog_seam::Clear();
    dialog_seam::Push(QString::fromStdString(Path("plan.pdf")));
    dialog_seam::Push(c.answer);
    f->PdfItemClick();
    ASSERT_EQ(dialog_seam::Shown().size(), 2u);
    EXPECT_EQ(dialog_seam::Shown()[0].kind, "save");
    EXPECT_EQ(dialog_seam::Shown()[1].text, QString::fromUtf8("上書きしますか！"));
    EXPECT_EQ(ReadFile("plan.pdf").rfind("%PDF-", 0) == 0, c.replaced) << c.answer;
  }
}

}  // namespace
}  // namespace korvo::test
