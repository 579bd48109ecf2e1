/*
 * Registers a symbol in four steps: an origin, two corners of a window, then a file name. The
 * origin and the window live in file-scope variables that each step fills for the next.
 * SelectInWindow marks the lines, circles, arcs and notes of the current page that reach into the
 * window. MarkedParts turns the marked elements into symbol parts relative to the origin, and
 * SaveSymbol writes them after the file dialog. CommandStep keeps the order, and a point that is
 * refused beeps and keeps the step.
 */
#include "annotation/SymbolRegister.h"

#include "annotation/SymbolCommands.h"

#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/input/Picking.h"
#include "core/input/RubberBand.h"
#include "core/input/WindowScan.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"
#include "core/model/SymbolFile.h"
#include "core/view/StrokeText.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cmath>
#include <numbers>
#include <vector>

namespace korvo {

// Set to the chosen path before the file is written, so it changes even when the write fails.
std::string CurrentSymbolName;

namespace {

constexpr std::int32_t kSymbolRegisterCode = 776;
constexpr double kTwoPi = 2 * std::numbers::pi;
// Angle step in radians for sampling circles and arcs: a full circle is tested at 73 points, since
// 72 × 0.087 = 6.264 is below 2π and 73 × 0.087 = 6.351 is above it.
constexpr double kCircleTestStep = 0.087;

// The origin comes from step 1 and the first corner from step 2.
double originX = 0, originY = 0, cornerX = 0, cornerY = 0;
// Set in step 3 as the minimum and maximum of the two corners.
double left = 0, bottom = 0, right = 0, top = 0;

bool InWindow(double x, double y) { return RectOutcode(left, top, right, bottom, x, y) == 0; }

// Whether an element of the current page reaches into the window.
bool Taken(const TChildForm* form, std::int32_t i) {
  const ElementHeader& h = form->ElementHeaders[i];
  const ElementData& d = form->ElementRecords[i];
  // Construction lines, circles and arcs are never taken; notes are taken whatever their line
  // type.
  const bool construction = h.LineType() == ltConstruction;
  switch (h.Kind()) {
    case ekLine:
      return !construction && ClipSegment(form, left, top, right, bottom, d.Double(0), d.Double(1), d.Double(2),
                                          d.Double(3));
    case ekCircle:
      if (construction) return false;
      // A circle is taken when any sampled point of its circumference lies inside the window.
      for (int k = 0; k * kCircleTestStep < kTwoPi; ++k) {
        const double a = k * kCircleTestStep;
        if (InWindow(d.Double(0) + d.Double(2) * std::cos(a), d.Double(1) + d.Double(2) * std::sin(a))) return true;
      }
      return false;
    case ekArc: {
      if (construction) return false;
      const double start = d.Double(3), end = d.Double(4);
      // The start is always tested, the end only when it falls on a step.
      for (int k = 0; k == 0 || start + k * kCircleTestStep < end; ++k) {
        const double a = start + k * kCircleTestStep;
        if (InWindow(d.Double(0) + d.Double(2) * std::cos(a), d.Double(1) + d.Double(2) * std::sin(a))) return true;
        // Bounds the loop for arcs whose angle span is very large.
        if (k > 4096) break;
      }
      return false;
    }
    // A note is taken by its anchor point alone, read as single-precision values.
    case ekNote: return InWindow(d.Float(0), d.Float(1));
    default: return false;
  }
}

// Marks and highlights what the window takes; the number taken. What an
// earlier window took shows again as the repaint shows it first.
int SelectInWindow(TChildForm* form) {
  // Earlier marks are released first, so a second window replaces the selection instead of adding
  // to it.
  ReleaseMarked(form);
  RestoreErasedArea(form);
  int taken = 0;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    ElementState& state = form->ElementStates[i];
    state &= ~esMarked;
    // Only displayed, undeleted elements of the current page are tested; the mark on every other
    // element has just been cleared.
    if (!(state & esDisplayed) || (state & esDeleted) || form->ElementHeaders[i].Page() != form->CurrentPage)
      continue;
    if (!Taken(form, i)) continue;
    DrawElement(form, i, pcHit);
    state |= esMarked;
    ++taken;
  }
  return taken;
}

SymbolPart Part(int kind, const ElementHeader& h, int linetype, double d0, double d1, double d2, double d3,
                double d4) {
  // The thick flag is stored as 1 or 0, together with the element's pen.
  return SymbolPart{kind, linetype, h.Thick() ? 1 : 0, {d0, d1, d2, d3, d4}, h.Pen()};
}

// The records of the marked elements, each shown again as the full repaint
// shows it (a trapped one in the trap colour), its mark kept.
std::vector<SymbolPart> MarkedParts(TChildForm* form) {
  std::vector<SymbolPart> parts;
  // Note heights are multiplied by the page's DimScale before the notes are broken into strokes.
  const double dimScale = form->Pages[form->CurrentPage].DimScale;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    if (!(form->ElementStates[i] & esMarked)) continue;
    const ElementHeader& h = form->ElementHeaders[i];
    const ElementData& d = form->ElementRecords[i];
    switch (h.Kind()) {
      case ekLine:
        // Positions are made relative to the origin, while radii and angles are kept as they are:
        // with origin (10, 5), a line from (10, 5) to (20, 5) is stored as (0, 0) to (10, 0).
        parts.push_back(Part(spLine, h, h.LineType(), d.Double(0) - originX, d.Double(1) - originY,
                             d.Double(2) - originX, d.Double(3) - originY, 0));
        break;
      case ekCircle:
        // A circle is stored as an arc from 0 to a full turn.
        parts.push_back(Part(spCircle, h, h.LineType(), d.Double(0) - originX, d.Double(1) - originY, d.Double(2),
                             0, 6.283185307179586));
        break;
      case ekArc:
        parts.push_back(Part(spArc, h, h.LineType(), d.Double(0) - originX, d.Double(1) - originY, d.Double(2),
                             d.Double(3), d.Double(4)));
        break;
      case ekNote:
        ForEachStrokeSegment(GetPoolText(form, d.Int(4)), d.Float(0) - originX, d.Float(1) - originY, d.Float(2),
                             d.Float(3) * dimScale, h.Slant() ? TextSlantFactor : 0.0,
                             [&](double x1, double y1, double x2, double y2) {
                               // Each stroke becomes a solid line part with the note's pen and
                               // thickness.
                               parts.push_back(Part(spLine, h, ltSolid, x1, y1, x2, y2, 0));
                             });
        break;
      // Other kinds give no part and are not shown again.
      default: continue;
    }
    form->ShowAsRepainted(i);
  }
  return parts;
}

