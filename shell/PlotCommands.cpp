// Hard copies other than printing: the HP-GL file export, plotting to a pen
// plotter through the sender thread, and the PDF export.

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "output/plot/PlotFile.h"
#include "output/plot/PlotSender.h"
#include "output/pdf/PdfExport.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"
#include "shell/Main.h"
#include "shell/Ribbon.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace korvo {

namespace {

void StartPlot(TChildForm* w, int) {
  TKorvoForm* shell = KorvoForm;
  if (MessageBox(QString::fromUtf8("プロッターの準備は良いですか"), MessageCaption, MsgIcon::Question,
                 MsgButtons::OkCancel) == mrOk &&
      shell && !shell->PlotSender) {
    // One plot at a time from here until the sender has ended.
    PlotState = 1;
    const std::string file = ProgramPath(kWorkDir, "PLOT.OUT");
    if (WritePlotFile(w, file, false)) {
      auto* sender = new PlotDrv(file, QString(), shell);
      QObject::connect(sender, &PlotDrv::PlotImage, shell, &TKorvoForm::ShowPlotImage, Qt::QueuedConnection);
      QObject::connect(
          sender, &PlotDrv::PlotMessage, shell, [](const QString& text) { WarningBox(text); },
          Qt::QueuedConnection);
      QObject::connect(sender, &QThread::finished, sender, &QObject::deleteLater);
      shell->PlotSender = sender;
      shell->ShowPlotImage(30);
      sender->start();
    } else {
      PlotState = 0;
    }
  } else if (shell && !shell->PlotSender) {
    shell->ShowPlotImage(6);
  }
  EndSubFunction(w);
}

}  // namespace

void RegisterPlotSubFunction() { RegisterSubFunction(sfPlot, StartPlot); }

void TKorvoForm::ShowPlotImage(int image) {
  if (ToolItems.size() > 6) ToolItems[6]->setIcon(ToolIcon(image));
}

void TKorvoForm::PlotBtnClick() {
  if (PlotState != 0 || PlotSender) {
    Beep();
    if (MessageBox(QString::fromUtf8("プロッター出力中止しますか。"), MessageCaption, MsgIcon::Question,
                   MsgButtons::YesNo) == mrYes && PlotState == 1)
      PlotState = 2;
    return;
  }
  TChildForm* w = ActiveDrawing();
  if (!w || SubFunction != 0) {
    Beep();
    return;
  }
  StartSubFunction(w, sfPlot);
}

void TKorvoForm::HpglOutClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  FileDialogOptions options;
  options.folder = QString::fromStdString(ProgramFolder + kHpglDir);
  // A dialog told to open in a missing folder opens where the last one was.
  QDir().mkpath(options.folder);
  options.filter = QString::fromUtf8("HP-GL 形式(*.GL)|*.GL");
  options.defaultExt = QStringLiteral("GL");
  const std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  // The path is the user's as chosen: file systems here tell case apart.
  WritePlotFile(w, chosen->toStdString(), true);
}

void TKorvoForm::PdfItemClick() {
  TChildForm* w = ActiveDrawing();
  if (!w) {
    Beep();
    return;
  }
  // The dialog opens where it was last used.
  static QString folder;
  const PageRecord& page = w->Pages[std::clamp(w->CurrentPage, 0, kPageCount - 1)];
  FileDialogOptions options;
  options.folder = folder;
  options.fileName = FromSjis(GetPoolText(w, page.NameIndex));
  options.filter = QString::fromUtf8("PDF 形式(*.PDF)|*.PDF");
  options.defaultExt = QStringLiteral("pdf");
  options.confirmOverwrite = false;  // the command asks its own question
  const std::optional<QString> chosen = SaveFileDialog(options);
  if (!chosen || chosen->isEmpty()) return;
  folder = QFileInfo(*chosen).absolutePath();
  if (QFileInfo::exists(*chosen) &&
      MessageBox(QString::fromUtf8("上書きしますか！"), MessageCaption, MsgIcon::Question, MsgButtons::YesNo) != mrYes)
    return;
  // The path is the user's as chosen.
  ExportPdf(w, chosen->toStdString());
}

}  // namespace korvo
