#include "core/input/ContourTrace.h"

#include "core/Child.h"
#include "core/input/Command.h"
#include "core/geometry/ContourSegment.h"
#include "core/model/ElementRecords.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <unordered_map>

namespace korvo {

std::vector<ContourSeekEntry> ContourSeekList;
std::int32_t ContourTraceState = 0;
std::int32_t ContourTraceResult = 0;

namespace {

bool markLeaders = false;
std::int32_t branches[kContourBranchLimit];
int branchCount = 0;
double currentEndX = 0, currentEndY = 0;
double startPointX = 0, startPointY = 0;
ContourSeekEntry stepEntry;

// End points touch when their coordinate differences sum to less than this;
// a touching element is appended only within kJoinGap.
constexpr double kTouchGap = 0.0005;
constexpr double kJoinGap = 0.0001;

// ---- the end-point index: the candidates whose ends lie in each cell ----
// A cell is wider than the touch gap, so that the cells around a point hold
// every end that can touch it.
constexpr double kCell = 0.001;
std::unordered_map<std::uint64_t, std::vector<std::int32_t>> endIndex;

std::int64_t CellOf(double v) {
  const double c = std::floor(v / kCell);
  return std::int64_t(std::clamp(c, -1e15, 1e15));
}

std::uint64_t CellKey(std::int64_t cx, std::int64_t cy) {
  return std::uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(cy);
}

void IndexEnd(double x, double y, std::int32_t entry) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  std::vector<std::int32_t>& cell = endIndex[CellKey(CellOf(x), CellOf(y))];
  if (cell.empty() || cell.back() != entry) cell.push_back(entry);
}

void BuildEndIndex() {
  endIndex.clear();
  endIndex.reserve(ContourSeekList.size() * 2);
  for (std::int32_t k = 0; k < std::int32_t(ContourSeekList.size()); ++k) {
    const ContourSeekEntry& e = ContourSeekList[std::size_t(k)];
    IndexEnd(e.x1, e.y1, k);
    IndexEnd(e.x2, e.y2, k);
  }
}

bool Touches(const ContourSeekEntry& e, double x, double y) {
  return std::fabs(x - e.x1) + std::fabs(y - e.y1) < kTouchGap ||
         std::fabs(x - e.x2) + std::fabs(y - e.y2) < kTouchGap;
}

// The unclaimed entries touching the current end, the first eight in list
// order, claimed.
void CollectBranches() {
  branchCount = 0;
  std::vector<std::int32_t> found;
  const std::int64_t cx = CellOf(currentEndX), cy = CellOf(currentEndY);
  for (std::int64_t dx = -1; dx <= 1; ++dx)
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      auto it = endIndex.find(CellKey(cx + dx, cy + dy));
      if (it == endIndex.end()) continue;
      for (std::int32_t k : it->second) {
        const ContourSeekEntry& e = ContourSeekList[std::size_t(k)];
        if (e.kind > 0 && Touches(e, currentEndX, currentEndY)) found.push_back(k);
      }
    }
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (std::int32_t k : found) {
    if (branchCount == kContourBranchLimit) break;
    ContourSeekList[std::size_t(k)].kind = std::int8_t(-ContourSeekList[std::size_t(k)].kind);
    branches[branchCount++] = k;
  }
}

void ArcPoint(const ElementData& d, double angle, double& x, double& y) {
  x = d.Double(0) + d.Double(2) * std::cos(angle);
  y = d.Double(1) + d.Double(2) * std::sin(angle);
}

int Thick(const TChildForm* window, std::int32_t index) {
  return window->ElementHeaders[index].Thick() ? 1 : 0;
}

void PaintSegment(TChildForm* window, const ContourSegment& s, int paletteIndex, int thick) {
  PaintPrimitive(window, s.kind == csLine ? 1 : 3, paletteIndex, s.d1, s.d2, s.d3, s.d4, s.d5, ltSolid, thick);
}

// What the traces of this window's command drew in the contour colours, or
// redrew with the element's own pen at a branch choice: it stays so, also
// through a repaint, as the command goes on with the contour shown (a
// hatching's outer boundary while its islands are traced). The running
// trace's own part begins at traceFrom.
struct DrawnPiece {
  std::int32_t element;
  std::optional<ContourSegment> seek;  // drawn in the seek colour, with thick
  int thick = 0;
};
TChildForm* drawnWindow = nullptr;
std::vector<DrawnPiece> drawnByTrace;
std::size_t traceFrom = 0;

