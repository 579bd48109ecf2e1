// Hard copies other than printing: the HP-GL file export.

#include "core/Child.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "shell/Main.h"

namespace korvo {

void TKorvoForm::HpglOutClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  FileDialogOptions options;
  options.folder = QString::fromStdString(ProgramFolder + kHpglDir);
  options.filter = QString::fromUtf8("HP-GL 形式(*.GL)|*.GL");
  options.defaultExt = QStringLiteral("GL");
  const std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  // The path is the user's as chosen: file systems here tell case apart.
  WritePlotFile(w, chosen->toStdString(), true);
}

}  // namespace korvo
