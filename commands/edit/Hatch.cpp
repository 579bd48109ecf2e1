/*
 * Runs the hatching command as a step machine over CommandStep. It marks the elements of a
 * boundary: a picked circle is marked directly, and any other pick is marked through a traced
 * contour. It loops back for islands while the user answers yes, then takes an angle and a pitch.
 * The marked lines, circles and arcs go to GenerateHatchLines, and its segments are drawn and
 * stored as a chain of hatching records in one undo step. The esMarked flags carry the boundary
 * from the picking steps to generation, so step 0 clears them and the end of step 5 releases them.
 */
#include "commands/edit/Hatch.h"

#include "core/Child.h"
#include "core/input/ContourTrace.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/HatchLines.h"
#include "core/input/Command.h"
#include "core/input/WindowScan.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <vector>

namespace korvo {

double LastHatchAngle = 45.0;
double LastHatchPitch = 10.0;

namespace {

void Warn(const char* text) { WarningBox(QString::fromUtf8(text)); }

// Sets step 1, where CmdHatch takes the next picked boundary; only lines, circles and arcs can be
// picked.
void AskBoundary(TChildForm* form) {
  SetPrompt(form, "ハッチング要素を選択して下さい。");
  SetPickFilter(form, pfLine | pfCircle | pfArc);
  SetInputFlags(form, 0);
  CommandStep = 1;
}

// Step 3 waits for a yes or a no. Yes goes back to AskBoundary for one more boundary, whose
// elements are marked beside the earlier ones; no goes on to the angle.
void AskIsland(TChildForm* form) {
  SetPrompt(form, "中抜きをしますか ｙ/ｎ");
  SetPickFilter(form, 0);
  SetInputFlags(form, ifYesNo);
  CommandStep = 3;
}

// Gathers every marked, undeleted element whose kind code lies from ekLine to ekArc, with the
// first five doubles of its record; other kinds are skipped even when marked.
std::vector<HatchBoundary> MarkedBoundary(const TChildForm* form) {
  std::vector<HatchBoundary> out;
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementState s = form->ElementStates[i];
    const int kind = form->ElementHeaders[i].Kind();
    if (!(s & esMarked) || (s & esDeleted) || kind < ekLine || kind > ekArc) continue;
    HatchBoundary b;
    b.kind = std::uint8_t(kind);
    for (int k = 0; k < 5; ++k) b.v[k] = form->ElementRecords[i].Double(k);
    out.push_back(b);
  }
  return out;
}

// Stores the segments as one chain of records of four, drawn at once.
void StoreHatching(TChildForm* form, const std::vector<HatchSegment>& segments) {
  // A current pen of -1 is replaced by the automatic line pen.
  const int pen = CurrentPen == -1 ? AutoPenLine : CurrentPen;
  // The usable room is the smaller of the element capacity and the form's slots less kSpareSlots.
  const std::int32_t capacity = std::min(ElementCapacity, form->ElementSlots - kSpareSlots);
  // With no segments, nothing is drawn, stored or journalled.
  if (segments.empty()) return;
  if (std::int32_t(segments.size()) / 4 + form->ElementCount + 1 >= capacity) {
    Warn("総要素量を超過します。");
    return;
  }
  // The preview is drawn with a solid line type in the chosen pen, while the stored records keep
  // the current line type.
  SelectPen(form, ltSolid, pen, CurrentLineWidth);
  for (const HatchSegment& s : segments) PaintWorldLine(form, s.x1, s.y1, s.x2, s.y2);
  form->update();
  const std::int32_t first = form->ElementCount;
  const std::size_t n = segments.size();
  // Each record takes up to kHatchSegmentsPerRecord segments and the last takes the remainder, n −
  // k. Every record but the last has its continuation set, which ties the chain together.
  for (std::size_t k = 0; k < n; k += kHatchSegmentsPerRecord) {
    const std::size_t inRecord = std::min<std::size_t>(kHatchSegmentsPerRecord, n - k);
    const std::int32_t index = form->ElementCount;
    ElementHeader h{};
    h.SetKind(ekHatch);
    h.SetPage(std::uint8_t(form->CurrentPage));
    h.SetLineType(CurrentLineType);
    h.SetPen(pen);
    // Only the low bit of the line width is kept, as the thick flag.
    h.SetThick((CurrentLineWidth & 1) != 0);
    h.SetCount(int(inRecord));
    h.SetContinuation(k + inRecord < n ? 1 : 0);
    ElementData d{};
    for (std::size_t m = 0; m < inRecord; ++m) {
      const HatchSegment& s = segments[k + m];
      d.SetHatchSegment(int(m), s.x1, s.y1, s.x2, s.y2);
    }
    form->ElementHeaders[index] = h;
    form->ElementRecords[index] = d;
    form->ElementStates[index] = esDisplayed;
    ++form->ElementCount;
  }
  // One addition at the first slot: undoing it removes the whole chain.
  if (JournalElement(form, uaAdded, first)) CommitUndoStep(form);
}

void Generate(TChildForm* form) {
  // A hatching in the construction line type is not kept. The current line type is switched to
  // dotted and the shell's attribute display is refreshed before anything is generated.
  if (CurrentLineType == ltConstruction) {
    MessageBox(QString::fromUtf8("線種が作図線になっているので点線に変更します。"), MessageCaption, MsgIcon::None,
               MsgButtons::Ok);
    CurrentLineType = ltDotted;
    Shell().ShowDrawingAttributes();
  }
  std::vector<HatchSegment> segments;
  // Any failure warns and stores nothing; a result not named here also stores nothing.
  switch (GenerateHatchLines(MarkedBoundary(form), LastHatchAngle, LastHatchPitch, segments)) {
    case hsTooManyCrossings: Warn("交差要素超過"); return;
    case hsTooManySegments: Warn("ハッチング生成数超過"); return;
    case hsOk: StoreHatching(form, segments); return;
  }
}

}  // namespace