void NoteDrawn(TChildForm* window, DrawnPiece piece) {
  if (window != drawnWindow) drawnByTrace.clear(), traceFrom = 0;
  drawnWindow = window;
  drawnByTrace.push_back(piece);
}

// A piece of the contour: drawn in the seek colour and kept so.
void PaintPiece(TChildForm* window, const ContourSegment& s) {
  const int thick = Thick(window, s.element);
  PaintSegment(window, s, pcSeek, thick);
  NoteDrawn(window, {s.element, s, thick});
}

void PaintHeldContours(TChildForm* window) {
  if (window != drawnWindow) return;
  for (const DrawnPiece& piece : drawnByTrace)
    if (piece.seek && piece.element < window->ElementCount && !(window->ElementStates[piece.element] & esDeleted))
      PaintSegment(window, *piece.seek, pcSeek, piece.thick);
}

// A new trace: what it draws from here on is its own.
void BeginTrace(TChildForm* window) {
  if (window != drawnWindow) drawnByTrace.clear();
  drawnWindow = window;
  traceFrom = drawnByTrace.size();
}

void ShowDrawnAsRepainted(TChildForm* window, std::size_t from);

int EndTrace(TChildForm* window, int result) {
  ContourTraceState = 0;
  ContourTraceResult = result;
  ClearContourMarks(window);
  // A contour that does not close is not held: its pieces leave the seek colour.
  if (result < 2) ShowDrawnAsRepainted(window, traceFrom);
  return 1;
}

// Shows the elements the traces drew from the list's place `from` on as the
// full repaint shows them: each is wiped, and the area repaint that follows
// the event draws it anew. They leave the list.
void ShowDrawnAsRepainted(TChildForm* window, std::size_t from) {
  if (window != drawnWindow) return;
  for (std::size_t k = from; k < drawnByTrace.size(); ++k) {
    const std::int32_t i = drawnByTrace[k].element;
    if (i >= window->ElementCount) continue;
    if (window->ElementStates[i] & esDeleted)
      window->HideElement(i);  // an undo took it away
    else
      window->ShowAsRepainted(i);
  }
  drawnByTrace.resize(std::min(from, drawnByTrace.size()));
  traceFrom = std::min(traceFrom, drawnByTrace.size());
}

// Every trace of the command (an undo or redo step, another command).
void ShowAllDrawnAsRepainted(TChildForm* window) {
  ShowDrawnAsRepainted(window, 0);
  if (window == drawnWindow) drawnWindow = nullptr;
}

// A trace broken off (Esc at a branch, undo, redo, another command) leaves
// nothing of its own in the contour colours; what earlier traces of the
// command drew stays, as the command still holds it.
void AbandonTrace(TChildForm* window) {
  ContourTraceState = 0;
  ClearContourMarks(window);
  ShowDrawnAsRepainted(window, traceFrom);
}

}  // namespace

void PaintPrimitive(TChildForm* window, int kind, int paletteIndex, double d1, double d2, double d3,
                    double d4, double d5, int linetype, int widthFlag) {
  SelectPen(window, linetype, paletteIndex, widthFlag);
  switch (kind) {
    case 0: PaintPointMark(window, d1, d2); break;
    case 1: PaintWorldLine(window, d1, d2, d3, d4); break;
    case 2: PaintCircle(window, d1, d2, d3); break;
    case 3: PaintArc(window, d1, d2, d3, d4, d5); break;
    default: return;
  }
  window->update();
}

void ClearContourMarks(TChildForm* window) {
  for (std::int32_t i = 0; i < window->ElementCount; ++i) window->ElementStates[i] &= ~esContourMask;
}

int FindMarkerOnSegment(TChildForm* window, double x1, double y1, double x2, double y2) {
  const int page = window->CurrentPage;
  if (!window->PageShown[page]) return -1;
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    const ElementHeader& h = window->ElementHeaders[i];
    const ElementState s = window->ElementStates[i];
    if (h.Kind() != ekLeaderNote || h.Page() != page || !(s & esDisplayed) || (s & esDeleted)) continue;
    const ElementData& d = window->ElementRecords[i];
    if (SegmentDistance(x1, y1, x2, y2, d.Float(2), d.Float(3)) <= 0.01) {
      DrawElement(window, i, pcTrap);
      return i;
    }
  }
  return -1;
}

