/*
 * Finds and deletes the figures of the current page that repeat, or lie on, another figure of the
 * same kind. FindDuplicates sizes a uniform grid from the spread of the candidates' key points and
 * fills one KindGrid per kind. It then visits the elements in index order, asks the grid for
 * nearby elements of the same kind, and keeps those that Repeats accepts. A found element is
 * marked, so it neither serves as a base nor is reported twice. CmdDeleteDuplicates asks for
 * confirmation, then journals each found element, marks it deleted and commits one undo step.
 */
#include "commands/calc/CalcCommands.h"
#include "commands/calc/CalcReports.h"
#include "core/Child.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "core/view/FigurePainters.h"
#include "core/view/Pens.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace korvo {

namespace {

// Tolerance for "the same place". Circle and arc radii, and symbol angles and scales, still
// compare exactly.
constexpr double kSame = 0.00005;

// The live figures of one kind on the current page, indexed by a point each
// must lie near for it to repeat another: its point, a line's midpoint, a
// circle's or arc's centre, a symbol's insertion point.
class KindGrid {
 public:
  explicit KindGrid(double cell) : cell_(cell) {}

  void Add(double x, double y, std::int32_t index) {
    // Non-finite points stay out of the grid, so such figures are never found as duplicates.
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    cells_[Key(Cell(x), Cell(y))].push_back(index);
  }

  // Every element whose point lies in the cells around (x, y).
  template <typename F>
  void Around(double x, double y, F&& f) const {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    const std::int64_t cx = Cell(x), cy = Cell(y);
    // A 3x3 block is enough: a cell is never narrower than 0.001, twenty times the tolerance, so
    // any point within kSame lies in the same cell or a neighbouring one.
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        auto it = cells_.find(Key(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (std::int32_t j : it->second) f(j);
      }
  }

 private:
  // Clamping keeps huge coordinates within the int64 range before conversion. Clamped values share
  // edge cells, which only adds candidates.
  std::int64_t Cell(double v) const { return std::int64_t(std::clamp(std::floor(v / cell_), -1e15, 1e15)); }
  static std::uint64_t Key(std::int64_t cx, std::int64_t cy) {
    // Two different cells can map to one key. That only puts extra elements in a bucket, and
    // Repeats rejects them.
    return std::uint64_t(cx) * 0x9E3779B97F4A7C15ull ^ std::uint64_t(cy);
  }
  double cell_;
  std::unordered_map<std::uint64_t, std::vector<std::int32_t>> cells_;
};

// Live figures of the current page; FindDuplicates further limits them to the kinds that have a
// grid.
bool Candidate(const TChildForm* w, std::int32_t i) {
  return w->ElementHeaders[i].Page() == w->CurrentPage && !(w->ElementStates[i] & esDeleted) &&
         IsFigureKind(w->ElementHeaders[i].Kind());
}

// Whether j repeats or lies on i (same kind).
bool Repeats(const TChildForm* w, std::int32_t i, std::int32_t j) {
  const ElementHeader& hi = w->ElementHeaders[i];
  const ElementData& a = w->ElementRecords[i];
  const ElementData& b = w->ElementRecords[j];
  switch (hi.Kind()) {
    case ekPoint: return PointDistance(a.Double(0), a.Double(1), b.Double(0), b.Double(1)) <= kSame;
    case ekLine:
      // Only i's line type is checked, so a construction line never serves as a base. j lies on i
      // when both of its end points are within the tolerance of segment i, so a shorter line on a
      // longer one counts.
      return hi.LineType() != ltConstruction &&
             SegmentDistance(a.Double(0), a.Double(1), a.Double(2), a.Double(3), b.Double(0), b.Double(1)) <= kSame &&
             SegmentDistance(a.Double(0), a.Double(1), a.Double(2), a.Double(3), b.Double(2), b.Double(3)) <= kSame;
    case ekCircle:
      // Radii must be equal exactly; only the centres get the tolerance.
      return hi.LineType() != ltConstruction && a.Double(2) == b.Double(2) &&
             PointDistance(a.Double(0), a.Double(1), b.Double(0), b.Double(1)) <= kSame;
    case ekArc:
      // Both of j's angles must lie within i's range, so an arc covering part of a larger arc on
      // the same circle is removed.
      return hi.LineType() != ltConstruction && a.Double(2) == b.Double(2) &&
             PointDistance(a.Double(0), a.Double(1), b.Double(0), b.Double(1)) <= kSame &&
             a.Double(3) <= b.Double(3) && b.Double(4) <= a.Double(4) && b.Double(3) <= a.Double(4) &&
             a.Double(3) <= b.Double(4);
    case ekSymbol:
      // Angle and scale must match exactly, and the names must match under SameSymbolName's
      // folding.
      return PointDistance(a.Double(0), a.Double(1), b.Double(0), b.Double(1)) <= kSame &&
             a.Double(2) == b.Double(2) && a.Double(3) == b.Double(3) &&
             SameSymbolName(GetPoolText(w, a.Int(kSymbolNameSlot)), GetPoolText(w, b.Int(kSymbolNameSlot)));
    default: return false;
  }
}

// Cuts the segment to the box (Liang-Barsky); false when nothing is left.
bool ClipToBox(double& x1, double& y1, double& x2, double& y2, double left, double bottom, double right, double top) {
  // t0 and t1 are the entering and leaving parameters along the segment; they start at its two
  // ends.
  double t0 = 0, t1 = 1;
  const double dx = x2 - x1, dy = y2 - y1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - left, right - x1, y1 - bottom, top - y1};
  for (int k = 0; k < 4; ++k) {
    // A zero p means the segment runs parallel to that edge. It is then either wholly outside
    // (negative q) or not cut by that edge.
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
  }
  // The negated test also rejects NaN parameters.
  if (!(t0 <= t1)) return false;
  // The new start is held in temporaries because the new end is computed from the old x1 and y1.
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = ax, y1 = ay;
  return true;
}

// The point a figure is indexed and searched by: a line's midpoint, otherwise slots 0 and 1.
void KeyPoint(const ElementHeader& h, const ElementData& d, double& x, double& y) {
  if (h.Kind() == ekLine) {
    x = (d.Double(0) + d.Double(2)) / 2;
    y = (d.Double(1) + d.Double(3)) / 2;
  } else {
    x = d.Double(0);
    y = d.Double(1);
  }
}

}  // namespace