void CmdHatch(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      // Clears marks left from before, so only this command's boundaries reach generation.
      for (std::int32_t i = 0; i < form->ElementCount; ++i) form->ElementStates[i] &= ~esMarked;
      AskBoundary(form);
      break;
    case 1: {
      if (event != ceElement) {
        Beep();
        break;
      }
      const std::int32_t i = form->PickedElement;
      // A circle is a closed boundary by itself: it is drawn in the trap colour and marked at
      // once, with no trace.
      if (form->ElementHeaders[i].Kind() == ekCircle) {
        DrawElement(form, i, pcTrap);
        form->ElementStates[i] |= esMarked;
        AskIsland(form);
        break;
      }
      // Any other pick starts a contour trace, whose end comes back as an event at step 2.
      TracePickedContour(form, 2);
      break;
    }
    case 2:
      if (event == ceContourDone) {
        // A result below 2 counts as an open contour. The user is warned and asked for a pick
        // again, and the earlier marks are kept.
        if (ContourTraceResult >= 2) {
          for (const ContourSegment& s : ContourSegments) form->ElementStates[s.element] |= esMarked;
          AskIsland(form);
        } else {
          Warn("輪郭が切れています。");
          AskBoundary(form);
        }
      } else if (event == ceContourCancel) {
        AskBoundary(form);
      } else {
        Beep();
      }
      break;
    case 3:
      if (event == ceYes) {
        AskBoundary(form);
      } else if (event == ceNo) {
        SetPrompt(form, "ハッチング角度を入力して下さい。");
        SetPickFilter(form, 0);
        SetInputFlags(form, ifNumber);
        ShowLastValue(form, true, LastHatchAngle);
        CommandStep = 4;
      } else {
        Beep();
      }
      break;
    case 4:
      if (event != ceValue) {
        Beep();
        break;
      }
      // Angles beyond ±90 degrees are refused, and the step waits for another value.
      if (std::fabs(InputValue) > 90) {
        Warn("角度が範囲外です。");
        break;
      }
      LastHatchAngle = InputValue;
      SetPrompt(form, "ハッチングピッチを入力して下さい。");
      ShowLastValue(form, true, LastHatchPitch);
      CommandStep = 5;
      break;
    case 5:
      if (event != ceValue) {
        Beep();
        break;
      }
      // The pitch is checked by magnitude and stored positive: −5 is taken as 5, while 0.05 or 150
      // are refused.
      if (std::fabs(InputValue) < 0.1 || std::fabs(InputValue) > 100) {
        Warn("ピッチが範囲外です(0.1～100.0)");
        break;
      }
      LastHatchPitch = std::fabs(InputValue);
      Generate(form);
      // The boundary and its islands leave the trace and pick colours: wiped,
      // they are drawn again at once with the hatching, as a repaint draws them.
      ReleaseMarked(form);
      ReleaseContours(form);
      ResetCommand(form, -1);
      break;
    default: break;
  }
}

void RegisterHatchCommand() { RegisterCommand(1545, CmdHatch); }

}  // namespace korvo