int SeekContour(TChildForm* window, std::int32_t start, double approachX, double approachY, bool leaders) {
  if (start < 0 || start >= window->ElementCount) return -1;
  const ElementHeader& h = window->ElementHeaders[start];
  const int kind = h.Kind();
  if (kind != ekLine && kind != ekArc) return -1;
  markLeaders = leaders;
  const ElementData& d = window->ElementRecords[start];
  ContourSegment s;
  s.element = start;
  double tx = 0, ty = 0;  // start of travel
  if (kind == ekLine) {
    s.kind = csLine;
    const double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
    if (SignedLineDistance(x1, y1, x2, y2, approachX, approachY) < 0) {
      s.d1 = x2, s.d2 = y2, s.d3 = x1, s.d4 = y1;
    } else {
      s.d1 = x1, s.d2 = y1, s.d3 = x2, s.d4 = y2;
    }
    tx = s.d1, ty = s.d2;
    currentEndX = s.d3, currentEndY = s.d4;
  } else {
    const double r = d.Double(2);
    const double dist = PointDistance(d.Double(0), d.Double(1), approachX, approachY);
    if (std::fabs(dist - r) < GeomTolerance) {
      WarningBox(QString::fromUtf8("アプローチ点が円弧の円周上にあるので、変更して下さい。"));
      return 0;
    }
    s.d1 = d.Double(0), s.d2 = d.Double(1), s.d3 = r, s.d4 = d.Double(3), s.d5 = d.Double(4);
    if (dist < r) {
      s.kind = csArcCcw;
      ArcPoint(d, s.d4, tx, ty);
      ArcPoint(d, s.d5, currentEndX, currentEndY);
    } else {
      s.kind = csArcCw;
      ArcPoint(d, s.d5, tx, ty);
      ArcPoint(d, s.d4, currentEndX, currentEndY);
    }
  }
  startPointX = tx, startPointY = ty;
  ContourSegments.clear();
  ContourSegments.push_back(s);
  BeginTrace(window);
  PaintPiece(window, s);
  window->ElementStates[start] |= esContourPath;

  // The candidates: lines and arcs of the start page that were drawn in the
  // window at its last paint; what the user cannot see never joins.
  ContourSeekList.clear();
  const int page = h.Page();
  for (std::int32_t i = 0; i < window->ElementCount; ++i) {
    const ElementHeader& eh = window->ElementHeaders[i];
    const ElementState st = window->ElementStates[i];
    const int k = eh.Kind();
    if (i == start || eh.Page() != page || (k != ekLine && k != ekArc) || (st & esDeleted) ||
        !(st & esDisplayed))
      continue;
    const ElementData& ed = window->ElementRecords[i];
    ContourSeekEntry e;
    e.kind = k == ekLine ? 1 : 2;
    e.index = i;
    if (k == ekLine) {
      e.x1 = ed.Double(0), e.y1 = ed.Double(1), e.x2 = ed.Double(2), e.y2 = ed.Double(3);
    } else {
      ArcPoint(ed, ed.Double(3), e.x1, e.y1);
      ArcPoint(ed, ed.Double(4), e.x2, e.y2);
    }
    ContourSeekList.push_back(e);
  }
  BuildEndIndex();
  return 1;
}

int AppendContourSegment(TChildForm* window) {
  const ContourSeekEntry& e = stepEntry;
  const ElementData& d = window->ElementRecords[e.index];
  ContourSegment s;
  s.element = e.index;
  bool appended = false;
  if (std::abs(e.kind) == 1) {
    const double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
    const double e1 = std::fabs(currentEndX - x1) + std::fabs(currentEndY - y1);
    const double e2 = std::fabs(currentEndX - x2) + std::fabs(currentEndY - y2);
    if (e1 < kJoinGap || e2 < kJoinGap) {
      s.kind = csLine;
      if (e1 < kJoinGap)
        s.d1 = x1, s.d2 = y1, s.d3 = x2, s.d4 = y2;
      else
        s.d1 = x2, s.d2 = y2, s.d3 = x1, s.d4 = y1;
      currentEndX = s.d3, currentEndY = s.d4;
      if (markLeaders) s.link = FindMarkerOnSegment(window, s.d1, s.d2, s.d3, s.d4);
      appended = true;
    }
  } else {
    const double e1 = std::fabs(currentEndX - e.x1) + std::fabs(currentEndY - e.y1);
    const double e2 = std::fabs(currentEndX - e.x2) + std::fabs(currentEndY - e.y2);
    if (e1 < kJoinGap || e2 < kJoinGap) {
      s.d1 = d.Double(0), s.d2 = d.Double(1), s.d3 = d.Double(2), s.d4 = d.Double(3), s.d5 = d.Double(4);
      if (e1 < kJoinGap) {
        s.kind = csArcCcw;
        currentEndX = e.x2, currentEndY = e.y2;
      } else {
        s.kind = csArcCw;
        currentEndX = e.x1, currentEndY = e.y1;
      }
      appended = true;
    }
  }
  if (appended) {
    ContourSegments.push_back(s);
    window->ElementStates[e.index] |= esContourPath;
    PaintPiece(window, s);
  }
  if (PointDistance(currentEndX, currentEndY, startPointX, startPointY) < kJoinGap) return 2;
  if (int(ContourSegments.size()) == kContourTraceLimit) {
    WarningBox(QString::fromUtf8("輪郭構成要素が多すぎます。"));
    return 0;
  }
  return 1;
}