std::vector<std::int32_t> FindDuplicates(const TChildForm* w) {
  constexpr int kKinds = ekSymbol + 1;  // points, lines, circles, arcs, symbols
  // A cell fits the page's elements about one to a cell, and is always far
  // wider than the tolerance, so that the cells around a point hold every
  // point within it.
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  // First pass: counts the candidates with finite key points and takes their bounding box.
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    if (!Candidate(w, i) || w->ElementHeaders[i].Kind() >= kKinds) continue;
    double x = 0, y = 0;
    KeyPoint(w->ElementHeaders[i], w->ElementRecords[i], x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    // The first point seeds the box, so the box need not include the origin.
    if (count++ == 0) {
      minX = maxX = x;
      minY = maxY = y;
    }
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  std::vector<std::int32_t> found;
  // With fewer than two indexed figures, nothing can repeat.
  if (count < 2) return found;
  const double span = std::max(maxX - minX, maxY - minY);
  // Example: 100 figures spread over 50 units give cells of 5. The 0.001 floor keeps a cell wider
  // than the tolerance even when all points coincide and the span is 0.
  const double cell = std::max(span / std::sqrt(double(count)), 0.001);
  // Grids are indexed by kind, so each lookup meets only figures of the same kind.
  std::vector<KindGrid> grids(kKinds, KindGrid(cell));
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    if (!Candidate(w, i) || w->ElementHeaders[i].Kind() >= kKinds) continue;
    double x = 0, y = 0;
    KeyPoint(w->ElementHeaders[i], w->ElementRecords[i], x, y);
    grids[w->ElementHeaders[i].Kind()].Add(x, y, i);
  }

  // A marked element is skipped both as a base and as a candidate, so it is reported once.
  std::vector<char> deleted(std::size_t(w->ElementCount), 0);
  std::vector<std::int32_t> hits;
  // Index order decides which copy survives: of two exact repeats, the lower index is visited
  // first and removes the other. A shorter line lying on a longer one is removed whichever index
  // comes first, since it never covers the longer line.
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    if (deleted[std::size_t(i)] || !Candidate(w, i)) continue;
    const ElementHeader& h = w->ElementHeaders[i];
    if (h.Kind() >= kKinds) continue;
    const KindGrid& grid = grids[h.Kind()];
    hits.clear();
    const auto consider = [&](std::int32_t j) {
      if (j != i && !deleted[std::size_t(j)] && Repeats(w, i, j)) hits.push_back(j);
    };
    const ElementData& d = w->ElementRecords[i];
    if (h.Kind() == ekLine) {
      // A line lying on i has its midpoint within the tolerance of i: the
      // cells along i, a half cell apart, and their neighbours hold it.
      // Only the part of i inside the box of all indexed points can meet one.
      double x1 = d.Double(0), y1 = d.Double(1), x2 = d.Double(2), y2 = d.Double(3);
      // A line wholly outside the box widened by one cell cannot have any indexed line lying on
      // it, so it is skipped.
      if (!ClipToBox(x1, y1, x2, y2, minX - cell, minY - cell, maxX + cell, maxY + cell)) continue;
      // Example: a clipped length of 12 with cell 5 gives ceil(12/2.5) = 5 steps and six samples,
      // from the start to the end.
      const double steps = std::ceil(PointDistance(x1, y1, x2, y2) / (cell / 2));
      const int n = std::max(1, int(steps));
      for (int k = 0; k <= n; ++k) grid.Around(x1 + (x2 - x1) * k / n, y1 + (y2 - y1) * k / n, consider);
    } else {
      grid.Around(d.Double(0), d.Double(1), consider);
    }
    // Samples overlap the same cells, so one j can be reported many times. Sorting and unique keep
    // one entry each, in ascending order.
    std::sort(hits.begin(), hits.end());
    hits.erase(std::unique(hits.begin(), hits.end()), hits.end());
    for (std::int32_t j : hits) {
      deleted[std::size_t(j)] = 1;
      found.push_back(j);
    }
  }
  return found;
}

