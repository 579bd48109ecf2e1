#include "annotation/DimAuto.h"


#include "core/input/CommandSteps.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementRecords.h"
#include "core/model/ElementStore.h"
#include "core/view/FigurePainters.h"
#include "core/geometry/Geometry.h"
#include "core/Helpers.h"
#include "core/view/Pens.h"
#include "core/input/RubberBand.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <algorithm>
#include <cmath>

namespace korvo {

int AutoDimWidestText = 0;
double AutoDimOriginX = 0, AutoDimOriginY = 0;

namespace {

constexpr double kSameOffset = 0.00005;
constexpr double kLeaderOut = 10;  // drawing units beyond the window edge, not scaled
double cornerX = 0, cornerY = 0;   // the first window corner

// The columns of a list sorted by |dx|: a column ends where the next |dx|
// differs; within it the smallest |dy| travels to its last point.
void Distinct(std::vector<AutoDimPoint>& points, float AutoDimPoint::*along, float AutoDimPoint::*across,
              std::vector<AutoDimPoint>& out) {
  std::stable_sort(points.begin(), points.end(),
                   [along](const AutoDimPoint& a, const AutoDimPoint& b) { return a.*along < b.*along; });
  out.clear();
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    if (std::fabs(double(points[i].*along) - double(points[i + 1].*along)) >= kSameOffset)
      out.push_back(points[i]);
    else if (points[i].*across < points[i + 1].*across)
      std::swap(points[i].*across, points[i + 1].*across);
  }
  if (!points.empty()) out.push_back(points.back());
}

// One quadrant: the signs of its x and y offsets and where its loops start.
struct Quadrant {
  int sx, sy;
  int columnDirection, rowDirection;
  double columnStart, rowStart;
};
constexpr Quadrant kQuadrants[4] = {
    {+1, +1, adUp, adRight, 0, 0},
    {-1, +1, adUp, adLeft, -5, 0},
    {-1, -1, adDown, adLeft, 0, -5},
    {+1, -1, adDown, adRight, 5, -5},
};

// An offset with its quadrant's sign; an offset on an axis is 0, never -0,
// so that its text carries no sign.
double Signed(int sign, float offset) { return offset == 0 ? 0.0 : sign * double(offset); }

int QuadrantOf(double dx, double dy) {
  if (dx >= 0 && dy >= 0) return 0;
  if (dx < 0 && dy >= 0) return 1;
  if (dx <= 0 && dy < 0) return 2;
  return 3;
}

}  // namespace

void AutoDimColumns(std::vector<AutoDimPoint> points, std::vector<AutoDimPoint>& columns,
                    std::vector<AutoDimPoint>& rows) {
  std::vector<AutoDimPoint> copy = points;
  Distinct(points, &AutoDimPoint::dx, &AutoDimPoint::dy, columns);
  Distinct(copy, &AutoDimPoint::dy, &AutoDimPoint::dx, rows);
}

void WidenDimColumn(double dx, double dy) {
  AutoDimWidestText = std::max({AutoDimWidestText, int(FormatDimValue(dx, false).size()),
                                int(FormatDimValue(dy, false).size())});
}

std::string PadDimValue(double value) {
  const std::string text = FormatDimValue(value, false);
  const int pad = AutoDimWidestText - int(text.size());
  return pad > 0 ? BlankString(pad) + text : text;
}

std::int32_t AppendAutoDim(TChildForm* form, int direction, const std::string& text, double value, double pointX,
                           double pointY, double jogX, double jogY, double posX, double posY) {
  if (StoreFull(form) || TextPoolFull(form)) {
    WarnCapacity(form);
    return -1;
  }
  const double ox = AutoDimOriginX, oy = AutoDimOriginY;
  DimensionRecord r{};
  r.SetFloat(0, float(ox + posX));
  r.SetFloat(1, float(oy + posY));
  r.SetFloat(2, float(ox + pointX));
  r.SetFloat(3, float(oy + pointY));
  r.SetFloat(4, float(ox + jogX));
  r.SetFloat(5, float(oy + jogY));
  r.SetFloat(6, float(TextByteCount(text) * 3.2));
  r.SetDoubleAt(DimValueOffset(ekDimAuto), value);
  r.SetInt(9, AddPoolText(form, text));
  r.SetInt(10, -1);
  r.SetInt(11, -1);
  const std::int32_t index = AppendDimension(form, false, ekDimAuto, r);
  if (index < 0) return -1;
  form->ElementHeaders[index].SetLineType(direction);
  RedrawElement(form, index);
  return index;
}