int TraceContour(TChildForm* window) {
  for (;;) {
    if (ContourTraceState == 3) {
      // The click chooses the nearest branch; a tie goes to the earlier one.
      int chosen = -1;
      double nearest = 0;
      for (int b = 0; b < branchCount; ++b) {
        const ContourSeekEntry& e = ContourSeekList[std::size_t(branches[b])];
        window->ElementStates[e.index] &= ~esContourMask;
        DrawElement(window, e.index, window->ElementHeaders[e.index].Pen());
        const ElementData& d = window->ElementRecords[e.index];
        const double dist =
            std::abs(e.kind) == 1
                ? SegmentDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3), CursorX, CursorY)
                : ArcDistance(d.Double(0), d.Double(1), d.Double(2), d.Double(3), d.Double(4), CursorX, CursorY);
        if (chosen < 0 || dist < nearest) {
          chosen = b;
          nearest = dist;
        }
      }
      if (chosen < 0) return EndTrace(window, 1);
      stepEntry = ContourSeekList[std::size_t(branches[chosen])];
      const int r = AppendContourSegment(window);
      if (r != 1) return EndTrace(window, r);
      ContourTraceState = 1;
      continue;
    }
    CollectBranches();
    if (branchCount == 0) return EndTrace(window, 1);
    if (branchCount == 1) {
      stepEntry = ContourSeekList[std::size_t(branches[0])];
      window->ElementStates[stepEntry.index] |= esContourPath;
      const int r = AppendContourSegment(window);
      if (r != 1) return EndTrace(window, r);
      continue;
    }
    for (int b = 0; b < branchCount; ++b) {
      const ContourSeekEntry& e = ContourSeekList[std::size_t(branches[b])];
      window->ElementStates[e.index] |= esContourBranch;
      NoteDrawn(window, {e.index, std::nullopt});
      const ElementData& d = window->ElementRecords[e.index];
      PaintPrimitive(window, std::abs(e.kind) == 1 ? 1 : 3, pcHit, d.Double(0), d.Double(1), d.Double(2),
                     d.Double(3), d.Double(4), ltSolid, 0);
    }
    SetPrompt(window, "進行要素を選択して下さい <中止=ESC>");
    ContourTraceState = 3;
    return 0;
  }
}

void RunContourTrace(TChildForm* window) {
  ContourTraceState = 1;
  if (TraceContour(window)) RouteEvent(window, ceContourDone);
}

bool TracePickedContour(TChildForm* window, std::int32_t nextStep) {
  if (SeekContour(window, window->PickedElement, CursorX, CursorY, false) == 0) return false;
  CommandStep = nextStep;
  RunContourTrace(window);
  return true;
}

void ReleaseContours(TChildForm* window) { ShowAllDrawnAsRepainted(window); }

void InstallContourTracer() {
  ContourTrace.State = [] { return ContourTraceState; };
  ContourTrace.Abandon = AbandonTrace;
  ContourTrace.Trace = [](TChildForm* window) { return TraceContour(window) == 1; };
  ContourTrace.StepReplayed = ShowAllDrawnAsRepainted;
  ContourTrace.CommandEnds = ShowAllDrawnAsRepainted;
  RepaintLayer.PaintHeldContours = PaintHeldContours;
}

}  // namespace korvo
