// The Tools menu's external programs: the NC editor, and the print tool that
// gets the current page as an HP-GL file with its paper switch.

#include "core/Child.h"
#include "core/Settings.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "shell/Main.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>

namespace korvo {

namespace {

// Starts program with args, never through a shell; a program that is not
// there or does not start is said.
void StartExternal(const QString& program, const QStringList& args) {
  if (!QFileInfo(program).isFile() || !QProcess::startDetached(program, args))
    WarningBox(program + QString::fromUtf8(" を起動できません。"));
}

// The print tool's paper switch: /A0 to /A4, with R for a portrait page.
std::string PrintToolPaperSwitch(const PageRecord& page) {
  const int paper = std::clamp<int>(page.Paper, paA0, paA4);
  return "/A" + std::to_string(paper) + (page.Orientation == orPortrait ? "R" : "");
}

}  // namespace

void TKorvoForm::KvViewItemClick() {
  if (NcViewTool.empty()) return;
  StartExternal(QString::fromStdString(NcViewTool), {});
}

void TKorvoForm::KvPrintItemClick() { StartPrintTool(false); }
void TKorvoForm::KvPrintDItemClick() { StartPrintTool(true); }

void TKorvoForm::StartPrintTool(bool atOnce) {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  const std::string file = ProgramFolder + kHpglDir + "KVPRINT.GL";
  QDir().mkpath(QString::fromStdString(ProgramFolder + kHpglDir));
  // The tool never gets the file of an earlier run: a failed write was said.
  if (!WritePlotFile(w, file, false)) return;
  QStringList args{QString::fromStdString(file),
                   QString::fromStdString(PrintToolPaperSwitch(w->Pages[w->CurrentPage]))};
  if (atOnce) args << QStringLiteral("/P");
  StartExternal(QDir(QString::fromStdString(KvPrintFolder)).filePath(QStringLiteral("KVPRINT.EXE")), args);
}

}  // namespace korvo
