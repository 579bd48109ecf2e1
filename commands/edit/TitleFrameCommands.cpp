/*
 * Holds two title frame commands, each a step machine on CommandStep. One moves the current page's
 * origin to a given point, which carries the frame with it. The other writes the current page as a
 * title frame file, under a typed name or a path from the save dialog.
 */
#include "commands/edit/TitleFrameCommands.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/input/CommandSteps.h"
#include "core/model/TitleFrame.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QFileInfo>
#include <QString>

#include <cerrno>

namespace korvo {

void CmdMoveTitleFrame(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "図枠配置基準座標を入力して下さい。");
      SetPointStep(form);
      ShowLastValue(form, false, 0);
      CommandStep = 1;
      break;
    case 1: {
      // TakePoint fills x and y from the event; when it gives no point, the command beeps and
      // keeps the step.
      double x = 0, y = 0;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      // The frame moves with the page's origin; no element changes, so the
      // move is not journaled. It is wiped at its old place and at its new
      // one: the screen then draws both places again, the frame below the
      // figures as a repaint draws it.
      if (RepaintLayer.PaintTitleFrame) RepaintLayer.PaintTitleFrame(form, pcScreen);
      PageRecord& page = form->Pages[form->CurrentPage];
      page.OriginX = x;
      page.OriginY = y;
      if (RepaintLayer.PaintTitleFrame) RepaintLayer.PaintTitleFrame(form, pcScreen);
      form->update();
      // The drawing is marked as changed though nothing is journalled, so the move has no undo
      // step.
      form->Modified = true;
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

void CmdSaveTitleFrame(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: {
      SetPrompt(form, "保存図枠名を入力して下さい。");
      SetPickFilter(form, 0);
      SetInputFlags(form, ifText);
      ShowLastValue(form, false, 0);
      // Prepares the form's save dialog to open in the title folder with the WK4 filter and
      // extension. Arming it lets a file be chosen there instead of a typed name.
      FileDialogOptions& dialog = form->SaveDialog;
      dialog.folder = QString::fromStdString(TitleFolder);
      dialog.filter = QString::fromUtf8("KORVO Ver4 図枠形式(*.WK4)|*.WK4");
      dialog.defaultExt = QStringLiteral("WK4");
      form->SaveDialogArmed = true;
      CommandStep = 1;
      break;
    }
    case 1: {
      QString path;
      if (event == ceValue) {
        QString folder = QString::fromStdString(TitleFolder);
        // A typed name is converted from Shift-JIS and placed in the title folder with one slash
        // between, so a name ABC becomes the folder, a slash, then ABC.WK4.
        if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
        path = folder + FromSjis(InputText) + QStringLiteral(".WK4");
      } else if (event == ceFile) {
        path = QString::fromStdString(InputText);
      } else {
        Beep();
        break;
      }
      // An existing file is overwritten only after OK; any other answer leaves the command at step
      // 1 for another name.
      if (QFileInfo::exists(path) &&
          MessageBox(path, QString::fromUtf8("図枠更新しますか！"), MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
        break;
      // A write failure is reported with errno as the write left it. No step change follows, so
      // the command stays at step 1.
      if (!WriteTitleFrame(form, path.toStdString()))
        WriteFailureBox(QString::fromUtf8("保存失敗"), path.toStdString(), errno);
      break;
    }
    default: break;
  }
}

void RegisterTitleFrameCommands() {
  RegisterCommand(1550, CmdMoveTitleFrame);
  RegisterCommand(1551, CmdSaveTitleFrame);
}

}  // namespace korvo