// Asks for the file and writes it; false leaves the command waiting for
// another second corner.
bool SaveSymbol(TChildForm* form) {
  SetPrompt(form, "保存シンボル名を入力して下さい。");
  SetPickFilter(form, 0);
  FileDialogOptions options;
  options.folder = QString::fromStdString(SymbolFolder);
  options.filter = QStringLiteral("KORVO シンボル形式(*.KVS)|*.KVS");
  options.defaultExt = QStringLiteral("KVS");
  const std::optional<QString> chosen = SaveFileDialog(options);
  // Cancelling ends the command and drops the selection; true here does not mean that a file was
  // written.
  if (!chosen) {
    ReleaseMarked(form);
    ResetCommand(form, -1);
    return true;
  }
  const std::string path = chosen->toStdString();
  // A path longer than kSymbolPathCapacity is refused, and the selection stays marked.
  if (path.size() > kSymbolPathCapacity) {
    WarningBox(QStringLiteral("シンボルのパスが長すぎます。"));
    return false;
  }
  // Declining to overwrite an existing file also keeps the command at the second-corner step.
  if (QFileInfo::exists(*chosen) &&
      MessageBox(*chosen, QStringLiteral("シンボル更新しますか！"), MsgIcon::Question, MsgButtons::OkCancel) != mrOk)
    return false;
  CurrentSymbolName = path;
  // Written beside the old file and renamed over it: a failed write keeps it.
  if (!WriteFileSafely(path, EncodeSymbolFile(MarkedParts(form))))
    WriteFailureBox(*chosen + QStringLiteral("\nシンボルファイルを保存できません。"), path, errno);
  ResetCommand(form, -1);
  return true;
}

}  // namespace

void CmdSymbolRegister(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "登録原点を入力して下さい。");
      SetPointStep(form);
      CommandStep = 1;
      break;
    case 1:
      // A point that TakePoint refuses beeps and leaves the step unchanged.
      if (!TakePoint(form, event, originX, originY)) {
        Beep();
        break;
      }
      SetPrompt(form, "登録範囲１を入力して下さい。");
      CommandStep = 2;
      break;
    case 2:
      if (!TakePoint(form, event, cornerX, cornerY)) {
        Beep();
        break;
      }
      SetPrompt(form, "登録範囲２を入力して下さい。");
      // From here a rubber-band rectangle follows the pointer from the first corner.
      TrackRectangle(form, rfStart | rfDraw, cornerX, cornerY);
      CommandStep = 3;
      break;
    case 3: {
      double x, y;
      if (!TakePoint(form, event, x, y)) {
        Beep();
        break;
      }
      // A second corner within 0.0001 of the first would give an empty window, so it is refused.
      if (PointDistance(x, y, cornerX, cornerY) < 0.0001) {
        Beep();
        break;
      }
      EraseRubberBand(form);
      left = std::min(x, cornerX), right = std::max(x, cornerX);
      bottom = std::min(y, cornerY), top = std::max(y, cornerY);
      // When nothing is taken, the step stays 3 and waits for another second corner.
      if (SelectInWindow(form) == 0) {
        WarningBox(QStringLiteral("指定範囲に対象要素がありません。"));
        break;
      }
      SaveSymbol(form);
      break;
    }
    default: break;
  }
}

void RegisterSymbolCommands() {
  // Placement and editing commands are installed first, then registration under code 776.
  RegisterSymbolPlacementCommands();
  RegisterCommand(kSymbolRegisterCode, CmdSymbolRegister);
}

}  // namespace korvo
