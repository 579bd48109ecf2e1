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
#include <QFileInfo>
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
  // A dialog sent to a missing folder would open wherever the last one was:
  // the folder removed since the start is made again first.
  ASSERT_TRUE(QDir(QString::fromStdString(Path("HPGL"))).removeRecursively());
  dialog_seam::Clear();
  dialog_seam::Push(QString::fromStdString(Path("OUT/plan.gl")));
  f->HpglOutClick();
  ASSERT_FALSE(dialog_seam::Shown().empty());
  EXPECT_EQ(dialog_seam::Shown()[0].kind, "save");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(Path("HPGL"))).isDir());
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

// A stand-in external program that writes its arguments, one a line, to out.
void WriteStandIn(const std::string& program, const std::string& out) {
  QDir().mkpath(QFileInfo(QString::fromStdString(program)).absolutePath());
  QFile f(QString::fromStdString(program));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".part'\nmv '" + out + ".part' '" + out + "'\n").c_str());
  f.close();
  f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// The lines a stand-in wrote, waiting for them a while; empty when it never ran.
QStringList StandInArgs(const std::string& out, int waitMs = kPatienceMs) {
  QFile f(QString::fromStdString(out));
  for (int waited = 0; !f.exists() && waited < waitMs; waited += 50) QTest::qWait(50);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

TEST_F(PlotCommandsTest, PrintToolGetsTheCurrentPageWithItsPaperSwitch) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->KvPrintItemClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  const std::string out = Path("args.txt");
  KvPrintFolder = Path("KVPRINT");
  WriteStandIn(Path("KVPRINT/KVPRINT.EXE"), out);
  ShippedPlotter();
  f->FileNewItemClick();
  TChildForm* w = f->ActiveDrawing();
  AppendLine(w, false, 10, 10, 100, 10);
  w->Pages[0].Paper = paA3;
  w->Pages[0].Orientation = orPortrait;
  f->KvPrintDItemClick();
  EXPECT_EQ(StandInArgs(out), QStringList({QString::fromStdString(Path("HPGL/KVPRINT.GL")), "/A3R", "/P"}));
  EXPECT_NE(ReadFile("HPGL/KVPRINT.GL").find("PD"), std::string::npos);

  // A plot file that cannot be written starts no tool with the old one.
  QFile::remove(QString::fromStdString(out));
  PlotterFile = "NONE.PLT";
  dialog_seam::Clear();
  f->KvPrintItemClick();
  EXPECT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(StandInArgs(out, 500).isEmpty());

  // A tool that is not there is said.
  PlotterFile = "HPDJ430.PLT";
  KvPrintFolder = Path("NOWHERE");
  dialog_seam::Clear();
  f->KvPrintItemClick();
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith(QString::fromUtf8(" を起動できません。")));
}

TEST_F(PlotCommandsTest, NcEditorStartsWithNoArgumentAndNothingWhenUnset) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  NcViewTool.clear();
  f->KvViewItemClick();
  EXPECT_TRUE(dialog_seam::Shown().empty());
  const std::string out = Path("editor.txt");
  NcViewTool = Path("NC TOOLS/editor");
  WriteStandIn(NcViewTool, out);
  QFile(QString::fromStdString(out)).remove();
  f->KvViewItemClick();
  StandInArgs(out);
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(out))) << "started, the blank in its path notwithstanding";
  EXPECT_TRUE(dialog_seam::Shown().empty());
  NcViewTool.clear();
}

}  // namespace
}  // namespace korvo::test