void CmdDeleteDuplicates(TChildForm* form, int event) {
  // Step 0 asks the question; step 1 waits for the answer.
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "重複要素を削除しますか ｙ/ｎ");
      SetPickFilter(form, 0);
      SetInputFlags(form, ifYesNo);
      CommandStep = 1;
      break;
    case 1: {
      if (event == ceNo) {
        ResetCommand(form, -1);
        break;
      }
      // Any event other than yes or no beeps and keeps waiting at step 1.
      if (event != ceYes) {
        Beep();
        break;
      }
      SetPickFilter(form, 0);
      SetInputFlags(form, 0);
      QApplication::setOverrideCursor(Qt::WaitCursor);
      const std::vector<std::int32_t> duplicates = FindDuplicates(form);
      for (std::int32_t j : duplicates) {
        JournalElement(form, uaGroupDeleted, j);
        DrawElement(form, j, pcSeek);
        form->ElementStates[j] |= esDeleted;
      }
      QApplication::restoreOverrideCursor();
      // No undo step is committed when nothing was deleted.
      if (duplicates.empty()) {
        MessageBox(QString::fromUtf8("このページで重複要素は見つかりませんでした。"), MessageCaption, MsgIcon::None,
                   MsgButtons::Ok);
      } else {
        CommitUndoStep(form);
        MessageBox(QString::fromUtf8("重複要素 %1 個を削除しました。").arg(duplicates.size()), MessageCaption,
                   MsgIcon::None, MsgButtons::Ok);
      }
      // Both outcomes end the command.
      ResetCommand(form, -1);
      break;
    }
    default: break;
  }
}

}  // namespace korvo