int MakeAutoDimensions(TChildForm* form, double x1, double y1, double x2, double y2) {
  if (x1 > x2) SwapDoubles(x1, x2);
  if (y1 > y2) SwapDoubles(y1, y2);
  const double ox = AutoDimOriginX, oy = AutoDimOriginY;
  AutoDimWidestText = 0;
  std::vector<AutoDimPoint> lists[4];
  for (std::int32_t i = 0; i < form->ElementCount; ++i) {
    const ElementState s = form->ElementStates[i];
    const ElementHeader& h = form->ElementHeaders[i];
    if (!(s & esDisplayed) || (s & esDeleted) || h.Page() != form->CurrentPage) continue;
    if (h.Kind() != ekPoint && h.Kind() != ekSymbol) continue;
    const double x = form->ElementRecords[i].Double(0), y = form->ElementRecords[i].Double(1);
    if (RectOutcode(x1, y2, x2, y1, x, y) != 0) continue;
    const double dx = x - ox, dy = y - oy;
    WidenDimColumn(dx, dy);
    lists[QuadrantOf(dx, dy)].push_back({float(std::fabs(dx)), float(std::fabs(dy))});
  }
  const double left = x1 - ox, right = x2 - ox, bottom = y1 - oy, top = y2 - oy;
  const double spacing = 5 * form->Pages[form->CurrentPage].DimScale;

  int added = 0;
  auto add = [&](int direction, double value, double px, double py, double jx, double jy, double tx, double ty) {
    const std::int32_t index = AppendAutoDim(form, direction, PadDimValue(value), value, px, py, jx, jy, tx, ty);
    if (JournalElement(form, uaGroupAdded, index)) ++added;
  };
  std::vector<AutoDimPoint> columns, rows;
  for (int q = 0; q < 4; ++q) {
    if (lists[q].empty()) continue;
    const Quadrant& Q = kQuadrants[q];
    AutoDimColumns(lists[q], columns, rows);
    // Texts along an edge keep at least the spacing apart, pushed outwards.
    double c = Q.columnStart;
    const double edgeY = Q.sy > 0 ? top + kLeaderOut : bottom - kLeaderOut;
    const double jogY = Q.sy > 0 ? top : bottom;
    for (const AutoDimPoint& p : columns) {
      const double x = Signed(Q.sx, p.dx), y = Signed(Q.sy, p.dy);
      const double tx = Q.sx > 0 ? std::max(c, x) : std::min(c, x);
      add(Q.columnDirection, x, x, y, x, jogY, tx, edgeY);
      c = tx + Q.sx * spacing;
    }
    c = Q.rowStart;
    const double edgeX = Q.sx > 0 ? right + kLeaderOut : left - kLeaderOut;
    const double jogX = Q.sx > 0 ? right : left;
    for (const AutoDimPoint& p : rows) {
      const double x = Signed(Q.sx, p.dx), y = Signed(Q.sy, p.dy);
      const double ty = Q.sy > 0 ? std::max(c, y) : std::min(c, y);
      add(Q.rowDirection, y, x, y, jogX, y, edgeX, ty);
      c = ty + Q.sy * spacing;
    }
  }
  if (added > 0) CommitUndoStep(form);
  return added;
}

void CmdDimAuto(TChildForm* form, int event) {
  switch (CommandStep) {
    case 0:
      SetPrompt(form, "自動寸法原点を入力して下さい。");
      SetPickFilter(form, pfPoint | pfCircle | pfArc | pfSymbol | pfEllipse);
      SetInputFlags(form, kPointStepFlags);
      CommandStep = 1;
      break;
    case 1:
      if (!TakePoint(form, event, AutoDimOriginX, AutoDimOriginY)) {
        Beep();
        break;
      }
      SetPrompt(form, "自動寸法範囲１を入力して下さい。");
      SetPickFilter(form, kPointStepFilter);
      CommandStep = 2;
      break;
    case 2:
      if (!TakePoint(form, event, cornerX, cornerY)) {
        Beep();
        break;
      }
      SetPrompt(form, "自動寸法範囲２を入力して下さい。");
      TrackRectangle(form, rfStart | rfDraw, cornerX, cornerY);
      CommandStep = 3;
      break;
    case 3: {
      double x = 0, y = 0;
      if (!TakePoint(form, event, x, y) || PointDistance(cornerX, cornerY, x, y) < 0.0001) {
        Beep();
        break;
      }
      EraseRubberBand(form);
      MakeAutoDimensions(form, cornerX, cornerY, x, y);
      ResetCommand(form, -1);
      break;
    }
    default: ResetCommand(form, -1); break;
  }
}

}  // namespace korvo
