// The HP-GL export through the main window: a beep without a drawing, the
// save dialog's folder and filter, the shipped definition, the path as chosen.

#include "ShellFixture.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>

namespace korvo::test {
namespace {

using PlotCommandsTest = ShellTest;

TEST_F(PlotCommandsTest, HpglExportWritesThePathAsChosen) {
  TKorvoForm* f = Open();
  dialog_seam::Clear();
  f->HpglOutClick();
  EXPECT_EQ(dialog_seam::BeepCount(), 1);

  QDir().mkpath(QString::fromStdString(Path("PLOTTER")));
  ASSERT_TRUE(QFile::copy(QString::fromStdString(std::string(KORVO_TEST_DATA) +
                                                 "/../../output/plot/PLOTTER/HPDJ430.PLT"),
                          QString::fromStdString(Path("PLOTTER/HPDJ430.PLT"))));
  PlotterFile = "HPDJ430.PLT";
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

}  // namespace
}  // namespace korvo::test
