#include "annotation/DimCommands.h"

#include "annotation/DimEdit.h"
#include "annotation/ElementChange.h"
#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementRecords.h"
#include "core/input/ElementTrackers.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <cmath>

namespace korvo {

namespace {

bool PickedKind(const TChildForm* form, std::uint8_t kind) {
  const std::int32_t i = form->PickedElement;
  return i >= 0 && i < form->ElementCount && form->ElementHeaders[i].Kind() == kind;
}

// A pick of a linear dimension; another dimension is told, other events beep.
bool TakeLinearDimension(TChildForm* form, int event) {
  if (event != ceElement) {
    Beep();
    return false;
  }
  if (!PickedKind(form, ekDimLinear)) {
    WarningBox(QString::fromUtf8("整列対象は水平.垂直.距離寸法のみです。"));
    return false;
  }
  return true;
}

// Step 0 of the three commands: a dimension of the current page.
void AskDimension(TChildForm* form, const char* prompt) {
  SetElementStep(form, prompt, pfDimension | pfCurrentPage);
  ShowLastValue(form, false, 0);
  CommandStep = 1;
}

// The reference line of the alignment: the feet of its extension lines.
double alignF1X = 0, alignF1Y = 0, alignF2X = 0, alignF2Y = 0;
double alignAngle = 0;

}  // namespace

void CmdDimMove(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: AskDimension(form, "移動する寸法線を選択して下さい。"); break;
    case 1: {
      if (event != ceElement) {
        Beep();
        break;
      }
      const std::int32_t i = form->PickedElement;
      PickPair.Index1 = i;
      SetPrompt(form, "異動先の座標を入力して下さい。");
      SetPointStep(form);
      DrawElement(form, i, pcScreen);
      form->ExcludedElement = i;
      TrackDimension(form, rfStart | rfDraw, CursorX, CursorY, i);
      CommandStep = 2;
      break;
    }
    case 2: {
      const std::int32_t i = PickPair.Index1;
      if (i < 0 || i >= form->ElementCount) {
        ResetCommand(form, -1);
        break;
      }
      double nx = 0, ny = 0;
      if (!TakePoint(form, event, nx, ny)) {
        Beep();
        break;
      }
      EraseRubberBand(form);
      form->ExcludedElement = -1;
      // Erased when picked: the change draws it again at its new place.
      const std::uint8_t kind = form->ElementHeaders[i].Kind();
      ChangeInPlace(form, i, [&](DimensionRecord& r) {
        switch (kind) {
          case ekDimDatumX: r.SetFloat(1, float(ny)); break;  // the text stays on the point's vertical
          case ekDimDatumY: r.SetFloat(0, float(nx)); break;  // and here on its horizontal
          default:
            r.SetFloat(0, float(nx));
            r.SetFloat(1, float(ny));
            if (kind == ekDimLinear && DimSetCenterDown) PlaceDimText(form, r);
            break;
        }
      });
      ResetCommand(form, -1);
      break;
    }
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimAlign(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: AskDimension(form, "整列基準になる寸法線を選択して下さい。"); break;
    case 1: {
      if (!TakeLinearDimension(form, event)) break;
      const std::int32_t i = form->PickedElement;
      LinearDimFeet(form->ElementRecords[i], alignF1X, alignF1Y, alignF2X, alignF2Y);
      alignAngle = PseudoAngleToRadian(DirectionToPseudoAngle(alignF1X, alignF1Y, alignF2X, alignF2Y));
      SetElementStep(form, "整列する寸法線を選択して下さい。", pfDimension);
      ShowLastValue(form, false, 0);
      CommandStep = 2;
      break;
    }
    case 2: {
      if (!TakeLinearDimension(form, event)) break;
      const std::int32_t i = form->PickedElement;
      // The dimension's text moves across the reference line onto it.
      const DimensionRecord& r = form->ElementRecords[i];
      const double px = r.Float(0), py = r.Float(1);
      const double a = alignAngle;
      double cx = 0, cy = 0;
      if (IntersectLineLine(px + 100 * std::cos(a - kPi / 2), py + 100 * std::sin(a - kPi / 2),
                            px + 100 * std::cos(a + kPi / 2), py + 100 * std::sin(a + kPi / 2), alignF1X,
                            alignF1Y, alignF2X, alignF2Y, cx, cy) == 0) {
        Beep();  // a reference without extent has no line to align to
        break;
      }
      ChangeInPlace(form, i, [cx, cy](DimensionRecord& rec) {
        rec.SetFloat(0, float(cx));
        rec.SetFloat(1, float(cy));
      });
      break;
    }
    default: ResetCommand(form, -1); break;
  }
}

void CmdDimEdit(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0: AskDimension(form, "編集する寸法線を選択して下さい。"); break;
    case 1: {
      if (event != ceElement) {
        Beep();
        break;
      }
      const std::int32_t i = form->PickedElement;
      if (EditDimensionText(form, i) == mrOk) RedrawElement(form, i);
      ResetCommand(form, -1);
      break;
    }
    default: ResetCommand(form, -1); break;
  }
}

}  // namespace korvo
